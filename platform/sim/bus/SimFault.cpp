#include "SimFault.h"

#include <QRandomGenerator>

const QList<SimFault::KindInfo>& SimFault::kinds()
{
    static const QList<KindInfo> rows = {
        {Busy, "busy", Hits::Answer, HidError::None, true},
        {Refuse, "refused", Hits::Answer, HidError::None, true},
        {NoAnswer, "bad status", Hits::Answer, HidError::None, true},
        {FailRead, "failed read", Hits::Read, HidError::IoError, true},
        {FailWrite, "failed write", Hits::Write, HidError::IoError, true},
        // The previous answer may be a value the mouse could hold.
        {Stale, "stale answer", Hits::Answer, HidError::None, false},
        {Unplug, "unplugged", Hits::Write, HidError::DeviceGone, true},
        {BadChecksum, "wrong checksum", Hits::Acknowledgement, HidError::None, false},
        {ShortReply, "short acknowledgement", Hits::Acknowledgement, HidError::None, false},
        {WrongNumber, "wrong packet number first", Hits::Acknowledgement, HidError::None, false},
        // Its answer and seed are chosen by the test (tst_wronganswers).
        {WrongAnswer, "wrong answer", Hits::Answer, HidError::None, false},
    };
    Q_ASSERT(rows.size() == KindCount);
    return rows;
}

const SimFault::KindInfo& SimFault::info(Kind kind)
{
    const QList<KindInfo>& rows = kinds();
    Q_ASSERT(kind >= 0 && kind < rows.size() && rows[kind].kind == kind);
    return rows[kind];
}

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

SimFault& SimFault::withAnswer(Answer answer, quint32 seed)
{
    m_answer = answer;
    m_seed = seed;
    return *this;
}

QByteArray SimFault::wrongAnswer(const QByteArray& good, const QByteArray& other,
                                 int header) const
{
    QRandomGenerator random(m_seed);
    const auto randomBytes = [&random](int n) {
        QByteArray bytes(qMax(0, n), 0);
        for (char& b : bytes)
            b = char(random.bounded(256));
        return bytes;
    };
    const int size = good.size();
    switch (m_answer) {
    case Answer::RandomBytes:
        return randomBytes(size);
    case Answer::Truncated:
        // The header and at most one byte after it: the answer lacks what
        // it was asked for.
        return good.left(qMin(size - 1, int(random.bounded(1, qMax(2, header + 2)))));
    case Answer::OverLong:
        return good + randomBytes(int(random.bounded(1, 33)));
    case Answer::OtherCommand:
        return other;
    case Answer::RandomPayload:
        return good.left(header) + randomBytes(size - qMin(header, size));
    case Answer::AllZeros:
        return QByteArray(size, 0);
    case Answer::AllOnes:
        return QByteArray(size, char(0xFF));
    }
    return good;
}
