#pragma once
// The 4-byte button codes of a KX860-family mouse and their translation to
// and from the assignment vocabulary (ButtonChangeType, ModifyKeyMask).
//
//   byte 0 (kind)  bytes 1..3
//   0              0, usage, 0                a key
//   2              0, device modifiers, usage  a key with modifiers
//   3              0, mouse-button mask, flag  a mouse button (flag 1 on left: rapid fire)
//   4              0, usage high, usage low    a consumer-page usage
//   5              0, macro index, 0           play the button's macro slot
//   7              0, 0, 0                     disabled
//   8              0, function, 0              CPI key (5 up, 6 down)
//   9              0, function, 0              special (1 CPI while held, 3 switch macro)
//   0xFF           0xFF, 0xFF, 0xFF            no function
//
// Device modifier bits: Shift 1, Ctrl 2, Alt 4, Win 8 (the mask with its two
// lowest bits swapped). Codes travel as little-endian words, byte 0 lowest.
#include "ButtonTrueValue.h"
#include "WinTypes.h"

#include <QtGlobal>
#include <array>

class Kx860ButtonCode
{
public:
    using Bytes = std::array<BYTE, 4>;

    static constexpr DWORD kLeftClick = 0x00010003;
    static constexpr int kNoShortcut = -1;

    static DWORD toWord(const Bytes& bytes);
    static Bytes toBytes(DWORD word);
    static bool isLeftClick(DWORD word) { return word == kLeftClick; }

    // Swaps the Ctrl and Shift bits; the same swap goes both ways.
    static int swapModifierBits(int mask);

    // The code of an assignment; false for a change type the family does not
    // build (31, 32, 33, 53, 54, 56, ...: 32 is the slot's factory code, which
    // the caller supplies).
    static bool build(int changeType, uint key, int modifyKey, DWORD* code);
    static DWORD macroCode(int macroIndex);

    // What a button holding this code reports; false when the code is of no
    // kind the family reports. listMacroCount matters only for a left click:
    // with a macro list set the left button plays the list.
    static bool decode(DWORD code, int listMacroCount, ButtonTrueValue* report);

    // Whether a button can hold the code: one of the fixed codes, a key of
    // the key-code table (with modifiers or none), a button macro slot's
    // code, or no function. A code of no kind, or with bytes its kind does
    // not use, is nothing this program writes or a page shows.
    static bool isHeldCode(DWORD code);

    // The shortcut row (0..6) of a key with modifiers, or kNoShortcut.
    static int FindTheCombinationKeyboardType(BYTE deviceModifiers, BYTE usage);

    // The button macro slot (0..10) a button's macro uses.
    static int MacroIndexOfButton(int button);
};
