#include "DesktopPointerSettings.h"

DesktopPointerSettings::DesktopPointerSettings(std::unique_ptr<SystemPointerSettings> kept,
                                               std::unique_ptr<XInputPointerSpeed> devices)
    : m_kept(std::move(kept)), m_devices(std::move(devices))
{
}

DesktopPointerSettings::~DesktopPointerSettings() = default;

int DesktopPointerSettings::pointerSpeed() const
{
    if (m_devices) {
        if (const std::optional<int> speed = m_devices->pointerSpeed())
            return *speed;
    }
    return m_kept->pointerSpeed();
}

void DesktopPointerSettings::setPointerSpeed(int speed)
{
    m_kept->setPointerSpeed(speed);
    if (m_devices)
        m_devices->setPointerSpeed(boundedSpeed(speed));
}

int DesktopPointerSettings::wheelScrollLines() const
{
    return m_kept->wheelScrollLines();
}

void DesktopPointerSettings::setWheelScrollLines(int lines)
{
    m_kept->setWheelScrollLines(lines);
}
