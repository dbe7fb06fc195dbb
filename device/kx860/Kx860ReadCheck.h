#pragma once
// What a value read from a KX860-family mouse can be. A read answered with
// anything else (a stale answer, another command's answer, garbage) is a
// failed read: nothing of it is shown, written back into the mouse or saved
// into a configuration.
#include "MacroData_Talvo.h"
#include "MouseData_Talvo.h"

namespace Kx860ReadCheck {

bool isReportRateCode(DWORD code);         // 1, 2, 4 or 8
bool isLastStageIndex(int last);           // a stage count of 1..7
bool isStageCpi(int mouseType, DWORD cpi); // a CPI a stage in use can have
// The stages in use (0..last), in device units, each off (0) or a CPI a
// stage can have.
bool isStageTable(int mouseType, const USHORT* raw, int last);
// A macro slot's total-length word: 0 (no macro), erased memory (0xFFFF), or
// the header and whole 3-byte events of a block.
bool isMacroLength(int length);
bool isEmptyMacroLength(int length);
// The settings of a profile: report rate, stage count, a current stage of
// the table (a change that failed half-way can leave it above the count),
// the CPI of the stages in use, the left button's list-macro count.
bool isRecord(const MouseData_Talvo& record, int mouseType);

} // namespace Kx860ReadCheck
