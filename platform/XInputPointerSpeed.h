#pragma once
// The pointer speed of an X server's libinput pointer devices: their
// "libinput Accel Speed" property, -1 (slowest) .. 1 (fastest), reached
// through the X Input extension 2. The program's speed v (1..20) is the
// property (v - 10) / 10, clamped to -1..1.
#include <memory>
#include <optional>

struct _XDisplay;

class XInputPointerSpeed
{
public:
    // Null when there is no X server, no X Input 2, or no pointer device
    // with the property.
    static std::unique_ptr<XInputPointerSpeed> open();
    ~XInputPointerSpeed();
    XInputPointerSpeed(const XInputPointerSpeed&) = delete;
    XInputPointerSpeed& operator=(const XInputPointerSpeed&) = delete;

    // The speed of the first pointer device with the property; none when no
    // device has it any more.
    std::optional<int> pointerSpeed() const;
    // Sets every pointer device with the property; false when none took it.
    bool setPointerSpeed(int speed);

    static float accelSpeedOfPointerSpeed(int speed);
    static int pointerSpeedOfAccelSpeed(double accelSpeed);

private:
    explicit XInputPointerSpeed(_XDisplay* display);

    _XDisplay* m_display;
    unsigned long m_property = 0;
    unsigned long m_floatType = 0;
};
