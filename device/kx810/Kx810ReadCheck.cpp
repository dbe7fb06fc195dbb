#include "Kx810ReadCheck.h"

#include "LightLimits.h"
#include "MouseModels.h"
#include "OneOf.h"

namespace {
using R = MouseData_Vortane;

constexpr int kReportRates = R::kReportRateCount;
constexpr int kStages = R::kCpiStageCount;

// Code 0 is the code of a mode out of range, which the manager writes.
bool isLightModeCode(int mouseType, int code)
{
    if (code == 0)
        return true;
    for (int mode = 0; mode < R::kLightModeCodeCount; ++mode) {
        if (R::kLightModeCodes[mode] == code)
            return isOfferedLightMode(mouseType, mode);
    }
    return false;
}

// A zone's mode, brightness and breathing speed as the page sets them.
bool isZone(int mouseType, BYTE mode, BYTE brightness, BYTE speed)
{
    return isLightModeCode(mouseType, mode) && brightness <= kBrightnessMax &&
           speed <= breathSpeedMaxFor(mouseType);
}

bool isStage(int mouseType, BYTE low, BYTE high, const Kx810ReadCheck::CpiOfCodes& cpiOf)
{
    if (low == 0 && high == 0)
        return true; // the stage is off
    // A code a model's table has no row for reads as CPI 0, a stage that is
    // off, as the shared factory records of two models carry.
    const int cpi = cpiOf(low, high);
    if (cpi == 0)
        return true;
    int minimum = 0, middle = 0, maximum = 0, step = 0;
    getOneKindStepCpiLimits(mouseType, minimum, middle, maximum, step);
    return cpi >= minimum && cpi <= maximum;
}
} // namespace

bool Kx810ReadCheck::isRecord(const MouseData_Vortane& record, int mouseType,
                              const CpiOfCodes& cpiOf)
{
    const BYTE* b = record.bytes;
    if (b[R::ReportRate] >= kReportRates || b[R::CurrentCpiStage] >= kStages)
        return false;
    if (!isZone(mouseType, b[R::LogoLightMode], b[R::LogoBrightness], b[R::LogoBreathingSpeed]) ||
        !isZone(mouseType, b[R::WheelLightMode], b[R::WheelBrightness], b[R::WheelBreathingSpeed]))
        return false;
    if (!oneOf(int(b[R::ScreenBehaviour]), {0, 1, 4, 7}))
        return false;
    // The stages and their copy: a change writes both the same.
    for (int k = 0; k < kStages; ++k) {
        if (!isStage(mouseType, b[R::CpiLow + k], b[R::CpiHigh + k], cpiOf) ||
            !isStage(mouseType, b[R::CpiLowCopy + k], b[R::CpiHighCopy + k], cpiOf))
            return false;
    }
    return true;
}
