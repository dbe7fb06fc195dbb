/*
 * Picks, from the session's desktop and what answers there, one path for the pointer speed and one
 * for the wheel lines, and joins them with the program's own file store in a
 * DesktopPointerSettings. The two choices are independent, and either may come out null when
 * nothing suits the session. The bounding helpers keep values within the ranges the class
 * declares.
 */
#include "SystemPointerSettings.h"

#include "DesktopPointerSettings.h"
#include "DesktopSession.h"
#include "GnomePointerSpeed.h"
#include "KWinPointerSpeed.h"
#include "KdeConfigFile.h"
#include "KdeWheelLines.h"
#include "ProgramLog.h"
#include "ProgramPointerSettings.h"
#include "XInputPointerSpeed.h"

#include <QtGlobal>

int SystemPointerSettings::boundedSpeed(int speed)
{
    return qBound(kMinSpeed, speed, kMaxSpeed);
}

int SystemPointerSettings::boundedWheelLines(int lines)
{
    // Tested before clamping, which would turn -1 into 1 line. Other values are clamped: 0 becomes
    // 1 and 45 becomes 30.
    if (lines == kWheelOneScreen)
        return lines;
    return qBound(kMinWheelLines, lines, kMaxWheelLines);
}

namespace {
std::unique_ptr<DesktopPointerSpeed> openSpeedPath(const DesktopSession& session)
{
    // GNOME applies its own setting to the devices (on X11 too, where a
    // device property set beside it would be overwritten).
    if (session.is("GNOME")) {
        // A null result falls through, so a GNOME session without a usable setting still tries the
        // X property below.
        if (auto gnome = GnomePointerSpeed::open())
            return gnome;
    }
    // KDE on X11 skips this branch and goes to the X property.
    if (session.is("KDE") && session.wayland) {
        if (auto kwin = KWinPointerSpeed::open(QDBusConnection::sessionBus(),
                                               KdeConfigFile::userFile(QStringLiteral("kcminputrc"))))
            return kwin;
    }
    // Xwayland's devices are not the compositor's: there the property is
    // missing and nothing opens.
    return XInputPointerSpeed::open();
}

std::unique_ptr<DesktopWheelLines> openWheelPath(const DesktopSession& session)
{
    if (!session.is("KDE"))
        return nullptr;
    return std::make_unique<KdeWheelLines>(QDBusConnection::sessionBus(),
                                           KdeConfigFile::userFile(QStringLiteral("kdeglobals")));
}
} // namespace

std::unique_ptr<SystemPointerSettings> createSystemPointerSettings()
{
    const DesktopSession session = DesktopSession::fromEnvironment();
    // The program's store is passed along with both paths, so a setting without a desktop path
    // still has a place to be kept.
    auto settings = std::make_unique<DesktopPointerSettings>(
        std::make_unique<ProgramPointerSettings>(), openSpeedPath(session), openWheelPath(session));
    const QString desktop =
        session.desktops.isEmpty() ? QStringLiteral("unnamed") : session.desktops.join(':');
    qCDebug(programLog).nospace() << "Desktop " << qUtf8Printable(desktop)
                                  << (session.wayland ? " (Wayland)" : "")
                                  << ": pointer speed through " << settings->speedPathName()
                                  << ", wheel lines through " << settings->wheelPathName();
    return settings;
}
