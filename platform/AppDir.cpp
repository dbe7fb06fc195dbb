#include "AppDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString executableFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Before the application object exists Qt cannot say; /proc can.
    const QFileInfo self(QStringLiteral("/proc/self/exe"));
    return self.symLinkTarget().isEmpty() ? QDir::currentPath()
                                          : QFileInfo(self.symLinkTarget()).absolutePath();
}
} // namespace

QString AppDirPath()
{
    const QString fromEnvironment = qEnvironmentVariable("QZR07_APP_DIR");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(QDir(fromEnvironment).absolutePath());
    return executableFolder();
}
