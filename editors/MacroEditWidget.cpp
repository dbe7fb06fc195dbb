#include "MacroEditWidget.h"
#include "ui_MacroEditWidget.h"

#include "AnalyticsEventNames.h"
#include "KeyNameTable.h"
#include "KeyTranslator.h"
#include "MacroEventClock.h"
#include "MacroEventRows.h"
#include "MacroFileAccess.h"
#include "MacroMousePicture.h"
#include "MacroPageTexts.h"
#include "MacroRecorder.h"
#include "OutsideText.h"
#include "Paths.h"
#include "TextFit.h"
#include "TranslateArray.h"
#include "WarningType.h"

#include <QAbstractItemDelegate>
#include <QDebug>
#include <QDir>
#include <QIntValidator>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>

using namespace MacroPageTexts;

namespace {
constexpr double kRecordButtonFactor = 1.0;
constexpr double kButtonFactor = 0.8;

// Key codes that are no key of a macro: none, and the numeric pad's 5
// without NumLock.
constexpr int kNoKey = 0;
constexpr int kClearKey = 12;

const QSize kEventRowSize(198, 28);
} // namespace

MacroEditWidget::MacroEditWidget(QWidget* parent, std::unique_ptr<MacroEventClock> clock)
    : QWidget(parent), ui(new Ui::MacroEditWidget),
      m_eventClock(clock ? std::move(clock) : std::make_unique<ElapsedMacroEventClock>()),
      m_recorder(std::make_unique<MacroRecorder>(*m_eventClock)),
      m_files(std::make_unique<MacroFileAccess>())
{
    ui->setupUi(this);
    connect(ui->MacroNameListWidget->itemDelegate(), &QAbstractItemDelegate::commitData, this,
            &MacroEditWidget::slot_MacroNameEditFinishedfunc);
    EditArrayEditable(false);
    initFolderNames();
    initForm();
    setTexts();
}

MacroEditWidget::~MacroEditWidget()
{
    delete ui;
}

// ------------------------------------------------------------ construction

void MacroEditWidget::initFolderNames()
{
    PlayerCustomDir(); // the user's folder is there before it is listed
    const QDir folder(MacroFilesDir());
    m_folderNames =
        folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    ui->MacroTitleComboBox->setEditable(false);
    // The first folder becomes the combo box's text, which loads the list.
    for (const QString& name : m_folderNames) // downloaded folders too
        ui->MacroTitleComboBox->addItem(OutsideText::withoutBidiControls(name));
    if (m_folderNames.isEmpty())
        slot_reLoadMacroNamelist();
}

void MacroEditWidget::initForm()
{
    ui->RepeatTimesSpinBox->setMaximum(65533);
    setMacroBanddingClick(false);
    ui->TitleLabel_3->hide(); // the form's own caption; Editor_Label shows the text
    ui->MacroNameListWidget->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    ui->EventListWidget->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
}

void MacroEditWidget::setTexts()
{
    setElidedLabelText(ui->MacroSelected_Label, translatedText(kMacroListText));
    setElidedButtonText(ui->CreateButton, translatedText(kCreateText), kButtonFactor);
    setElidedButtonText(ui->DeleteButton, translatedText(kDeleteText), kButtonFactor);
    setElidedLabelText(ui->EvenList_Label, translatedText(kEventListText));
    setElidedButtonText(ui->StartRecordButton,
                        translatedText(m_recording ? kStopRecordText : kStartRecordText),
                        kRecordButtonFactor);
    setElidedButtonText(ui->IgnoreEventWaiteTimeCheckBox, translatedText(kIgnoreDelaysText),
                        kButtonFactor);
    setElidedRadioButtonText(ui->LoopCount_RadioButton, translatedText(kLoopCountText));
    setElidedRadioButtonText(ui->PlayUntilPressAgain_RadioButton,
                             translatedText(kUntilPressedAgainText));
    setElidedRadioButtonText(ui->PlayWhenItPressed_RadioButton, translatedText(kWhilePressedText));
    setElidedLabelText(ui->RecordMouseClick_Label, translatedText(kRecordMouseText));
    setElidedLabelText(ui->Editor_Label, translatedText(kEditorText));
    setElidedRadioButtonText(ui->ChangeOrInsertKeyRadioButton, translatedText(kKeyText));
    setElidedRadioButtonText(ui->ChangeOrInsertDelayTimeRadioButton, translatedText(kDelayText));
    setElidedRadioButtonText(ui->ChangeOrInsetAMousePositionRadioButton,
                             translatedText(kPointerMoveText));
    // Siblings of one row read in one size.
    shareFittedSize({ui->CreateButton, ui->DeleteButton});
    shareFittedSize({ui->ChangeOrInsertKeyRadioButton, ui->ChangeOrInsertDelayTimeRadioButton,
                     ui->ChangeOrInsetAMousePositionRadioButton});
}

void MacroEditWidget::setMouseType(int type)
{
    m_mouseType = type;
    if (const std::optional<QString> picture = macroMousePicture(type))
        ui->MouseWidget->setStyleSheet(QStringLiteral("border-image: url(%1);").arg(*picture));
}

// ------------------------------------------------------------ the event list

QList<MacroNode> MacroEditWidget::eventRows() const
{
    QList<MacroNode> rows;
    for (int i = 0; i < ui->EventListWidget->count(); ++i)
        rows << MacroRows::mapToRow(
            ui->EventListWidget->item(i)->data(MacroRows::kItemRole).toMap());
    return rows;
}

int MacroEditWidget::selectedEventRow() const
{
    return ui->EventListWidget->currentRow();
}

void MacroEditWidget::addEventListItem(const MacroNode& row, int at)
{
    const QString text = MacroRows::rowText(row);
    if (row.ValueType == MacroNode::KeyOrButton)
        qDebug() << "addEventListTextItem" << text;
    else if (row.ValueType == MacroNode::Delay)
        qDebug() << "addEventListTimeItem";
    else
        qDebug() << "addEventListPositionItem";
    auto* item = new QListWidgetItem(QIcon(MacroRows::rowIcon(row)), text);
    item->setSizeHint(kEventRowSize);
    item->setData(MacroRows::kItemRole, MacroRows::rowToMap(row));
    if (at < 0)
        ui->EventListWidget->addItem(item);
    else
        ui->EventListWidget->insertItem(at, item);
}

void MacroEditWidget::appendRows(const QList<MacroNode>& rows)
{
    for (const MacroNode& row : rows)
        addEventListItem(row, -1);
    ui->EventListWidget->scrollToBottom();
}

void MacroEditWidget::showRows(const QList<MacroNode>& rows, int current)
{
    deleteListWidgetAllItem(ui->EventListWidget);
    for (const MacroNode& row : rows)
        addEventListItem(row, -1);
    if (current >= 0 && current < rows.size()) {
        ui->EventListWidget->setCurrentRow(current);
        ui->EventListWidget->scrollToItem(ui->EventListWidget->item(current));
    }
}

void MacroEditWidget::deleteListWidgetAllItem(QListWidget* listWidget)
{
    while (listWidget->count() > 0)
        delete listWidget->takeItem(0);
}

void MacroEditWidget::loadEventList(const QString& path)
{
    qDebug() << "EventList";
    showRows(MacroRows::nodesToRows(m_files->getMacroNodeList(path)), -1);
}

void MacroEditWidget::on_EventListWidget_currentRowChanged(int currentRow)
{
    qDebug() << "eventList currentRow" << currentRow;
}

// ------------------------------------------------------------ recording

void MacroEditWidget::on_StartRecordButton_clicked()
{
    if (currentMacroPath().isEmpty())
        return;
    if (!m_recording) {
        sendUIEvent(zh("开始录制"));
        startRecording();
    } else {
        sendUIEvent(zh("结束录制"));
        stopRecording();
    }
}

void MacroEditWidget::startRecording()
{
    m_recorder->start();
    deleteListWidgetAllItem(ui->EventListWidget);
    m_recording = true;
    m_pendingNodes.clear();
    setElidedButtonText(ui->StartRecordButton, translatedText(kStopRecordText),
                        kRecordButtonFactor);
    ui->AddEventButton->hide();
    ui->ReduceEventButton->hide();
    ui->EditEventButton->hide();
    setMacroBanddingClick(true);
    setRightMouseButtonShowOrHide(true);
    setFocus(Qt::OtherFocusReason); // the keys of the recording come to the page
    emit sig_BanClickTopButton(true, true);
}

bool MacroEditWidget::stopRecording()
{
    appendRows(m_recorder->stop());
    m_recording = false;
    setElidedButtonText(ui->StartRecordButton, translatedText(kStartRecordText),
                        kRecordButtonFactor);
    ui->AddEventButton->show();
    ui->ReduceEventButton->show();
    ui->EditEventButton->show();
    setMacroBanddingClick(false);
    setRightMouseButtonShowOrHide(false);
    emit sig_BanClickTopButton(false, false);
    // One write for the whole recording, once the page has left it.
    return updateMacroFile();
}

void MacroEditWidget::stopRecordIfRunning()
{
    if (m_recording)
        on_StartRecordButton_clicked();
}

void MacroEditWidget::recordPress(int code)
{
    const MacroRecorder::Step step = m_recorder->press(code);
    takeRecordedRows(step.rows, step.limitReached);
}

void MacroEditWidget::recordRelease(int code)
{
    const MacroRecorder::Step step = m_recorder->release(code);
    takeRecordedRows(step.rows, step.limitReached);
}

void MacroEditWidget::takeRecordedRows(const QList<MacroNode>& rows, bool limitReached)
{
    appendRows(rows);
    if (!limitReached)
        return;
    sendUIEvent(zh("结束录制"));
    // A recording that was not written is not in the macro at all: its
    // warning is the one the user needs, not the limit's as well.
    if (stopRecording())
        emit sig_ShowWarningWidgetOnMacroEditWidget(Warning::MacroTooLong);
}

void MacroEditWidget::keyPressEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    const int code = windowsVirtualKeyCode(nativeKeyFacts(*event));
    qDebug() << "keyPressEvent" << code;
    if (code == kNoKey || code == kClearKey)
        return;
    if (m_recording)
        recordPress(code);
    else if (m_keyCapture)
        chooseEditKey(code);
    else
        QWidget::keyPressEvent(event);
}

void MacroEditWidget::keyReleaseEvent(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    const int code = windowsVirtualKeyCode(nativeKeyFacts(*event));
    if (code == kNoKey || code == kClearKey)
        return;
    if (m_recording)
        recordRelease(code);
    else if (!m_keyCapture)
        QWidget::keyReleaseEvent(event);
}

bool MacroEditWidget::focusNextPrevChild(bool next)
{
    // Tab is a key of the macro while one is recorded or chosen.
    if (m_recording || m_keyCapture)
        return false;
    return QWidget::focusNextPrevChild(next);
}

void MacroEditWidget::mouseButtonPressed(int code, const QString& event, const char* log)
{
    sendUIEvent(event);
    qDebug() << log;
    if (m_recording) {
        qDebug() << "createMouseButtonPressNode";
        recordPress(code);
    } else {
        chooseEditKey(code);
    }
}

void MacroEditWidget::mouseButtonReleased(int code)
{
    if (!m_recording)
        return;
    qDebug() << "createMouseButtonRelaseNode";
    recordRelease(code);
}

void MacroEditWidget::on_LeftMouseButton_pressed()
{
    mouseButtonPressed(MacroRows::kLeftButton, zh("宏左键"), "LeftButtonPress");
}

void MacroEditWidget::on_LeftMouseButton_released()
{
    mouseButtonReleased(MacroRows::kLeftButton);
}

void MacroEditWidget::on_MidMouseButton_pressed()
{
    mouseButtonPressed(MacroRows::kMiddleButton, zh("宏中键"), "MidPress");
}

void MacroEditWidget::on_MidMouseButton_released()
{
    mouseButtonReleased(MacroRows::kMiddleButton);
}

void MacroEditWidget::on_RightMouseButton_pressed()
{
    mouseButtonPressed(MacroRows::kRightButton, zh("宏右键"), "RightPress");
}

void MacroEditWidget::on_RightMouseButton_released()
{
    mouseButtonReleased(MacroRows::kRightButton);
}

// ------------------------------------------------------------ editing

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
    qDebug() << "on_AddEventButton_clicked" << stored << m_recorder->length();
    if (stored < MacroRows::kLengthLimit) {
        EditArrayEditable(true);
        m_changeMode = false;
    } else {
        qDebug() << "MacroNodeIsTooLong " << stored;
        emit sig_ShowWarningWidgetOnMacroEditWidget(Warning::MacroTooLong);
    }
}

void MacroEditWidget::on_EditEventButton_clicked()
{
    sendUIEvent(zh("编辑宏事件"));
    editCurrentEvent();
}

void MacroEditWidget::editCurrentEvent()
{
    const int d = selectedEventRow();
    if (d < 0) {
        qDebug() << "EditEvent 没有选中行";
        return;
    }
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
    ui->lineEdit->setFocusPolicy(Qt::NoFocus);
    setRightMouseButtonShowOrHide(false);
    ui->XSpinBox->setEnabled(true);
    ui->YSpinBox->setEnabled(true);
}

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
    qDebug() << "eventList on_AddCertainButton_clicked" << d;
    if (d < 0)
        return;
    confirmEdit(d);
    leaveEditMode();
}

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
        const int ms = qBound(0, text.toInt(), MacroRows::kMaxTypedDelayMs);
        qDebug() << "on_AddCertainButton_clicked" << text;
        if (m_changeMode) {
            current = MacroRows::changeDelay(rows, d, ms);
            sendOperationEvent(GA_MODIFY_MACRO_EVENT + GA_DELAY, QString::number(ms));
        } else {
            qDebug() << "checkIsTwoNormalTime currentLength" << rows.size() + 1;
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
        qDebug() << "ReduceEvent 没有选中行";
        return;
    }
    QList<MacroNode> rows = eventRows();
    QString detail = QStringLiteral("Unknown");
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
    showRows(rows, current);
    sendOperationEvent(zh("删除宏事件"), detail);
    updateMacroFile();
}

// ------------------------------------------------------------ usage events

void MacroEditWidget::sendUIEvent(const QString& name)
{
    emit sig_SendEventMessageToGA(GA_UI_EVENT, name + GA_BUTTON, GA_PAGE_MACRO,
                                  translatedText(kPageTabText));
}

void MacroEditWidget::sendOperationEvent(const QString& action, const QString& detail)
{
    const QString label = detail.isEmpty() ? action : action + QLatin1Char('_') + detail;
    emit sig_SendEventMessageToGA(GA_OPERATION_EVENT, action, label, QString());
}
