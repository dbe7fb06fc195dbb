/*
 * Keeps the update's state in atomics so that other threads can ask about it while the device
 * thread moves it from begin through noteResult to end.
 */
#include "FirmwareUpdateState.h"

#include "DeviceClock.h"

FirmwareUpdateState::FirmwareUpdateState()
{
    qRegisterMetaType<FirmwareUpdateState::Result>();
}

void FirmwareUpdateState::requestHandled()
{
    int pending = m_pending.load();
    // A failed exchange reloads pending, so a concurrent announceRequest is not lost; at 0 nothing
    // is subtracted, which keeps the count from going negative.
    while (pending > 0 && !m_pending.compare_exchange_weak(pending, pending - 1)) {
    }
}

bool FirmwareUpdateState::begin()
{
    requestHandled();
    if (m_running.load())
        return false;
    m_result = Result::NotRun;
    m_stepDeadline.store(0);
    m_running.store(true);
    return true;
}

void FirmwareUpdateState::noteResult(bool done)
{
    m_result = done ? Result::Done : Result::Failed;
}

void FirmwareUpdateState::end()
{
    if (!m_running.load())
        return;
    // Cleared before ended is emitted, so a listener called directly already sees isRunning as
    // false.
    m_stepDeadline.store(0);
    m_running.store(false);
    emit ended(m_result);
}

void FirmwareUpdateState::expectStepWithin(int ms)
{
    m_stepDeadline.store(deviceNowMs() + ms);
}
