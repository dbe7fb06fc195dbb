#pragma once
#include "WinTypes.h"

#include <QObject>
#include <QStringList>

// Answers whether one of the maker's outside programs runs. An outside
// program is recognised by the full path of its executable in the
// application directory, so a program of the same name elsewhere does not
// count.
class FindProcess : public QObject
{
    Q_OBJECT
public:
    explicit FindProcess(QObject* parent = nullptr);

    // True when a process runs whose executable is named name (exact,
    // case-sensitive) and lies in the application directory or a folder
    // below it (the updater runs from a model's update folder).
    bool isRunning(const QString& name) const;
    // File names of the running processes whose executable could be read.
    QStringList runningProcessNames() const;
    // File name of one process's executable; "" when it cannot be read.
    QString processFileName(DWORD processId) const;
    // Full path of one process's executable; "" when it cannot be read.
    QString processFilePath(DWORD processId) const;

    // At most this many processes are looked at per question.
    static constexpr int kMaxProcesses = 1024;

private:
    QList<DWORD> processIds() const;
};
