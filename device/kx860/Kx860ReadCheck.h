#pragma once
// What a value read from a KX860-family mouse can be: what a page can show
// and a change of this program (or a factory reset) can write, nothing else.
// A read answered with anything else (a stale answer, another command's
// answer, garbage) is a failed read: nothing of it is shown, written back
// into the mouse or saved into a configuration.
#include "MacroData_Talvo.h"
#include "MouseData_Talvo.h"

namespace Kx860ReadCheck {

bool isReportRateCode(DWORD code); // 1, 2, 4 or 8
bool isLastStageIndex(int last);   // a stage count of 1..7
// A CPI a stage in use can have: within the model's own range (the one its
// CPI page offers), or one of the stages of the model's factory record.
bool isStageCpi(int mouseType, DWORD cpi);
// Stages 0..6 in device units, in use or not (a page of the models that
// show all seven shows them), each off (0) or a CPI a stage can have; last
// a stage count.
bool isStageTable(int mouseType, const USHORT* raw, int last);
// One 4-byte word of the settings block, at its offset in the block (0,
// 4, ..., 64), as the mouse holds it: what a change that rewrites one byte
// of the word reads first. Words the program does not interpret pass.
bool isSettingsWord(int mouseType, UINT offset, const BYTE word[4]);
// A button code a button can hold (Kx860ButtonCode::isHeldCode).
bool isButtonCode(DWORD code);
// A macro slot's total-length word: 0 (no macro), erased memory (0xFFFF), or
// the header and whole 3-byte events of a block.
bool isMacroLength(int length);
bool isEmptyMacroLength(int length);
// The settings of a profile: every word of its settings block (report
// rate, stages and stage count, a current stage of the table (a change that
// failed half-way can leave it above the count), light mode, speed and
// brightness, the left button's list-macro count, the screen's behaviour,
// colours of 24 bits) and every button code.
bool isRecord(const MouseData_Talvo& record, int mouseType);

} // namespace Kx860ReadCheck
