#include "FirmwareUpdateWatch.h"

#include "ProgramLog.h"

#include <QDebug>

FirmwareUpdateWatch::FirmwareUpdateWatch(std::shared_ptr<FirmwareUpdateState> state,
                                         QObject* parent)
    : QObject(parent), m_state(std::move(state))
{
    // Told on the device thread, heard on this one.
    connect(m_state.get(), &FirmwareUpdateState::ended, this, &FirmwareUpdateWatch::onEnded,
            Qt::QueuedConnection);
}

bool FirmwareUpdateWatch::busy() const
{
    return m_controllerRuns && m_state->isBusy();
}

bool FirmwareUpdateWatch::holdEnd()
{
    if (!busy())
        return false;
    // The update is never cut: the program ends once it is over.
    m_endAfterUpdate = true;
    emit waiting();
    return true;
}

void FirmwareUpdateWatch::onEnded(FirmwareUpdateState::Result result)
{
    qCDebug(programLog) << "firmware update ended" << result;
    emit ended(result);
    // A request sent since keeps the update busy: its own end follows.
    if (m_endAfterUpdate && !busy())
        emit endNow();
}
