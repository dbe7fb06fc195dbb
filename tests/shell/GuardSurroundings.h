#pragma once
// The single-instance guard's surroundings for one test case: a temporary
// folder of the case's own (as /tmp is: writable by all, sticky) and no
// runtime folder, both restored afterwards. A program started meanwhile
// inherits them.
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QtGlobal>

#include <sys/stat.h>
#include <unistd.h>

inline void restoreSetting(const char* name, bool had, const QByteArray& value)
{
    if (had)
        qputenv(name, value);
    else
        qunsetenv(name);
}

struct GuardSurroundings
{
    GuardSurroundings()
        : hadTemporary(qEnvironmentVariableIsSet("TMPDIR")), temporary(qgetenv("TMPDIR")),
          hadRuntime(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")),
          runtime(qgetenv("XDG_RUNTIME_DIR"))
    {
        QDir().mkpath(temporaryFolder());
        ::chmod(QFile::encodeName(temporaryFolder()).constData(), 01777);
        qputenv("TMPDIR", QFile::encodeName(temporaryFolder()));
        qunsetenv("XDG_RUNTIME_DIR");
    }
    ~GuardSurroundings()
    {
        restoreSetting("TMPDIR", hadTemporary, temporary);
        restoreSetting("XDG_RUNTIME_DIR", hadRuntime, runtime);
    }
    QString temporaryFolder() const { return root.filePath("tmp"); }
    // The folder the guard makes for itself without a runtime folder.
    QString ownFolder() const
    {
        return temporaryFolder() + QStringLiteral("/IronmantisQZR07-%1").arg(::geteuid());
    }
    // A folder meant as the runtime folder, with the given mode.
    QString makeRuntimeFolder(mode_t mode) const
    {
        const QString folder = root.filePath("runtime");
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), mode);
        return folder;
    }

    QTemporaryDir root;
    bool hadTemporary;
    QByteArray temporary;
    bool hadRuntime;
    QByteArray runtime;
};

// Whether a primary instance listens on serverName within timeoutMs. The
// wait runs the event loop: a program started through QProcess writes its
// messages into a pipe that only the loop empties, and one that fills it
// blocks before it listens (the program listens once its window is built).
inline bool waitUntilListening(const QString& serverName, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QLocalSocket probe;
        probe.connectToServer(serverName);
        if (probe.waitForConnected(100)) {
            probe.disconnectFromServer();
            return true;
        }
        QEventLoop pause;
        QTimer::singleShot(50, &pause, &QEventLoop::quit);
        pause.exec();
    }
    return false;
}
