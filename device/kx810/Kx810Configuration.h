#pragma once
// One stored configuration of the KX810 family: the 234-byte record and the
// 16 macros that go with it (macro i belongs to mirror address i).
#include "MacroData_Vortane.h"
#include "MouseData_Vortane.h"

struct Kx810Configuration
{
    static constexpr int kMacroCount = 16;

    MouseData_Vortane record{};
    MacroData_Vortane macros[kMacroCount];
};
