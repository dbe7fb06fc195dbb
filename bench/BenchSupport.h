#pragma once
// What the benchmarks that start the program as a child process share: its
// application directory prepared with a stored configuration equal to the
// simulated mouse, and the environment it is started with.
#include <QByteArray>
#include <QByteArrayList>
#include <QMap>
#include <QString>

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

} // namespace BenchSupport
