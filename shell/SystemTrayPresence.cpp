/*
 * Answers whether tray icons can be shown, asking one replaceable function first and Qt otherwise.
 */
#include "SystemTrayPresence.h"

#include <QSystemTrayIcon>

#include <utility>

namespace {
SystemTrayPresence& trayPresenceOverride()
{
    // Starts empty, which tests false, so the desktop answers until one is set.
    static SystemTrayPresence presence;
    return presence;
}
} // namespace

bool systemTrayAvailable()
{
    if (const SystemTrayPresence& presence = trayPresenceOverride())
        return presence();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

SystemTrayPresence setSystemTrayPresence(SystemTrayPresence presence)
{
    return std::exchange(trayPresenceOverride(), std::move(presence));
}
