#pragma once
// What another thread may ask of the firmware update while the device thread
// is busy (the window's exit, which must not cut an update): whether an
// update is asked for or runs, and by which device-clock moment the step it
// runs ends at the latest. Shared: the window keeps it past the controller,
// which the device thread deletes as it ends, so that the wait for that end
// still asks it safely.
#include <QtGlobal>
#include <atomic>

class FirmwareUpdateState
{
public:
    // Any thread: an update request is on its way to the device thread (the
    // window tells it as it sends one); taken back by the controller as it
    // handles the request (requestHandled). A close meanwhile waits for it.
    void announceRequest() { m_pending.fetch_add(1); }
    void requestHandled();
    // Any thread: a request is on its way or an update runs.
    bool isBusy() const { return m_pending.load() > 0 || m_running.load(); }
    // Device thread: the update runs between these two.
    void setRunning(bool running);
    // Any thread: the device-clock moment by which the running step ends at
    // the latest; 0 while no transfer runs.
    qint64 stepDeadlineMs() const { return m_stepDeadline.load(); }
    // Device thread: the running step ends within ms.
    void expectStepWithin(int ms);
    // The deadline itself, which the transfer publishes before each step.
    std::atomic<qint64>* stepDeadline() { return &m_stepDeadline; }

private:
    std::atomic<int> m_pending{0};
    std::atomic<bool> m_running{false};
    std::atomic<qint64> m_stepDeadline{0};
};
