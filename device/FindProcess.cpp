#include "FindProcess.h"

#include "AppDir.h"
#include "ProgramLog.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// The executable of a process: the target of /proc/<pid>/exe, or where that
// cannot be read (another user's process), the first word of its command line
// when that is an absolute path. The 15-character "comm" name is never used.
QString executablePath(DWORD processId)
{
    const QString base = QStringLiteral("/proc/%1").arg(processId);
    const QString target = QFileInfo(base + "/exe").symLinkTarget();
    if (!target.isEmpty())
        return target;
    QFile cmdline(base + "/cmdline");
    if (!cmdline.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray all = cmdline.readAll();
    const QString first = QString::fromLocal8Bit(all.left(all.indexOf('\0')));
    return QDir::isAbsolutePath(first) ? QDir::cleanPath(first) : QString();
}
} // namespace

FindProcess::FindProcess(QObject* parent) : QObject(parent) {}

QList<DWORD> FindProcess::processIds() const
{
    QList<DWORD> ids;
    const QStringList entries =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool numeric = false;
        const DWORD id = entry.toUInt(&numeric);
        if (!numeric)
            continue;
        ids << id;
        if (ids.size() == kMaxProcesses)
            break;
    }
    return ids;
}

QString FindProcess::processFilePath(DWORD processId) const
{
    return executablePath(processId);
}

QString FindProcess::processFileName(DWORD processId) const
{
    const QString path = executablePath(processId);
    return path.isEmpty() ? QString() : path.section('/', -1);
}

QStringList FindProcess::runningProcessNames() const
{
    QStringList names;
    for (DWORD id : processIds()) {
        const QString name = processFileName(id);
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

bool FindProcess::isRunning(const QString& name) const
{
    if (name.isEmpty() || name.contains('/'))
        return false;
    // The executable's path as the kernel gives it has its links resolved.
    const QString appDir = QDir(AppDirPath()).canonicalPath();
    if (appDir.isEmpty())
        return false;
    const QString inAppDir = appDir + QLatin1Char('/');
    for (DWORD id : processIds()) {
        const QString path = executablePath(id);
        if (path.isEmpty())
            continue;
        const QString fileName = path.section('/', -1);
        qCDebug(programLog) << "processName" << fileName;
        if (fileName == name && path.startsWith(inAppDir))
            return true;
    }
    return false;
}
