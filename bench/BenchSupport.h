#pragma once
// What the benchmarks that start the program as a child process share: its
// application directory prepared with a stored configuration equal to the
// simulated mouse, and the environment it is started with.
#include <QByteArray>
#include <QByteArrayList>
#include <QMap>
#include <QString>

#include <sys/types.h>

namespace BenchSupport {

// A stored configuration 1 equal to the simulated QZR07 in the application
// directory, so that its page is filled at the open (with no matching
// configuration the window asks the user first).
void storeMatchingConfiguration(const QString& appDir);

// A program's application directory under `work`: the translation file and a
// matching configuration 1. Returns its path.
QString prepareProgramAppDir(const QString& work, const QString& translations);

// This process's environment with the given settings put in (replacing any
// of the same name), as "NAME=value" entries.
QByteArrayList environmentWith(const QMap<QByteArray, QByteArray>& settings);

// Starts a program without arguments, with this environment and the settings,
// its standard output on stdoutFd (or /dev/null when it is negative) and its
// standard error into the file stderrPath. Its process id; 0 when it did not
// start.
pid_t spawnChild(const QString& program, const QMap<QByteArray, QByteArray>& settings,
                 int stdoutFd, const QString& stderrPath);

// Nanoseconds the calling thread has spent ready to run but waiting for a
// processor (the second field of /proc/thread-self/schedstat): what the
// machine's other load costs it; 0 where the kernel keeps no such count.
qint64 runQueueWaitNs();

} // namespace BenchSupport
