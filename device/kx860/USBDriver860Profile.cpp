// The whole profile record, and what the manager asks of the device beside it:
// the mouse's product id and the macro slots.
#include "USBDriver860.h"

#include "Kx860MacroEncoder.h"
#include "Kx860MemoryMap.h"
#include "ProgramLog.h"

#include <QDebug>
#include <QThread>
#include <QtEndian>
#include <cstring>

using namespace Kx860Memory;

BOOL USBDriver860::GetProfileData(BYTE* record)
{
    qCDebug(programLog) << metaObject()->className() << " GetProfileData currentThreadId"
                        << QThread::currentThreadId();
    if (!record)
        return false;
    // The results of these three do not stop the read.
    if (!GetCurrentProfile(record))
        qCDebug(programLog) << "GetProfileData: the profile number was not read";
    WORD profileWord = 0;
    if (GetProfileWord(&profileWord))
        qToLittleEndian<quint16>(profileWord, record + 8);
    DWORD batteryWord = 0;
    if (GetBatteryPower(&batteryWord))
        qToLittleEndian<quint32>(batteryWord, record + 12);
    // The profile number picks a copy of the settings memory; a number the
    // memory has no copy for would read elsewhere.
    if (!isSettingsCopy(m_currentProfile)) {
        qCDebug(programLog) << "GetProfileData: no settings copy for profile" << m_currentProfile;
        return false;
    }
    return ReadEEPROMData(record + 16, kButtonBlockSize, m_currentProfile, kButtonBlock) &&
           ReadEEPROMData(record + 60, kSettingsBlockSize, m_currentProfile, kSettingsBlock);
}

BOOL USBDriver860::SetProfileData(BYTE* record)
{
    // Checked before anything is written: a profile number out of range
    // would put the settings block into a macro slot. One that names no
    // settings copy (an answer read wrongly) is asked of the mouse again.
    BYTE profile = 0;
    if (record && !isSettingsCopy(m_currentProfile) && !GetCurrentProfile(&profile))
        return false;
    if (!record || !isSettingsCopy(m_currentProfile))
        return false;
    return WriteEEPROMData(record + 16, kButtonBlockSize, 1, kButtonBlock) &&
           WriteEEPROMData(record + 60, kSettingsBlockSize, m_currentProfile, kSettingsBlock);
}

BOOL USBDriver860::GetMousePidBytes(BYTE* lo, BYTE* hi)
{
    qCDebug(programLog) << "GetMousePid";
    BYTE word[4];
    if (!lo || !hi || !readWord(kProductId, word))
        return false;
    *lo = word[0];
    *hi = word[1];
    return true;
}

BOOL USBDriver860::IsMacroSlotEmpty(int i)
{
    if (i < 0 || i >= kButtonMacroSlots)
        return false;
    BYTE buf[kReportLength] = {0xA4, 2};
    qToLittleEndian<quint32>(buttonMacroSlot(i), buf + 2);
    if (!ExchangeCommand(buf, 6, 6))
        return false;
    const int length = qFromLittleEndian<quint16>(buf + 4);
    return length == 0 || length > int(kMacroSlotSize);
}

BYTE* USBDriver860::ReadMacro(BYTE* dst, int i, bool list)
{
    if (!dst)
        return dst;
    std::memset(dst, 0, kMacroSlotSize);
    if (i < 0 || i >= kButtonMacroSlots)
        return dst;
    const UINT address = list ? listMacroSlot(i) : buttonMacroSlot(i);
    BYTE head[4];
    if (!ReadEEPROM(address, 4, head))
        return dst;
    const UINT length = qFromLittleEndian<quint16>(head);
    qCDebug(programLog).noquote() << QString::asprintf("LEN %0x", length);
    if (length >= 1 && length <= kMacroSlotSize && !ReadEEPROM(address, length, dst))
        std::memset(dst, 0, kMacroSlotSize); // a half-read macro is no macro
    return dst;
}

BOOL USBDriver860::StandardToHardware(const Kx860StandardMacro& macro, MacroData_Talvo& block)
{
    return Kx860MacroEncoder::StandardToHardware(macro, block);
}

BOOL USBDriver860::WriteMacro(int index, const Kx860StandardMacro& macro, bool list)
{
    if (index < 0 || index >= kButtonMacroSlots) {
        qCDebug(programLog).noquote() << QString::asprintf("TotalSize = 0x%x", unsigned(index));
        return false;
    }
    MacroData_Talvo block;
    if (!StandardToHardware(macro, block)) {
        qCDebug(programLog).noquote() << QString::asprintf("StandardToHardware = 0x%x", 0u);
        return false;
    }
    const UINT address = list ? listMacroSlot(index) : buttonMacroSlot(index);
    qCDebug(programLog).noquote() << QString::asprintf("macro addr:%0x %d %d", address, int(list),
                                                       index);
    return WriteEEPROM(address, UINT(block.macroSize()), block.bytes);
}
