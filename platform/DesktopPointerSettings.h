#pragma once
// The desktop's settings: each value goes to the desktop path that serves it,
// when one does, and is always kept by the program as well (so the last
// choice survives where no path serves, or the path's devices are gone).
// The page's starting values are the desktop's where it holds one: a change
// the user made in the desktop's own settings shows.
#include "DesktopPointerPaths.h"
#include "SystemPointerSettings.h"

#include <memory>

class DesktopPointerSettings : public SystemPointerSettings
{
public:
    // speed and wheel may be null: no desktop path serves that value.
    DesktopPointerSettings(std::unique_ptr<SystemPointerSettings> kept,
                           std::unique_ptr<DesktopPointerSpeed> speed,
                           std::unique_ptr<DesktopWheelLines> wheel = nullptr);
    ~DesktopPointerSettings() override;

    PointerCapabilities capabilities() const override;
    int pointerSpeed() const override;
    bool setPointerSpeed(int speed) override;
    int wheelScrollLines() const override;
    bool setWheelScrollLines(int lines) override;

    // The paths that serve, for the debug log.
    const char* speedPathName() const;
    const char* wheelPathName() const;

private:
    std::unique_ptr<SystemPointerSettings> m_kept;
    std::unique_ptr<DesktopPointerSpeed> m_speed;
    std::unique_ptr<DesktopWheelLines> m_wheel;
};
