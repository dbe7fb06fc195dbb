// A firmware update: the transfer run and its result reported. Calls
// DCDataHandle.cpp.
#include "DCDataHandle.h"

#include "AnalyticsEventNames.h"
#include "DeviceClock.h"
#include "LogHandler.h"
#include "ProgramLog.h"
#include "WarningType.h"

#include <QDebug>

namespace {
const QString kActionFirmwareResult = QStringLiteral("固件更新结果");
constexpr int kUpdateResultSettleMs = 500;
constexpr int kUpdateRestartSettleMs = 100;
} // namespace

void DCDataHandle::slot_UpdateFirmwareTalvo(QString path, QString mouseType)
{
    // One request, one transfer: a request made while one runs (from inside
    // it) is not a second update.
    FirmwareUpdateState& update = *m_firmwareRunner->state();
    if (!update.begin()) {
        logInfo(QStringLiteral("firmware update request ignored: an update runs"));
        return;
    }
    qCDebug(programLog) << "slot_UpdateFirmwareTalvo" << mouseType << path;
    if (!m_firmwareRunner->countRequest()) {
        emit sig_ShowWarningDialog(Warning::TooManyUpdateAttempts);
    } else {
        emit sig_StopCheckDeviceTimer();
        if (m_isWireless) {
            // No update over the receiver.
            emit sig_StartCheckDeviceTimer();
            emit sig_CloseUpdateMouseDialog();
            emit sig_ShowWarningDialog(Warning::NoUpdateThroughReceiver);
        } else {
            runFirmwareUpdate(path, mouseType);
        }
    }
    // The one end of the update, told with its result (none: refused
    // before a transfer, or no transfer reported one).
    update.end();
}

void DCDataHandle::runFirmwareUpdate(QString path, QString modelKey)
{
    qCDebug(programLog) << "FirmwareUpdate" << path;
    emit sig_ShowWarningDialog(Warning::FirmwareTransferRunning);
    m_firmwareRunner->prepare(modelKey);
    m_firmwareUpdated = false;
    // The transfer lives on this thread: it runs inside this emit.
    emit sig_Update(path);
    if (m_firmwareUpdated)
        return;
    // The transfer may have switched the mouse into its boot loader and back
    // (or the user pulled the cable meanwhile): the connection opened before
    // it may be gone, and the mouse would answer nothing through it. It is
    // let go, and the mouse opened anew once the poller finds it.
    dropManager();
    m_openProductId = 0;
    emit sig_ReportPresenceAgain();
}

void DCDataHandle::onFirmwarePercent(int percent)
{
    qCDebug(programLog) << percent;
    logInfo(QString::number(percent));
    emit sig_ProcessVaule(percent);
}

void DCDataHandle::FirmWareUpdateResult(bool result)
{
    qCDebug(programLog) << "FirmWareUpdateResult" << result;
    m_firmwareRunner->state()->expectStepWithin(kUpdateResultSettleMs + kUpdateRestartSettleMs);
    deviceSleep(kUpdateResultSettleMs);
    // The update's state ends it, with this result, once the request is
    // done (slot_UpdateFirmwareTalvo): the settle after it still belongs to
    // the update, which no exit and no second request may cut.
    m_firmwareRunner->state()->noteResult(result);
    emit sig_closeUpdatingWidget();
    m_firmwareUpdated = result;
    if (result) {
        logInfo(QStringLiteral("firmWareUpdateResult TRUE"));
        emit sig_ShowWarningDialog(Warning::FirmwareUpdateDone);
        emit sig_CloseUpdateMouseDialog();
        sendOperationEvent(kActionFirmwareResult, GA_SUCCESS + "_" + m_firmwareRunner->modelKey());
    } else {
        logInfo(QStringLiteral("firmWareUpdateResult FALSE"));
        emit sig_ShowWarningDialog(Warning::FirmwareUpdateFailed);
        sendOperationEvent(kActionFirmwareResult, GA_FAILURE + "_" + m_firmwareRunner->modelKey());
    }
    emit sig_StartCheckDeviceTimer();
    deviceSleep(kUpdateRestartSettleMs);
}
