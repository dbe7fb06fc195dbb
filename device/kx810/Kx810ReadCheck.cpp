#include "Kx810ReadCheck.h"

#include "MouseModels.h"
#include "OneOf.h"

namespace {
using R = MouseData_Vortane;

constexpr int kReportRates = R::kReportRateCount;
constexpr int kStages = R::kCpiStageCount;
constexpr int kFirstLightModeCode = 128;
constexpr int kLastLightModeCode = 133;

bool isLightModeCode(int code)
{
    return code == 0 || (code >= kFirstLightModeCode && code <= kLastLightModeCode);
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
    if (!isLightModeCode(b[R::LogoLightMode]) || !isLightModeCode(b[R::WheelLightMode]))
        return false;
    if (!oneOf(int(b[R::ScreenBehaviour]), {0, 1, 4, 7}))
        return false;
    for (int k = 0; k < kStages; ++k) {
        if (!isStage(mouseType, b[R::CpiLow + k], b[R::CpiHigh + k], cpiOf))
            return false;
    }
    return true;
}
