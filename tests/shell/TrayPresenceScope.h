#pragma once
#include "SystemTrayPresence.h"

// The desktop has a tray, or none, as the test says, for the lifetime of the
// object.
class TrayPresenceScope
{
public:
    explicit TrayPresenceScope(bool present)
        : m_previous(setSystemTrayPresence([present] { return present; }))
    {
    }
    ~TrayPresenceScope() { setSystemTrayPresence(m_previous); }
    TrayPresenceScope(const TrayPresenceScope&) = delete;
    TrayPresenceScope& operator=(const TrayPresenceScope&) = delete;

private:
    SystemTrayPresence m_previous;
};
