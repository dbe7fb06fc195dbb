// Changes of the settings: report rate, lift-off height, CPI stages, rapid fire
// and lighting, each written to the mouse and taken into the mirror.
#include "UsbDriverManger860.h"

#include "CurrentMouseType.h"
#include "Kx860ReadCheck.h"
#include "Kx860ValueCodes.h"
#include "LightLimits.h"
#include "ProgramLog.h"

#include <QDebug>
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

namespace {
// The byte length 16 used by the table reads and copies below is this count times the 2 bytes of a
// WORD.
constexpr int kStageTableEntries = 8; // 7 stages, then the stage count and a zero

// Counted from the start of the whole record, so it can be added to recordBytes();
// kLightWordOffset counts from the start of the settings block only.
constexpr size_t kRecordCpiTable =
    offsetof(MouseData_Talvo, settings) + offsetof(TalvoSettingsBlock, cpiStages);
constexpr UINT kLightWordOffset = UINT(offsetof(TalvoSettingsBlock, lightWord));
} // namespace

// ---------------------------------------------------------------- report rate, lift-off

BOOL UsbDriverManger860::GetUsbReportRate(int* index, int dwMode)
{
    DWORD code = 0;
    if (!index || !m_driver || !m_driver->GetReportRate(&code, dwMode))
        return false;
    // A code outside the known rates fails the read before the conversion, and *index keeps the
    // caller's value.
    if (!Kx860ReadCheck::isReportRateCode(code)) {
        qCDebug(programLog) << "GetUsbReportRate: the mouse answered with no report rate" << code;
        return false;
    }
    *index = Kx860ValueCodes::reportRateCodeToIndex(code);
    return true;
}

BOOL UsbDriverManger860::SetUsbReportRate(int index, int dwMode)
{
    return runChange([&]() -> bool {
        const DWORD code = Kx860ValueCodes::reportRateIndexToCode(index);
        if (!m_driver || !m_driver->SetReportRate(code, dwMode))
            return false;
        // The mirror takes the code only after the mouse has accepted it, so a refused rate leaves
        // the mirror, and what is saved from it, at the former rate.
        m_mirror.record.settings.reportRateCode = code;
        return saveChangeIntoCurrentConfiguration();
    });
}

BOOL UsbDriverManger860::GetSilentHeight(int* height, int dwMode)
{
    DWORD value = 0;
    if (!height || !m_driver || !m_driver->GetSilentHeight(&value, dwMode))
        return false;
    *height = int(value);
    return true;
}

BOOL UsbDriverManger860::SetSilentHeight(int height, int dwMode)
{
    return runChange([&]() -> bool {
        if (!m_driver || !m_driver->SetSilentHeight(DWORD(height), dwMode))
            return false;
        // With any other mode the height goes to the mouse alone and the mirror keeps its former
        // value. This setter does not save the configuration itself.
        if (dwMode == 1)
            m_mirror.record.settings.liftOff = DWORD(height);
        return true;
    });
}

// ---------------------------------------------------------------- CPI

BOOL UsbDriverManger860::GetCPIStageMatrix(DWORD cpi[7], int dwMode)
{
    const int type = CurrentMouseType;
    qCDebug(programLog) << "GetCPIStageMatrix" << type;
    WORD table[kStageTableEntries] = {};
    if (!cpi || !m_driver || !m_driver->GetDpiStageMatrix(table, 16, dwMode))
        return false;
    int last = 0; // what a model without a stage count shows does not depend on it
    BYTE count = 0;
    // A count that cannot be read falls back to the model's substitute, while a count that was
    // read but is out of range fails the whole call.
    if (Kx860ValueCodes::countsItsStages(type)) {
        if (!m_driver->GetDpiStageCount(&count, 1))
            last = Kx860ValueCodes::lastStageUnread(type);
        else if (Kx860ReadCheck::isLastStageIndex(count))
            last = count;
        else
            return false; // no stage count a mouse holds
    }
    // The conversion works on a copy that starts with the caller's values, so a failure further
    // down leaves cpi untouched, and an entry the conversion does not fill keeps what the caller
    // had there.
    DWORD read[7];
    std::memcpy(read, cpi, sizeof read);
    Kx860ValueCodes::stageTableToCpi(type, table, last, read);
    // Every stage the pages are sent is off or one a mouse can have.
    for (int i = 0; i < 7; ++i) {
        // An entry equal to the caller's value passes unchecked, since the conversion may not have
        // touched it; a changed one must be 0 (off) or a CPI this model can have.
        if (read[i] != cpi[i] && read[i] != 0 && !Kx860ReadCheck::isStageCpi(type, read[i]))
            return false;
    }
    std::memcpy(cpi, read, sizeof read);
    return true;
}

// Gives the pages their values from the mirror without asking the mouse. Only an unread mirror is
// refused; one that still waits to be written back is used as it is.
bool UsbDriverManger860::mirroredPageValues(MirroredPageValues* values)
{
    if (!values || mirrorState() == MirrorState::Unread)
        return false;
    const int type = CurrentMouseType;
    const TalvoSettingsBlock& s = m_mirror.record.settings;
    WORD table[kStageTableEntries] = {};
    std::memcpy(table, m_mirror.recordBytes() + kRecordCpiTable, sizeof table);
    // Cleared first, so that stages the conversion leaves alone read as off and not as old
    // contents of the caller's structure.
    std::fill(std::begin(values->cpi), std::end(values->cpi), DWORD(0));
    Kx860ValueCodes::stageTableToCpi(type, table, s.lastStageIndex, values->cpi);
    values->reportRate = Kx860ValueCodes::reportRateCodeToIndex(s.reportRateCode);
    // Only zone 1 is filled, as in GetLightParameter; the other zones keep what the caller put
    // there.
    LightZoneParam& zone = values->light.zones[1];
    zone.lightMode = s.lightWord[1];
    zone.breathingSpeed = s.lightWord[2];
    zone.brightness = s.lightWord[3];
    for (int i = 0; i < 3; ++i)
        zone.colors[i] = s.ledColors[i];
    return true;
}

// The caller must have checked m_driver. lastStage is an index, not a count: five stages are
// passed as 4. The mirror changes only after all three writes went in, and restoreStages relies on
// this to find the former stages there.
bool UsbDriverManger860::writeStages(WORD table[kStageTableEntries], int lastStage,
                                     int currentStage, int dwMode)
{
    // The stage count, the current stage, then the table with the count the
    // mouse now holds, which must be the one just written.
    if (!m_driver->SetDpiStageCount(BYTE(lastStage), 1) ||
        !m_driver->SetCurrentDpiStage(BYTE(currentStage), 1) ||
        !m_driver->SetDpiStageTable(table, BYTE(lastStage), dwMode))
        return false;
    m_mirror.record.settings.lastStageIndex = BYTE(lastStage);
    m_mirror.record.settings.lightWord[0] = BYTE(currentStage);
    std::memcpy(m_mirror.recordBytes() + kRecordCpiTable, table, 16);
    return true;
}

bool UsbDriverManger860::restoreStages(int dwMode)
{
    // What the mirror holds is what the mouse held before the change: every
    // step is put back, whichever of them went in, so the mouse never keeps
    // a count for stages it has not got.
    const TalvoSettingsBlock& s = m_mirror.record.settings;
    WORD table[kStageTableEntries] = {};
    std::memcpy(table, m_mirror.recordBytes() + kRecordCpiTable, 16);
    bool restored = m_driver->SetDpiStageCount(s.lastStageIndex, 1);
    // The call stands before "&& restored" so that it runs even when an earlier step failed; the
    // other way round, one refusal would skip the remaining steps.
    restored = m_driver->SetDpiStageTable(table, s.lastStageIndex, dwMode) && restored;
    restored = m_driver->SetCurrentDpiStage(s.lightWord[0], 1) && restored;
    qCDebug(programLog) << (restored ? "CPI stages restored" : "CPI stages could not be restored");
    return restored;
}

// Replaces the whole stage table. The list is converted and checked before the first write, so an
// unusable list changes nothing on the mouse. A failed write is answered with false even when the
// former stages could be put back.
BOOL UsbDriverManger860::SetCPIListValue(QList<DWORD> cpiList, int dwMode)
{
    return runChange([&]() -> bool {
        if (!m_driver)
            return false;
        const int type = CurrentMouseType;
        WORD table[kStageTableEntries] = {};
        const int stages = Kx860ValueCodes::cpiListToStageTable(type, cpiList, table);
        // Without a single stage the mouse would get 255 as its last stage.
        if (stages == 0)
            return false;
        const int last = stages - 1;
        const int current = Kx860ValueCodes::defaultCurrentStage(type, last);
        if (writeStages(table, last, current, dwMode))
            return saveChangeIntoCurrentConfiguration();
        // The mirror still holds the stages before the change; where they
        // could not be put back the mouse is written again whole before the
        // next change (runChange).
        if (!restoreStages(dwMode))
            qCDebug(programLog) << "SetCPIListValue: the stages were not put back";
        return false;
    });
}

BOOL UsbDriverManger860::SetDPIStageMatrix(int cpi, int stage, int dwMode)
{
    return runChange([&]() -> bool { return writeOneStage(cpi, stage, dwMode); });
}

// Sets, appends or removes a single stage; stage counts from 1. It works on the table read from
// the mouse, not on the mirror's, and closes gaps so that the stages in use stay at the front. The
// mirror follows step by step as the mouse accepts each write.
bool UsbDriverManger860::writeOneStage(int cpi, int stage, int dwMode)
{
    if (!m_driver || stage < 1 || stage > 7)
        return false;
    const int type = CurrentMouseType;
    const bool hundreds = Kx860ValueCodes::usesHundredSteps(type);
    // What counts as a removal depends on the model: a cpi of 200 removes the stage where steps
    // are in hundreds, but is an ordinary value on the others, where only 0 removes.
    const bool removal = hundreds ? cpi <= 200 : cpi == 0;
    const int value = Kx860ValueCodes::cpiToRawStage(type, DWORD(cpi));
    qCDebug(programLog) << "SetDPIStageMatrix index" << stage;

    int i = stage - 1;
    BYTE lastByte = 0;
    if (!m_driver->GetDpiStageCount(&lastByte, 1))
        return false;
    // 255 is what an index of -1 becomes in a byte, a mouse without any stage; it is taken as 0,
    // so that stage 1 lands in the first entry.
    int last = lastByte == 0xFF ? 0 : lastByte;
    qCDebug(programLog) << "SetDPIStageMatrix dpiCount" << last;
    // The limit keeps the indexes inside the table: the shift of a removal reads up to
    // table[last], which is at most entry 7.
    if (last >= kStageTableEntries)
        return false; // no such stage table
    // The last stage index enters the mirror before the table is written. If a later step fails,
    // this copy takes it back, so the mirror again describes the stages before the change.
    const MouseData_Talvo before = m_mirror.record;
    // A stage past the last one is appended directly behind it, whatever its number. With last 2
    // and stage 6, i is 5; last becomes 3 and i becomes 3, so the value is the fourth stage and no
    // empty entry lies between.
    if (i > last) {
        // There is nothing to remove behind the last stage, so this succeeds without a write.
        // Models with hundred steps go on instead: last is raised here and lowered again by the
        // removal below.
        if (!hundreds && removal)
            return true;
        last += 1;
        if (!m_driver->SetDpiStageCount(BYTE(last), 1))
            return false;
        m_mirror.record.settings.lastStageIndex = BYTE(last);
        i = last;
        qCDebug(programLog) << "afterIndex " << i;
    }
    WORD table[kStageTableEntries] = {};
    if (!m_driver->GetDpiStageMatrix(table, 16, dwMode)) {
        m_mirror.record = before;
        return false;
    }
    if (removal) {
        // Later stages move down by one. With last 4 and stage 2, i is 1: entries 2 to 4 move to 1
        // to 3, entry 4 becomes 0 and last becomes 3.
        for (int k = i; k < last; ++k)
            table[k] = table[k + 1];
        table[last] = 0;
        last -= 1;
        qCDebug(programLog) << " SetDPIStageMatrix dpiCount" << last;
        if (!m_driver->SetDpiStageCount(BYTE(last), 1)) {
            m_mirror.record = before;
            return false;
        }
        m_mirror.record.settings.lastStageIndex = BYTE(last);
    } else {
        table[i] = WORD(value);
    }
    if (!m_driver->SetDpiStageTable(table, BYTE(last), dwMode)) {
        m_mirror.record = before;
        return false;
    }
    std::memcpy(m_mirror.recordBytes() + kRecordCpiTable, table, 16);
    const int current = Kx860ValueCodes::defaultCurrentStage(type, last);
    qCDebug(programLog) << "SetDPIStageMatrix CurrentDpiCount" << current;
    // The table is already in the mouse, so a refused current stage does not fail the change; the
    // mirror then keeps the stage it had.
    if (m_driver->SetCurrentDpiStage(BYTE(current), 1)) {
        qCDebug(programLog) << "CurrentDPI" << current;
        m_mirror.record.settings.lightWord[0] = BYTE(current);
    }
    return saveChangeIntoCurrentConfiguration();
}

// ---------------------------------------------------------------- rapid fire, lighting

BOOL UsbDriverManger860::GetGunFireMode(int* mode, int dwMode)
{
    BYTE value = 0;
    if (!mode || !m_driver || !m_driver->GetGunFireMode(&value, dwMode))
        return false;
    *mode = value;
    return true;
}

// Does not save by itself: writeListMacro calls it as one step of its own change and saves once
// the whole list is in.
BOOL UsbDriverManger860::SetGunFireMode(int mode, int dwMode)
{
    if (!m_driver || !m_driver->SetGunFireMode(BYTE(mode), dwMode))
        return false;
    m_mirror.record.settings.functionWord[1] = BYTE(mode);
    return true;
}

BOOL UsbDriverManger860::SetLightParameter(LightColorParam param, int dwMode)
{
    // The mouse takes stage, mode, speed and brightness in one write, so the current stage is read
    // first and sent back unchanged.
    BYTE stage = 0;
    if (!m_driver || !m_driver->GetCurrentDpiStage(&stage, dwMode))
        return false;
    const LightZoneParam& zone = param.zones[1];
    if (!m_driver->SetDpiLedRateLightIntensity(stage, zone.lightMode, zone.breathingSpeed,
                                               zone.brightness, dwMode))
        return false;
    DWORD colours[3] = {zone.colors[0], zone.colors[1], zone.colors[2]};
    return m_driver->SetLedColorMatrixAll(colours, 3, dwMode);
}

BOOL UsbDriverManger860::GetLightParameter(LightColorParam* param, int dwMode)
{
    BYTE stage = 0, mode = 0, speed = 0, brightness = 0;
    DWORD colours[3] = {};
    if (!param || !m_driver ||
        !m_driver->GetDpiLedRateLightIntensity(&stage, &mode, &speed, &brightness, dwMode) ||
        !m_driver->GetLedColorMatrixAll(colours, 3, dwMode))
        return false;
    // Shown only when the page could have set it.
    const BYTE word[4] = {stage, mode, speed, brightness};
    // The four bytes stand in the order of lightWord (stage, mode, speed, brightness), which lets
    // the check for a settings word at that offset judge them together.
    if (!Kx860ReadCheck::isSettingsWord(CurrentMouseType, kLightWordOffset, word))
        return false;
    for (DWORD colour : colours) {
        if (colour > kHighestColour)
            return false;
    }
    // The caller's zone is filled only after every read and check has passed, so a failure leaves
    // it as it was.
    LightZoneParam& zone = param->zones[1];
    zone.lightMode = mode;
    zone.breathingSpeed = speed;
    zone.brightness = brightness;
    for (int i = 0; i < 3; ++i)
        zone.colors[i] = colours[i];
    return true;
}

BOOL UsbDriverManger860::SetMouseColor(bool, QList<COLORREF> colorList, int dwMode)
{
    return runChange([&]() -> bool {
        // Colours beyond the mouse's number are dropped. A shorter list sends only its own
        // colours, and the mirror keeps its former ones in the remaining entries.
        const int count = qMin(colorList.size(), int(Kx860Memory::kLedColorCount));
        DWORD colours[Kx860Memory::kLedColorCount] = {};
        for (int i = 0; i < count; ++i)
            colours[i] = colorList[i];
        if (!m_driver || !m_driver->SetLedColorMatrixAll(colours, UINT(count), dwMode))
            return false;
        // The mirror holds every colour the mouse now has.
        for (int i = 0; i < count; ++i)
            m_mirror.record.settings.ledColors[i] = colours[i];
        return saveChangeIntoCurrentConfiguration();
    });
}

BOOL UsbDriverManger860::SetMouseLightMode(bool, int mode, int dwMode)
{
    return runChange([&]() -> bool {
        if (!m_driver || !m_driver->SetLedMode(BYTE(mode), dwMode))
            return false;
        // Mode, speed and brightness share lightWord with the current stage in byte 0, so each
        // setter replaces only its own byte.
        m_mirror.record.settings.lightWord[1] = BYTE(mode);
        return saveChangeIntoCurrentConfiguration();
    });
}

// The degree is cut to one byte for both mouse and mirror, so the caller has to keep it within 0
// to 255; the same holds for the mode and the breathing speed.
BOOL UsbDriverManger860::slot_MouseContinueLightDegree(bool, int degree, int dwMode)
{
    return runChange([&]() -> bool {
        if (!m_driver || !m_driver->SetLightIntensity(BYTE(degree), dwMode))
            return false;
        m_mirror.record.settings.lightWord[3] = BYTE(degree);
        return saveChangeIntoCurrentConfiguration();
    });
}

BOOL UsbDriverManger860::SetMouseBreathSpeed(bool, int speed, int dwMode)
{
    return runChange([&]() -> bool {
        if (!m_driver || !m_driver->SetLedRate(BYTE(speed), dwMode))
            return false;
        m_mirror.record.settings.lightWord[2] = BYTE(speed);
        return saveChangeIntoCurrentConfiguration();
    });
}
