// Changes of the settings: report rate, lift-off height, CPI stages, rapid fire
// and lighting, with the CPI and light-mode codes.
#include "UsbDriverManger_810.h"

#include "Kx810CpiCodes.h"
#include "ProgramLog.h"

#include <QDebug>

using R = MouseData_Vortane;

namespace {
} // namespace

// Answers from the mirrored record and sends nothing to the mouse; when mirrorHoldsARead() is
// false the call fails before *index is touched. A stored rate at or above kReportRateCount leaves
// *index as the caller set it while the call still returns true, so a caller must preset *index to
// notice that case.
BOOL UsbDriverManger_810::GetUsbReportRate(int* index, int)
{
    if (!mirrorHoldsARead())
        return false;
    const int rate = m_record.bytes[R::ReportRate];
    if (index && rate < R::kReportRateCount)
        *index = rate;
    return true;
}

// An index outside 0..kReportRateCount - 1 is not stored, but the profile is still written and its
// result returned, so true alone does not prove that the rate changed.
BOOL UsbDriverManger_810::SetUsbReportRate(int index, int)
{
    return runChange([&]() -> bool {
        if (index >= 0 && index < R::kReportRateCount)
            m_record.bytes[R::ReportRate] = BYTE(index);
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

BOOL UsbDriverManger_810::GetSilentHeight(int* height, int)
{
    if (!mirrorHoldsARead())
        return false;
    if (height)
        *height = m_record.bytes[R::LiftOff];
    return true;
}

BOOL UsbDriverManger_810::SetSilentHeight(int height, int)
{
    // Stored in the mirror only, which must hold what the mouse holds.
    return runChange([&]() -> bool {
        m_record.bytes[R::LiftOff] = BYTE(height);
        return true;
    });
}

// Each entry is decoded from a low and a high code byte by buildDPIValue(). The second set of
// codes, at CpiLowCopy and CpiHighCopy, is not consulted. The caller's array must have room for
// kCpiStageCount values.
BOOL UsbDriverManger_810::GetCPIStageMatrix(DWORD cpi[7], int)
{
    if (!cpi || !mirrorHoldsARead())
        return false;
    for (int k = 0; k < R::kCpiStageCount; ++k)
        cpi[k] =
            DWORD(buildDPIValue(m_record.bytes[R::CpiLow + k], m_record.bytes[R::CpiHigh + k]));
    return true;
}

// Codes every stage of the record, not just the listed ones: with three entries, the stages from
// index 3 on are coded from CPI 0. Entries past kCpiStageCount are ignored. The loop ends before
// the single profile write, so the stages go to the mouse together.
BOOL UsbDriverManger_810::SetCPIListValue(QList<DWORD> cpiList, int)
{
    return runChange([&]() -> bool {
        for (int k = 0; k < R::kCpiStageCount; ++k) {
            BYTE low = 0;
            BYTE high = 0;
            SetCPIStageMatrix(mouseType(), k < cpiList.size() ? int(cpiList[k]) : 0, &low, &high);
            // Both copies must get the same codes: GetCPIStageMatrix() reads only the first, so a
            // difference between them would not show there.
            m_record.bytes[R::CpiLow + k] = m_record.bytes[R::CpiLowCopy + k] = low;
            m_record.bytes[R::CpiHigh + k] = m_record.bytes[R::CpiHighCopy + k] = high;
        }
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

BOOL UsbDriverManger_810::GetGunFireMode(int* mode, int)
{
    if (!mirrorHoldsARead())
        return false;
    if (mode)
        *mode = m_record.bytes[R::GunFireMode];
    return true;
}

BOOL UsbDriverManger_810::SetGunFireMode(int mode, int)
{
    m_record.bytes[R::GunFireMode] = BYTE(mode);
    return true;
}

// Fills zone 0 from the wheel bytes and zone 1 from the logo bytes, and in each zone only
// colors[0]; the rest of *param stays as the caller left it.
BOOL UsbDriverManger_810::GetLightParameter(LightColorParam* param, int)
{
    if (!param || !mirrorHoldsARead())
        return false;
    const BYTE* b = m_record.bytes;
    LightZoneParam& wheel = param->zones[0];
    wheel.lightMode = BYTE(turnCodeToLightMode(b[R::WheelLightMode]));
    wheel.breathingSpeed = b[R::WheelBreathingSpeed];
    wheel.brightness = b[R::WheelBrightness];
    wheel.colors[0] = makeColorRef(b[R::WheelRed], b[R::WheelGreen], b[R::WheelBlue]);
    LightZoneParam& logo = param->zones[1];
    logo.lightMode = BYTE(turnCodeToLightMode(b[R::LogoLightMode]));
    logo.breathingSpeed = b[R::LogoBreathingSpeed];
    logo.brightness = b[R::LogoBrightness];
    logo.colors[0] = makeColorRef(b[R::LogoRed], b[R::LogoGreen], b[R::LogoBlue]);
    return true;
}

// Replaces both zones in one profile write. Neither zone can be left out: whatever param holds for
// it overwrites the stored bytes, so a caller changing one light first fetches the other's values
// with GetLightParameter().
BOOL UsbDriverManger_810::SetLightParameter(LightColorParam param, int)
{
    return runChange([&]() -> bool {
        BYTE* b = m_record.bytes;
        const LightZoneParam& wheel = param.zones[0];
        b[R::WheelLightMode] = BYTE(turnLightModeToCode(wheel.lightMode));
        b[R::WheelBreathingSpeed] = wheel.breathingSpeed;
        b[R::WheelBrightness] = wheel.brightness;
        b[R::WheelRed] = colorRefRed(wheel.colors[0]);
        b[R::WheelGreen] = colorRefGreen(wheel.colors[0]);
        b[R::WheelBlue] = colorRefBlue(wheel.colors[0]);
        const LightZoneParam& logo = param.zones[1];
        b[R::LogoLightMode] = BYTE(turnLightModeToCode(logo.lightMode));
        b[R::LogoBreathingSpeed] = logo.breathingSpeed;
        b[R::LogoBrightness] = logo.brightness;
        b[R::LogoRed] = colorRefRed(logo.colors[0]);
        b[R::LogoGreen] = colorRefGreen(logo.colors[0]);
        b[R::LogoBlue] = colorRefBlue(logo.colors[0]);
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

// Uses only the first colour of the list. An empty list fails before the record is touched and
// before a profile write.
BOOL UsbDriverManger_810::SetMouseColor(bool isWheelLightChange, QList<COLORREF> colorList, int)
{
    return runChange([&]() -> bool {
        if (colorList.isEmpty())
            return false;
        const COLORREF c = colorList.first();
        BYTE* b = m_record.bytes;
        if (isWheelLightChange) {
            b[R::WheelRed] = colorRefRed(c);
            b[R::WheelGreen] = colorRefGreen(c);
            b[R::WheelBlue] = colorRefBlue(c);
            b[R::WheelColourClear1] = b[R::WheelColourClear2] = 0;
        } else {
            b[R::LogoRed] = colorRefRed(c);
            b[R::LogoGreen] = colorRefGreen(c);
            b[R::LogoBlue] = colorRefBlue(c);
            b[R::LogoColourClear1] = b[R::LogoColourClear2] = 0;
        }
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

BOOL UsbDriverManger_810::SetMouseLightMode(bool isWheelLightChange, int mode, int)
{
    return runChange([&]() -> bool {
        qCDebug(programLog) << "SetMouseLightMode" << isWheelLightChange << mode;
        BYTE* b = m_record.bytes;
        if (mode == 2)
            b[R::WheelColourClear2] = 0;
        // These bytes must be in the record before the write at the end, so that they reach the
        // mouse in the same profile as the mode they belong to.
        if (mode == 3) {
            b[R::ApmMode1] = 0x03;
            b[R::ApmMode2] = 0x01;
        }
        // The tests above compare the light mode itself; only here is it turned into the code that
        // the record stores.
        b[isWheelLightChange ? R::WheelLightMode : R::LogoLightMode] =
            BYTE(turnLightModeToCode(mode));
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

BOOL UsbDriverManger_810::slot_MouseContinueLightDegree(bool isWheelLightChange, int degree, int)
{
    return runChange([&]() -> bool {
        qCDebug(programLog) << "slot_MouseContinueLightDegree" << degree;
        // BYTE() keeps the low eight bits and nothing here clamps the value: 255 is stored as it
        // is, 256 would become 0.
        m_record.bytes[isWheelLightChange ? R::WheelBrightness : R::LogoBrightness] = BYTE(degree);
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

BOOL UsbDriverManger_810::SetMouseBreathSpeed(bool isWheelLightChange, int speed, int)
{
    return runChange([&]() -> bool {
        m_record.bytes[isWheelLightChange ? R::WheelBreathingSpeed : R::LogoBreathingSpeed] =
            BYTE(speed);
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

// Decodes on the scale of this object's own mouse type. SetCPIStageMatrix() takes the type as an
// argument instead, so the two agree only when it is given mouseType(), as SetCPIListValue() does.
int UsbDriverManger_810::buildDPIValue(BYTE low, BYTE high)
{
    const Kx810CpiCodes::Scale scale = Kx810CpiCodes::scaleOf(mouseType());
    if (scale == Kx810CpiCodes::TableA)
        qCDebug(programLog) << QStringLiteral("buildDPIValue %1").arg(low, 0, 16);
    return Kx810CpiCodes::codesToCpi(scale, low, high);
}

// Only computes the two code bytes; the caller must put them into the record and write the
// profile.
void UsbDriverManger_810::SetCPIStageMatrix(int mouseType, int cpi, BYTE* low, BYTE* high)
{
    const Kx810CpiCodes::Scale scale = Kx810CpiCodes::scaleOf(mouseType);
    if (scale == Kx810CpiCodes::TableA)
        qCDebug(programLog) << "SetCPIStageMatrix 300CPIValue" << cpi;
    Kx810CpiCodes::cpiToCodes(scale, cpi, low, high);
}

int UsbDriverManger_810::returnDefaultDPIGear()
{
    return kDefaultDpiGear;
}

// The mode is an index into kLightModeCodes. The range test keeps a negative or too large mode
// from reading outside the table; such a mode gives code 0.
int UsbDriverManger_810::turnLightModeToCode(int mode)
{
    return (mode >= 0 && mode < R::kLightModeCodeCount) ? R::kLightModeCodes[mode] : 0;
}

// Searches the table from the start, so the lowest mode with a matching code wins. A code that is
// not in the table comes back unchanged, which means the result need not be a valid mode index.
int UsbDriverManger_810::turnCodeToLightMode(int code)
{
    for (int mode = 0; mode < R::kLightModeCodeCount; ++mode) {
        if (R::kLightModeCodes[mode] == code)
            return mode;
    }
    return code;
}
