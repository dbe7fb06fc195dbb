/*
 * Holds the constant table of basic functions a mouse button can be given and answers lookups on
 * it. The row code ties the lookups together: the filter decides by it which rows a button and
 * mouse model are offered, and the factory and reported-function lookups return it, or -1 when
 * nothing matches. Nothing here changes after start-up.
 */
#include "BasicFunctionRows.h"

#include "ButtonChangeType.h"
#include "ModifyKeyMask.h"
#include "MouseButtonNumber.h"
#include "MouseModels.h"
#include "TranslateArray.h"

namespace {
// These repeat row codes of kRows; renumbering a row there means changing them here and in
// factoryRowOf.
constexpr int kCpiWhileHeldRow = 16;
constexpr int kSwitchMacroRow = 20;
constexpr int kCycleConfigurationsRow = 21;

// row code, text, fixed caption, {change type, true value, modifier mask}
const QVector<BasicFunctionRow> kRows = {
    {0, 125, nullptr, {MouseButtonChangeToShortcut, 0x57, ModifyKeyCtrl}}, // Ctrl+W
    {1, 126, nullptr, {MouseButtonChangeToShortcut, 0x4C, ModifyKeyWin}},  // Win+L
    {2, 127, nullptr, {MouseButtonChangeToShortcut, 0x52, ModifyKeyWin}},  // Win+R
    {3, 128, nullptr, {MouseButtonChangeToShortcut, 0x44, ModifyKeyWin}},  // Win+D
    {4, 129, nullptr, {MouseButtonChangeToShortcut, 0xBB, ModifyKeyCtrl}}, // Ctrl + '+'
    {5, 130, nullptr, {MouseButtonChangeToShortcut, 0xBD, ModifyKeyCtrl}}, // Ctrl + '-'
    {6, 131, nullptr, {MouseButtonChangeToShortcut, 0x46, ModifyKeyCtrl}}, // Ctrl+F
    {7, 132, nullptr, {MouseButtonChangeToLeftKey, 240, 0}},
    {8, 133, nullptr, {MouseButtonChangeToRightKey, 241, 0}},
    {9, 134, nullptr, {MouseButtonChangeToMiddleKey, 242, 0}},
    {10, 135, nullptr, {MouseButtonChangeToForwardKey, 247, 0}},
    {11, 136, nullptr, {MouseButtonChangeToBackKey, 248, 0}},
    {12, 137, nullptr, {MouseButtonChangeToMediaPlayer, 131, 1}}, // usage 0x183
    {13, 138, nullptr, {MouseButtonChangeToVolumeDown, 234, 0}},  // usage 0xEA
    {14, 139, nullptr, {MouseButtonChangeToVolumeUp, 233, 0}},    // usage 0xE9
    {15, 140, nullptr, {MouseButtonChangeToMute, 226, 0}},        // usage 0xE2
    {16, 141, nullptr, {MouseButtonChangeToDpiInstant, 0, 0}},
    {17, 142, nullptr, {MouseButtonChangeToGunFire, 0, 0}},
    {18, -1, "CPI+", {MouseButtonChangeToCpiAdd, 0, 0}},
    {19, -1, "CPI-", {MouseButtonChangeToCpiReduce, 0, 0}},
    {20, 143, nullptr, {MouseButtonChangeToSwitchMacroKey, 0, 0}},
    {21, 238, nullptr, {MouseButtonChangeToProfileLoop, 0, 0}},
};

// A row without a case is offered for every button and model, so a new restriction needs its own
// case.
bool rowIsOffered(int rowCode, int button, int mouseType)
{
    switch (rowCode) {
    case kCpiWhileHeldRow:
        return button != WheelForwardButton && button != WheelBackButton;
    case kSwitchMacroRow:
        return button != LeftKeyButton;
    case kCycleConfigurationsRow:
        return !isTalvoMouse(mouseType);
    default:
        return true;
    }
}
} // namespace

QString BasicFunctionRow::text() const
{
    // The fixed caption wins: the CPI rows carry -1 as text number, which therefore never reaches
    // the translation.
    return fixedText ? QString::fromLatin1(fixedText) : translatedText(textNumber);
}

const QVector<BasicFunctionRow>& allBasicFunctionRows()
{
    return kRows;
}

// Table order is kept, but an index in the result need not equal the row code: with only row 20
// left out, row 21 stands at index 20.
QVector<BasicFunctionRow> basicFunctionRowsFor(int button, int mouseType)
{
    QVector<BasicFunctionRow> rows;
    for (const BasicFunctionRow& row : kRows)
        if (rowIsOffered(row.rowCode, button, mouseType))
            rows.append(row);
    return rows;
}

int factoryRowOf(int button)
{
    struct FactoryRow
    {
        int button;
        int rowCode;
    };
    static const FactoryRow kFactoryRows[] = {
        {LeftKeyButton, 7},     {RightKeyButton, 8}, {MidKeyButton, 9},     {ForwardKeyButton, 10},
        {BackKeyButton, 11},    {DpiAddButton, 18},  {DpiReduceButton, 19},
    };
    for (const FactoryRow& entry : kFactoryRows)
        if (entry.button == button)
            return entry.rowCode;
    return -1;
}

// Shortcut rows share one change type, so they are matched by row code; the others are matched by
// change type, not by their own true value. The first match in table order wins: 2 gives row 2
// (Win+R), and 0 to 6 always give a shortcut row.
int rowOfReportedFunction(int trueValue)
{
    for (const BasicFunctionRow& row : kRows) {
        const bool shortcut = row.assignment.changeType == MouseButtonChangeToShortcut;
        if (shortcut ? row.rowCode == trueValue : row.assignment.changeType == trueValue)
            return row.rowCode;
    }
    return -1;
}
