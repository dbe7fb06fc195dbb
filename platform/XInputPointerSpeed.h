#pragma once
// The pointer speed of an X server's libinput pointer devices: their
// "libinput Accel Speed" property, -1 (slowest) .. 1 (fastest), reached
// through the X Input extension 2, on the scale of PointerAccelScale.
#include "DesktopPointerPaths.h"

#include <memory>
#include <optional>

struct _XDisplay;

class XInputPointerSpeed : public DesktopPointerSpeed
{
public:
    // Null when there is no X server, no X Input 2, or no pointer device
    // with the property.
    static std::unique_ptr<XInputPointerSpeed> open();
    ~XInputPointerSpeed() override;
    XInputPointerSpeed(const XInputPointerSpeed&) = delete;
    XInputPointerSpeed& operator=(const XInputPointerSpeed&) = delete;

    const char* pathName() const override { return "X Input (libinput Accel Speed)"; }
    // The speed of the first pointer device with the property; none when no
    // device has it any more.
    std::optional<int> pointerSpeed() const override;
    // Sets every pointer device with the property; false when none took it.
    bool setPointerSpeed(int speed) override;

private:
    explicit XInputPointerSpeed(_XDisplay* display);

    _XDisplay* m_display;
    unsigned long m_property = 0;
    unsigned long m_floatType = 0;
};
