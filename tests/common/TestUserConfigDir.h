#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

// Points the user's configuration location (XDG_CONFIG_HOME, which
// QStandardPaths reads on every call) at a fresh temporary folder for the
// lifetime of the object, so that per-user files such as the data-protection
// key never touch the real home folder.
class TestUserConfigDir
{
public:
    TestUserConfigDir()
        : m_previous(qgetenv("XDG_CONFIG_HOME")),
          m_hadPrevious(qEnvironmentVariableIsSet("XDG_CONFIG_HOME"))
    {
        qputenv("XDG_CONFIG_HOME", m_dir.path().toLocal8Bit());
    }
    ~TestUserConfigDir()
    {
        if (m_hadPrevious)
            qputenv("XDG_CONFIG_HOME", m_previous);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    TestUserConfigDir(const TestUserConfigDir&) = delete;
    TestUserConfigDir& operator=(const TestUserConfigDir&) = delete;

    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_previous;
    bool m_hadPrevious;
};
