#pragma once
// The 234-byte mouse-data record of the KX810 family (device profile bytes
// 242..475). Most bytes travel unchanged between mouse and files; the ones
// the program interprets are named below.
#include "WinTypes.h"

#pragma pack(push, 1)
struct MouseData_Vortane
{
    BYTE bytes[234];

    // Byte offsets of the fields the program interprets.
    enum Offset : int
    {
        ReportRate = 0, // page index 0..3
        LiftOff = 1,
        CurrentCpiStage = 5,
        GunFireMode = 8,
        ExtraParameter = 9,   // macro count after a macro list is written
        ScreenBehaviour = 11, // 0 off, 1 CPI, 4 APM, 7 uploaded picture
        ScreenBrightness = 12,
        LogoLightMode = 14, // codes 128..133
        LogoBrightness = 15,
        WheelLightMode = 17,
        WheelBrightness = 18,
        LogoRed = 20,
        LogoGreen = 21,
        LogoBlue = 22,
        LogoColourClear1 = 23,
        LogoColourClear2 = 25,
        LogoBreathingSpeed = 26,
        ApmMode1 = 29,
        ApmMode2 = 30,
        WheelRed = 39,
        WheelGreen = 40,
        WheelBlue = 41,
        WheelColourClear1 = 42,
        WheelColourClear2 = 44,
        WheelBreathingSpeed = 45,
        CpiLow = 58, // stages 0..6
        CpiHigh = 66,
        CpiLowCopy = 74,
        CpiHighCopy = 82,
        ButtonCodes = 90, // 16 words of 4 bytes, little-endian
    };
    static constexpr int kButtonCodeCount = 16;
    static constexpr int kCpiStageCount = 7;   // CpiLow .. CpiLow + 6
    static constexpr int kReportRateCount = 4; // ReportRate's pages
    // The light-mode codes of LogoLightMode and WheelLightMode, light mode 0
    // (off) first.
    static constexpr int kLightModeCodeCount = 6;
    static constexpr int kLightModeCodes[kLightModeCodeCount] = {128, 129, 130, 132, 131, 133};

    DWORD buttonCode(int i) const
    {
        const BYTE* p = bytes + ButtonCodes + 4 * i;
        return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
    }
    void setButtonCode(int i, DWORD code)
    {
        BYTE* p = bytes + ButtonCodes + 4 * i;
        for (int k = 0; k < 4; ++k)
            p[k] = BYTE(code >> (8 * k));
    }
};
#pragma pack(pop)

static_assert(sizeof(MouseData_Vortane) == 234, "MouseData_Vortane is 234 bytes");
