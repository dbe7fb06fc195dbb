#pragma once
// One event of a recorded macro as the macro files and the macro page hold it.
#include <QMetaType>
#include <QString>

struct MacroNode
{
    enum Kind : int
    {
        KeyOrButton = 3,
        Delay = 4,
        PointerPosition = 6
    };

    int ValueType = -1;  // Kind; Delay rows exist only on the macro page
    int MouseValue = -1; // carried through the files, not interpreted
    int KeyValue = -1;   // virtual-key code; mouse buttons 1 left, 2 right, 4 middle
    int TimeLapse = 1;   // milliseconds after the event
    int CoordinateX = -1;
    int CoordinateY = -1;
    int State = -1; // 0 press, 1 release
    QString Text;   // the key name shown in the editor

    bool operator==(const MacroNode& other) const
    {
        return ValueType == other.ValueType && MouseValue == other.MouseValue &&
               KeyValue == other.KeyValue && TimeLapse == other.TimeLapse &&
               CoordinateX == other.CoordinateX && CoordinateY == other.CoordinateY &&
               State == other.State && Text == other.Text;
    }
    bool operator!=(const MacroNode& other) const { return !(*this == other); }
};

Q_DECLARE_METATYPE(MacroNode)
