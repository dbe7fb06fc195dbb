#pragma once
// The button words of a KX810-family record and their translation to and
// from the assignment vocabulary (ButtonChangeType, ModifyKeyMask).
//
//   byte 0 (kind)  bytes 1..3
//   0x00           modifiers, key, 0          a key (0 0 0 0: disabled)
//   0x01           0, mouse button, 0         a mouse button (0xF0 left ... 0xF4 forward)
//   0x03           0, usage low, usage high   a consumer-page usage
//   0x07, 0x08,    fixed words                CPI keys, profile loop, switch macro,
//   0x0A, 0x10                                rapid fire
//   0x09           play type, 0, address      play the macro at the address
//   0x11           1, 0, 0                    play the left button's macro list
#include "ButtonTrueValue.h"
#include "Kx810ButtonTable.h"
#include "WinTypes.h"

class Kx810ButtonCode
{
public:
    static constexpr BYTE kLeftClick = 0xF0;
    static constexpr DWORD kMacroListCode = Kx810ButtonTable::code(0x11, 0x01, 0x00, 0x00);
    // The word record bytes 122..125 of type 18 always carry.
    static constexpr DWORD kKw640FixedCode = Kx810ButtonTable::code(0x08, 0x00, 0x03, 0x00);

    // The word of an assignment other than the button's own; a change type
    // the family has no word for leaves current as it is.
    static DWORD build(int changeType, uint key, int modifyKey, DWORD current);
    // The fixed word of a basic function; current when the change type has none.
    static DWORD fixedCode(int changeType, DWORD current);
    static DWORD macroCode(int playType, BYTE address)
    {
        return Kx810ButtonTable::code(0x09, BYTE(playType), 0x00, address);
    }

    // What the pages show for a word that is not the button's own; false when
    // the word means nothing the pages know.
    static bool decode(DWORD word, ButtonTrueValue* report);
    // The shortcut row (0..6) of a key with modifiers, -1 for none.
    static int shortcutRow(int modifier, int usage);
    static int mouseButtonToChangeType(int codeByte);
    static int consumerToChangeType(int low, int high);
};
