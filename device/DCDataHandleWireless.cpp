// A wireless mouse: its battery level, read on a timer and filtered, and the
// receiver's pairing.
#include "DCDataHandle.h"

#include "CurrentMouseType.h"
#include "DeviceValueCodes.h"
#include "MouseModels.h"

#include <QDebug>
#include <utility>

namespace {
const QString kActionPairingSucceeded = QStringLiteral("对码成功");
const QString kActionPairingFailed = QStringLiteral("对码失败");
} // namespace

void DCDataHandle::slot_GetBatteryPower()
{
    if (!m_manager || !m_isWireless)
        return;
    DWORD value = 0;
    if (!m_manager->GetBatteryPower(&value)) {
        qDebug() << "battery read failed";
        emit sig_BatteryPower(DeviceValueCodes::kBatteryNoReading);
        m_batteryFilter.requireSteadyReadings();
        batteryReadFailed();
        return;
    }
    if (m_answersStopped) {
        // It answers again (woken, switched on): the notice the battery
        // read gave goes.
        m_answersStopped = false;
        if (std::exchange(m_noticeFromBatteryRead, false))
            emit sig_RemoveReloadWidget();
    }
    if (skipBatteryFilter(CurrentMouseType, m_firmwareVersion))
        emit sig_BatteryPower(value);
    else
        FilterTheQuantityOfElectricCharge(value);
}

void DCDataHandle::batteryReadFailed()
{
    // A wireless mouse switched off or out of reach answers nothing: the
    // user learns it now, not at the next change. Once per outage, so that
    // a notice the user closed does not come back with every poll.
    if (m_answersStopped)
        return;
    warningReadOrWriteError();
    m_noticeFromBatteryRead = true;
}

void DCDataHandle::FilterTheQuantityOfElectricCharge(DWORD value)
{
    int shown = 0;
    if (m_batteryFilter.addReading(int(value), &shown))
        emit sig_BatteryPower(DWORD(shown));
}

// ------------------------------------------------------------------ pairing

BOOL DCDataHandle::SendCommandDONGLE(BYTE* data, int len)
{
    return m_pairing.sendCommand(data, len);
}

BOOL DCDataHandle::readWorkModel(int* mode)
{
    return m_pairing.readWorkMode(mode);
}

void DCDataHandle::slot_startCode()
{
    if (!m_pairing.start()) {
        emit sig_startCode(false);
        return;
    }
    emit sig_startTimer(kPairingTickMs);
    emit sig_startCode(true);
}

void DCDataHandle::slot_codetimerout()
{
    switch (m_pairing.tick()) {
    case ReceiverPairing::Tick::Failed:
        finishPairing(false);
        break;
    case ReceiverPairing::Tick::Paired:
        finishPairing(true);
        break;
    case ReceiverPairing::Tick::Waiting:
        break;
    }
}

void DCDataHandle::finishPairing(bool ok)
{
    emit sig_stopTimer();
    qDebug() << (ok ? "对码完成" : "对码失败");
    sendOperationEvent(ok ? kActionPairingSucceeded : kActionPairingFailed, modelKey());
    emit sig_finishCode(ok);
}

void DCDataHandle::slot_stopCode()
{
    emit sig_stopTimer();
    qDebug() << "停止对码";
}
