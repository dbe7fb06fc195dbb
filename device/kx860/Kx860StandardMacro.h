#pragma once
// A macro in the host-side form the KX860 driver takes: a play word and a list
// of 32-bit event words (top byte the kind, low 24 bits the value).
//
//   0xC0  key or mouse button pressed: virtual-key code (mouse 1, 2, 4)
//   0xE0  key or mouse button released: virtual-key code
//   0xA0  delay in milliseconds after the previous event
//   0x40  pointer move: bits 0..10 |X|, bit 11 X < 0, bits 12..22 |Y|, bit 23 Y < 0
#include "WinTypes.h"

#include <QVector>

struct Kx860StandardMacro
{
    static constexpr quint32 kPressed = 0xC0;
    static constexpr quint32 kReleased = 0xE0;
    static constexpr quint32 kDelay = 0xA0;
    static constexpr quint32 kPointerMove = 0x40;
    // Play words of the two repeat modes; any other value is a repeat count.
    static constexpr WORD kRepeatUntilPressedAgain = 0xFFFE;
    static constexpr WORD kRepeatWhileHeld = 0xFFFF;

    WORD playWord = 1;
    QVector<quint32> words;

    static quint32 word(quint32 kind, quint32 value) { return kind << 24 | (value & 0xFFFFFF); }
    static quint32 kindOf(quint32 word) { return word >> 24; }
    static quint32 valueOf(quint32 word) { return word & 0xFFFFFF; }
};
