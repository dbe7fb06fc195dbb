#pragma once
// The clock that measures the gaps between the events of a recording. It is
// monotonic (a change of the wall clock or of the time zone during a
// recording changes no delay), and tests put a clock of their own in its
// place to record exact gaps.
#include <QElapsedTimer>
#include <QtGlobal>

class MacroEventClock
{
public:
    virtual ~MacroEventClock() = default;
    // Starts measuring from now.
    virtual void start() = 0;
    // The milliseconds since the last start or restart, and starts again.
    virtual qint64 restart() = 0;
};

class ElapsedMacroEventClock : public MacroEventClock
{
public:
    void start() override { m_timer.start(); }
    qint64 restart() override { return m_timer.isValid() ? m_timer.restart() : 0; }

private:
    QElapsedTimer m_timer;
};
