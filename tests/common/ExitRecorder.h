#pragma once
#include "ProcessExit.h"

#include <QList>

// Records the program's ends of the process (exitProcess) instead of ending
// the test, for the lifetime of the object.
class ExitRecorder
{
public:
    ExitRecorder();
    ~ExitRecorder();
    ExitRecorder(const ExitRecorder&) = delete;
    ExitRecorder& operator=(const ExitRecorder&) = delete;

    // The exit codes asked for, in order.
    const QList<int>& codes() const { return m_codes; }
    bool exited() const { return !m_codes.isEmpty(); }

private:
    QList<int> m_codes;
    ProcessExitHandler m_previous;
};
