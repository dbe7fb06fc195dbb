/*
 * Reads the session's environment into a plain value, upper-casing the desktop names so that is()
 * can compare them exactly.
 */
#include "DesktopSession.h"

#include <QtGlobal>

DesktopSession DesktopSession::fromEnvironment()
{
    DesktopSession session;
    const QString desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper();
    for (const QString& name : desktops.split(':', Qt::SkipEmptyParts))
        session.desktops << name.trimmed();
    const QString type = qEnvironmentVariable("XDG_SESSION_TYPE").toLower();
    // WAYLAND_DISPLAY decides only without a session type: with "x11" set, a Wayland display still
    // gives false.
    session.wayland =
        type == QLatin1String("wayland") ||
        (type.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"));
    return session;
}

bool DesktopSession::is(const char* desktop) const
{
    return desktops.contains(QString::fromLatin1(desktop));
}
