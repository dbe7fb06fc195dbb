#pragma once
#include <QString>
#include <QTemporaryDir>

// Gives a test an empty application directory of its own for its lifetime:
// QZR07_APP_DIR points at a fresh temporary folder and is restored afterwards.
class TestAppDir
{
public:
    TestAppDir();
    ~TestAppDir();
    TestAppDir(const TestAppDir&) = delete;
    TestAppDir& operator=(const TestAppDir&) = delete;

    QString path() const { return m_dir.path(); }
    QString filePath(const QString& relative) const { return m_dir.filePath(relative); }

    // Writes bytes to a file under the folder, creating missing folders.
    void writeFile(const QString& relative, const QByteArray& bytes) const;
    QByteArray readFile(const QString& relative) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};
