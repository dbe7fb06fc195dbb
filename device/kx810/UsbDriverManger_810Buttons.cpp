// Button assignments: the record's button words, a button changed to a key or
// a mouse function, and each button reported to the pages.
#include "UsbDriverManger_810.h"

#include "ButtonChangeType.h"
#include "HighestFunction.h"
#include "Kx810ButtonCode.h"
#include "LogHandler.h"
#include "MouseButtonNumber.h"
#include "ProgramLog.h"
#include "WarningType.h"

#include <QDebug>

using R = MouseData_Vortane;
using T = Kx810ButtonTable;

namespace {
// This code sits in byte 2 of a button word, and the checks below compare that byte with it to
// keep the last left click from being changed away.
constexpr BYTE kLeftClick = Kx810ButtonCode::kLeftClick;
} // namespace

bool UsbDriverManger_810::findButton(int button, Kx810ButtonSlot* slot) const
{
    return Kx810ButtonTable::find(button, mouseType(), slot);
}

DWORD UsbDriverManger_810::wordAt(int recordByte) const
{
    // Record offsets become word indexes here because each button word takes four bytes: an offset
    // 8 past ButtonCodes is word 2. setWord uses the same conversion, so both reach the same word.
    return m_record.buttonCode((recordByte - R::ButtonCodes) / 4);
}

void UsbDriverManger_810::setWord(int recordByte, DWORD code)
{
    m_record.setButtonCode((recordByte - R::ButtonCodes) / 4, code);
}

// A button without a slot for this mouse type gives 0, which the caller cannot tell from a stored
// word of 0.
DWORD UsbDriverManger_810::buttonWord(int button) const
{
    Kx810ButtonSlot slot;
    return findButton(button, &slot) ? wordAt(slot.recordByte) : 0;
}

// Counts the guard words whose byte 0 is 0x01 and byte 2 is the left click. The answer is true
// only for a count of exactly one while the caller's own byte is a left click too; with two left
// clicks, either may be changed.
bool UsbDriverManger_810::isOnlyLeftKey(BYTE codeByte2) const
{
    int leftKeys = 0;
    for (int recordByte : Kx810ButtonTable::leftClickGuardWords()) {
        const DWORD word = wordAt(recordByte);
        if (T::codeByte(word, 0) == 0x01 && T::codeByte(word, 2) == kLeftClick) {
            logInfo(QStringLiteral("CheckIsLeftButton is LeftKey"));
            ++leftKeys;
        }
    }
    logInfo(QStringLiteral("LeftKeyNumber is ") + QString::number(leftKeys));
    if (leftKeys == 1 && codeByte2 == kLeftClick) {
        logInfo(QStringLiteral("You Only Have One Left Key"));
        return true;
    }
    return false;
}

// A button without a slot holds nothing to protect, so it gives false and the change is not
// refused.
bool UsbDriverManger_810::buttonHoldsOnlyLeftClick(int button) const
{
    Kx810ButtonSlot slot;
    return findButton(button, &slot) && isOnlyLeftKey(T::codeByte(wordAt(slot.recordByte), 2));
}

int UsbDriverManger_810::onlyLeftClickRefusal(int button, bool toOwnFunction) const
{
    Kx810ButtonSlot slot;
    // Sending the left button back to its own function while it already holds a left click takes
    // nothing away, so it passes even when that is the only one. buildButtonCode leaves the word
    // alone in the same case.
    const bool leftBackToOwn = toOwnFunction && button == LeftKeyButton &&
                               findButton(button, &slot) &&
                               T::codeByte(wordAt(slot.recordByte), 2) == kLeftClick;
    if (leftBackToOwn || !buttonHoldsOnlyLeftClick(button))
        return 0;
    return Warning::OnlyLeftButton;
}

ChangeResult UsbDriverManger_810::SetChangeButtonToKey(int button, uint key, int modifyKey,
                                                       int changeType, int)
{
    // Refused before anything changes: a change that would take the only
    // left click away clears no macro and writes nothing.
    const auto refusal = [&] {
        return onlyLeftClickRefusal(button, changeType == MouseButtonChangeToOriginal);
    };
    return runRuledChange(refusal, [&]() -> bool {
        qCDebug(programLog) << QStringLiteral("SetChangeButtonToKey key %1 modify %2")
                                   .arg(key, 0, 16)
                                   .arg(modifyKey, 0, 16)
                            << "SetChangeButtonToKey";
        // Has to come before buildButtonCode: for the left button it looks at the first button
        // word to see whether the macro list is in use, and a new word would hide that.
        clearCorrespondingMacro(button);
        Kx810ButtonSlot slot;
        if (button == RightKeyButton)
            logInfo(QStringLiteral("RightKeyChange"));
        // Without a slot no word changes, but the profile is still written and saved.
        if (findButton(button, &slot))
            buildButtonCode(button, slot, key, modifyKey, changeType);
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

void UsbDriverManger_810::buildButtonCode(int button, const Kx810ButtonSlot& slot, uint key,
                                          int modifyKey, int changeType)
{
    DWORD word = wordAt(slot.recordByte);
    const BYTE byte2 = T::codeByte(word, 2);
    if (byte2 == kLeftClick && button == LeftKeyButton && changeType == MouseButtonChangeToOriginal)
        return;
    // The button's own function comes from the slot; other change types are built with the present
    // word as an input.
    if (changeType == MouseButtonChangeToOriginal)
        word = slot.ownCode;
    else
        word = Kx810ButtonCode::build(changeType, key, modifyKey, word);
    setWord(slot.recordByte, word);
}

// The word is read as well as replaced, so code must point to an initialised value.
void UsbDriverManger_810::setPhiysicalButtonToAnotherMouseButton(DWORD* code, int changeType)
{
    *code = Kx810ButtonCode::fixedCode(changeType, *code);
}

void UsbDriverManger_810::checkAllMouseButtonIsOriginalMouseButton()
{
    logInfo(QStringLiteral("checkAllMouseButtonIsOriginalMouseButton 810"));
    for (int button = FirstMouseButton; button <= LastMouseButton; ++button) {
        reportButtonAssignment(button);
        // Runs after reportButtonAssignment so that its false is the last report: a button whose
        // word is its own has just been reported as original.
        if (ReadHighestFunction(button, nullptr, nullptr)) {
            logInfo(QStringLiteral("ButtonChanged") + QString::number(button));
            emit sig_CurrentButtonIsOriginalButton(false, button);
        }
    }
}

void UsbDriverManger_810::reportButtonAssignment(int button)
{
    Kx810ButtonSlot slot;
    if (!findButton(button, &slot))
        return;
    const DWORD word = wordAt(slot.recordByte);
    // The whole word is compared, so a difference in any of its four bytes counts as a changed
    // button.
    if (word == slot.ownCode) {
        emit sig_CurrentButtonIsOriginalButton(true, button);
        return;
    }
    emit sig_CurrentButtonIsOriginalButton(false, button);
    ButtonTrueValue report;
    // A word that cannot be decoded is still reported as changed, but no value follows.
    if (Kx810ButtonCode::decode(word, &report))
        emit sig_TrueMouseValue(button, report.changeType, report.trueValue, report.modifyKey);
}

int UsbDriverManger_810::findTheMultiMediaTYPE_Kyeboard(int modifier, int usage) const
{
    return Kx810ButtonCode::shortcutRow(modifier, usage);
}

int UsbDriverManger_810::mouseButtonToChangeType(int codeByte)
{
    return Kx810ButtonCode::mouseButtonToChangeType(codeByte);
}

int UsbDriverManger_810::consumerToChangeType(int low, int high)
{
    return Kx810ButtonCode::consumerToChangeType(low, high);
}
