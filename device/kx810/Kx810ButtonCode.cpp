/*
 * Translates between a button assignment (change type, key, modifiers) and the four-byte word that
 * stores it. build composes key and consumer words from its arguments and hands every other change
 * type to fixedCode, a table lookup. decode goes the other way: it branches on byte 0, lets
 * shortcutRow, mouseButtonToChangeType or consumerToChangeType name the payload, and compares
 * kinds without a case of their own as whole words. The two directions read separate tables, so a
 * word changed in one must be changed in the other too. No state is kept between calls.
 */
#include "Kx810ButtonCode.h"

#include "ButtonChangeType.h"
#include "Kx810KeyCodeTable.h"
#include "LogHandler.h"
#include "ModifyKeyMask.h"
#include "ProgramLog.h"

#include <QDebug>

using T = Kx810ButtonTable;

namespace {
// Change types that map straight to a fixed code.
struct Kx810FixedCode
{
    int changeType;
    DWORD code;
    // Null when the row adds nothing to the lines fixedCode logs on every call.
    const char* logText;
};
const Kx810FixedCode kKx810FixedCodes[] = {
    {MouseButtonChangeToForbidden, T::code(0, 0, 0, 0), "MouseButtonChangeToForbidden"},
    {MouseButtonChangeToGunFire, T::code(0x0A, 0xF0, 0x10, 0x02), nullptr},
    {MouseButtonChangeToCpiAdd, T::code(0x07, 0, 0x01, 0), nullptr},
    {MouseButtonChangeToCpiReduce, T::code(0x07, 0, 0x02, 0), nullptr},
    {MouseButtonChangeToDpiInstant, T::code(0x07, 0, 0x04, 0x0A), "MouseButtonChangeToDpiInstant"},
    {MouseButtonChangeToLeftKey, T::code(0x01, 0, 0xF0, 0), "MouseButtonChangeToLeftKey"},
    {MouseButtonChangeToRightKey, T::code(0x01, 0, 0xF1, 0), nullptr},
    {MouseButtonChangeToMiddleKey, T::code(0x01, 0, 0xF2, 0), nullptr},
    {MouseButtonChangeToForwardKey, T::code(0x01, 0, 0xF4, 0), nullptr},
    {MouseButtonChangeToBackKey, T::code(0x01, 0, 0xF3, 0), nullptr},
    {MouseButtonChangeToSwitchMacroKey, T::code(0x10, 0, 0x03, 0),
     "MouseButtonChangeToSwitchMacroKey"},
    {MouseButtonChangeToProfileLoop, T::code(0x08, 0, 0x03, 0), "MouseButtonChangeToProfileLoop"},
};

// Whole words reported as basic functions.
struct ReportedWord
{
    DWORD code;
    int function;
};
const ReportedWord kReportedWords[] = {
    {T::code(0x07, 0, 0x01, 0), MouseButtonChangeToCpiAdd},
    {T::code(0x07, 0, 0x02, 0), MouseButtonChangeToCpiReduce},
    {T::code(0x08, 0, 0x03, 0), MouseButtonChangeToProfileLoop},
    {T::code(0x10, 0, 0x03, 0), MouseButtonChangeToSwitchMacroKey},
    {T::code(0x0A, 0xF0, 0x10, 0x02), MouseButtonChangeToGunFire},
    {T::code(0x07, 0, 0x04, 0x0A), MouseButtonChangeToDpiInstant},
};

// Key combinations reported as the shortcut rows 0..6.
struct ShortcutRow
{
    // Matched by equality, not as a mask: a further modifier held with Ctrl makes the combination
    // an ordinary key.
    int modifier;
    int vk;
    int row;
};
const ShortcutRow kShortcutRows[] = {
    {ModifyKeyCtrl, 87, 0}, {ModifyKeyCtrl, 187, 4}, {ModifyKeyCtrl, 189, 5},
    {ModifyKeyCtrl, 70, 6}, {ModifyKeyWin, 76, 1},   {ModifyKeyWin, 68, 3},
    {ModifyKeyWin, 82, 2},
};

struct MouseButtonRow
{
    int codeByte;
    int changeType;
};
const MouseButtonRow kMouseButtonRows[] = {
    {0xF0, MouseButtonChangeToLeftKey},    {0xF1, MouseButtonChangeToRightKey},
    {0xF2, MouseButtonChangeToMiddleKey},  {0xF3, MouseButtonChangeToBackKey},
    {0xF4, MouseButtonChangeToForwardKey},
};

struct ConsumerRow
{
    // Bytes 2 and 3 of the word; 0x83 with high 1 is usage 0x183.
    int low;
    int high;
    int changeType;
};
const ConsumerRow kConsumerRows[] = {
    {0x83, 1, MouseButtonChangeToMediaPlayer}, {0xEA, 0, MouseButtonChangeToVolumeDown},
    {0xE9, 0, MouseButtonChangeToVolumeUp},    {0xE2, 0, MouseButtonChangeToMute},
    {0xCD, 0, MouseButtonChangeToPlayPause},
};

// A range test, so it depends on the enum order: a change type inserted between these two bounds
// is treated as a consumer usage by build.
bool isConsumerChange(int changeType)
{
    return changeType >= MouseButtonChangeToConsumerKey &&
           changeType <= MouseButtonChangeToMediaPlayer;
}

ButtonTrueValue value(int changeType, int trueValue, int modifyKey)
{
    ButtonTrueValue v;
    v.changeType = changeType;
    v.trueValue = trueValue;
    v.modifyKey = modifyKey;
    return v;
}
} // namespace

// For a key, modifyKey holds the modifiers and key is a virtual key, converted to the device's own
// code. For a consumer change the same two arguments carry the usage: its low byte in key, its
// high byte in modifyKey. Usage 0x183 thus arrives as 0x83 and 1 and becomes the bytes 03 00 83
// 01.
DWORD Kx810ButtonCode::build(int changeType, uint key, int modifyKey, DWORD current)
{
    if (changeType == MouseButtonChangeToKey || changeType == MouseButtonChangeToShortcut)
        return T::code(0x00, BYTE(modifyKey), BYTE(VkToDeviceKey(int(key))), 0x00);
    if (isConsumerChange(changeType))
        return T::code(0x03, 0x00, BYTE(key & 0xFF), BYTE(modifyKey & 0xFF));
    return fixedCode(changeType, current);
}

DWORD Kx810ButtonCode::fixedCode(int changeType, DWORD current)
{
    qCDebug(programLog) << "setPhiysicalButtonToAnotherMouseButton" << changeType;
    logInfo(QStringLiteral("setPhiysicalButtonToAnotherMouseButton ") +
            QString::number(changeType));
    for (const Kx810FixedCode& fixed : kKx810FixedCodes) {
        if (fixed.changeType != changeType)
            continue;
        if (fixed.logText)
            logInfo(QString::fromLatin1(fixed.logText));
        return fixed.code;
    }
    // Handing back the old word lets a caller store the result without first checking that the
    // change type is known.
    return current;
}

// Needs a non-null report, which is written only when the result is true.
bool Kx810ButtonCode::decode(DWORD word, ButtonTrueValue* report)
{
    const int b1 = T::codeByte(word, 1);
    const int b2 = T::codeByte(word, 2);
    switch (T::codeByte(word, 0)) {
    case 0x00: {
        // Shortcuts are tried before plain keys, since both share kind 0x00 and a shortcut would
        // otherwise be shown as a key with modifiers.
        const int row = shortcutRow(b1, b2);
        if (row >= 0)
            *report = value(MouseButtonChangeToBasicFunction, row, 0);
        else if (word == 0)
            *report = value(MouseButtonChangeToForbidden, -1, 0);
        else
            *report = value(MouseButtonChangeToKey, DeviceKeyToVk(b2), b1);
        return true;
    }
    case 0x01:
        *report = value(MouseButtonChangeToBasicFunction, mouseButtonToChangeType(b2), 0);
        return true;
    case 0x03:
        *report = value(MouseButtonChangeToBasicFunction,
                        consumerToChangeType(b2, T::codeByte(word, 3)), 0);
        return true;
    // Both macro kinds give the same report; play type and address are not passed on, so a caller
    // that needs them must read the word itself.
    case 0x09:
    case 0x11:
        *report = value(MouseButtonChangeToMacro, 0, 0);
        return true;
    default:
        break;
    }
    // All four bytes have to agree: 07 00 01 00 is reported as CPI add, while 07 00 03 00 matches
    // no row and ends in false.
    for (const ReportedWord& reported : kReportedWords) {
        if (reported.code == word) {
            *report = value(MouseButtonChangeToBasicFunction, reported.function, 0);
            return true;
        }
    }
    return false;
}

int Kx810ButtonCode::shortcutRow(int modifier, int usage)
{
    qCDebug(programLog) << "findTheMultiMediaTYPE_Kyeboard modifyKey hidCode " << modifier << usage;
    // The rows hold virtual keys but the word holds a device key, so it is converted before the
    // comparison.
    const int vk = DeviceKeyToVk(usage);
    for (const ShortcutRow& row : kShortcutRows) {
        if (row.modifier == modifier && row.vk == vk)
            return row.row;
    }
    return -1;
}

int Kx810ButtonCode::mouseButtonToChangeType(int codeByte)
{
    for (const MouseButtonRow& row : kMouseButtonRows) {
        if (row.codeByte == codeByte)
            return row.changeType;
    }
    return -1;
}

int Kx810ButtonCode::consumerToChangeType(int low, int high)
{
    for (const ConsumerRow& row : kConsumerRows) {
        if (row.low == low && row.high == high)
            return row.changeType;
    }
    // An unlisted usage comes back as its low byte, unlike the -1 of mouseButtonToChangeType;
    // decode passes either on as the true value.
    return low;
}
