// A wireless mouse: its battery level, read on a timer and filtered, and the
// receiver's pairing.
#include "DCDataHandle.h"

#include "CurrentMouseType.h"
#include "Kx860ValueCodes.h"
#include "MouseModels.h"

#include <QDebug>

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
        qDebug() << "啥玩意";
        emit sig_BatteryPower(Kx860ValueCodes::kBatteryNoReading);
        m_batteryFilter.requireSteadyReadings();
        return;
    }
    if (skipBatteryFilter(CurrentMouseType, m_firmwareVersion))
        emit sig_BatteryPower(value);
    else
        FilterTheQuantityOfElectricCharge(value);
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
