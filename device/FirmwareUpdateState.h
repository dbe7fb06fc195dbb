#pragma once
// The firmware update's life, held once: whether an update is asked for or
// runs, by which device-clock moment the step it runs ends at the latest,
// and its end, announced once with its result. Every other part listens to
// it: the controller starts and ends it (begin, end) and asks it whether an
// update runs; the window's waiting exit, the update's dialog and the busy
// notice hear its end (ended). Shared: the window keeps it past the
// controller, which the device thread deletes as it ends, so that the wait
// for that end still asks it safely.
#include <QObject>
#include <QtGlobal>
#include <atomic>

class FirmwareUpdateState : public QObject
{
    Q_OBJECT
public:
    enum class Result
    {
        Done,   // the mouse took the new firmware
        Failed, // the transfer reported a failure
        NotRun, // the request was refused before any transfer (too many
                // attempts, a receiver), or the transfer reported nothing
    };
    Q_ENUM(Result)

    FirmwareUpdateState();

    // Any thread: an update request is on its way to the device thread (the
    // window tells it as it sends one); taken back by the controller as it
    // handles the request (begin). A close meanwhile waits for it.
    void announceRequest() { m_pending.fetch_add(1); }
    // Any thread: a request is on its way or an update runs.
    bool isBusy() const { return m_pending.load() > 0 || m_running.load(); }
    // Any thread: an update runs (from begin to end).
    bool isRunning() const { return m_running.load(); }

    // Device thread: a request is handled. It starts the update, or, while
    // one runs already (a request made from inside it), is no second update:
    // false, and nothing starts.
    bool begin();
    // Device thread: the transfer's result, as it reports it.
    void noteResult(bool done);
    // Device thread: the update begun is over; ended is announced once.
    void end();

    // Any thread: the device-clock moment by which the running step ends at
    // the latest; 0 while no transfer runs.
    qint64 stepDeadlineMs() const { return m_stepDeadline.load(); }
    // Device thread: the running step ends within ms.
    void expectStepWithin(int ms);
    // The deadline itself, which the transfer publishes before each step.
    std::atomic<qint64>* stepDeadline() { return &m_stepDeadline; }

signals:
    // Once an update, at its end (from the device thread: queued to the
    // window's listeners).
    void ended(FirmwareUpdateState::Result result);

private:
    void requestHandled();

    std::atomic<int> m_pending{0};
    std::atomic<bool> m_running{false};
    std::atomic<qint64> m_stepDeadline{0};
    Result m_result = Result::NotRun; // device thread, between begin and end
};
