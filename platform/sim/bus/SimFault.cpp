/*
 * Keeps the table of fault kinds and the bookkeeping that decides when a fault hits a command. The
 * builder calls narrow a fault and return it for chaining. matches() then tests a command without
 * changing anything, while passes() and use() count down, so a caller asks matches() first, lets
 * the free passes run out and calls use() on a hit. wrongAnswer() makes its bytes from the answers
 * it is given and the stored seed.
 */
#include "SimFault.h"

#include <QRandomGenerator>

#include <iterator>

namespace {
constexpr SimFault::KindInfo kSimFaultKinds[] = {
    {SimFault::Busy, "busy", SimFault::Hits::Answer, HidError::None, true},
    {SimFault::Refuse, "refused", SimFault::Hits::Answer, HidError::None, true},
    {SimFault::NoAnswer, "bad status", SimFault::Hits::Answer, HidError::None, true},
    {SimFault::FailRead, "failed read", SimFault::Hits::Read, HidError::IoError, true},
    {SimFault::FailWrite, "failed write", SimFault::Hits::Write, HidError::IoError, true},
    // The previous answer may be a value the mouse could hold.
    {SimFault::Stale, "stale answer", SimFault::Hits::Answer, HidError::None, false},
    {SimFault::Unplug, "unplugged", SimFault::Hits::Write, HidError::DeviceGone, true},
    {SimFault::BadChecksum, "wrong checksum", SimFault::Hits::Acknowledgement, HidError::None,
     false},
    {SimFault::ShortReply, "short acknowledgement", SimFault::Hits::Acknowledgement, HidError::None,
     false},
    {SimFault::WrongNumber, "wrong packet number first", SimFault::Hits::Acknowledgement,
     HidError::None, false},
    // Its answer and seed are chosen by the test (tst_wronganswers).
    {SimFault::WrongAnswer, "wrong answer", SimFault::Hits::Answer, HidError::None, false},
    {SimFault::StallRead, "stalled read", SimFault::Hits::Read, HidError::Timeout, true},
    {SimFault::StallWrite, "stalled write", SimFault::Hits::Write, HidError::Timeout, true},
};

// Checks the rows against a running counter: a swapped row fails where it stands, and comparing
// the final count with KindCount catches a row left out at the end.
constexpr bool simFaultKindsInOrder()
{
    int kind = 0;
    for (const SimFault::KindInfo& row : kSimFaultKinds) {
        if (row.kind != kind++)
            return false;
    }
    return kind == SimFault::KindCount;
}
static_assert(simFaultKindsInOrder(), "one row per kind of fault, in the enumeration's order");
} // namespace

const QList<SimFault::KindInfo>& SimFault::kinds()
{
    static const QList<KindInfo> rows(std::begin(kSimFaultKinds), std::end(kSimFaultKinds));
    return rows;
}

SimFault::SimFault(Kind kind, int command, int times)
    : m_kind(kind), m_command(command), m_times(times)
{
}

SimFault& SimFault::atAddress(qint64 from, qint64 length)
{
    // A negative start leaves the fault unrestricted, since matches() reads it as any address; a
    // length below 1 counts as one byte.
    m_from = from;
    m_length = qMax<qint64>(1, length);
    return *this;
}

SimFault& SimFault::withBusyPolls(int polls)
{
    m_busyPolls = polls;
    return *this;
}

SimFault& SimFault::withStallMs(int ms)
{
    m_stallMs = qMax(0, ms);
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
    // Both ranges are half open, so ranges that merely meet do not overlap: a fault on [16, 20) is
    // hit by two bytes at 19 (end 21) but not by a read at 20.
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
    // kForever is negative, so it is not counted down and never reaches the 0 that isSpent() looks
    // for.
    if (m_times > 0)
        --m_times;
}

SimFault& SimFault::withAnswer(Answer answer, quint32 seed)
{
    m_answer = answer;
    m_seed = seed;
    return *this;
}

QByteArray SimFault::wrongAnswer(const QByteArray& good, const QByteArray& other, int header) const
{
    // A new generator on every call, so the same seed and arguments give the same bytes again.
    QRandomGenerator random(m_seed);
    const auto randomBytes = [&random](int n) {
        QByteArray bytes(qMax(0, n), 0);
        for (char& b : bytes)
            b = char(random.bounded(256));
        return bytes;
    };
    const int size = good.size();
    // The cut of Truncated stays below the full size: a 20-byte answer with a 4-byte header keeps
    // 1 to 5 bytes.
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
