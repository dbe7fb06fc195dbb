#include "FirmwareUpdateRunner.h"

#include "FwUpdate.h"
#include "LogHandler.h"

namespace {
// The device id of each model in normal mode; the update-mode id is the same
// for all of them. Keys are compared exactly, in this order.
struct FirmwareDeviceIds
{
    const char* modelKey;
    const char* normalId;
};
const FirmwareDeviceIds kFirmwareDeviceIds[] = {
    {"kx860", "VID_3F7C&PID_4130"},   {"kx560", "VID_3F7C&PID_4132"},
    {"kx860c", "VID_3F7C&PID_4137"},  {"kx860q", "VID_3F7C&PID_4138"},
    {"kx560q", "VID_3F7C&PID_413a"},  {"kx560c", "VID_3F7C&PID_4139"},
    {"kx860eu", "VID_3F7C&PID_413b"},
};
} // namespace

FirmwareUpdateRunner::FirmwareUpdateRunner(QObject* parent) : QObject(parent) {}

FirmwareUpdateRunner::~FirmwareUpdateRunner()
{
    delete m_transfer;
}

bool FirmwareUpdateRunner::countRequest()
{
    m_requests += 1;
    logInfo(QStringLiteral("UpdateTimes") + QString::number(m_requests));
    return m_requests <= kMaxUpdateAttempts;
}

QString FirmwareUpdateRunner::normalDeviceId(const QString& modelKey)
{
    for (const FirmwareDeviceIds& row : kFirmwareDeviceIds) {
        if (modelKey == QLatin1String(row.modelKey))
            return QString::fromLatin1(row.normalId);
    }
    return QString();
}

QString FirmwareUpdateRunner::updateModeDeviceId()
{
    return QStringLiteral("VID_3F7C&PID_3000");
}

void FirmwareUpdateRunner::prepare(const QString& modelKey)
{
    delete m_transfer;
    m_transfer = new FwUpdate;
    m_modelKey = modelKey;
    const QString normalId = normalDeviceId(modelKey);
    if (!normalId.isEmpty())
        m_transfer->SetDeviceIds(normalId, updateModeDeviceId());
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
