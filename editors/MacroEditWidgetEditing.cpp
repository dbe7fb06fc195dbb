// The editing of a macro's events: a key, a delay or a pointer move added,
// changed or removed.
#include "MacroEditWidget.h"
#include "ui_MacroEditWidget.h"

#include "AnalyticsEventNames.h"
#include "KeyNameTable.h"
#include "MacroEventRows.h"
#include "MacroPageTexts.h"
#include "MacroRecorder.h"
#include "ProgramLog.h"
#include "TextFit.h"
#include "TranslateArray.h"
#include "WarningType.h"

#include <QDebug>
#include <QIntValidator>

using namespace MacroPageTexts;

// Switches the page into and out of edit mode. Entering locks the event list and the record, add,
// edit and remove buttons, offers the three kinds with the key kind chosen, and listens for a key;
// leaving undoes that and clears everything the edit had gathered. Callers that want another kind,
// or a change instead of an insert, set that after this call, since entering starts as a key edit.
void MacroEditWidget::EditArrayEditable(bool state)
{
    emit sig_HeaderButtonEnable(!state);
    // A recording keeps its covers and mouse buttons whatever the window
    // asks of the edit controls (a mouse arriving ends an edit, not this).
    setMacroBanddingClick(state || m_recording);
    for (QWidget* control :
         {static_cast<QWidget*>(ui->StartRecordButton), static_cast<QWidget*>(ui->AddEventButton),
          static_cast<QWidget*>(ui->EditEventButton), static_cast<QWidget*>(ui->ReduceEventButton),
          static_cast<QWidget*>(ui->XSpinBox), static_cast<QWidget*>(ui->YSpinBox)})
        control->setEnabled(!state);
    QRadioButton* const kinds[] = {ui->ChangeOrInsertKeyRadioButton,
                                   ui->ChangeOrInsertDelayTimeRadioButton,
                                   ui->ChangeOrInsetAMousePositionRadioButton};
    // The kinds take a choice only while an event is edited (the pencil, or
    // insert): before that they are disabled, and look it.
    for (QRadioButton* kind : kinds) {
        // Making a button uncheckable also clears its mark, which setChecked(false) does not do to
        // a checked auto-exclusive radio button. On entering, this must precede setChecked(true)
        // below, which has no effect on an uncheckable button.
        kind->setCheckable(state);
        kind->setEnabled(state);
    }
    if (state)
        ui->ChangeOrInsertKeyRadioButton->setChecked(true);
    setRightMouseButtonShowOrHide(state || m_recording);
    if (state) {
        m_keyCapture = true;
        ui->AddCertainButton->show();
        ui->transparentWidget->hide();
        // The selected row is where the edit will land, and it is read again on confirming, so it
        // must not move meanwhile.
        ui->EventListWidget->setEnabled(false);
        setFocus(Qt::OtherFocusReason);
    } else {
        ui->XSpinBox->setValue(0);
        ui->YSpinBox->setValue(0);
        ui->AddCertainButton->hide();
        ui->transparentWidget->show();
        ui->EventListWidget->setEnabled(true);
        // An edit left from outside (a mouse arrived) leaves nothing behind
        // for the next one.
        m_keyCapture = false;
        m_delayInput = false;
        m_changeMode = false;
        m_pendingNodes.clear();
        ui->lineEdit->clear();
        ui->lineEdit->setValidator(nullptr);
        ui->lineEdit->setFocusPolicy(Qt::NoFocus);
    }
    for (QRadioButton* kind : kinds)
        kind->setEnabled(state);
}

void MacroEditWidget::on_AddEventButton_clicked()
{
    sendUIEvent(zh("新增宏事件"));
    if (selectedEventRow() < 0)
        return;
    const int stored = getMacroLength();
    qCDebug(programLog) << "on_AddEventButton_clicked" << stored << m_recorder->length();
    // A macro already at the limit is refused before the editor opens; the edit and remove buttons
    // make no such check.
    if (stored < MacroRows::kLengthLimit) {
        EditArrayEditable(true);
        // False makes confirmEdit insert at the selected row instead of changing it.
        m_changeMode = false;
    } else {
        qCDebug(programLog) << "MacroNodeIsTooLong " << stored;
        emit sig_ShowWarningWidgetOnMacroEditWidget(Warning::MacroTooLong);
    }
}

void MacroEditWidget::on_EditEventButton_clicked()
{
    sendUIEvent(zh("编辑宏事件"));
    editCurrentEvent();
}

// Opens the selected row for changing. For a key, delay or pointer row only its own kind stays
// enabled, because confirmEdit picks the change function by the checked kind and applies it to
// this row; a delay change must not meet a key row.
void MacroEditWidget::editCurrentEvent()
{
    const int d = selectedEventRow();
    if (d < 0) {
        qCDebug(programLog) << "EditEvent 没有选中行";
        return;
    }
    // Goes first: it enables every kind, chooses the key kind and disables the spin boxes, all of
    // which the switch then narrows or overrides.
    EditArrayEditable(true);
    m_changeMode = true;
    const MacroNode row = eventRows().at(d);
    switch (row.ValueType) {
    case MacroNode::KeyOrButton:
        ui->ChangeOrInsertDelayTimeRadioButton->setEnabled(false);
        ui->ChangeOrInsetAMousePositionRadioButton->setEnabled(false);
        ui->ChangeOrInsertKeyRadioButton->setChecked(true);
        setEditKeyAddDelayTimeState(true, false);
        break;
    case MacroNode::Delay:
        ui->ChangeOrInsertKeyRadioButton->setEnabled(false);
        ui->ChangeOrInsetAMousePositionRadioButton->setEnabled(false);
        ui->ChangeOrInsertDelayTimeRadioButton->setChecked(true);
        setEditKeyAddDelayTimeState(false, true);
        setRightMouseButtonShowOrHide(false);
        break;
    case MacroNode::PointerPosition:
        ui->ChangeOrInsertDelayTimeRadioButton->setEnabled(false);
        ui->ChangeOrInsertKeyRadioButton->setEnabled(false);
        ui->ChangeOrInsetAMousePositionRadioButton->setChecked(true);
        // The old position is filled in, so confirming it untouched puts the same values back.
        ui->XSpinBox->setValue(row.CoordinateX);
        ui->YSpinBox->setValue(row.CoordinateY);
        setEditKeyAddDelayTimeState(false, false);
        setRightMouseButtonShowOrHide(false);
        ui->XSpinBox->setEnabled(true);
        ui->YSpinBox->setEnabled(true);
        break;
    default:
        break;
    }
}

// Routes the keyboard for one kind of edit. For a key the field loses its validator and takes no
// focus, so presses go to the page; for a delay the field gets the focus and the digits are typed
// into it. With both false, as for a pointer move, only the flags are cleared and the field's
// settings stay.
void MacroEditWidget::setEditKeyAddDelayTimeState(bool addKey, bool addDelayTime)
{
    m_keyCapture = addKey;
    m_delayInput = addDelayTime;
    if (addKey) {
        ui->lineEdit->setValidator(nullptr);
        ui->lineEdit->setFocusPolicy(Qt::NoFocus);
        setFocus(Qt::OtherFocusReason);
    }
    if (addDelayTime) {
        ui->lineEdit->setFocusPolicy(Qt::ClickFocus);
        ui->lineEdit->setValidator(new QIntValidator(0, MacroRows::kMaxTypedDelayMs, ui->lineEdit));
        ui->lineEdit->setFocus(Qt::OtherFocusReason);
    }
}

// Zeroing as well as disabling keeps a position entered under the pointer kind from coming back
// when that kind is chosen again.
void MacroEditWidget::setSpinBoxUnable()
{
    ui->XSpinBox->setValue(0);
    ui->YSpinBox->setValue(0);
    ui->XSpinBox->setEnabled(false);
    ui->YSpinBox->setEnabled(false);
}

void MacroEditWidget::setRightMouseButtonShowOrHide(bool state)
{
    ui->LeftMouseButton->setVisible(state);
    ui->MidMouseButton->setVisible(state);
    ui->RightMouseButton->setVisible(state);
}

void MacroEditWidget::setMacroBanddingClick(bool state)
{
    ui->MacroBandingWidget->setVisible(state);
    ui->MacroBandingWidget_2->setVisible(state);
}

void MacroEditWidget::on_ChangeOrInsertKeyRadioButton_clicked()
{
    sendUIEvent(translatedText(kKeyText));
    setEditKeyAddDelayTimeState(true, false);
    ui->lineEdit->clear();
    setRightMouseButtonShowOrHide(true);
    setSpinBoxUnable();
}

void MacroEditWidget::on_ChangeOrInsertDelayTimeRadioButton_clicked()
{
    sendUIEvent(translatedText(kDelayText));
    ui->lineEdit->clear();
    setEditKeyAddDelayTimeState(false, true);
    setRightMouseButtonShowOrHide(false);
    setSpinBoxUnable();
}

void MacroEditWidget::on_ChangeOrInsetAMousePositionRadioButton_clicked()
{
    sendUIEvent(translatedText(kPointerMoveText));
    m_keyCapture = false;
    m_delayInput = false;
    ui->lineEdit->clear();
    // The delay kind leaves the field open to clicks, so choosing this kind closes it again.
    ui->lineEdit->setFocusPolicy(Qt::NoFocus);
    setRightMouseButtonShowOrHide(false);
    ui->XSpinBox->setEnabled(true);
    ui->YSpinBox->setEnabled(true);
}

// Holds the choice until it is confirmed; the event list is not touched yet. Each call replaces
// the last one, so choosing A and then B leaves only B's press and release.
void MacroEditWidget::chooseEditKey(int code)
{
    m_pendingNodes = {MacroRows::keyRow(code, MacroRows::kPressed),
                      MacroRows::keyRow(code, MacroRows::kReleased)};
    ui->lineEdit->setText(VkName(code));
}

MacroEditWidget::EditKind MacroEditWidget::checkedEditKind() const
{
    if (ui->ChangeOrInsertDelayTimeRadioButton->isChecked())
        return EditKind::Delay;
    if (ui->ChangeOrInsetAMousePositionRadioButton->isChecked())
        return EditKind::Pointer;
    return EditKind::Key;
}

void MacroEditWidget::on_AddCertainButton_clicked()
{
    sendUIEvent(zh("确认按钮"));
    const int d = selectedEventRow();
    qCDebug(programLog) << "eventList on_AddCertainButton_clicked" << d;
    if (d < 0)
        return;
    // The order matters: leaving edit mode clears m_pendingNodes and the field and resets
    // m_changeMode, so if it came first there would be nothing left to confirm. It also starts the
    // file write, which has to follow the change to the list.
    confirmEdit(d);
    leaveEditMode();
}

// Applies the edit to a copy of the rows, then rebuilds the list from it with the returned row
// selected. With no key chosen or no delay typed it returns early and the list stays as it was;
// the caller leaves edit mode either way.
void MacroEditWidget::confirmEdit(int d)
{
    QList<MacroNode> rows = eventRows();
    int current = d;
    switch (checkedEditKind()) {
    case EditKind::Key: {
        if (m_pendingNodes.isEmpty())
            return;
        const MacroNode press = m_pendingNodes.first();
        if (m_changeMode) {
            current = MacroRows::changeKey(rows, d, press.KeyValue);
            sendOperationEvent(GA_MODIFY_MACRO_EVENT + GA_KEY, press.Text);
        } else {
            current = MacroRows::insertKeyPair(rows, d, press.KeyValue);
            for (const MacroNode& node : qAsConst(m_pendingNodes))
                sendOperationEvent(GA_ADD_MACRO_EVENT + GA_KEY, node.Text);
        }
        break;
    }
    case EditKind::Delay: {
        const QString text = ui->lineEdit->text();
        if (text.isEmpty())
            return;
        // The validator lets some text stand while it is being typed, such as a number above the
        // maximum with no more digits than it, so the value is bounded again here. Text that is no
        // int gives 0.
        const int ms = qBound(0, text.toInt(), MacroRows::kMaxTypedDelayMs);
        qCDebug(programLog) << "on_AddCertainButton_clicked" << text;
        if (m_changeMode) {
            current = MacroRows::changeDelay(rows, d, ms);
            sendOperationEvent(GA_MODIFY_MACRO_EVENT + GA_DELAY, QString::number(ms));
        } else {
            qCDebug(programLog) << "checkIsTwoNormalTime currentLength" << rows.size() + 1;
            current = MacroRows::insertDelay(rows, d, ms);
            sendOperationEvent(GA_ADD_MACRO_EVENT + GA_DELAY, QString::number(ms));
        }
        break;
    }
    case EditKind::Pointer: {
        const int x = ui->XSpinBox->value();
        const int y = ui->YSpinBox->value();
        const QString text = MacroRows::rowText(MacroRows::pointerRow(x, y));
        if (m_changeMode) {
            current = MacroRows::changePointer(rows, d, x, y);
            sendOperationEvent(GA_MODIFY_MACRO_EVENT + GA_COORDINATE, text);
        } else {
            current = MacroRows::insertPointer(rows, d, x, y);
            sendOperationEvent(GA_ADD_MACRO_EVENT + GA_COORDINATE, text);
        }
        break;
    }
    }
    showRows(rows, current);
}

void MacroEditWidget::leaveEditMode()
{
    EditArrayEditable(false); // clears the pending key, the flags and the field
    updateMacroFile();
}

void MacroEditWidget::on_ReduceEventButton_clicked()
{
    sendUIEvent(zh("删除宏事件"));
    const int d = selectedEventRow();
    if (d < 0) {
        qCDebug(programLog) << "ReduceEvent 没有选中行";
        return;
    }
    QList<MacroNode> rows = eventRows();
    QString detail = QStringLiteral("Unknown");
    // The kind is read before removeRow changes rows, since afterwards index d may hold another
    // row or none.
    switch (rows.at(d).ValueType) {
    case MacroNode::Delay:
        detail = GA_DELAY;
        break;
    case MacroNode::PointerPosition:
        detail = GA_COORDINATE;
        break;
    case MacroNode::KeyOrButton:
        detail = GA_KEY;
        break;
    default:
        break;
    }
    const int current = MacroRows::removeRow(rows, d);
    // removeRow returns the row to select next; if the list is now empty, showRows selects none.
    showRows(rows, current);
    sendOperationEvent(zh("删除宏事件"), detail);
    updateMacroFile();
}
