#pragma once
// Turns the events of a macro file into the KX810 family's 2-byte device
// events:
//
//   key or button, delay d <= 127   [d | r, usage]
//   key or button, delay d >= 128   [e | r, usage] [0x00 0x01] [h >> 8, h & 0xFF]
//                                   with e = d mod 100 (1 for 0), h = d / 100
//   pointer move (x, y) != (0, 0)   [0x00 0x02] [x & 0xFF, -y & 0xFF], then,
//                                   unless delays are ignored and when d >= 1,
//                                   [0x00 0x03] [d >> 8, d & 0xFF]
//   end                             [0x00 0x00], always last
//
// d is the delay in milliseconds after the event (1 when it is 0 or below, or
// when delays are ignored); r is 0x80 for a release. Usages come from the
// family's key table (mouse buttons 1, 2, 4 give 0xF0, 0xF1, 0xF2). Other
// kinds of event are skipped. Delays beyond what the two bytes hold are
// limited to them.
#include "MacroData_Vortane.h"
#include "MacroNode.h"

#include <QList>
#include <QVector>

class Kx810MacroEncoder
{
public:
    static QVector<MacroEvent_Vortane> encode(const QList<MacroNode>& nodes, bool ignoreDelays);

private:
    static void appendKeyEvent(QVector<MacroEvent_Vortane>& out, const MacroNode& node,
                               bool ignoreDelays);
    static void appendPointerEvent(QVector<MacroEvent_Vortane>& out, const MacroNode& node,
                                   bool ignoreDelays);
};
