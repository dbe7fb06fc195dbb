#pragma once
// The KX860 manager's mirror of the mouse, and the image of one stored
// configuration: the 128-byte record, the 14 macro lengths (length i = the
// total-length word of block i) and the 14 macro blocks in device form.
#include "MacroData_Talvo.h"
#include "MouseData_Talvo.h"

#include <cstring>

#pragma pack(push, 1)
struct TalvoConfigImage
{
    static constexpr int kMacroBlocks = 14;

    MouseData_Talvo record;
    DWORD macroLengths[kMacroBlocks];
    MacroData_Talvo macroBlocks[kMacroBlocks];

    BYTE* recordBytes() { return reinterpret_cast<BYTE*>(&record); }
    const BYTE* recordBytes() const { return reinterpret_cast<const BYTE*>(&record); }
    void clear() { std::memset(static_cast<void*>(this), 0, sizeof(*this)); }
};
#pragma pack(pop)

static_assert(sizeof(TalvoConfigImage) == 57528, "the mirror is 57,528 bytes");
