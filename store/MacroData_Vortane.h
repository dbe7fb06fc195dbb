#pragma once
// One macro of the KX810 family: the repeat count as two bytes, high byte
// first, then the 2-byte device events in order. A new macro repeats once and
// has no events.
#include "WinTypes.h"

#include <QVector>

struct MacroEvent_Vortane
{
    BYTE first = 0;
    BYTE second = 0;

    bool operator==(const MacroEvent_Vortane& other) const
    {
        return first == other.first && second == other.second;
    }
};
static_assert(sizeof(MacroEvent_Vortane) == 2, "a device event is two bytes");

struct MacroData_Vortane
{
    // The mouse takes at most 1024 event bytes in one macro.
    static constexpr int kMaxEvents = 512;
    static constexpr int kMaxRepeatCount = 0xFFFF;

    BYTE header[2] = {0x00, 0x01}; // repeat count, high byte first
    QVector<MacroEvent_Vortane> events;

    int repeatCount() const { return header[0] << 8 | header[1]; }
    void setRepeatCount(int count)
    {
        header[0] = BYTE(count >> 8);
        header[1] = BYTE(count);
    }

    bool operator==(const MacroData_Vortane& other) const
    {
        return header[0] == other.header[0] && header[1] == other.header[1] &&
               events == other.events;
    }
};
