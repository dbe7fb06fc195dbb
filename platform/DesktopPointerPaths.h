#pragma once
// The ways a desktop takes the pointer speed and the wheel lines from a
// program: one small class per desktop behind each of these (see
// createSystemPointerSettings for which one serves).
#include <optional>

class DesktopPointerSpeed
{
public:
    virtual ~DesktopPointerSpeed() = default;
    // What serves, for the debug log ("GNOME settings").
    virtual const char* pathName() const = 0;
    // The speed (1..20) the desktop holds now; none when it holds none (no
    // pointer device to read it from).
    virtual std::optional<int> pointerSpeed() const = 0;
    // Gives the desktop the speed; false when it took it nowhere.
    virtual bool setPointerSpeed(int speed) = 0;
};

class DesktopWheelLines
{
public:
    virtual ~DesktopWheelLines() = default;
    virtual const char* pathName() const = 0;
    // Whether the desktop has a setting for one screen per notch.
    virtual bool takesOneScreen() const = 0;
    // The lines per notch the desktop holds (its default when it holds none).
    virtual std::optional<int> wheelScrollLines() const = 0;
    // Gives the desktop the lines; false when it did not take them.
    virtual bool setWheelScrollLines(int lines) = 0;
};
