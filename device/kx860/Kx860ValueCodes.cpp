/*
 * Converts between the numbers the mouse stores and those the pages show. The mouse type selects
 * one of three raw-stage scales, and the table and list conversions put each entry through the
 * same pair of single-stage formulas, so those two must stay inverse to each other. Nothing is
 * kept between calls: results come from the arguments and constant tables, and stage arrays belong
 * to the caller.
 */
#include "Kx860ValueCodes.h"

#include "MouseModels.h"

#include <QtGlobal>

namespace {
// Report-rate code of the mouse for each page index (125, 250, 500, 1000 Hz).
const DWORD kReportRateCodes[4] = {8, 4, 2, 1};

// Battery reading (low 24 bits) -> percent: the first row whose threshold the
// reading exceeds.
struct BatteryStep
{
    DWORD above;
    DWORD percent;
};
// Rows must stay in falling order of threshold, because the search stops at the first one
// exceeded. The closing row of 0 catches readings 1 to 540.
const BatteryStep kBatterySteps[] = {
    {725, 100}, {671, 99}, {669, 98}, {667, 97}, {665, 96}, {664, 95}, {662, 94}, {661, 93},
    {659, 91},  {657, 90}, {655, 89}, {653, 88}, {652, 87}, {650, 86}, {648, 84}, {647, 81},
    {646, 78},  {643, 76}, {641, 74}, {640, 71}, {638, 67}, {637, 51}, {635, 45}, {634, 41},
    {632, 37},  {630, 35}, {628, 33}, {626, 30}, {625, 28}, {623, 25}, {615, 23}, {613, 21},
    {610, 19},  {607, 16}, {599, 14}, {595, 12}, {591, 10}, {582, 8},  {574, 7},  {565, 6},
    {557, 4},   {549, 3},  {540, 2},  {0, 1}};
} // namespace

bool Kx860ValueCodes::usesHundredSteps(int mouseType)
{
    return mouseType == 7 || mouseType == 8 || mouseType == 9 || mouseType == 12;
}

int Kx860ValueCodes::reportRateCodeToIndex(DWORD code)
{
    for (int index = 0; index < 4; ++index) {
        if (kReportRateCodes[index] == code)
            return index;
    }
    return int(code);
}

DWORD Kx860ValueCodes::reportRateIndexToCode(int index)
{
    return (index >= 0 && index < 4) ? kReportRateCodes[index] : DWORD(index);
}

DWORD Kx860ValueCodes::rawStageToCpi(int mouseType, int raw)
{
    if (usesHundredSteps(mouseType))
        return DWORD((raw + 2) * 100);
    // Steps are 100 CPI up to raw 48 (5000) and 200 above it: raw 49 gives 49 * 200 - 4600 = 5200.
    if (!isOneKindStepCpiModel(mouseType))
        return raw <= 48 ? DWORD((raw + 2) * 100) : DWORD(raw * 200 - 4600);
    return DWORD(raw * 50);
}

int Kx860ValueCodes::cpiToRawStage(int mouseType, DWORD cpi)
{
    const int v = int(cpi);
    if (usesHundredSteps(mouseType))
        return (v - 200) / 100;
    // Splits at the same 5000 as rawStageToCpi: 5200 / 200 + 23 is 49 again. Division rounds down,
    // so 5100 becomes 48 and reads back as 5000.
    if (!isOneKindStepCpiModel(mouseType))
        return v > 5000 ? v / 200 + 23 : (v - 200) / 100;
    return v / 50;
}

bool Kx860ValueCodes::countsItsStages(int mouseType)
{
    return usesHundredSteps(mouseType) || !isOneKindStepCpiModel(mouseType);
}

int Kx860ValueCodes::lastStageUnread(int mouseType)
{
    return usesHundredSteps(mouseType) ? 5 : 7;
}

void Kx860ValueCodes::stageTableToCpi(int mouseType, const WORD table[8], int last, DWORD cpi[7])
{
    const bool hundreds = usesHundredSteps(mouseType);
    if (!countsItsStages(mouseType)) {
        for (int i = 0; i < 7; ++i)
            cpi[i] = rawStageToCpi(mouseType, table[i]);
        return;
    }
    // Entries past these stages keep the caller's values: cpi[6] on hundred-step models, cpi[4] to
    // cpi[6] on type 14 with last 3.
    const int stages = hundreds ? 6 : qMin(last + 1, 7);
    for (int i = 0; i < stages; ++i)
        cpi[i] = (hundreds && i > last) ? 0 : rawStageToCpi(mouseType, table[i]);
}

int Kx860ValueCodes::cpiListToStageTable(int mouseType, const QList<DWORD>& cpiList, WORD table[8])
{
    const int used = qMin(cpiList.size(), usesHundredSteps(mouseType) ? 5 : 7);
    int stages = 0;
    // Zeros are closed up: 800, 0, 1600 on a hundred-step model becomes raw 6, 14 with a count of
    // 2.
    for (int i = 0; i < used; ++i) {
        if (cpiList[i] != 0)
            table[stages++] = WORD(cpiToRawStage(mouseType, cpiList[i]));
    }
    return stages;
}

int Kx860ValueCodes::defaultCurrentStage(int mouseType, int last)
{
    return qMin(last, usesHundredSteps(mouseType) ? 2 : 3);
}

DWORD Kx860ValueCodes::batteryWordToLevel(DWORD word)
{
    const DWORD top = word >> 24;
    if (top == 1)
        return kBatteryCharging;
    if (top == 2)
        return kBatteryFull;
    if (top >= 3)
        return kBatteryNoReading;
    const DWORD reading = word & 0xFFFFFF;
    if (reading == 0)
        return 0;
    // The comparison is strict: 660 passes 659 and gives 91, while 725 itself drops to the next
    // row and gives 99.
    for (const BatteryStep& step : kBatterySteps) {
        if (reading > step.above)
            return step.percent;
    }
    return 1;
}
