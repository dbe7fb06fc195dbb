#pragma once
// The desktop's settings: the speed goes to the pointer devices when the
// desktop lets us set it, and is always kept by the program as well (so the
// last choice survives when the devices are gone); the wheel lines are kept
// by the program.
#include "SystemPointerSettings.h"
#include "XInputPointerSpeed.h"

#include <memory>

class DesktopPointerSettings : public SystemPointerSettings
{
public:
    // devices may be null: no desktop speed to reach.
    DesktopPointerSettings(std::unique_ptr<SystemPointerSettings> kept,
                           std::unique_ptr<XInputPointerSpeed> devices);
    ~DesktopPointerSettings() override;

    int pointerSpeed() const override;
    void setPointerSpeed(int speed) override;
    int wheelScrollLines() const override;
    void setWheelScrollLines(int lines) override;

    bool reachesDesktopSpeed() const { return m_devices != nullptr; }

private:
    std::unique_ptr<SystemPointerSettings> m_kept;
    std::unique_ptr<XInputPointerSpeed> m_devices;
};
