#include "AppDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

// Set by the build from the install folders (platform/CMakeLists.txt).
#ifndef QZR07_INSTALLED_FOLDER_NAME
#define QZR07_INSTALLED_FOLDER_NAME "ironmantis-qzr07"
#endif
#ifndef QZR07_INSTALLED_PROGRAM_SUBDIR
#define QZR07_INSTALLED_PROGRAM_SUBDIR "libexec/" QZR07_INSTALLED_FOLDER_NAME
#endif
#ifndef QZR07_INSTALLED_DATA_FROM_PROGRAM
#define QZR07_INSTALLED_DATA_FROM_PROGRAM "../../share/" QZR07_INSTALLED_FOLDER_NAME
#endif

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

QString environmentAppDir()
{
    const QString fromEnvironment = qEnvironmentVariable("QZR07_APP_DIR");
    return fromEnvironment.isEmpty() ? QString()
                                     : QDir::cleanPath(QDir(fromEnvironment).absolutePath());
}

// The user's folder, made at the first use: its parents as any program
// makes the data home, the folder itself private to the user, as it holds
// the login token and the logs. An existing folder is taken as it is.
QString makeUserDataFolder()
{
    const QString folder = UserDataFolder(qEnvironmentVariable("XDG_DATA_HOME"), QDir::homePath());
    QDir().mkpath(QFileInfo(folder).absolutePath());
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        qWarning("application directory %s cannot be made", path.constData());
    return folder;
}

// An executable's folder stays where it is while it runs, and so does the
// user's data home: both are decided once.
const QString& installedUserFolder()
{
    static const QString folder = makeUserDataFolder();
    return folder;
}

bool runsInstalled()
{
    static const bool installed = IsInstalledProgramFolder(executableFolder());
    return installed;
}
} // namespace

QString InstalledFolderName()
{
    return QStringLiteral(QZR07_INSTALLED_FOLDER_NAME);
}

QString UserDataFolder(const QString& dataHome, const QString& home)
{
    const QString base = QDir::isAbsolutePath(dataHome) ? dataHome
                                                        : home + QStringLiteral("/.local/share");
    return QDir::cleanPath(base + QLatin1Char('/') + InstalledFolderName());
}

bool IsInstalledProgramFolder(const QString& folder)
{
    return QDir::cleanPath(folder).endsWith(QStringLiteral("/" QZR07_INSTALLED_PROGRAM_SUBDIR));
}

bool RunsInstalled()
{
    return runsInstalled();
}

QString AppDirPath()
{
    const QString fromEnvironment = environmentAppDir();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return runsInstalled() ? installedUserFolder() : executableFolder();
}

QString ProgramDirPath()
{
    return runsInstalled() ? executableFolder() : AppDirPath();
}

QString ReadOnlyDataPath()
{
    return runsInstalled()
               ? QDir::cleanPath(executableFolder() +
                                 QStringLiteral("/" QZR07_INSTALLED_DATA_FROM_PROGRAM))
               : AppDirPath();
}
