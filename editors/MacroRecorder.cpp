#include "MacroRecorder.h"

#include "MacroEventClock.h"
#include "MacroEventRows.h"
#include "ProgramLog.h"

#include <QDebug>

namespace {
constexpr int kPressed = 0;
constexpr int kReleased = 1;
// What a release costs when it closes the recording at once (no delay).
constexpr int kClosingReleaseBytes = 3;
} // namespace

void MacroRecorder::start()
{
    m_running = true;
    m_firstEvent = true;
    m_length = 0;
    m_held.clear();
}

MacroRecorder::Step MacroRecorder::press(int code)
{
    if (!m_running || m_held.contains(code))
        return {};
    return record(code, kPressed);
}

MacroRecorder::Step MacroRecorder::release(int code)
{
    if (!m_running || !m_held.contains(code))
        return {};
    return record(code, kReleased);
}

bool MacroRecorder::fits(int length, int heldAfter) const
{
    return length + heldAfter * kClosingReleaseBytes < MacroRows::kLengthLimit;
}

MacroRecorder::Step MacroRecorder::record(int code, int state)
{
    Step step;
    int gap = -1;
    int cost = MacroRows::nodeLength(0); // the first event: no gap before it
    if (m_firstEvent) {
        m_clock.start();
    } else {
        gap = MacroRows::cappedDelay(int(qMin<qint64>(m_clock.restart(), MacroRows::kMaxDelayMs)));
        // The gap becomes the delay after the event before; the new event
        // ends the macro with none after it.
        cost = MacroRows::nodeLength(gap);
    }
    const int heldAfter = m_held.size() + (state == kPressed ? 1 : -1);
    if (!fits(m_length + cost, heldAfter)) {
        qCDebug(programLog) << "MacroNodeIsTooLong " << m_length + cost;
        step.rows = stop();
        step.limitReached = true;
        return step;
    }
    m_firstEvent = false;
    m_length += cost;
    if (gap >= 0)
        step.rows << MacroRows::delayRow(gap);
    step.rows << MacroRows::keyRow(code, state);
    if (state == kPressed)
        m_held << code;
    else
        m_held.removeOne(code);
    return step;
}

QList<MacroNode> MacroRecorder::stop()
{
    QList<MacroNode> rows;
    if (!m_running)
        return rows;
    while (!m_held.isEmpty()) {
        rows << MacroRows::keyRow(m_held.takeLast(), kReleased);
        m_length += kClosingReleaseBytes;
    }
    m_running = false;
    return rows;
}
