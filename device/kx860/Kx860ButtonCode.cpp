/*
 * Translates between button assignments (a change type with a key and modifiers) and the mouse's
 * four-byte codes. One table of fixed codes serves both directions: build falls back to it for
 * change types without a case of their own, and decode searches it before decodeByKind reads the
 * remaining codes by their first byte. Decoding looks at just the bytes that identify a row, while
 * isHeldCode compares whole codes and refuses stray bytes. The tables are constant and no state is
 * kept between calls.
 */
#include "Kx860ButtonCode.h"

#include "ButtonChangeType.h"
#include "Kx860KeyCodeTable.h"
#include "ProgramLog.h"

#include <QDebug>

namespace {
constexpr BYTE kKindKey = 0;
constexpr BYTE kKindKeyWithModifiers = 2;
constexpr BYTE kKindMouseButton = 3;
constexpr BYTE kKindConsumer = 4;
constexpr BYTE kKindMacro = 5;
constexpr BYTE kKindDisabled = 7;
constexpr BYTE kKindCpi = 8;
constexpr BYTE kKindSpecial = 9;

// Which bytes of a code a fixed row is recognised by when a code is read back.
enum Match : BYTE
{
    Byte0 = 1,
    Byte2 = 4,
    Byte3 = 8
};

// The assignments whose code depends on nothing but the change type, and
// what a button holding such a code reports. One table serves both ways.
struct Kx860FixedCode
{
    int changeType;
    Kx860ButtonCode::Bytes code;
    BYTE match;
    ButtonTrueValue report;
};

// The first matching row wins, so order matters: the left-key row ignores byte 3 and would also
// match 3, 0, 1, 1, which is why rapid fire stands before it.
const Kx860FixedCode kKx860FixedCodes[] = {
    {MouseButtonChangeToGunFire, {kKindMouseButton, 0, 1, 1}, Byte0 | Byte2 | Byte3, {31, 44, 0}},
    {MouseButtonChangeToLeftKey, {kKindMouseButton, 0, 1, 0}, Byte0 | Byte2, {31, 48, 0}},
    {MouseButtonChangeToRightKey, {kKindMouseButton, 0, 2, 0}, Byte0 | Byte2, {31, 49, 0}},
    {MouseButtonChangeToMiddleKey, {kKindMouseButton, 0, 4, 0}, Byte0 | Byte2, {31, 50, 0}},
    {MouseButtonChangeToForwardKey, {kKindMouseButton, 0, 0x10, 0}, Byte0 | Byte2, {31, 51, 0}},
    {MouseButtonChangeToBackKey, {kKindMouseButton, 0, 8, 0}, Byte0 | Byte2, {31, 52, 0}},
    {MouseButtonChangeToMute, {kKindConsumer, 0, 0x00, 0xE2}, Byte0 | Byte3, {31, 35, 0}},
    {MouseButtonChangeToPlayPause, {kKindConsumer, 0, 0x00, 0xCD}, Byte0 | Byte3, {31, 36, 0}},
    {MouseButtonChangeToVolumeUp, {kKindConsumer, 0, 0x00, 0xE9}, Byte0 | Byte3, {31, 37, 0}},
    {MouseButtonChangeToVolumeDown, {kKindConsumer, 0, 0x00, 0xEA}, Byte0 | Byte3, {31, 38, 0}},
    {MouseButtonChangeToMediaPlayer, {kKindConsumer, 0, 0x01, 0x83}, Byte0 | Byte3, {31, 39, 0}},
    {MouseButtonChangeToForbidden, {kKindDisabled, 0, 0, 0}, Byte0, {41, 0, 0}},
    {MouseButtonChangeToCpiAdd, {kKindCpi, 0, 5, 0}, Byte0 | Byte2, {31, 45, 0}},
    {MouseButtonChangeToCpiReduce, {kKindCpi, 0, 6, 0}, Byte0 | Byte2, {31, 46, 0}},
    {MouseButtonChangeToDpiInstant, {kKindSpecial, 0, 1, 0}, Byte0 | Byte2, {31, 47, 0}},
    {MouseButtonChangeToSwitchMacroKey, {kKindSpecial, 0, 3, 0}, Byte0 | Byte2, {31, 55, 0}},
};

// The seven fixed shortcuts: device modifier bits and virtual key.
struct Shortcut
{
    BYTE deviceModifiers;
    BYTE vk;
    int row;
};
const Shortcut kShortcuts[] = {
    {2, 'W', 0}, {8, 'L', 1}, {8, 'R', 2}, {8, 'D', 3}, {2, 0xBB, 4}, {2, 0xBD, 5}, {2, 'F', 6},
};

// Button number (4..14) -> its macro slot.
const int kMacroIndexOfButton[] = {10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

bool matches(const Kx860FixedCode& row, const Kx860ButtonCode::Bytes& code)
{
    return (!(row.match & Byte0) || row.code[0] == code[0]) &&
           (!(row.match & Byte2) || row.code[2] == code[2]) &&
           (!(row.match & Byte3) || row.code[3] == code[3]);
}

const Kx860FixedCode* fixedRowOfType(int changeType)
{
    for (const Kx860FixedCode& row : kKx860FixedCodes) {
        if (row.changeType == changeType)
            return &row;
    }
    return nullptr;
}

const Kx860FixedCode* fixedRowOfCode(const Kx860ButtonCode::Bytes& code)
{
    for (const Kx860FixedCode& row : kKx860FixedCodes) {
        if (matches(row, code))
            return &row;
    }
    return nullptr;
}

// A code of a kind whose value the fixed rows do not name.
bool decodeByKind(const Kx860ButtonCode::Bytes& c, ButtonTrueValue* report)
{
    switch (c[0]) {
    case kKindKey:
        *report = {MouseButtonChangeToKey, Kx860KeyCodeTable::HidToVk(c[2]), 0};
        return true;
    case kKindKeyWithModifiers: {
        // The shortcut table uses device bits, so c[2] goes in unswapped; the plain key report
        // below swaps it back to the assignment's order.
        const int row = Kx860ButtonCode::FindTheCombinationKeyboardType(c[2], c[3]);
        if (row >= 0)
            *report = {MouseButtonChangeToBasicFunction, row, 0};
        else
            *report = {MouseButtonChangeToKey, Kx860KeyCodeTable::HidToVk(c[3]),
                       Kx860ButtonCode::swapModifierBits(c[2])};
        return true;
    }
    case kKindMouseButton: // a mask this program never writes: shown as the mouse key it is
        *report = {MouseButtonChangeToMouseKey, c[2], c[3]};
        return true;
    case kKindConsumer:
        *report = {MouseButtonChangeToBasicFunction, -1, 0};
        return true;
    case kKindMacro:
        *report = {MouseButtonChangeToMacro, -1, 0};
        return true;
    case kKindCpi:
        *report = {MouseButtonChangeToBasicFunction, MouseButtonChangeToCpiKey, 0};
        return true;
    case kKindSpecial:
        *report = {MouseButtonChangeToBasicFunction, -1, 0};
        return true;
    default:
        return false;
    }
}
} // namespace

// Each byte is widened before its shift, because a BYTE would be promoted to int, where 0x80 or
// more shifted by 24 reaches the sign bit. For example, 3, 0, 1, 0 becomes 0x00010003, the left
// click.
DWORD Kx860ButtonCode::toWord(const Bytes& b)
{
    return DWORD(b[0]) | DWORD(b[1]) << 8 | DWORD(b[2]) << 16 | DWORD(b[3]) << 24;
}

Kx860ButtonCode::Bytes Kx860ButtonCode::toBytes(DWORD w)
{
    return {BYTE(w), BYTE(w >> 8), BYTE(w >> 16), BYTE(w >> 24)};
}

// Bits above the lowest two stay as they are: 5 keeps its 4 and turns 1 into 2, giving 6, and 6
// gives 5 again.
int Kx860ButtonCode::swapModifierBits(int mask)
{
    return (mask & ~3) | (mask & 1) << 1 | (mask & 2) >> 1;
}

DWORD Kx860ButtonCode::macroCode(int macroIndex)
{
    return toWord({kKindMacro, 0, BYTE(macroIndex), 0});
}

// What key means depends on the change type: a virtual key for keys and shortcuts, a usage for
// consumer keys, a button mask for mouse keys. When the result is false, *code is left untouched.
bool Kx860ButtonCode::build(int changeType, uint key, int modifyKey, DWORD* code)
{
    const BYTE usage = Kx860KeyCodeTable::VkToHid(int(key));
    const BYTE modifiers = BYTE(swapModifierBits(modifyKey & 0xFF));
    Bytes bytes;
    switch (changeType) {
    case MouseButtonChangeToKey:
        bytes = modifyKey == 0 ? Bytes{kKindKey, 0, usage, 0}
                               : Bytes{kKindKeyWithModifiers, 0, modifiers, usage};
        break;
    case MouseButtonChangeToShortcut:
        bytes = {kKindKeyWithModifiers, 0, modifiers, usage};
        break;
    case MouseButtonChangeToConsumerKey:
        // The usage is split high byte first: 0x0183 gives 4, 0, 0x01, 0x83, which equals the
        // media player row and so decodes as that row.
        bytes = {kKindConsumer, 0, BYTE(key >> 8), BYTE(key)};
        break;
    case MouseButtonChangeToMouseKey:
        bytes = {kKindMouseButton, 0, BYTE(key), BYTE(modifyKey)};
        break;
    case MouseButtonChangeToCpiKey:
        bytes = {kKindCpi, 0, BYTE(key), 0};
        break;
    case MouseButtonChangeToSpecialKey:
        // Unlike the CPI case, byte 2 takes the high byte of key: 0x0300 gives 9, 0, 3, 0, the
        // macro switch.
        bytes = {kKindSpecial, 0, BYTE(key >> 8), BYTE(key)};
        break;
    default: {
        const Kx860FixedCode* row = fixedRowOfType(changeType);
        if (!row)
            return false;
        bytes = row->code;
    }
    }
    *code = toWord(bytes);
    return true;
}

bool Kx860ButtonCode::decode(DWORD word, int listMacroCount, ButtonTrueValue* report)
{
    const Bytes code = toBytes(word);
    // Rapid fire is left out, so it still reports as itself when a macro list is set. The test
    // runs before the table search, where the left-key row would claim the code.
    const bool leftClick = code[0] == kKindMouseButton && code[2] == 1 && code[3] != 1;
    if (leftClick && listMacroCount != 0) {
        *report = {MouseButtonChangeToMacro, -1, 0};
        return true;
    }
    // The table goes first because decodeByKind knows no names: it would report mute as a consumer
    // code with value -1.
    if (const Kx860FixedCode* row = fixedRowOfCode(code)) {
        *report = row->report;
        return true;
    }
    return decodeByKind(code, report);
}

bool Kx860ButtonCode::isHeldCode(DWORD word)
{
    constexpr DWORD kNoFunction = 0xFFFFFFFF;
    constexpr BYTE kAllModifiers = 0x0F;
    constexpr int kMacroSlots = int(sizeof kMacroIndexOfButton / sizeof(int));
    if (word == kNoFunction)
        return true;
    const Bytes c = toBytes(word);
    // Kinds 3, 4, 7, 8 and 9 can pass only here, on all four bytes. For example, 3, 0, 1, 5
    // decodes as a left click without a macro list, yet is refused here.
    for (const Kx860FixedCode& row : kKx860FixedCodes) {
        if (row.code == c)
            return true;
    }
    const auto isKey = [](BYTE usage) { return Kx860KeyCodeTable::HidToVk(usage) != 0; };
    switch (c[0]) {
    case kKindKey:
        return c[1] == 0 && isKey(c[2]) && c[3] == 0;
    case kKindKeyWithModifiers:
        return c[1] == 0 && c[2] != 0 && c[2] <= kAllModifiers && isKey(c[3]);
    case kKindMacro:
        return c[1] == 0 && c[2] < kMacroSlots && c[3] == 0;
    default:
        return false;
    }
}

// The usage becomes a virtual key first, because the shortcut table is keyed by those. Modifiers
// must match exactly: Ctrl+Shift+W arrives as 3 and finds no row.
int Kx860ButtonCode::FindTheCombinationKeyboardType(BYTE deviceModifiers, BYTE usage)
{
    const BYTE vk = Kx860KeyCodeTable::HidToVk(usage);
    qCDebug(programLog) << "FindTheCombinationKeyboardType modifyKey  vkcode" << deviceModifiers
                        << vk;
    for (const Shortcut& s : kShortcuts) {
        if (s.deviceModifiers == deviceModifiers && s.vk == vk)
            return s.row;
    }
    return kNoShortcut;
}

int Kx860ButtonCode::MacroIndexOfButton(int button)
{
    const int index = button - 4;
    // A button outside 4..14 gets 0, which is also button 5's slot, so the result alone does not
    // tell them apart. Button 4 gives 10 and button 14 gives 9.
    if (index < 0 || index >= int(sizeof kMacroIndexOfButton / sizeof(int)))
        return 0;
    return kMacroIndexOfButton[index];
}
