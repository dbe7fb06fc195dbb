#include "StepQueue.h"

#include <QEvent>

#include <utility>

StepQueue::StepQueue(QObject* parent) : QObject(parent)
{
    m_turn.setInterval(0);
    m_turn.setSingleShot(true);
    connect(&m_turn, &QTimer::timeout, this, &StepQueue::runNext);
}

void StepQueue::add(std::function<void()> step)
{
    m_steps.push_back(std::move(step));
    if (!m_held && !m_turn.isActive())
        m_turn.start();
}

void StepQueue::runAfterWaiting(std::function<void()> step)
{
    if (m_held) {
        add(std::move(step));
        return;
    }
    flush();
    step();
}

void StepQueue::hold()
{
    m_held = true;
    m_turn.stop();
}

void StepQueue::release()
{
    m_held = false;
    if (!m_steps.empty() && !m_turn.isActive())
        m_turn.start();
}

void StepQueue::flush()
{
    if (m_held)
        return;
    m_turn.stop();
    while (!m_steps.empty()) {
        std::function<void()> step = std::move(m_steps.front());
        m_steps.pop_front();
        step();
    }
}

void StepQueue::flushBeforeQueuedCallsTo(QObject* receiver)
{
    receiver->installEventFilter(this);
}

bool StepQueue::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MetaCall)
        flush();
    return QObject::eventFilter(watched, event);
}

void StepQueue::runNext()
{
    if (m_held || m_steps.empty())
        return;
    std::function<void()> step = std::move(m_steps.front());
    m_steps.pop_front();
    step();
    // The next step waits for what this one caused (its paint, posted
    // meanwhile) and for every timer that came due while it ran: the turn
    // is taken only once the calls posted so far have run, so that two
    // steps never share a pass of the loop with a frame between them.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_held && !m_steps.empty() && !m_turn.isActive())
                m_turn.start();
        },
        Qt::QueuedConnection);
}
