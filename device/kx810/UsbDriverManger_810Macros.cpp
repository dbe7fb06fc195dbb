// Macros: a macro file written to a button's address or to the list.
#include "UsbDriverManger_810.h"

#include "Kx810ButtonCode.h"
#include "Kx810MacroEncoder.h"
#include "LogHandler.h"
#include "MouseButtonNumber.h"
#include "ProgramLog.h"
#include "WarningType.h"

#include <QDebug>

using R = MouseData_Vortane;
using T = Kx810ButtonTable;

namespace {
// The one getIgnoreDelayTime value that makes the encoder ignore delays; with any other value they
// are not ignored.
constexpr int kIgnoreDelays = 2;
} // namespace

// Both the macro write and the button word take the address from here, so the word points at the
// place the macro was written to.
BYTE UsbDriverManger_810::getButtonMacroAddress(int button) const
{
    return Kx810ButtonTable::macroAddress(button);
}

MacroData_Vortane UsbDriverManger_810::defineLocalMacro(const QString& path) const
{
    const QList<MacroNode> nodes = m_json->getMacroNodeList(path);
    const bool ignoreDelays = m_json->getIgnoreDelayTime(path) == kIgnoreDelays;
    MacroData_Vortane record;
    record.setRepeatCount(m_json->getRepeatTimes(path));
    record.events = Kx810MacroEncoder::encode(nodes, ignoreDelays);
    qCDebug(programLog) << "defineLocalMacro"
                        << "宏的长度" << nodes.size() << record.events.size();
    return record;
}

bool UsbDriverManger_810::DriverWriteIntoMouse(const MacroData_Vortane& record, BYTE address)
{
    qCDebug(programLog) << "DriverWriteIntoMouse";
    if (!m_driver)
        return false;
    // After a failed write the mouse's content at this address is unknown, so the address is noted
    // once and both local copies stay as they were. A complete GetProfileData empties the list
    // again.
    if (!m_driver->SetMacroStruct(record, address)) {
        if (!m_macrosInDoubt.contains(address))
            m_macrosInDoubt << address;
        return false;
    }
    // Both copies change only after the mouse has accepted the macro. A false from the save below
    // therefore does not mean that the mouse lacks it.
    m_onMouse.macros[T::mirrorIndex(address)] = m_macros[T::mirrorIndex(address)] = record;
    return saveChangeIntoCurrentConfiguration();
}

ChangeResult UsbDriverManger_810::slot_WriteSingleMacro(int button, QString path)
{
    return runRuledChange([&] { return onlyLeftClickRefusal(button); }, [&]() -> bool {
        logInfo(QStringLiteral("slot_WriteSingleMacro"));
        const int playType = m_json->getMacroType(path);
        logInfo(QStringLiteral("slot_WriteSingleMacromacroType") + QString::number(playType));
        const MacroData_Vortane record = defineLocalMacro(path);
        const BYTE address = getButtonMacroAddress(button);
        // The macro goes in before the button word, so a failure here leaves the button on its
        // former function. With the mouse not open this step is skipped, and writeProfile reports
        // the failure later.
        if (m_opened && !DriverWriteIntoMouse(record, address))
            return false;
        return SetChangeButtonToMacro(button, 0, playType);
    });
}

BOOL UsbDriverManger_810::SetChangeButtonToMacro(int button, int, int macroType)
{
    // slot_WriteSingleMacro calls this from inside its own change, so runChange must cope with
    // being nested.
    return runChange([&]() -> bool {
        Kx810ButtonSlot slot;
        if (button == BackKeyButton)
            qCDebug(programLog) << "SetChangeButtonToMacro BackKeyChange_Left";
        if (findButton(button, &slot))
            setWord(slot.recordByte,
                    Kx810ButtonCode::macroCode(macroType, getButtonMacroAddress(button)));
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

ChangeResult UsbDriverManger_810::WriteListMacro(QStringList macroList)
{
    // Refused with the rule's notice, the mouse unchanged, as a single macro.
    return runRuledChange([&] { return onlyLeftClickRefusal(LeftKeyButton); }, [&]() -> bool {
        for (int k = 0; k < macroList.size(); ++k) {
            logInfo(QStringLiteral("slot_WriteListMacro   ") + macroList[k]);
            const MacroData_Vortane record = defineLocalMacro(macroList[k]);
            const BYTE address = Kx810ButtonTable::listMacroAddress(k);
            qCDebug(programLog) << QStringLiteral("getMulitpulMacroAddress:%1").arg(address, 0, 16);
            if (m_opened && !DriverWriteIntoMouse(record, address))
                return false;
        }
        m_record.bytes[R::GunFireMode] = 0;
        // playsTheSameMacros takes the ExtraParameter byte as the list length, up to four: a value
        // of 3 makes it compare entries 0, 1 and 2.
        if (!SetExtraParameter(macroList.size(), 1))
            return false;
        // Set only once the macros and the length have gone through, so an early return above
        // leaves the first button word unchanged.
        setWord(R::ButtonCodes, Kx810ButtonCode::kMacroListCode);
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

// Empties events in m_macros only: the repeat bytes and m_onMouse stay, and nothing is sent to the
// mouse.
void UsbDriverManger_810::clearCorrespondingMacro(int button)
{
    qCDebug(programLog) << "clearCorrespondingMacro" << button;
    if (button == LeftKeyButton && wordAt(R::ButtonCodes) == Kx810ButtonCode::kMacroListCode) {
        // The list entries fill the mirror from kFirstListMirrorIndex to its end and are dropped
        // together; the left button's single macro is kept.
        for (int i = T::kFirstListMirrorIndex; i < kMacroCount; ++i)
            m_macros[i].events.clear();
        return;
    }
    m_macros[T::mirrorIndex(getButtonMacroAddress(button))].events.clear();
}
