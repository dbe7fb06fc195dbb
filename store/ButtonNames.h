#pragma once
// Display names of the assignment vocabulary, as the button-assignment
// dialog shows them. Texts come from the loaded translation row.
#include <QString>

// The set modifiers of a mask, "CTRL", "SHIFT", "ALT", "WIN" in that order,
// joined by " + "; empty for 0 and for any value outside 0..15.
QString getModifyKeyName(int mask);

// The name of a basic function as reported (change type 31): a shortcut row
// 0..6 or a function's change type; empty for anything else.
QString getFunctionName(int code);

// The name of a button (4..17) on a model of the given type; empty for any
// other number.
QString getButtonName(int button, int mouseType);

// The section of the program-side button file that belongs to a button;
// empty for buttons without one (9, 10 and any other number).
QString buttonSectionName(int button);
