#pragma once
// Pure conversions of the KX860 family between the pages' values and the
// values the mouse holds: report-rate codes, raw CPI stages per model and the
// battery word. No state; callable from any thread.
#include "WinTypes.h"

class Kx860ValueCodes
{
public:
    static constexpr DWORD kBatteryCharging = 101;
    static constexpr DWORD kBatteryFull = 102;
    static constexpr DWORD kBatteryNoReading = 103;

    // Whether the model counts its raw stages in 100-CPI steps from 200
    // (types 7, 8, 9 and 12: at most five stages).
    static bool usesHundredSteps(int mouseType);
    // Page index 0..3 (125, 250, 500, 1000 Hz) <-> the mouse's code; a value
    // outside the table passes through unchanged.
    static int reportRateCodeToIndex(DWORD code);
    static DWORD reportRateIndexToCode(int index);
    // A raw stage of the mouse <-> CPI, by model.
    static DWORD rawStageToCpi(int mouseType, int raw);
    static int cpiToRawStage(int mouseType, DWORD cpi);
    // The battery word (top byte: 1 charging, 2 full, 3 and more no reading;
    // low 24 bits the reading) -> percent or one of the codes above.
    static DWORD batteryWordToLevel(DWORD word);
};
