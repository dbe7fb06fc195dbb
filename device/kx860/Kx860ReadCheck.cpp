#include "Kx860ReadCheck.h"

#include "Kx860ValueCodes.h"
#include "OneOf.h"

namespace {
constexpr int kMaxLastStage = 6;
constexpr int kMaxListMacros = 3;
constexpr int kErasedLength = 0xFFFF;
constexpr int kLongestMacro = 4 + 3 * 1363; // the events a slot takes
// The CPI a stage in use can have in the models' own scales. The pages offer
// less; the factory records of the family reach 59400 in type 14's scale.
constexpr DWORD kLowestCpi = 50;
constexpr DWORD kHighestCpi = 64000;
} // namespace

bool Kx860ReadCheck::isReportRateCode(DWORD code)
{
    return oneOf(int(code), {1, 2, 4, 8});
}

bool Kx860ReadCheck::isLastStageIndex(int last)
{
    return last >= 0 && last <= kMaxLastStage;
}

bool Kx860ReadCheck::isStageCpi(int, DWORD cpi)
{
    return cpi >= kLowestCpi && cpi <= kHighestCpi;
}

bool Kx860ReadCheck::isStageTable(int mouseType, const USHORT* raw, int last)
{
    if (!isLastStageIndex(last))
        return false;
    // 0 is a stage switched off, in use or not: a CPI change that failed
    // half-way can leave one inside the count.
    for (int i = 0; i <= last; ++i) {
        if (raw[i] != 0 &&
            !isStageCpi(mouseType, Kx860ValueCodes::rawStageToCpi(mouseType, raw[i])))
            return false;
    }
    return true;
}

bool Kx860ReadCheck::isEmptyMacroLength(int length)
{
    return length == 0 || length == kErasedLength;
}

bool Kx860ReadCheck::isMacroLength(int length)
{
    if (isEmptyMacroLength(length))
        return true;
    return length <= kLongestMacro && MacroData_Talvo::isValidSize(length);
}

bool Kx860ReadCheck::isRecord(const MouseData_Talvo& record, int mouseType)
{
    const TalvoSettingsBlock& s = record.settings;
    USHORT stages[7];
    for (int i = 0; i < 7; ++i)
        stages[i] = s.cpiStages[i];
    return isReportRateCode(s.reportRateCode) &&
           isStageTable(mouseType, stages, s.lastStageIndex) && s.lightWord[0] <= kMaxLastStage &&
           s.functionWord[2] <= kMaxListMacros;
}
