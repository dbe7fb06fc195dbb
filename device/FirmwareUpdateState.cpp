#include "FirmwareUpdateState.h"

#include "DeviceClock.h"

void FirmwareUpdateState::requestHandled()
{
    int pending = m_pending.load();
    while (pending > 0 && !m_pending.compare_exchange_weak(pending, pending - 1)) {
    }
}

void FirmwareUpdateState::setRunning(bool running)
{
    m_stepDeadline.store(0);
    m_running.store(running);
}

void FirmwareUpdateState::expectStepWithin(int ms)
{
    m_stepDeadline.store(deviceNowMs() + ms);
}
