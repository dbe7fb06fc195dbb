#pragma once
// A recording clock that moves only when the test says so. The page owns its
// clock; the test keeps a pointer to advance it.
#include "MacroEventClock.h"

class ManualMacroClock : public MacroEventClock
{
public:
    void start() override { m_last = m_now; }
    qint64 restart() override
    {
        const qint64 gap = m_now - m_last;
        m_last = m_now;
        return gap;
    }
    void advance(qint64 ms) { m_now += ms; }

private:
    qint64 m_now = 0;
    qint64 m_last = 0;
};
