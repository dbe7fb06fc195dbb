/*
 * Swaps QZR07_APP_DIR for the temporary folder's path on construction and puts the former state
 * back on destruction; files are reached by paths relative to that folder.
 */
#include "TestAppDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestAppDir::TestAppDir()
    : m_previous(qgetenv("QZR07_APP_DIR")),
      m_hadPrevious(qEnvironmentVariableIsSet("QZR07_APP_DIR"))
{
    qputenv("QZR07_APP_DIR", m_dir.path().toLocal8Bit());
}

TestAppDir::~TestAppDir()
{
    // A variable that was unset before is removed again, not left set but empty.
    if (m_hadPrevious)
        qputenv("QZR07_APP_DIR", m_previous);
    else
        qunsetenv("QZR07_APP_DIR");
}

void TestAppDir::writeFile(const QString& relative, const QByteArray& bytes) const
{
    const QString path = filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray TestAppDir::readFile(const QString& relative) const
{
    // A file that cannot be opened reads as empty, just like an empty one.
    QFile file(filePath(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
