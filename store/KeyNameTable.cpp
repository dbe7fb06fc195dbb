/*
 * Maps numeric key codes to the names shown for them, using one constant table and a lookup that
 * scans it. The codes follow the Windows virtual-key numbering, so letters and digits equal their
 * ASCII values (81 is Q, 48 is 0) and the mouse buttons at the end are 1, 2 and 4. Rows stand in
 * display order, not sorted by code, so the position of a row matters to code that lists the table
 * but not to the lookup. The array length is fixed by kKeyNameCount, so adding or removing a row
 * means changing that constant too.
 */
#include "KeyNameTable.h"

// Code and name, in the order the editors list them.
const std::array<KeyName, kKeyNameCount> KeyNameTable = {{
    {81, QStringLiteral("Q")},           {87, QStringLiteral("W")},
    {69, QStringLiteral("E")},           {82, QStringLiteral("R")},
    {84, QStringLiteral("T")},           {89, QStringLiteral("Y")},
    {85, QStringLiteral("U")},           {73, QStringLiteral("I")},
    {79, QStringLiteral("O")},           {80, QStringLiteral("P")},
    {65, QStringLiteral("A")},           {83, QStringLiteral("S")},
    {68, QStringLiteral("D")},           {70, QStringLiteral("F")},
    {71, QStringLiteral("G")},           {72, QStringLiteral("H")},
    {74, QStringLiteral("J")},           {75, QStringLiteral("K")},
    {76, QStringLiteral("L")},           {90, QStringLiteral("Z")},
    {88, QStringLiteral("X")},           {67, QStringLiteral("C")},
    {86, QStringLiteral("V")},           {66, QStringLiteral("B")},
    {78, QStringLiteral("N")},           {77, QStringLiteral("M")},
    {192, QStringLiteral("~")},          {49, QStringLiteral("1")},
    {50, QStringLiteral("2")},           {51, QStringLiteral("3")},
    {52, QStringLiteral("4")},           {53, QStringLiteral("5")},
    {54, QStringLiteral("6")},           {55, QStringLiteral("7")},
    {56, QStringLiteral("8")},           {57, QStringLiteral("9")},
    {48, QStringLiteral("0")},           {189, QStringLiteral("-")},
    {187, QStringLiteral("=")},          {8, QStringLiteral("Backspace")},
    {220, QStringLiteral("|")},          {219, QStringLiteral("[")},
    {221, QStringLiteral("]")},          {186, QStringLiteral(";")},
    {222, QStringLiteral("/'")},         {13, QStringLiteral("Enter")},
    {188, QStringLiteral("<")},          {190, QStringLiteral(">")},
    {191, QStringLiteral("?")},          {9, QStringLiteral("Tab")},
    {20, QStringLiteral("Cap")},         {160, QStringLiteral("L_Shift")},
    {162, QStringLiteral("L_Ctrl")},     {164, QStringLiteral("L_Alt")},
    {91, QStringLiteral("L_Win")},       {161, QStringLiteral("R_Shift")},
    {163, QStringLiteral("R_Ctrl")},     {165, QStringLiteral("R_Alt")},
    {92, QStringLiteral("R_Win")},       {32, QStringLiteral("Space")},
    {27, QStringLiteral("ESC")},         {112, QStringLiteral("F1")},
    {113, QStringLiteral("F2")},         {114, QStringLiteral("F3")},
    {115, QStringLiteral("F4")},         {116, QStringLiteral("F5")},
    {117, QStringLiteral("F6")},         {118, QStringLiteral("F7")},
    {119, QStringLiteral("F8")},         {120, QStringLiteral("F9")},
    {121, QStringLiteral("F10")},        {122, QStringLiteral("F11")},
    {123, QStringLiteral("F12")},        {97, QStringLiteral("NUM 1")},
    {98, QStringLiteral("NUM 2")},       {99, QStringLiteral("NUM 3")},
    {100, QStringLiteral("NUM 4")},      {101, QStringLiteral("NUM 5")},
    {102, QStringLiteral("NUM 6")},      {103, QStringLiteral("NUM 7")},
    {104, QStringLiteral("NUM 8")},      {105, QStringLiteral("NUM 9")},
    {96, QStringLiteral("NUM 0")},       {109, QStringLiteral("NUM -")},
    {107, QStringLiteral("NUM +")},      {106, QStringLiteral("NUM *")},
    {111, QStringLiteral("NUM /")},      {108, QStringLiteral("NUM Enter")},
    {110, QStringLiteral("NUM Del")},    {144, QStringLiteral("NUM Lock")},
    {42, QStringLiteral("Print")},       {145, QStringLiteral("Scroll")},
    {19, QStringLiteral("Pause")},       {45, QStringLiteral("Insert")},
    {36, QStringLiteral("Home")},        {46, QStringLiteral("Delete")},
    {35, QStringLiteral("End")},         {33, QStringLiteral("Page Up")},
    {34, QStringLiteral("Page Down")},   {38, QStringLiteral("UP")},
    {40, QStringLiteral("DOWN")},        {37, QStringLiteral("LEFT")},
    {39, QStringLiteral("RIGHT")},       {1, QStringLiteral("Left Button")},
    {2, QStringLiteral("Right Button")}, {4, QStringLiteral("Middle Button")},
}};

// Finds the name by comparing the code with each row in turn and stops at the first match. Codes
// are unique in the table; if one were entered twice, the later row would never be reached from
// here.
QString VkName(int code)
{
    // Zero stands for no key here, so it gives an empty name without a scan.
    if (code == 0)
        return QString();
    // A linear scan is needed because the rows are not ordered by code: 81 matches at the first
    // row, while 4 is compared with every row before it matches the last. A binary search would
    // miss entries.
    for (const KeyName& entry : KeyNameTable)
        if (entry.code == code)
            return entry.name;
    // A code without a row, such as 16 (Shift without a side, where the table has just 160 and
    // 161), also gives an empty string, so callers cannot tell it from code 0 by the result.
    return QString();
}
