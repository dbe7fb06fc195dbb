#include "InstanceGuard.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr mode_t kPrivateMode = 0700;
// How long a later start may take to send its message, and how long it may
// be.
constexpr int kConnectionDeadlineMs = 10000;
constexpr qint64 kMessageLimit = 4096;
// How long a later start waits before it tries a primary that does not
// listen yet again.
constexpr int kConnectRetryMs = 20;

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// An existing directory (not a link) of this user with mode 0700; false and
// the reason otherwise.
bool isPrivateFolder(const QString& folder, QString* why)
{
    struct stat info;
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0) {
        *why = folder + QStringLiteral(": ") + systemError(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        *why = folder + QStringLiteral(" is no directory");
        return false;
    }
    if (info.st_uid != ::geteuid()) {
        *why = folder + QStringLiteral(" belongs to another user");
        return false;
    }
    if ((info.st_mode & 07777) != kPrivateMode) {
        *why = QStringLiteral("%1 has mode %2, not 0700").arg(folder).arg(info.st_mode & 07777, 4, 8,
                                                                         QLatin1Char('0'));
        return false;
    }
    return true;
}

// The folder of the temporary folder that holds the user's lock and socket
// when there is no runtime folder. Created here with mode 0700; an existing
// one is accepted only when it is already private (it is never repaired: a
// folder that others could write may hold what they put there).
QString ownTemporaryFolder(QString* why)
{
    const QString folder =
        QDir::temp().absoluteFilePath(QStringLiteral("IronmantisQZR07-%1").arg(::geteuid()));
    const QByteArray path = QFile::encodeName(folder);
    if (::mkdir(path.constData(), kPrivateMode) == 0) {
        // The process's umask may have taken bits off; none may be added.
        if (::chmod(path.constData(), kPrivateMode) != 0) {
            *why = folder + QStringLiteral(": ") + systemError(errno);
            return QString();
        }
    } else if (errno != EEXIST) {
        *why = folder + QStringLiteral(": ") + systemError(errno);
        return QString();
    }
    return isPrivateFolder(folder, why) ? folder : QString();
}

QString baseNameFor(const QString& applicationId, const QString& scope)
{
    const QByteArray hash =
        QCryptographicHash::hash(scope.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("%1-%2").arg(applicationId, QString::fromLatin1(hash));
}
} // namespace

QString InstanceGuard::privateFolder(QString* why)
{
    QString reason;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) {
        if (isPrivateFolder(runtime, &reason))
            return QDir::cleanPath(runtime);
        qWarning().noquote() << "single-instance guard: the runtime folder is not used:" << reason;
    }
    const QString own = ownTemporaryFolder(&reason);
    if (own.isEmpty() && why)
        *why = reason;
    return own;
}

QString InstanceGuard::serverNameFor(const QString& applicationId, const QString& scope)
{
    const QString folder = privateFolder();
    return folder.isEmpty()
               ? QString()
               : folder + QLatin1Char('/') + baseNameFor(applicationId, scope) +
                     QStringLiteral(".socket");
}

InstanceGuard::InstanceGuard(const QString& applicationId, const QString& scope,
                             Listening listening, QObject* parent)
    : QObject(parent)
{
    QString why;
    const QString folder = privateFolder(&why);
    if (folder.isEmpty()) {
        qWarning().noquote() << "single-instance guard: no private folder for the lock (" + why +
                                    "); starting without it";
        m_primary = true;
        return;
    }
    const QString base = folder + QLatin1Char('/') + baseNameFor(applicationId, scope);
    m_serverName = base + QStringLiteral(".socket");
    takeLock(base + QStringLiteral(".lock"));
    if (listening == Listening::AtOnce)
        listenForLaterStarts();
}

void InstanceGuard::listenForLaterStarts()
{
    if (m_lockFd >= 0 && m_primary && !m_server)
        listen();
}

InstanceGuard::~InstanceGuard()
{
    if (m_server)
        m_server->close();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

// The file itself stays: removing it while others may have it open would
// let two processes hold locks on two files of one name.
void InstanceGuard::takeLock(const QString& lockPath)
{
    const QByteArray path = QFile::encodeName(lockPath);
    const int fd =
        ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (fd < 0) {
        qWarning().noquote() << "single-instance guard: the lock file" << lockPath
                             << "cannot be opened:" << systemError(errno) << "; starting without it";
        m_primary = true;
        return;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        qWarning().noquote() << "single-instance guard: the lock file" << lockPath
                             << "is not a file of this user; starting without it";
        ::close(fd);
        m_primary = true;
        return;
    }
    int locked;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked == 0) {
        m_lockFd = fd;
        m_primary = true;
        return;
    }
    const int error = errno;
    ::close(fd);
    // Only a lock held by another process means that another instance runs.
    m_primary = error != EWOULDBLOCK;
    if (m_primary)
        qWarning().noquote() << "single-instance guard: the lock file" << lockPath
                             << "cannot be locked:" << systemError(error)
                             << "; starting without it";
}

bool InstanceGuard::isListening() const
{
    return m_server && m_server->isListening();
}

void InstanceGuard::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A primary that was killed leaves its socket file; we own the lock, so
    // whatever is there is stale.
    if (!QLocalServer::removeServer(m_serverName))
        qWarning().noquote() << "single-instance guard: the old socket" << m_serverName
                             << "cannot be removed";
    if (!m_server->listen(m_serverName)) {
        qWarning().noquote() << "single-instance guard: cannot listen on" << m_serverName << ":"
                             << m_server->errorString()
                             << "; later starts cannot reach this one";
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, &InstanceGuard::readConnection);
}

// A later start writes one line and disconnects. Its lines are taken off
// the socket as they come and handed on from the event loop, never from
// the socket's own signal: a receiver may run a nested event loop (the
// message box), in which the socket disconnects and goes.
void InstanceGuard::readConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { takeMessages(socket); });
        // A start that connects and sends nothing is not waited for.
        QTimer::singleShot(kConnectionDeadlineMs, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
    }
}

void InstanceGuard::takeMessages(QLocalSocket* socket)
{
    // No message is longer than a line of this size: whatever comes
    // without an end within it is no later start's, and ends its connection.
    QStringList messages;
    bool tooLong = false;
    while (!tooLong && socket->canReadLine()) {
        const QByteArray line = socket->readLine(kMessageLimit + 1);
        tooLong = !line.endsWith('\n');
        if (!tooLong)
            messages << QString::fromUtf8(line).trimmed();
    }
    if (tooLong || socket->bytesAvailable() > kMessageLimit) {
        socket->abort();
        socket->deleteLater();
    }
    for (const QString& message : qAsConst(messages))
        QMetaObject::invokeMethod(
            this, [this, message] { emit messageReceived(message); }, Qt::QueuedConnection);
}

bool InstanceGuard::sendMessage(const QString& text, int timeoutMs) const
{
    if (m_serverName.isEmpty())
        return false;
    QElapsedTimer timer;
    timer.start();
    QLocalSocket socket;
    // The primary holds the lock before it listens: until then there is no
    // socket, or a dead primary's that refuses, and the start tries again.
    for (;;) {
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(qMax(0, timeoutMs - int(timer.elapsed()))))
            break;
        const QLocalSocket::LocalSocketError error = socket.error();
        socket.abort();
        const bool notListeningYet = error == QLocalSocket::ServerNotFoundError ||
                                     error == QLocalSocket::ConnectionRefusedError;
        if (!notListeningYet || timer.elapsed() + kConnectRetryMs >= timeoutMs)
            return false;
        QThread::msleep(kConnectRetryMs);
    }
    socket.write(text.toUtf8() + '\n');
    const int left = qMax(0, timeoutMs - int(timer.elapsed()));
    if (!socket.waitForBytesWritten(left))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(qMax(0, timeoutMs - int(timer.elapsed())));
    return true;
}
