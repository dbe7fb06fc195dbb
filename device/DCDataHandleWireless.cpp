// A wireless mouse: its battery level, read on a timer and filtered, the mouse
// answering again, and the receiver's pairing. Calls Open (a mouse that
// answers again is read whole), Pages and
// DCDataHandle.cpp.
#include "DCDataHandle.h"

#include "DeviceValueCodes.h"
#include "MouseModels.h"
#include "ProgramLog.h"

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
        qCDebug(programLog) << "battery read failed";
        emit sig_BatteryPower(DeviceValueCodes::kBatteryNoReading);
        m_batteryFilter.requireSteadyReadings();
        batteryReadFailed();
        return;
    }
    if (m_answersStopped) {
        // A mouse seen not answering since the warning (switched off, out
        // of reach) answers again; one that answered all along (a write it
        // refused) keeps the notice until the user acts on it.
        if (m_noticeFromBatteryRead)
            mouseAnswersAgain();
        else
            m_answersStopped = false;
    }
    if (skipBatteryFilter(mouseType(), m_firmwareVersion))
        emit sig_BatteryPower(value);
    else
        FilterTheQuantityOfElectricCharge(value);
}

void DCDataHandle::mouseAnswersAgain()
{
    // It answers again (woken, switched on): the notice goes, whichever
    // request gave it, as after a plain off and on.
    m_answersStopped = false;
    m_noticeFromBatteryRead = false;
    emit sig_RemoveReloadWidget();
    const LoadingCover cover(this);
    USBDriverManger::MirrorSteps steps;
    if (!mirrorInStep(&steps))
        return;
    // An unread mirror was read whole, matched against the stored
    // configurations (the question when none matches), the pages filled.
    if (steps.reads)
        return;
    if (!steps.rewrites) {
        // Only reads failed, but while it did not answer the mouse may have
        // been changed elsewhere (on its cable at another computer): it is
        // read whole and matched again, as at an open.
        static_cast<void>(readProfile()); // it warns itself when the read fails
        return;
    }
    // A change or a switch went in part-way: it is finished now, and the
    // pages and the current configuration (marked as the mirror was brought
    // in step) show what the mouse then holds.
    refreshAllPages();
    keepMirroredPageValues();
}

void DCDataHandle::batteryReadFailed()
{
    // A wireless mouse switched off or out of reach answers nothing: the
    // user learns it now, not at the next change. Once per outage, so that
    // a notice the user closed does not come back with every poll.
    const bool warned = m_answersStopped;
    if (!warned)
        warningReadOrWriteError();
    // The notice (this one or one a request gave before) goes once the
    // mouse answers again.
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
    qCDebug(programLog) << (ok ? "对码完成" : "对码失败");
    sendOperationEvent(ok ? kActionPairingSucceeded : kActionPairingFailed, modelKey());
    emit sig_finishCode(ok);
}

void DCDataHandle::slot_stopCode()
{
    emit sig_stopTimer();
    qCDebug(programLog) << "停止对码";
}
