#pragma once
// KDE Plasma's wheel lines (any session): the scroll-lines key of the KDE
// globals file, which Qt and KDE programs read,
//   kdeglobals [KDE] WheelScrollLines=<lines>
// announced to running programs by the desktop's settings-changed signal on
// the session bus (/KGlobalSettings org.kde.KGlobalSettings.notifyChange,
// mouse settings). The desktop has no setting of one screen per notch.
#include "DesktopPointerPaths.h"

#include <QDBusConnection>
#include <QString>

class KdeWheelLines : public DesktopWheelLines
{
public:
    KdeWheelLines(const QDBusConnection& bus, QString globalsFile);

    const char* pathName() const override { return "KDE globals file (WheelScrollLines)"; }
    bool takesOneScreen() const override { return false; }
    // The file's lines, or the desktop's default (3) where it holds none.
    std::optional<int> wheelScrollLines() const override;
    bool setWheelScrollLines(int lines) override;

private:
    QDBusConnection m_bus;
    QString m_globalsFile;
};
