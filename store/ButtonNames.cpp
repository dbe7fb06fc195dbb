/*
 * Turns the numbers of the assignment vocabulary into display text by table lookup.
 * getModifyKeyName builds its result from mask bits, while getFunctionName and getButtonName find
 * a row and fetch its text through translatedText unless the row has a fixed caption.
 * getButtonName and buttonSectionName share one table, which keeps a button's caption and its file
 * section in the same row. A number without a row gives an empty string.
 */
#include "ButtonNames.h"

#include "ButtonChangeType.h"
#include "ModifyKeyMask.h"
#include "MouseButtonNumber.h"
#include "MouseModels.h"
#include "TranslateArray.h"

#include <QStringList>

namespace {
struct MaskName
{
    int bit;
    const char* name;
};
// The order of this table is the order of the names in the joined text.
const MaskName kMaskNames[] = {{ModifyKeyCtrl, "CTRL"},
                               {ModifyKeyShift, "SHIFT"},
                               {ModifyKeyAlt, "ALT"},
                               {ModifyKeyWin, "WIN"}};

// A function's name: a translation text, or a caption that is not translated.
struct FunctionName
{
    int code;
    int textNumber; // -1: fixedText
    const char* fixedText;
};
// Shortcut rows 0..6 and change types from 35 up share the code column; the ranges do not overlap,
// so one search serves both.
const FunctionName kFunctionNames[] = {
    {0, 125, nullptr}, // the seven shortcut rows
    {1, 126, nullptr},
    {2, 127, nullptr},
    {3, 128, nullptr},
    {4, 129, nullptr},
    {5, 130, nullptr},
    {6, 131, nullptr},
    {MouseButtonChangeToMute, 140, nullptr},
    {MouseButtonChangeToPlayPause, 235, nullptr},
    {MouseButtonChangeToVolumeUp, 139, nullptr},
    {MouseButtonChangeToVolumeDown, 138, nullptr},
    {MouseButtonChangeToMediaPlayer, 137, nullptr},
    {MouseButtonChangeToCpiKey, -1, "CPI键"},
    {MouseButtonChangeToGunFire, 142, nullptr},
    {MouseButtonChangeToCpiAdd, -1, "CPI+"},
    {MouseButtonChangeToCpiReduce, -1, "CPI-"},
    {MouseButtonChangeToDpiInstant, 141, nullptr},
    {MouseButtonChangeToLeftKey, 132, nullptr},
    {MouseButtonChangeToRightKey, 133, nullptr},
    {MouseButtonChangeToMiddleKey, 134, nullptr},
    {MouseButtonChangeToForwardKey, 135, nullptr},
    {MouseButtonChangeToBackKey, 136, nullptr},
    {MouseButtonChangeToSwitchMacroKey, 143, nullptr},
    {MouseButtonChangeToProfileLoop, 238, nullptr},
};

bool hasExtraButtonAsCustom1(int mouseType)
{
    return mouseType == 2 || mouseType == 5 || mouseType == 13;
}

// A button's name: its usual text, or another one on the models a test picks.
struct ButtonName
{
    int button;
    const char* section; // section of the program-side button file
    int textNumber;
    int otherTextNumber;
    bool (*usesOtherText)(int mouseType);
};
// Rows without a test repeat the same number in both text columns. ForwardKeyButton reads text
// 266, or 267 when isKX860Series accepts the model. The empty section of the two right-side
// buttons is what buttonSectionName returns for them.
const ButtonName kButtonNames[] = {
    {LeftKeyButton, "LeftKey", 263, 263, nullptr},
    {MidKeyButton, "MidKey", 264, 264, nullptr},
    {RightKeyButton, "RightKey", 265, 265, nullptr},
    {ForwardKeyButton, "FowardKey", 266, 267, isKX860Series},
    {BackKeyButton, "BackKey", 268, 269, isKX860Series},
    {RightSideForwardButton, "", 273, 267, isKX560Series},
    {RightSideBackButton, "", 274, 269, isKX560Series},
    {WheelForwardButton, "WheelFoward", 271, 271, nullptr},
    {WheelBackButton, "WheelBack", 270, 270, nullptr},
    {DpiAddButton, "DPIAdd", 275, 275, nullptr},
    {DpiReduceButton, "DPIReduce", 276, 276, nullptr},
    {Custom1Button, "Custom1", 269, 272, hasExtraButtonAsCustom1},
    {Custom2Button, "Custom2", 267, 267, nullptr},
    {Custom3Button, "Custom3", 273, 273, nullptr},
};

const ButtonName* buttonNameRow(int button)
{
    for (const ButtonName& row : kButtonNames)
        if (row.button == button)
            return &row;
    return nullptr;
}
} // namespace

QString getModifyKeyName(int mask)
{
    // The range check comes first because a negative mask such as -1, the unset modifyKey of an
    // assignment, has all bits set and would otherwise yield all four names.
    if (mask <= ModifyKeyNone || mask > ModifyKeyAll)
        return QString();
    QStringList names;
    for (const MaskName& entry : kMaskNames)
        if (mask & entry.bit)
            names << QString::fromLatin1(entry.name);
    return names.join(QStringLiteral(" + "));
}

QString getFunctionName(int code)
{
    // A fixed caption wins over the text number, so the -1 of such rows never reaches
    // translatedText. It is decoded as UTF-8 since one caption holds a non-ASCII character.
    for (const FunctionName& entry : kFunctionNames)
        if (entry.code == code)
            return entry.fixedText ? QString::fromUtf8(entry.fixedText)
                                   : translatedText(entry.textNumber);
    return QString();
}

QString getButtonName(int button, int mouseType)
{
    const ButtonName* row = buttonNameRow(button);
    if (!row)
        return QString();
    // A row without a test keeps its usual text; the check on the pointer must precede the call
    // through it.
    const bool other = row->usesOtherText && row->usesOtherText(mouseType);
    QString name = translatedText(other ? row->otherTextNumber : row->textNumber);
    // The CPI button of these models cycles through the stages: no "+".
    if (button == DpiAddButton && isKX410Series(mouseType))
        name.remove(QLatin1Char('+'));
    return name;
}

QString buttonSectionName(int button)
{
    const ButtonName* row = buttonNameRow(button);
    return row ? QString::fromLatin1(row->section) : QString();
}
