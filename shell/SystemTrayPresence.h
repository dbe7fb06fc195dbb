#pragma once
// Whether the desktop shows tray icons at this moment. The window's close
// button hides it into the tray only where there is one; elsewhere nothing
// could bring the window back, so close ends the program. Tests replace the
// desktop's answer.
#include <functional>

using SystemTrayPresence = std::function<bool()>;

// The answer of the presence set by setSystemTrayPresence, or else the
// desktop's (QSystemTrayIcon::isSystemTrayAvailable). GUI thread only.
bool systemTrayAvailable();

// Replaces the answer; an empty function gives the desktop's back. Returns
// the presence that was set before.
SystemTrayPresence setSystemTrayPresence(SystemTrayPresence presence);
