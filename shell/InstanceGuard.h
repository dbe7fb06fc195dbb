#pragma once
#include <QObject>
#include <QString>

class QLocalServer;

// Makes one process the primary instance of an application id and lets later
// starts hand it a message. An advisory lock on a file decides who is primary
// (the kernel releases it when its process ends, however it ends: nothing
// is written, no stale lock to detect); the primary then listens on a local
// socket, replacing any socket file a dead primary left.
class InstanceGuard : public QObject
{
    Q_OBJECT
public:
    // scope separates installations: two copies of the program in different
    // folders do not stand in each other's way.
    InstanceGuard(const QString& applicationId, const QString& scope, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // True when this process holds the id (decided once, at construction).
    bool isPrimary() const { return m_primary; }
    // Sends text to the primary instance; false when it could not be delivered
    // within timeoutMs.
    bool sendMessage(const QString& text, int timeoutMs) const;

    QString serverName() const { return m_serverName; }
    // The local socket name an id and scope listen on.
    static QString serverNameFor(const QString& applicationId, const QString& scope);

signals:
    void messageReceived(const QString& message);

private:
    void listen();
    void readConnection();

    QString m_serverName;
    int m_lockFd = -1; // holds the lock while open
    QLocalServer* m_server = nullptr;
    bool m_primary = false;
};
