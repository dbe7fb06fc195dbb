#include "SimFault.h"

SimFault::SimFault(Kind kind, int command, int times)
    : m_kind(kind), m_command(command), m_times(times)
{
}

SimFault& SimFault::atAddress(qint64 from, qint64 length)
{
    m_from = from;
    m_length = qMax<qint64>(1, length);
    return *this;
}

SimFault& SimFault::withBusyPolls(int polls)
{
    m_busyPolls = polls;
    return *this;
}

bool SimFault::matches(int command, qint64 address, int length) const
{
    if (isSpent())
        return false;
    if (m_command != kAnyCommand && m_command != command)
        return false;
    if (m_from < 0)
        return true;
    if (address < 0)
        return false;
    const qint64 end = address + qMax(1, length);
    return address < m_from + m_length && m_from < end;
}

SimFault& SimFault::afterMatches(int n)
{
    m_passing = qMax(0, n);
    return *this;
}

bool SimFault::passes()
{
    if (m_passing == 0)
        return false;
    --m_passing;
    return true;
}

void SimFault::use()
{
    if (m_times > 0)
        --m_times;
}
