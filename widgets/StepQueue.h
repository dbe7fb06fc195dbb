#pragma once
#include <QObject>
#include <QTimer>

#include <deque>
#include <functional>

// Work on the window's thread cut into steps that run one per turn of the
// event loop, so that frames, input and timers get through between them and
// no single turn holds the loop for the whole work: after a step, what it
// posted (its paint) and the timers that came due while it ran go first.
//
// What comes after the work must see it done: whoever handles such an
// event calls flush() first, which runs the steps still waiting, in order,
// at once; for a receiver of queued calls (a thread's reports), the queue
// does so itself before each (flushBeforeQueuedCallsTo). Steps still
// waiting when the queue is destroyed do not run.
//
// A step that only does ahead what a later one would otherwise do the first
// time (a warm-up: fonts loaded, pictures decoded) may be added as
// deferrable: it runs only in a turn of its own, never in a flush, which
// leaves it waiting in its place for the next turn. Nothing may depend on
// its having run. It may be cut into turns: while it returns true it takes
// the next turn again, ahead of the steps behind it.
//
// A queue made before what its steps touch exists is held (hold()) until
// that is built (release()): meanwhile it runs nothing, not even on
// flush(), and what is to run after the waiting steps (runAfterWaiting)
// waits with them.
class StepQueue : public QObject
{
    Q_OBJECT
public:
    explicit StepQueue(QObject* parent = nullptr);

    // Queues a step after those waiting; the first waits for the next turn
    // of the event loop, never runs at once.
    void add(std::function<void()> step);
    // Queues a deferrable step (see above) after those waiting; true from it:
    // it has more to do, in the next turn.
    void addDeferrable(std::function<bool()> step);
    // Runs every waiting step now, in order (those they add as well).
    void flush();
    bool isEmpty() const { return m_steps.empty(); }
    // Steps waiting that a flush would run (the deferrable ones left out).
    bool hasRequiredSteps() const;
    // Runs the step now, after the steps waiting; while the queue is held,
    // queues it after them instead.
    void runAfterWaiting(std::function<void()> step);
    // While held nothing runs; release() lets the waiting steps take their
    // turns, from the next turn of the event loop on (never at once).
    void hold();
    void release();
    bool isHeld() const { return m_held; }
    // Every queued call (a queued signal, a queued invokeMethod) to the
    // receiver, of this queue's thread, flushes the queue before it runs.
    void flushBeforeQueuedCallsTo(QObject* receiver);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Step
    {
        std::function<bool()> run; // a deferrable step: true while it has more to do
        bool deferrable = false;
    };
    void queue(Step step);
    void runNext();

    std::deque<Step> m_steps;
    bool m_held = false;
    // A zero-interval timer, not a posted call: its events take their turn
    // with the window system's and the paints, where posted calls would
    // all run in the same pass ahead of the paint that waits.
    QTimer m_turn;
};
