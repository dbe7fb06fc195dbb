#include "ProcessControl.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {
QString procPath(qint64 processId, const char* entry)
{
    return QStringLiteral("/proc/%1/%2").arg(processId).arg(QLatin1String(entry));
}

// The fields of /proc/<id>/stat after the name ("pid (name) S ppid ..."): the
// state first. The name may hold any character, so they follow its last ')'.
// Empty when the process is gone (or its entry cannot be read).
QList<QByteArray> statFieldsAfterName(qint64 processId)
{
    QFile stat(procPath(processId, "stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.read(4096);
    const int close = line.lastIndexOf(')');
    return close < 0 ? QList<QByteArray>() : line.mid(close + 1).simplified().split(' ');
}

// The kernel's mark of a process that has begun to end (PF_EXITING, in the
// flags, the seventh field after the name).
constexpr quint64 kExitingFlag = 0x4;
constexpr int kFlagsField = 6;

// A process that ended but was not yet collected by its parent still has an
// id; for whoever waits for it, it has ended.
bool isZombieOrGone(qint64 processId)
{
    if (::kill(pid_t(processId), 0) != 0 && errno == ESRCH)
        return true;
    const QList<QByteArray> fields = statFieldsAfterName(processId);
    return fields.isEmpty() || fields.first() == "Z";
}

// Polls where the kernel has no process descriptors (before Linux 5.3).
bool pollForProcessEnd(qint64 processId, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever
                                                : QDeadlineTimer(timeoutMs));
    while (!isZombieOrGone(processId)) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}
} // namespace

qint64 parseProcessId(const QString& text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return 0;
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    // Linux process ids stay below 2^22; anything above is not one.
    return ok && id > 0 && id <= (qint64(1) << 22) ? id : 0;
}

QString processProgramPath(qint64 processId)
{
    if (processId <= 0)
        return QString();
    return QFileInfo(procPath(processId, "exe")).symLinkTarget();
}

bool processIsEnding(qint64 processId)
{
    if (processId <= 0)
        return false;
    const QList<QByteArray> fields = statFieldsAfterName(processId);
    bool ok = false;
    const quint64 flags = fields.value(kFlagsField).toULongLong(&ok);
    return ok && (flags & kExitingFlag) != 0;
}

bool waitForProcessEnd(qint64 processId, int timeoutMs)
{
    if (processId <= 0)
        return true;
#ifdef SYS_pidfd_open
    const int fd = int(::syscall(SYS_pidfd_open, pid_t(processId), 0));
    if (fd < 0 && errno == ESRCH)
        return true;
    if (fd >= 0) {
        // The descriptor becomes readable when the process ends, whoever its
        // parent is; no polling, no race with a reused id.
        const QDeadlineTimer deadline(timeoutMs < 0 ? QDeadlineTimer::Forever
                                                    : QDeadlineTimer(timeoutMs));
        int ready = 0;
        do {
            pollfd watch{fd, POLLIN, 0};
            const qint64 left = deadline.remainingTime();
            ready = ::poll(&watch, 1, left < 0 ? -1 : int(left));
        } while (ready < 0 && errno == EINTR);
        ::close(fd);
        return ready > 0;
    }
#endif
    return pollForProcessEnd(processId, timeoutMs);
}

bool killProcessAndWait(qint64 processId, int timeoutMs)
{
    if (processId <= 0)
        return false;
    if (::kill(pid_t(processId), SIGKILL) != 0)
        return errno == ESRCH;
    return waitForProcessEnd(processId, timeoutMs);
}
