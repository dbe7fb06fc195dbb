#include "KeyTranslator.h"

#include <QKeyEvent>

namespace {
struct CodePair
{
    quint32 from;
    int code;
};

template <size_t N> int lookUp(const CodePair (&table)[N], quint32 from)
{
    for (const CodePair& pair : table)
        if (pair.from == from)
            return pair.code;
    return 0;
}

// Keys whose side or role only the keycode tells: the evdev codes of the
// modifiers (the PC scan codes 42, 54, 29, 56 of left Shift, right Shift,
// left Ctrl and left Alt) + 8. Right Alt is one key whether the layout makes
// it Alt_R or AltGr (ISO_Level3_Shift).
constexpr CodePair kSideKeycodes[] = {
    {50, 160},  // left Shift
    {62, 161},  // right Shift
    {37, 162},  // left Ctrl
    {105, 163}, // right Ctrl
    {64, 164},  // left Alt
    {108, 165}, // right Alt / AltGr
    {133, 91},  // left Super (Windows key)
    {134, 92},  // right Super
};

// The numeric pad by keysym, which says whether NumLock is on: KP_0..KP_9
// and KP_Decimal with it, the navigation keysyms without it (the pad's 5 is
// then KP_Begin, the Clear key 12).
// clang-format off
constexpr CodePair kKeypadKeysyms[] = {
    {0xffb0, 96}, {0xffb1, 97}, {0xffb2, 98}, {0xffb3, 99}, {0xffb4, 100},   // KP_0 .. KP_4
    {0xffb5, 101}, {0xffb6, 102}, {0xffb7, 103}, {0xffb8, 104}, {0xffb9, 105}, // KP_5 .. KP_9
    {0xffaa, 106}, // KP_Multiply
    {0xffab, 107}, // KP_Add
    {0xffac, 108}, // KP_Separator
    {0xffad, 109}, // KP_Subtract
    {0xffae, 110}, // KP_Decimal
    {0xffaf, 111}, // KP_Divide
    {0xff8d, 13},  // KP_Enter
    {0xff80, 32},  // KP_Space
    {0xff89, 9},   // KP_Tab
    {0xff95, 36},  // KP_Home
    {0xff96, 37},  // KP_Left
    {0xff97, 38},  // KP_Up
    {0xff98, 39},  // KP_Right
    {0xff99, 40},  // KP_Down
    {0xff9a, 33},  // KP_Prior
    {0xff9b, 34},  // KP_Next
    {0xff9c, 35},  // KP_End
    {0xff9d, 12},  // KP_Begin (the pad's 5)
    {0xff9e, 45},  // KP_Insert
    {0xff9f, 46},  // KP_Delete
};
// clang-format on

// Keysyms of keys that print nothing; they win over the keycode so that a
// layout option that remaps a key (Caps Lock as Escape) is followed.
constexpr CodePair kNamedKeysyms[] = {
    {0xff08, 8},   // BackSpace
    {0xff09, 9},   // Tab
    {0xfe20, 9},   // ISO_Left_Tab (Shift+Tab)
    {0xff0b, 12},  // Clear
    {0xff0d, 13},  // Return
    {0xff13, 19},  // Pause
    {0xff6b, 19},  // Break (Ctrl+Pause)
    {0xff1b, 27},  // Escape
    {0xff55, 33},  // Prior
    {0xff56, 34},  // Next
    {0xff57, 35},  // End
    {0xff50, 36},  // Home
    {0xff51, 37},  // Left
    {0xff52, 38},  // Up
    {0xff53, 39},  // Right
    {0xff54, 40},  // Down
    {0xff58, 12},  // Begin
    {0xff61, 44},  // Print
    {0xff15, 44},  // Sys_Req (Alt+Print)
    {0xff63, 45},  // Insert
    {0xffff, 46},  // Delete
    {0xff67, 93},  // Menu
    {0xffe5, 20},  // Caps_Lock
    {0xff7f, 144}, // Num_Lock
    {0xff14, 145}, // Scroll_Lock
    {0xffe1, 160}, // Shift_L
    {0xffe2, 161}, // Shift_R
    {0xffe3, 162}, // Control_L
    {0xffe4, 163}, // Control_R
    {0xffe9, 164}, // Alt_L
    {0xffea, 165}, // Alt_R
    {0xfe03, 165}, // ISO_Level3_Shift (AltGr)
    {0xffe7, 91},  // Meta_L
    {0xffe8, 92},  // Meta_R
    {0xffeb, 91},  // Super_L
    {0xffec, 92},  // Super_R
};

// The key at each place of the main block and beside it, as a US keyboard
// names it (keycode = evdev code + 8). It folds shifted and national
// characters back to their key: Shift+1 is still 49, the key right of P 219.
// clang-format off
constexpr CodePair kKeycodePlaces[] = {
    {9, 27},                                                                // Escape
    {10, 49}, {11, 50}, {12, 51}, {13, 52}, {14, 53},                       // 1 .. 5
    {15, 54}, {16, 55}, {17, 56}, {18, 57}, {19, 48},                       // 6 .. 0
    {20, 189}, {21, 187}, {22, 8}, {23, 9},                                 // - = BackSpace Tab
    {24, 81}, {25, 87}, {26, 69}, {27, 82}, {28, 84},                       // Q W E R T
    {29, 89}, {30, 85}, {31, 73}, {32, 79}, {33, 80},                       // Y U I O P
    {34, 219}, {35, 221}, {36, 13},                                         // [ ] Return
    {38, 65}, {39, 83}, {40, 68}, {41, 70}, {42, 71},                       // A S D F G
    {43, 72}, {44, 74}, {45, 75}, {46, 76},                                 // H J K L
    {47, 186}, {48, 222}, {49, 192}, {51, 220},                             // ; ' ` backslash
    {52, 90}, {53, 88}, {54, 67}, {55, 86}, {56, 66}, {57, 78}, {58, 77},   // Z X C V B N M
    {59, 188}, {60, 190}, {61, 191},                                        // , . /
    {65, 32}, {66, 20},                                                     // space, Caps Lock
    {67, 112}, {68, 113}, {69, 114}, {70, 115}, {71, 116},                  // F1 .. F5
    {72, 117}, {73, 118}, {74, 119}, {75, 120}, {76, 121},                  // F6 .. F10
    {95, 122}, {96, 123},                                                   // F11, F12
    {77, 144}, {78, 145}, {107, 44}, {127, 19},                             // Num/Scroll Lock, Print, Pause
    {94, 226},                                                              // the key left of Z (ISO)
    {118, 45}, {119, 46}, {110, 36}, {115, 35}, {112, 33}, {117, 34},       // Insert Delete Home End PgUp PgDn
    {113, 37}, {111, 38}, {114, 39}, {116, 40},                             // Left Up Right Down
    {135, 93},                                                              // Menu
    {63, 106}, {86, 107}, {82, 109}, {106, 111}, {104, 13},                 // pad * + - / Enter
    // The pad's digits and point as NumLock makes them; only read when the
    // event carries no keysym to say otherwise.
    {90, 96}, {87, 97}, {88, 98}, {89, 99}, {83, 100}, {84, 101},
    {85, 102}, {79, 103}, {80, 104}, {81, 105}, {91, 110},
};
// clang-format on

// Printable ASCII, which keysyms and Qt keys both spell as the character
// (Qt keys in upper case): the US key that types the character.
int asciiKeyCode(quint32 c)
{
    if (c >= 'a' && c <= 'z')
        return int(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return int(c);
    static constexpr CodePair kPunctuation[] = {
        {' ', 32},   {';', 186}, {':', 186}, {'=', 187},  {'+', 187}, {',', 188}, {'<', 188},
        {'-', 189},  {'_', 189}, {'.', 190}, {'>', 190},  {'/', 191}, {'?', 191}, {'`', 192},
        {'~', 192},  {'[', 219}, {'{', 219}, {'\\', 220}, {'|', 220}, {']', 221}, {'}', 221},
        {'\'', 222}, {'"', 222}, {'!', 49},  {'@', 50},   {'#', 51},  {'$', 52},  {'%', 53},
        {'^', 54},   {'&', 55},  {'*', 56},  {'(', 57},   {')', 48},
    };
    return lookUp(kPunctuation, c);
}

bool isLatinLetter(quint32 keysym)
{
    return (keysym >= 'a' && keysym <= 'z') || (keysym >= 'A' && keysym <= 'Z');
}

int functionKeyCode(quint32 first, quint32 value)
{
    // F1..F24 are consecutive in keysyms and Qt keys alike, as in the codes.
    if (value >= first && value < first + 24)
        return int(112 + value - first);
    return 0;
}

constexpr CodePair kQtKeypadKeys[] = {
    {Qt::Key_0, 96},      {Qt::Key_1, 97},        {Qt::Key_2, 98},         {Qt::Key_3, 99},
    {Qt::Key_4, 100},     {Qt::Key_5, 101},       {Qt::Key_6, 102},        {Qt::Key_7, 103},
    {Qt::Key_8, 104},     {Qt::Key_9, 105},       {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},
    {Qt::Key_Minus, 109}, {Qt::Key_Period, 110},  {Qt::Key_Comma, 110},    {Qt::Key_Slash, 111},
    {Qt::Key_Enter, 13},  {Qt::Key_Clear, 12},    {Qt::Key_Home, 36},      {Qt::Key_End, 35},
    {Qt::Key_Left, 37},   {Qt::Key_Up, 38},       {Qt::Key_Right, 39},     {Qt::Key_Down, 40},
    {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_Insert, 45},    {Qt::Key_Delete, 46},
};

constexpr CodePair kQtNamedKeys[] = {
    {Qt::Key_Escape, 27},      {Qt::Key_Tab, 9},       {Qt::Key_Backtab, 9},
    {Qt::Key_Backspace, 8},    {Qt::Key_Return, 13},   {Qt::Key_Enter, 13},
    {Qt::Key_Insert, 45},      {Qt::Key_Delete, 46},   {Qt::Key_Pause, 19},
    {Qt::Key_Print, 44},       {Qt::Key_SysReq, 44},   {Qt::Key_Clear, 12},
    {Qt::Key_Home, 36},        {Qt::Key_End, 35},      {Qt::Key_Left, 37},
    {Qt::Key_Up, 38},          {Qt::Key_Right, 39},    {Qt::Key_Down, 40},
    {Qt::Key_PageUp, 33},      {Qt::Key_PageDown, 34}, {Qt::Key_Shift, 160},
    {Qt::Key_Control, 162},    {Qt::Key_Alt, 164},     {Qt::Key_AltGr, 165},
    {Qt::Key_Meta, 91},        {Qt::Key_Super_L, 91},  {Qt::Key_Super_R, 92},
    {Qt::Key_Menu, 93},        {Qt::Key_CapsLock, 20}, {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145},
};

// An event without native facts: its Qt key, the keypad modifier telling the
// pad's keys apart.
int codeFromQtKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    if (qtKey <= 0)
        return 0;
    const auto key = quint32(qtKey);
    if (modifiers & Qt::KeypadModifier) {
        if (int code = lookUp(kQtKeypadKeys, key))
            return code;
    }
    if (int code = functionKeyCode(Qt::Key_F1, key))
        return code;
    if (int code = lookUp(kQtNamedKeys, key))
        return code;
    if (key < 0x7f)
        return asciiKeyCode(key);
    return 0;
}
} // namespace

NativeKeyFacts nativeKeyFacts(const QKeyEvent& event)
{
    NativeKeyFacts facts;
    facts.nativeScanCode = event.nativeScanCode();
    facts.nativeVirtualKey = event.nativeVirtualKey();
    facts.qtKey = event.key();
    facts.modifiers = event.modifiers();
    return facts;
}

int windowsVirtualKeyCode(const NativeKeyFacts& facts)
{
    const quint32 keycode = facts.nativeScanCode;
    const quint32 keysym = facts.nativeVirtualKey;

    if (int code = lookUp(kSideKeycodes, keycode))
        return code;
    if (keysym != 0) {
        if (int code = lookUp(kKeypadKeysyms, keysym))
            return code;
        if (isLatinLetter(keysym))
            return asciiKeyCode(keysym);
        if (int code = functionKeyCode(0xffbe, keysym))
            return code;
        if (int code = lookUp(kNamedKeysyms, keysym))
            return code;
    }
    if (int code = lookUp(kKeycodePlaces, keycode))
        return code;
    if (keysym != 0 && keysym < 0x7f) {
        if (int code = asciiKeyCode(keysym))
            return code;
    }
    return codeFromQtKey(facts.qtKey, facts.modifiers);
}
