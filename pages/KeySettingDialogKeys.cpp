// Key capture and the dialog's own buttons: a key combination typed, then OK,
// Default or close.
#include "KeySettingDialog.h"
#include "ui_KeySettingDialog.h"

#include "AnalyticsEventNames.h"
#include "BasicFunctionRows.h"
#include "ButtonChangeType.h"
#include "ButtonNames.h"
#include "Form.h"
#include "KeyNameTable.h"
#include "KeySettingDialogIds.h"
#include "KeyTranslator.h"
#include "ModifyKeyMask.h"
#include "ProgramLog.h"
#include "TranslateArray.h"

#include <QDebug>
#include <QKeyEvent>
#include <QMouseEvent>

using namespace KeySettingDialogIds;

namespace {
// None covers every code that toggles no box, 0 included, so keyPressEvent goes on to treat the
// press as a possible main key.
enum class ModifierBox
{
    None,
    Ctrl,
    Shift,
    Alt,
    Win
};

// Which box a key toggles: the side-less Windows codes and both sides.
ModifierBox modifierBoxOf(int code)
{
    // Both sides of a modifier share one box, so pressing left Shift (160) and then right Shift
    // (161) checks the box and clears it again.
    switch (code) {
    case 16:
    case 160:
    case 161:
        return ModifierBox::Shift;
    case 17:
    case 162:
    case 163:
        return ModifierBox::Ctrl;
    case 18:
    case 164:
    case 165:
        return ModifierBox::Alt;
    case 91:
    case 92:
        return ModifierBox::Win;
    default:
        return ModifierBox::None;
    }
}
} // namespace

// ---- Key capture -----------------------------------------------------------

bool KeySettingDialog::focusNextPrevChild(bool)
{
    // Qt asks this for Tab and Backtab before it calls keyPressEvent, and goes on to keyPressEvent
    // only when the answer is false.
    return false;
}

void KeySettingDialog::keyPressEvent(QKeyEvent* event)
{
    const NativeKeyFacts facts = nativeKeyFacts(*event);
    const int code = windowsVirtualKeyCode(facts);
    qCDebug(programLog, "keyPressEvent 0x%x (keycode %u, keysym 0x%x)", code, facts.nativeScanCode,
            facts.nativeVirtualKey);
    // Accepted before any return and never passed to QDialog, whose own handling would click the
    // default button on Return and reject the dialog on Escape.
    event->accept();
    const bool capturing = ui->stackedWidget->currentIndex() == kKeyPage && m_captureArmed;
    // Escape is a key to capture only while a capture runs; otherwise it
    // closes the dialog unchanged, on every page.
    if (event->key() == Qt::Key_Escape && !capturing) {
        // A held Escape must not close the dialog: its first press may just have been captured,
        // which ends the capture, and the repeats that follow would then land here.
        if (!event->isAutoRepeat())
            close();
        return;
    }
    // Repeats are dropped because a held Shift would otherwise flip its box on and off for as long
    // as it is down.
    if (ui->stackedWidget->currentIndex() != kKeyPage || event->isAutoRepeat())
        return;
    // Takes the focus from a child such as a check box, which would otherwise use a later Space
    // for itself before the dialog could capture it.
    setFocus();
    // Modifiers return before m_keyCode and m_captureArmed are touched. Ctrl and then C therefore
    // checks the Ctrl box, keeps the capture running and stores 67 for C.
    switch (modifierBoxOf(code)) {
    case ModifierBox::Shift:
        setCheckBoxCheckState(ui->ShiftCheckBox);
        return;
    case ModifierBox::Ctrl:
        setCheckBoxCheckState(ui->CtrlCheckBox);
        return;
    case ModifierBox::Alt:
        setCheckBoxCheckState(ui->AltCheckBox);
        return;
    case ModifierBox::Win:
        setCheckBoxCheckState(ui->WinCheckBox);
        return;
    case ModifierBox::None:
        break;
    }
    if (code == 0)
        return; // a key without a code (a media key) keeps what was captured
    // Reached without an armed capture too, since the flag only decides what Escape does. Typing A
    // and then B leaves B (66) as the key.
    m_keyCode = uint(code);
    ui->KeyCombinationLineEdit->setText(VkName(code));
    // The key is taken: the capture ends (the modifiers still toggle).
    m_captureArmed = false;
}

// Sets the flag only; the key and the boxes chosen so far stay until a new press changes them.
void KeySettingDialog::armCapture()
{
    m_captureArmed = true;
}

// The field's geometry is in its parent's coordinates and the event's position in the dialog's, so
// the point is mapped to the parent before the test.
void KeySettingDialog::mousePressEvent(QMouseEvent* event)
{
    // A click on the key field (disabled, so the click reaches the dialog)
    // starts a capture on the key page.
    if (ui->stackedWidget->currentIndex() == kKeyPage &&
        ui->KeyCombinationLineEdit->geometry().contains(
            ui->KeyCombinationLineEdit->parentWidget()->mapFrom(this, event->pos())))
        armCapture();
    QDialog::mousePressEvent(event);
}

// Releases are not handled, so a box stays as the press left it after the key is let go; a second
// press clears it.
void KeySettingDialog::setCheckBoxCheckState(QCheckBox* checkBox)
{
    checkBox->setChecked(!checkBox->isChecked());
}

// Returns a mask, not a count: Ctrl and Alt checked give ModifyKeyCtrl | ModifyKeyAlt. The boxes
// hold the modifiers until OK reads them here, so typed and clicked modifiers count alike.
int KeySettingDialog::countModifyValue()
{
    int mask = ModifyKeyNone;
    if (ui->CtrlCheckBox->isChecked())
        mask |= ModifyKeyCtrl;
    if (ui->ShiftCheckBox->isChecked())
        mask |= ModifyKeyShift;
    if (ui->AltCheckBox->isChecked())
        mask |= ModifyKeyAlt;
    if (ui->WinCheckBox->isChecked())
        mask |= ModifyKeyWin;
    return mask;
}

// ---- OK, default, close ----------------------------------------------------

void KeySettingDialog::on_OKButton_clicked()
{
    // The disable box wins over whatever is chosen on the open page, which is then not sent.
    if (ui->ForbidenPressKeyCheckBox->isChecked()) {
        sendUIEvent(translatedText(kDisableText));
        disableButton();
        close();
        return;
    }
    switch (ui->stackedWidget->currentIndex()) {
    case kKeyPage:
        sendUIEvent(GA_CHANGE_KEY_NORMAL);
        m_modifyKey = uint(countModifyValue());
        // A key alone or modifiers alone are a valid choice. With neither, nothing is sent and the
        // dialog still closes.
        if (m_keyCode != 0 || m_modifyKey != 0) {
            qCDebug(programLog) << QString::fromUtf8("改单键") << m_changedButton << m_keyCode;
            emitKeyCombination();
        }
        break;
    case kMacroPage:
        sendUIEvent(GA_CHANGE_KEY_MACRO);
        qCDebug(programLog) << QString::fromUtf8("设置宏") << m_changedButton;
        // May refuse the macro with a warning instead of sending it; the dialog closes in that
        // case too.
        applyMacroChoice();
        break;
    case kBasicPage:
        sendUIEvent(GA_CHANGE_KEY_BASIC);
        setKeyToBasicFunction();
        break;
    case kProgramPage:
        setKeyToHighestFunction();
        break;
    default:
        break;
    }
    close();
}

// Sends zeros for key and modifiers, so a combination captured earlier does not travel with the
// disable request.
void KeySettingDialog::disableButton()
{
    emit sig_ButtonChangeToKey(m_changedButton, 0, 0, MouseButtonChangeToForbidden);
    sendOperationEvent(GA_CHANGE_KEY, QString::fromUtf8("禁用按键"));
}

// The text for the event joins modifiers and key with a plus only when both are there, so a lone
// key or lone modifiers stand without one.
void KeySettingDialog::emitKeyCombination()
{
    emit sig_ButtonChangeToKey(m_changedButton, m_keyCode, m_modifyKey, MouseButtonChangeToKey);
    QString detail;
    if (m_modifyKey != 0)
        detail = getModifyKeyName(int(m_modifyKey));
    if (m_keyCode != 0) {
        if (!detail.isEmpty())
            detail += QStringLiteral("+");
        detail += keyNameOf(int(m_keyCode));
    }
    sendOperationEvent(GA_CHANGE_KEY_NORMAL, detail);
}

// The item carries an index into allBasicFunctionRows, which need not be its row in the list
// widget. No current item or an index out of range sends nothing.
void KeySettingDialog::setKeyToBasicFunction()
{
    QListWidgetItem* item = ui->BasicFuctionListWidget->currentItem();
    if (!item)
        return;
    const int rowCode = item->data(Qt::UserRole).toInt();
    const QVector<BasicFunctionRow>& rows = allBasicFunctionRows();
    if (rowCode < 0 || rowCode >= rows.size())
        return;
    const ButtonTrueValue& assignment = rows.at(rowCode).assignment;
    emitBasicFunction(assignment.trueValue, assignment.modifyKey, assignment.changeType);
}

void KeySettingDialog::emitBasicFunction(int trueValue, int modifyKey, int changeType)
{
    emit sig_ButtonChangeToKey(m_changedButton, uint(trueValue), uint(modifyKey), changeType);
    sendOperationEvent(GA_CHANGE_KEY_BASIC, getFunctionName(changeType));
}

void KeySettingDialog::setKeyToHighestFunction()
{
    emit sig_ButtonChangeToKey(m_changedButton, m_keyCode, m_modifyKey,
                               MouseButtonChangeToOriginal);
}

// Acts at once, without OK, and ignores the open page and the disable box.
void KeySettingDialog::on_BackToDefalutButton_clicked()
{
    sendUIEvent(translatedText(kDefaultText));
    restoreDefault();
    close();
}

void KeySettingDialog::restoreDefault()
{
    emit sig_ButtonChangeToKey(m_changedButton, m_keyCode, m_modifyKey,
                               MouseButtonChangeToOriginal);
    sendOperationEvent(GA_CHANGE_KEY, QString::fromUtf8("恢复默认"));
}

// Emits no assignment, so the choices made in the dialog are dropped.
void KeySettingDialog::on_CloseBattaryButton_clicked()
{
    sendUIEvent(QString::fromUtf8("关闭"));
    close();
}
