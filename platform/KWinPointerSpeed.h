#pragma once
// KDE Plasma's pointer speed on Wayland: the pointer acceleration (-1..1, on
// the scale of PointerAccelScale) of each of KWin's mice, through KWin's
// input-device interface on the session bus:
//   service org.kde.KWin, object /org/kde/KWin/InputDevice
//     (org.kde.KWin.InputDeviceManager, property devicesSysNames),
//   one object per device /org/kde/KWin/InputDevice/<sysName>
//     (org.kde.KWin.InputDevice: pointer, touchpad,
//      supportsPointerAcceleration, pointerAcceleration, name, vendor,
//      product).
// The mice are the pointer devices that are no touchpad (those keep the
// touchpad's own speed) and take an acceleration. A speed is kept for the
// next session in the desktop's input settings file, kcminputrc, where the
// desktop reads each device's settings:
//   [Libinput][<vendor>][<product>][<name>] PointerAcceleration=<-1..1>
// Every call on the bus waits kCallDeadlineMs at most; a change of all the
// devices kChangeDeadlineMs.
#include "DesktopPointerPaths.h"

#include <QDBusConnection>
#include <QString>

#include <memory>

class KWinPointerSpeed : public DesktopPointerSpeed
{
public:
    static constexpr int kCallDeadlineMs = 500;
    static constexpr int kChangeDeadlineMs = 2000;

    // Null when KWin's input-device interface does not answer on the bus.
    // The speed at start is read here (the first mouse's).
    static std::unique_ptr<KWinPointerSpeed> open(const QDBusConnection& bus,
                                                  const QString& inputSettingsFile);

    const char* pathName() const override { return "KWin input devices (session bus)"; }
    // The speed read at open (none without a mouse then), or the last one set.
    std::optional<int> pointerSpeed() const override { return m_speed; }
    // Sets every mouse KWin lists now (one plugged in since is included);
    // true when at least one took it. Those that took it are kept in the
    // input settings file.
    bool setPointerSpeed(int speed) override;

private:
    KWinPointerSpeed(const QDBusConnection& bus, QString inputSettingsFile);

    QDBusConnection m_bus;
    QString m_inputSettingsFile;
    std::optional<int> m_speed;
};
