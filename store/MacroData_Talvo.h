#pragma once
// One macro of the KX860 family in the mouse's own form: a 4096-byte block of
// a 16-bit size (4 + 3 per event), a 16-bit repeat count (both little-endian)
// and 3-byte events, zeros after the last event.
#include "WinTypes.h"

#pragma pack(push, 1)
struct MacroData_Talvo
{
    static constexpr int kBlockSize = 4096;
    static constexpr int kHeaderSize = 4;
    static constexpr int kEventSize = 3;
    static constexpr int kMaxEvents = (kBlockSize - kHeaderSize) / kEventSize;
    static constexpr int kMaxRepeatCount = 0xFFFF;

    BYTE bytes[kBlockSize] = {};

    int macroSize() const { return bytes[0] | bytes[1] << 8; }
    void setMacroSize(int size)
    {
        bytes[0] = BYTE(size);
        bytes[1] = BYTE(size >> 8);
    }
    int repeatCount() const { return bytes[2] | bytes[3] << 8; }
    void setRepeatCount(int count)
    {
        bytes[2] = BYTE(count);
        bytes[3] = BYTE(count >> 8);
    }
    BYTE* events() { return bytes + kHeaderSize; }
    const BYTE* events() const { return bytes + kHeaderSize; }
    void clear()
    {
        for (BYTE& b : bytes)
            b = 0;
    }

    // A size the block can hold: the header and whole events, within 4096 bytes.
    // Worked out in signed arithmetic, so sizes 0 to 3 never pass.
    static bool isValidSize(int size)
    {
        return size >= kHeaderSize && size <= kBlockSize && (size - kHeaderSize) % kEventSize == 0;
    }
};
#pragma pack(pop)

static_assert(sizeof(MacroData_Talvo) == 4096, "MacroData_Talvo is one 4096-byte block");
static_assert(MacroData_Talvo::kMaxEvents == 1364, "4 + 3 x 1364 = 4096");
