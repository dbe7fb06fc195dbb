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
    queue({[step = std::move(step)] {
               step();
               return false;
           },
           false});
}

void StepQueue::addDeferrable(std::function<bool()> step)
{
    queue({std::move(step), true});
}

void StepQueue::queue(Step step)
{
    m_steps.push_back(std::move(step));
    if (!m_held && !m_turn.isActive())
        m_turn.start();
}

bool StepQueue::hasRequiredSteps() const
{
    for (const Step& step : m_steps)
        if (!step.deferrable)
            return true;
    return false;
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
    // Those a step adds meanwhile go behind the ones put aside, in order.
    std::deque<Step> putAside;
    while (!m_steps.empty()) {
        Step step = std::move(m_steps.front());
        m_steps.pop_front();
        if (step.deferrable) {
            putAside.push_back(std::move(step));
            continue;
        }
        step.run();
    }
    if (putAside.empty())
        return;
    m_steps = std::move(putAside);
    if (!m_held && !m_turn.isActive())
        m_turn.start();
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
    Step step = std::move(m_steps.front());
    m_steps.pop_front();
    if (step.run() && step.deferrable)
        m_steps.push_front(std::move(step));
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
