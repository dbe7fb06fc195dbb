#pragma once
// Display names of the keys and mouse buttons the program names, by Windows
// virtual-key code (mouse buttons 1, 2 and 4 as the macro editor stores
// them). Built once at start, never changed.
#include <QString>
#include <array>

struct KeyName
{
    int code;
    QString name;
};

constexpr int kKeyNameCount = 106;
extern const std::array<KeyName, kKeyNameCount> KeyNameTable;

// The name of the first entry with this code; empty for 0 and for a code the
// table does not hold.
QString VkName(int code);
