#pragma once
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// Makes one process the primary instance of an application id and lets later
// starts hand it a message. An advisory lock on a file decides who is primary
// (the kernel releases it when its process ends, however it ends: nothing
// is written, no stale lock to detect); the primary then listens on a local
// socket, replacing any socket file a dead primary left.
//
// Lock file and socket lie in a folder private to the user, so that no other
// user can take their names first: the runtime folder ($XDG_RUNTIME_DIR) when
// it is set and is the user's own directory with mode 0700, else a folder of
// the temporary folder that the guard creates with mode 0700 and accepts only
// while it is the user's own directory with that mode (never a link). Only a
// lock that another process holds makes a start a second instance; any other
// trouble (no such folder, a lock file that cannot be opened or locked, a
// socket that cannot be set up) is logged and the start goes on as the
// primary.
class InstanceGuard : public QObject
{
    Q_OBJECT
public:
    // Whether the primary listens as soon as it holds the lock, or only once
    // asked (listenForLaterStarts): setting up the socket takes a few
    // milliseconds of file operations that a program's start can run later,
    // off its way to the first frame. A later start that finds the lock held
    // and no one listening yet tries again until its time runs out.
    enum class Listening
    {
        AtOnce,
        WhenAsked
    };

    // scope separates installations: two copies of the program in different
    // folders do not stand in each other's way.
    InstanceGuard(const QString& applicationId, const QString& scope,
                  Listening listening = Listening::AtOnce, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // True when this process holds the id, or could not find out (decided
    // once, at construction).
    bool isPrimary() const { return m_primary; }
    // Whether this process holds the lock and listens for later starts.
    bool isListening() const;
    // Starts listening where this process holds the lock and does not listen
    // yet; nothing otherwise.
    void listenForLaterStarts();
    // Sends text to the primary instance; false when it could not be delivered
    // within timeoutMs. A primary that is not listening yet (its socket not
    // made, or a dead primary's left) is tried again meanwhile.
    bool sendMessage(const QString& text, int timeoutMs) const;

    QString serverName() const { return m_serverName; }
    // The full path of the local socket an id and scope listen on (empty when
    // the user has no private folder for it).
    static QString serverNameFor(const QString& applicationId, const QString& scope);
    // The user's private folder of lock and socket, created when it must be;
    // empty (with the reason in *why) when there is none that is safe to use.
    static QString privateFolder(QString* why = nullptr);

signals:
    // A later start's message, emitted from the event loop (a receiver may
    // run a nested loop of its own).
    void messageReceived(const QString& message);

private:
    void takeLock(const QString& lockPath);
    void listen();
    void readConnection();
    void takeMessages(QLocalSocket* socket);

    QString m_serverName;
    int m_lockFd = -1; // holds the lock while open
    QLocalServer* m_server = nullptr;
    bool m_primary = false;
};
