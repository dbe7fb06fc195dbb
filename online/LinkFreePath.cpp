#include "LinkFreePath.h"

#include "AppDir.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cerrno>
#include <sys/stat.h>

namespace LinkFreePath {

bool reachedWithoutLinks(const QString& path)
{
    const QString base = QDir::cleanPath(QDir(AppDirPath()).absolutePath());
    // Below the application directory no link is passed, so the names
    // cleaned here are the folders really walked.
    const QString cleaned = QDir::cleanPath(QDir(base).absoluteFilePath(path));
    if (cleaned == base)
        return true;
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (!cleaned.startsWith(prefix))
        return false;
    QString walked = base;
    const QStringList names = cleaned.mid(prefix.size()).split(QLatin1Char('/'));
    for (const QString& name : names) {
        walked += QLatin1Char('/') + name;
        struct stat info;
        if (::lstat(QFile::encodeName(walked).constData(), &info) != 0)
            return errno == ENOENT; // nothing there yet: made as a real folder
        if (S_ISLNK(info.st_mode))
            return false;
    }
    return true;
}

} // namespace LinkFreePath
