/*
 * Decides whether values read from the mouse are plausible for its model. isRecord cuts the
 * settings block into 4-byte words and passes each to isSettingsWord, which picks the rule by the
 * word's offset; the stage rules end in isStageCpi, which asks the model's limits and its factory
 * record. The functions keep no state and can be called in any order.
 */
#include "Kx860ReadCheck.h"

#include "FactoryMouseData.h"
#include "Kx860ButtonCode.h"
#include "Kx860ValueCodes.h"
#include "LightLimits.h"
#include "MouseModels.h"
#include "OneOf.h"

#include <QtEndian>
#include <cstddef>
#include <cstring>

namespace {
constexpr int kMaxLastStage = 6;
constexpr int kMaxListMacros = 3;
constexpr int kErasedLength = 0xFFFF;
// 4 + 3 x 1363 = 4093 bytes, which stays within the 0x1000 (4096) bytes of a slot.
constexpr int kLongestMacro = 4 + 3 * 1363; // the events a slot takes
constexpr int kStages = 7;

// Offsets of the words of the settings block the program interprets.
constexpr UINT kRateWord = UINT(offsetof(TalvoSettingsBlock, reportRateCode));
constexpr UINT kFirstStageWord = UINT(offsetof(TalvoSettingsBlock, cpiStages));
// Six stages of 2 bytes fill the first 12 bytes, so the seventh shares its word with the stage
// count.
constexpr UINT kCountWord = kFirstStageWord + 12; // stage 6, the stage count, a zero
constexpr UINT kLightWordOffset = UINT(offsetof(TalvoSettingsBlock, lightWord));
constexpr UINT kFunctionWordOffset = UINT(offsetof(TalvoSettingsBlock, functionWord));
constexpr UINT kScreenWordOffset = UINT(offsetof(TalvoSettingsBlock, screenWord));
constexpr UINT kFirstColourWord = UINT(offsetof(TalvoSettingsBlock, ledColors));

// The screen behaviours a page sets: CPI, APM, off, built-in and uploaded
// picture.
bool isScreenBehaviour(int behaviour)
{
    return oneOf(behaviour, {1, 2, 3, 7, 8});
}

bool isRawStage(int mouseType, USHORT raw)
{
    // 0 is a stage switched off, in use or not: a CPI change that failed
    // half-way can leave one inside the count.
    return raw == 0 ||
           Kx860ReadCheck::isStageCpi(mouseType, Kx860ValueCodes::rawStageToCpi(mouseType, raw));
}

// Factory stages are compared after conversion to CPI, the unit of the argument. Stages that are
// off are skipped, so a raw 0 never makes a CPI count as a factory one. A model without a factory
// record matches nothing.
bool isFactoryStageCpi(int mouseType, DWORD cpi)
{
    MouseData_Talvo factory;
    if (!factoryMouseData_Talvo(mouseType, factory))
        return false;
    for (int i = 0; i < kStages; ++i) {
        const USHORT raw = factory.settings.cpiStages[i];
        if (raw != 0 && Kx860ValueCodes::rawStageToCpi(mouseType, raw) == cpi)
            return true;
    }
    return false;
}
} // namespace

bool Kx860ReadCheck::isReportRateCode(DWORD code)
{
    return oneOf(int(code), {1, 2, 4, 8});
}

bool Kx860ReadCheck::isLastStageIndex(int last)
{
    return last >= 0 && last <= kMaxLastStage;
}

// Only the minimum and maximum are used; the other values are fetched because the limit functions
// return them together. A CPI between two steps of the range therefore passes.
bool Kx860ReadCheck::isStageCpi(int mouseType, DWORD cpi)
{
    int minimum = 0, middle = 0, maximum = 0, step = 0, upperStep = 0, boundary = 0;
    if (isOneKindStepCpiModel(mouseType))
        getOneKindStepCpiLimits(mouseType, minimum, middle, maximum, step);
    else
        getTwoKindStepCpiLimits(mouseType, minimum, middle, maximum, step, upperStep, boundary);
    return (cpi >= DWORD(minimum) && cpi <= DWORD(maximum)) || isFactoryStageCpi(mouseType, cpi);
}

bool Kx860ReadCheck::isStageTable(int mouseType, const USHORT* raw, int last)
{
    if (!isLastStageIndex(last))
        return false;
    // The loop runs over all seven stages whatever last is, so raw must point to seven values.
    // With last 2, a bad value in stage 5 still fails the table.
    for (int i = 0; i < kStages; ++i) {
        if (!isRawStage(mouseType, raw[i]))
            return false;
    }
    return true;
}

// word holds the bytes in the mouse's little-endian order, so they are decoded explicitly where a
// rule needs a number and taken singly where each byte has its own meaning.
bool Kx860ReadCheck::isSettingsWord(int mouseType, UINT offset, const BYTE word[4])
{
    const DWORD value = qFromLittleEndian<quint32>(word);
    if (offset == kRateWord)
        return isReportRateCode(value);
    // The three words before the count word hold stages 0 to 5 in pairs, and both halves must
    // pass.
    if (offset >= kFirstStageWord && offset < kCountWord)
        return isRawStage(mouseType, qFromLittleEndian<quint16>(word)) &&
               isRawStage(mouseType, qFromLittleEndian<quint16>(word + 2));
    if (offset == kCountWord)
        return isRawStage(mouseType, qFromLittleEndian<quint16>(word)) &&
               isLastStageIndex(word[2]) && word[3] == 0;
    if (offset == kLightWordOffset) // current stage, mode, breathing speed, brightness
        return word[0] <= kMaxLastStage && isOfferedLightMode(mouseType, word[1]) &&
               word[2] <= breathSpeedMaxFor(mouseType) && word[3] <= kBrightnessMax;
    // Only the list-macro count is judged; the word's other bytes pass with any value.
    if (offset == kFunctionWordOffset)
        return word[2] <= kMaxListMacros;
    if (offset == kScreenWordOffset)
        return isScreenBehaviour(word[1]) && word[2] <= 1;
    if (offset >= kFirstColourWord && offset < kFirstColourWord + 12)
        return value <= kHighestColour;
    return true;
}

bool Kx860ReadCheck::isButtonCode(DWORD code)
{
    return Kx860ButtonCode::isHeldCode(code);
}

bool Kx860ReadCheck::isEmptyMacroLength(int length)
{
    return length == 0 || length == kErasedLength;
}

bool Kx860ReadCheck::isMacroLength(int length)
{
    // The two empty values must be accepted first: 0 is shorter than a header and 0xFFFF (65535)
    // is above the 4093 limit, so the size test below is not meant for them.
    if (isEmptyMacroLength(length))
        return true;
    return length <= kLongestMacro && MacroData_Talvo::isValidSize(length);
}

bool Kx860ReadCheck::isRecord(const MouseData_Talvo& record, int mouseType)
{
    BYTE settings[sizeof(TalvoSettingsBlock)];
    // The settings are copied into plain bytes so that isSettingsWord sees them as it sees a word
    // read from the mouse. The 68 bytes give 17 words, at offsets 0 to 64.
    std::memcpy(settings, &record.settings, sizeof settings);
    for (UINT offset = 0; offset < sizeof settings; offset += 4) {
        if (!isSettingsWord(mouseType, offset, settings + offset))
            return false;
    }
    for (DWORD code : record.buttonCodes) {
        if (!isButtonCode(code))
            return false;
    }
    return true;
}
