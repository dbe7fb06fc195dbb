/*
 * Runs one firmware transfer per preparation: countRequest tells whether a request is within the
 * limit, prepare builds and wires the transfer, and slotUpdate starts it. Progress and result are
 * passed on as this object's own signals. The result handler also retires the transfer, so another
 * update needs prepare again.
 */
#include "FirmwareUpdateRunner.h"

#include "FwUpdate.h"
#include "LogHandler.h"
#include "ProductTable.h"

FirmwareUpdateRunner::FirmwareUpdateRunner(QObject* parent) : QObject(parent) {}

FirmwareUpdateRunner::~FirmwareUpdateRunner()
{
    delete m_transfer;
}

bool FirmwareUpdateRunner::countRequest()
{
    m_requests += 1;
    logInfo(QStringLiteral("UpdateTimes") + QString::number(m_requests));
    // The count is raised first, so request 35 still passes and 36 is refused; refused requests
    // count too.
    return m_requests <= kMaxUpdateAttempts;
}

void FirmwareUpdateRunner::prepare(const QString& modelKey)
{
    // Drops a transfer that was prepared but has not reported a result; after a result the pointer
    // is null and this does nothing.
    delete m_transfer;
    m_transfer = new FwUpdate;
    m_modelKey = modelKey;
    m_transfer->setStepDeadline(m_state->stepDeadline());
    const QString normalId = ProductTable::firmwareDeviceId(modelKey);
    if (!normalId.isEmpty())
        m_transfer->SetDeviceIds(normalId, ProductTable::firmwareUpdateModeDeviceId());
    FwUpdate* transfer = m_transfer;
    connect(transfer, &FwUpdate::sigPercent, this,
            [this](uint percent) { emit sigPercent(int(percent)); });
    connect(transfer, &FwUpdate::sigUpdateResult, this, [this, transfer](bool result) {
        // The transfer is still inside its slot: release it once that returns,
        // and never let a later slotUpdate reach it meanwhile.
        if (m_transfer == transfer)
            m_transfer = nullptr;
        transfer->deleteLater();
        emit sigResult(result);
    });
}

void FirmwareUpdateRunner::slotUpdate(QString path)
{
    if (m_transfer)
        m_transfer->slotUpdate(path);
}
