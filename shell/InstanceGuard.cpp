#include "InstanceGuard.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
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

namespace {
constexpr int kLockStaleMs = 0; // only a dead owner makes the lock stale
} // namespace

InstanceGuard::InstanceGuard(const QString& applicationId, const QString& scope, QObject* parent)
    : QObject(parent), m_serverName(serverNameFor(applicationId, scope))
{
    m_lock = std::make_unique<QLockFile>(QDir::temp().filePath(m_serverName + ".lock"));
    m_lock->setStaleLockTime(kLockStaleMs);
    m_primary = m_lock->tryLock(0);
    if (m_primary)
        listen();
}

InstanceGuard::~InstanceGuard()
{
    if (m_server)
        m_server->close();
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
