#pragma once
// The desktop session the program runs in, as its environment names it:
// XDG_CURRENT_DESKTOP (a colon-separated list, "ubuntu:GNOME", "KDE") and the
// session type (XDG_SESSION_TYPE, else WAYLAND_DISPLAY).
#include <QStringList>

struct DesktopSession
{
    QStringList desktops; // upper case
    bool wayland = false;

    static DesktopSession fromEnvironment();
    bool is(const char* desktop) const;
};
