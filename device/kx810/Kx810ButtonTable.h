#pragma once
// Where the KX810 family keeps each mouse button: the word of the record's
// button table (4 bytes, little-endian, byte 0 the kind) and the button's own
// (factory) code; and the device macro address of each button and of the
// left button's macro list. Buttons 9 and 10 exist only on type 18, which
// also moves buttons 15 and 16.
#include "WinTypes.h"

#include <QList>

struct Kx810ButtonSlot
{
    int recordByte = 0; // first byte of the word within the 234-byte record
    DWORD ownCode = 0;
};

class Kx810ButtonTable
{
public:
    static constexpr int kMirrorMacros = 16;
    static constexpr int kListMacroSlots = 4;
    static constexpr int kFirstListMirrorIndex = 12;

    // The code whose bytes 0..3 are given (byte 0 the kind).
    static constexpr DWORD code(BYTE b0, BYTE b1, BYTE b2, BYTE b3)
    {
        return DWORD(b0) | DWORD(b1) << 8 | DWORD(b2) << 16 | DWORD(b3) << 24;
    }
    static constexpr BYTE codeByte(DWORD code, int index) { return BYTE(code >> (8 * index)); }

    // False for numbers outside 4..17 and for 9 and 10 on other types than 18.
    static bool find(int button, int mouseType, Kx810ButtonSlot* slot);
    // The words counted by the left-click guard: buttons 4, 6, 5, 8, 7, 12,
    // 11, 13, 14, 15, 16, 17 at their places on every type but 18.
    static QList<int> leftClickGuardWords();

    // 4 -> 140, 6 -> 144, ..., 10 -> 192; any other number as itself.
    static BYTE macroAddress(int button);
    // The address of list macro k (k = 0..3; every further one shares 220).
    static BYTE listMacroAddress(int k);
    // The mirror's macro i sits at 140 + 4i (i < 12), then 208, 212, 216, 220.
    static BYTE mirrorAddress(int index);
    // The mirror index of an address; 0 for an address outside the mirror.
    static int mirrorIndex(BYTE address);
};
