// Button assignments: the mirror's button codes, a button changed to a key, a
// mouse function or a macro, and each button reported to the pages.
#include "UsbDriverManger860.h"

#include "ButtonChangeType.h"
#include "Kx860ButtonCode.h"
#include "Kx860KeyCodeTable.h"
#include "ProgramLog.h"
#include "WarningType.h"

#include <QDebug>

// Changes what a button does, first in the mouse and then in the mirror, and reports each button's
// function to the pages. A page button becomes a layout entry, which gives both an offset in the
// mouse's memory and a slot in the mirror's code array. The public changes run their steps inside
// runRuledChange or runChange. The button's code enters the mirror after the mouse has accepted
// it, and saving the configuration comes last. Reports are made from the mirror; only the
// list-macro count is asked of the mouse.
int UsbDriverManger860::entryOfButton(int button)
{
    return Kx860ButtonLayout::entryOfButton(button);
}

int UsbDriverManger860::slotOfEntry(int entry) const
{
    return m_layout.slotOfEntry(entry);
}

int UsbDriverManger860::FindTheCombinationKeyboardType(BYTE deviceModifiers, BYTE usage)
{
    return Kx860ButtonCode::FindTheCombinationKeyboardType(deviceModifiers, usage);
}

BYTE UsbDriverManger860::VkToHid(int vk)
{
    return Kx860KeyCodeTable::VkToHid(vk);
}

BYTE UsbDriverManger860::HidToVk(int usage)
{
    return Kx860KeyCodeTable::HidToVk(usage);
}

int UsbDriverManger860::MacroIndexOfButton(int button)
{
    return Kx860ButtonCode::MacroIndexOfButton(button);
}

bool UsbDriverManger860::isLeftClickButton(int button) const
{
    const int entry = entryOfButton(button);
    qCDebug(programLog) << "checkCurrentButtonIsLeftButton" << button;
    // A button without an entry must stop here, before the negative number is used to find a slot.
    return entry >= 0 &&
           Kx860ButtonCode::isLeftClick(m_mirror.record.buttonCodes[slotOfEntry(entry)]);
}

bool UsbDriverManger860::checkIsChangeOnlyLeftButton(int button)
{
    qCDebug(programLog) << "checkIsChangeOnlyLeftButton";
    int leftButtons = 0;
    for (int b = Kx860ButtonLayout::kFirstButton; b <= Kx860ButtonLayout::kLastButton; ++b) {
        if (isLeftClickButton(b))
            ++leftButtons;
    }
    qCDebug(programLog) << "checkIsChangeOnlyLeftButton LeftKeyNumber " << leftButtons;
    // Both tests are needed: with two left clicks either button may change, and with one only that
    // button's change matters. If button 4 alone clicks left, 4 gives true and 5 gives false.
    return leftButtons == 1 && isLeftClickButton(button);
}

int UsbDriverManger860::onlyLeftClickRefusal(int button, bool toOwnFunction)
{
    const bool leftBackToFactory =
        toOwnFunction && button == Kx860ButtonLayout::kLeftButton &&
        Kx860ButtonCode::isLeftClick(m_mirror.record.buttonCodes[slotOfEntry(0)]);
    // Without the exception, a sole left button could not be put back to its own function, which
    // is also the step that clears its macro list and rapid fire.
    if (leftBackToFactory || !checkIsChangeOnlyLeftButton(button))
        return 0;
    return Warning::OnlyLeftButton;
}

int UsbDriverManger860::listMacroCountOnMouse()
{
    // Buttons are reported from a mirror that holds what the mouse holds: a
    // count that cannot be read is the mirror's, not none (which would show
    // a left button playing a list as a plain left click).
    BYTE count = 0;
    if (!m_driver || !m_driver->GetLeftKeyMacroFlag(&count, 1))
        return m_mirror.record.settings.functionWord[2];
    return count;
}

bool UsbDriverManger860::setListMacroCount(int count)
{
    // The mirror takes the count after the mouse has, so a failed write leaves both the old count
    // and a false answer.
    if (!m_driver || !m_driver->SetGunFireNumber(BYTE(count), 1))
        return false;
    m_mirror.record.settings.functionWord[2] = BYTE(count);
    return true;
}

ChangeResult UsbDriverManger860::SetChangeButtonToKey(int button, uint key, int modifyKey,
                                                      int changeType, int dwMode)
{
    // The first function gives the notice of a refusal, or 0 to let the change go on; the second
    // carries the change out.
    return runRuledChange(
        [&] { return onlyLeftClickRefusal(button, changeType == MouseButtonChangeToOriginal); },
        [&]() -> bool { return changeButtonToKey(button, key, modifyKey, changeType, dwMode); });
}

bool UsbDriverManger860::changeButtonToKey(int button, uint key, int modifyKey, int changeType,
                                           int dwMode)
{
    const int entry = entryOfButton(button);
    if (entry < 0)
        return false;
    return PrivateChangeButton(button, m_layout.offset(entry),
                               &m_layout.factoryCode(slotOfEntry(entry)), key, modifyKey,
                               changeType, dwMode);
}

BOOL UsbDriverManger860::PrivateChangeButton(int button, int offset, const DWORD* factoryCode,
                                             uint key, int modifyKey, int changeType, int copy)
{
    if (!m_driver || !factoryCode)
        return false;
    // Starts as the factory code, which is what a change back to the original writes. For other
    // change types build must supply the code, and if it cannot, the call ends before anything is
    // written.
    DWORD code = *factoryCode;
    if (changeType == MouseButtonChangeToOriginal) {
        if (Kx860ButtonCode::isLeftClick(*factoryCode)) {
            // A left button back to factory plays no macro list and no rapid fire.
            if (!setListMacroCount(0) || !SetGunFireMode(0, 1) || !macroSlots().clearListSlots())
                return false;
        }
        // A slot out of range is no slot of this button's: nothing to clear.
        const int slot = MacroIndexOfButton(button);
        if (slot >= 0 && slot < Kx860Memory::kButtonMacroSlots &&
            !macroSlots().clearButtonSlot(slot))
            return false;
    } else if (!Kx860ButtonCode::build(changeType, key, modifyKey, &code)) {
        return false;
    }
    Kx860ButtonCode::Bytes bytes = Kx860ButtonCode::toBytes(code);
    if (!m_driver->WriteEEPROMData(bytes.data(), 4, copy, offset))
        return false;
    qCDebug(programLog).noquote() << QString::asprintf("PrivateChangeButton %x %x %x %x", bytes[0],
                                                       bytes[1], bytes[2], bytes[3]);
    // offset counts from the start of the profile copy, so the block's own start is taken off and
    // the rest divided by the 4 bytes of a code: 0x14 into the block is index 5.
    m_mirror.record.buttonCodes[(offset - int(Kx860Memory::kButtonBlock)) / 4] = code;
    return saveChangeIntoCurrentConfiguration();
}

BOOL UsbDriverManger860::SetChangeButtonToMacro(int button, int macroIndex, int macroType,
                                                int dwMode)
{
    return runChange(
        [&]() -> bool { return changeButtonToMacro(button, macroIndex, macroType, dwMode); });
}

bool UsbDriverManger860::changeButtonToMacro(int button, int macroIndex, int macroType, int dwMode)
{
    const int entry = entryOfButton(button);
    if (entry < 0 || !m_driver)
        return false;
    const int offset = m_layout.offset(entry);
    // The code only points the button at a macro slot; the macro's own data is not written here.
    const DWORD code = Kx860ButtonCode::macroCode(macroIndex);
    qCDebug(programLog) << "SetChangeButtonToMacro:" << button << macroIndex << macroType << dwMode
                        << QString::number(offset, 16);
    Kx860ButtonCode::Bytes bytes = Kx860ButtonCode::toBytes(code);
    // The record takes the code only once the mouse holds it.
    if (!m_driver->WriteEEPROMData(bytes.data(), 4, dwMode, offset))
        return false;
    m_mirror.record.buttonCodes[slotOfEntry(entry)] = code;
    return saveChangeIntoCurrentConfiguration();
}

void UsbDriverManger860::reportButton(int button, int& listCount)
{
    const int slot = slotOfEntry(entryOfButton(button));
    const DWORD code = m_mirror.record.buttonCodes[slot];
    // listCount is shared by all buttons of one pass. A negative value means not yet asked; the
    // first button that needs the count fetches it and later ones reuse it, which saves repeated
    // device reads.
    const auto countOnMouse = [&] {
        if (listCount < 0)
            listCount = listMacroCountOnMouse();
        return listCount;
    };
    // The factory code alone does not make the left button original, because it keeps that code
    // while it plays a macro list: the count must be 0 too. For other buttons the test ends before
    // the count is asked for.
    const bool original = code == m_layout.factoryCode(slot) &&
                          (button != Kx860ButtonLayout::kLeftButton || countOnMouse() == 0);
    emit sig_CurrentButtonIsOriginalButton(original, button);
    if (original)
        return;
    const Kx860ButtonCode::Bytes bytes = Kx860ButtonCode::toBytes(code);
    qCDebug(programLog) << "checkButton++++" << bytes[0];
    // Only a code that passes as a left click can stand for a macro list, so the rest are decoded
    // with 0 and cause no read.
    const bool leftClick = bytes[0] == 3 && bytes[2] == 1 && bytes[3] != 1;
    ButtonTrueValue report;
    // A code that decode cannot turn into a report has still been announced as not original above;
    // no second signal follows for it.
    if (Kx860ButtonCode::decode(code, leftClick ? countOnMouse() : 0, &report))
        emit sig_TrueMouseValue(button, report.changeType, report.trueValue, report.modifyKey);
}

void UsbDriverManger860::checkAllMouseButtonIsOriginalMouseButton()
{
    int listCount = -1; // read from the mouse when first needed
    for (int button = Kx860ButtonLayout::kFirstButton; button <= Kx860ButtonLayout::kLastButton;
         ++button)
        reportButton(button, listCount);
}
