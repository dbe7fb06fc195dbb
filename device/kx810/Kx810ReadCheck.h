#pragma once
// What a record read from a KX810-family mouse can hold. A profile that
// holds anything else (a stale answer, another command's answer, garbage)
// is a failed read: it is neither shown, nor written back into the mouse,
// nor saved into a configuration.
#include "MouseData_Vortane.h"

#include <functional>

namespace Kx810ReadCheck {

// The CPI of a stage's low and high code bytes, as the model counts them.
using CpiOfCodes = std::function<int(BYTE low, BYTE high)>;

// Report rate index 0..3, current stage 0..6, every stage off (codes 0, or a
// code the model's table has no row for) or within the model's CPI range, light mode codes off or
// 128..133, a screen behaviour the mouse knows (0, 1, 4, 7).
bool isRecord(const MouseData_Vortane& record, int mouseType, const CpiOfCodes& cpiOf);

} // namespace Kx810ReadCheck
