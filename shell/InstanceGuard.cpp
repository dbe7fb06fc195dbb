#include "InstanceGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

QString InstanceGuard::serverNameFor(const QString& applicationId, const QString& scope)
{
    const QByteArray hash =
        QCryptographicHash::hash(scope.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    return QStringLiteral("%1-%2-%3")
        .arg(applicationId)
        .arg(getuid())
        .arg(QString::fromLatin1(hash));
}

InstanceGuard::InstanceGuard(const QString& applicationId, const QString& scope, QObject* parent)
    : QObject(parent), m_serverName(serverNameFor(applicationId, scope))
{
    // The file itself stays: removing it while others may have it open
    // would let two processes hold locks on two files of one name.
    const QByteArray path = QFile::encodeName(QDir::temp().filePath(m_serverName + ".lock"));
    m_lockFd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    m_primary = m_lockFd >= 0 && ::flock(m_lockFd, LOCK_EX | LOCK_NB) == 0;
    if (m_primary)
        listen();
}

InstanceGuard::~InstanceGuard()
{
    if (m_server)
        m_server->close();
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

void InstanceGuard::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A primary that was killed leaves its socket file; we own the lock, so
    // whatever is there is stale.
    QLocalServer::removeServer(m_serverName);
    m_server->listen(m_serverName);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceGuard::readConnection);
}

void InstanceGuard::readConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                const QString line = QString::fromUtf8(socket->readLine()).trimmed();
                emit messageReceived(line);
            }
        });
    }
}

bool InstanceGuard::sendMessage(const QString& text, int timeoutMs) const
{
    QElapsedTimer timer;
    timer.start();
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(text.toUtf8() + '\n');
    const int left = qMax(0, timeoutMs - int(timer.elapsed()));
    if (!socket.waitForBytesWritten(left))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(qMax(0, timeoutMs - int(timer.elapsed())));
    return true;
}
