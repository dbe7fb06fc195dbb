#pragma once
// Pure conversions of the KX860 family between the pages' values and the
// values the mouse holds: report-rate codes, raw CPI stages per model and the
// battery word. No state; callable from any thread.
#include "DeviceValueCodes.h"
#include "WinTypes.h"

#include <QList>

class Kx860ValueCodes
{
public:
    // The values every family answers in (DeviceValueCodes), as this
    // family's code names them.
    static constexpr DWORD kBatteryCharging = DeviceValueCodes::kBatteryCharging;
    static constexpr DWORD kBatteryFull = DeviceValueCodes::kBatteryFull;
    static constexpr DWORD kBatteryNoReading = DeviceValueCodes::kBatteryNoReading;
    // The screen behaviour and picture source that show the uploaded picture.
    static constexpr int kScreenUploadedPicture = DeviceValueCodes::kScreenUploadedPicture;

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
    // Whether the model keeps a stage count of its own (the hundred-step
    // models and type 14); the others show all seven table entries.
    static bool countsItsStages(int mouseType);
    // The last stage index assumed when the stage count cannot be read.
    static int lastStageUnread(int mouseType);
    // The stage table (raw stages) -> CPI of stages 0..6, with last the last
    // stage index: the hundred-step models show six entries, zero after the
    // last; type 14 shows the stages up to the last; the others all seven.
    static void stageTableToCpi(int mouseType, const WORD table[8], int last, DWORD cpi[7]);
    // The CPI list -> the stage table: the nonzero values among the first
    // five (hundred-step models) or seven, in order. Answers the stage count.
    static int cpiListToStageTable(int mouseType, const QList<DWORD>& cpiList, WORD table[8]);
    // The stage the mouse is put on after a stage-table change.
    static int defaultCurrentStage(int mouseType, int last);

    // The battery word (top byte: 1 charging, 2 full, 3 and more no reading;
    // low 24 bits the reading) -> percent or one of the codes above.
    static DWORD batteryWordToLevel(DWORD word);
};
