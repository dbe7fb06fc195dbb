/*
 * Answers reads from the desktop path first and falls back to the kept settings when the path is
 * null or returns no value. Writes reach the kept settings before the desktop path is tried, so a
 * false result speaks of the desktop alone. The kept object is used without a null check and must
 * exist.
 */
#include "DesktopPointerSettings.h"

DesktopPointerSettings::DesktopPointerSettings(std::unique_ptr<SystemPointerSettings> kept,
                                               std::unique_ptr<DesktopPointerSpeed> speed,
                                               std::unique_ptr<DesktopWheelLines> wheel)
    : m_kept(std::move(kept)), m_speed(std::move(speed)), m_wheel(std::move(wheel))
{
}

DesktopPointerSettings::~DesktopPointerSettings() = default;

PointerCapabilities DesktopPointerSettings::capabilities() const
{
    PointerCapabilities can;
    can.speed = m_speed != nullptr;
    can.wheelLines = m_wheel != nullptr;
    // The null test comes first because a missing path cannot be asked about one screen.
    can.wheelOneScreen = m_wheel && m_wheel->takesOneScreen();
    return can;
}

int DesktopPointerSettings::pointerSpeed() const
{
    if (m_speed) {
        if (const std::optional<int> speed = m_speed->pointerSpeed())
            return boundedSpeed(*speed);
    }
    return m_kept->pointerSpeed();
}

bool DesktopPointerSettings::setPointerSpeed(int speed)
{
    m_kept->setPointerSpeed(speed);
    return m_speed && m_speed->setPointerSpeed(boundedSpeed(speed));
}

int DesktopPointerSettings::wheelScrollLines() const
{
    if (m_wheel) {
        if (const std::optional<int> lines = m_wheel->wheelScrollLines())
            return boundedWheelLines(*lines);
    }
    return m_kept->wheelScrollLines();
}

bool DesktopPointerSettings::setWheelScrollLines(int lines)
{
    const int bounded = boundedWheelLines(lines);
    m_kept->setWheelScrollLines(bounded);
    // A one-screen choice the desktop cannot express stays with the kept settings; sending it on
    // would hand the path a value it has no setting for.
    if (!m_wheel || (bounded == kWheelOneScreen && !m_wheel->takesOneScreen()))
        return false;
    return m_wheel->setWheelScrollLines(bounded);
}

const char* DesktopPointerSettings::speedPathName() const
{
    return m_speed ? m_speed->pathName() : "none (kept by the program only)";
}

const char* DesktopPointerSettings::wheelPathName() const
{
    return m_wheel ? m_wheel->pathName() : "none (kept by the program only)";
}
