/*
 * Carries commands and answers between the program and the mouse as HID reports of fixed length.
 * exchange sends a command and lets poll ask for input reports until one says the command is done,
 * resending or polling on as the status byte in buf[0] directs. One deadline covers all attempts
 * of an exchange, and running past it is noted in HidAction, which the next exchange asks before
 * sending. The raw methods move single reports without status handling or retries. open must
 * succeed before any transfer can.
 */
#include "Kx860Transport.h"

#include "DeviceClock.h"
#include "FamilyCollections.h"
#include "HidAction.h"
#include "HidLink.h"
#include "ProgramLog.h"

#include <QDebug>
#include <cstring>

namespace {
const CollectionNeed& vendorNeed()
{
    // The need is copied into a static, so the returned reference stays valid after the list it
    // came from is gone. The list must not be empty, as first() requires an element.
    static const CollectionNeed need = FamilyCollections::needs(DeviceFamily::Kx860).first();
    return need;
}
} // namespace

bool Kx860Transport::open(USHORT usagePage, USHORT usage, const QString& id)
{
    m_device = HidLink::OpenHidDevice(usagePage, usage, id);
    if (!m_device)
        return false;
    // A collection of the right usage whose reports are not the protocol's
    // would fail every transfer: the device is not one this driver speaks.
    const QString shortfall = FamilyCollections::shortfall(m_device->info(), vendorNeed());
    if (!shortfall.isEmpty()) {
        qCDebug(programLog).noquote()
            << "OpenHidDevice:" << m_device->info().path << "has" << shortfall << "where"
            << FamilyCollections::describe(vendorNeed()) << "is needed";
        // Released only after the log line, which still reads the path from the device.
        m_device.reset();
        return false;
    }
    return true;
}

void Kx860Transport::close()
{
    if (m_device) {
        m_device.reset();
        qCDebug(programLog) << "UnInitDevice CloseHandle";
    }
}

int Kx860Transport::errorCode() const
{
    return m_device ? int(m_device->lastError()) : int(HidError::NotOpen);
}

void Kx860Transport::logFailedTransfer(const char* what) const
{
    qCDebug(programLog).noquote() << QString::asprintf("%s Failed, Error Code %d", what,
                                                       errorCode());
}

// The report is the id, the target byte and then the command. The unused rest stays zero, and the
// full report length is written however short the command is.
bool Kx860Transport::sendReport(const BYTE* cmd, UINT len, bool wired)
{
    if (!m_device || !cmd || len > kMaxCommandLength)
        return false;
    BYTE report[kReportLength] = {};
    report[0] = kReportId;
    report[1] = wired ? kTargetCable : kTargetReceiver;
    std::memcpy(report + 2, cmd, len);
    if (!m_device->writeOutputReport(report, kReportLength)) {
        logFailedTransfer("WriteFile");
        return false;
    }
    return true;
}

// Unlike sendReport this adds no target byte: the caller's bytes start right after the report id,
// which is why len may be at most one less than the report.
bool Kx860Transport::sendRawReport(const BYTE* bytes, UINT len)
{
    if (!m_device || !bytes || len > kReportLength - 1)
        return false;
    BYTE report[kReportLength] = {};
    report[0] = kReportId;
    std::memcpy(report + 1, bytes, len);
    if (!m_device->writeOutputReport(report, kReportLength)) {
        logFailedTransfer("WriteFile");
        return false;
    }
    return true;
}

bool Kx860Transport::receiveRawReport(BYTE* dst, UINT len)
{
    if (!dst || len > kReportLength)
        return false;
    BYTE buffer[kReportLength] = {kReportId};
    int delivered = 0;
    if (!HidLink::GetInputReport(m_device.get(), buffer, kReportLength, &delivered)) {
        logFailedTransfer("GetInputReport");
        return false;
    }
    // A report with fewer bytes than asked for is a failure, so dst is left untouched instead of
    // being filled up with padding.
    if (delivered < int(len)) {
        qCDebug(programLog) << "GetInputReport: a report of" << delivered << "bytes for" << len;
        return false;
    }
    std::memcpy(dst, buffer, len);
    return true;
}

// Returns the state that ended the polling, while buf keeps the last report copied, status byte
// included. heard is only ever set to true here, so it adds up over the attempts of one exchange.
// buf must have room for replyLen bytes.
Kx860Transport::PollAnswer Kx860Transport::poll(BYTE* buf, UINT replyLen, qint64 deadlineMs,
                                                bool* heard)
{
    for (int i = 0; i < kPollCount; ++i) {
        // A read the kernel held counts: its time is gone from the exchange's.
        if (deviceNowMs() >= deadlineMs)
            return PollTimedOut;
        deviceSleep(kPollIntervalMs);
        if (!m_device || replyLen > kReportLength)
            continue;
        BYTE buffer[kReportLength] = {kReportId};
        int delivered = 0;
        if (!HidLink::GetInputReport(m_device.get(), buffer, kReportLength, &delivered)) {
            logFailedTransfer("GetInputReport");
            // A cancelled request ends the polling at once; other failures only use up one round.
            if (m_device->lastError() == HidError::Cancelled)
                return PollCancelled;
            continue;
        }
        if (delivered < 1)
            continue;
        *heard = true;
        // Only a finished answer has to be complete. A shorter report with another status is still
        // copied for its first byte, with zeros from the cleared buffer behind it.
        if (buffer[0] == PollDone && delivered < int(replyLen)) {
            qCDebug(programLog) << "GetInputReport: an answer of" << delivered << "bytes for"
                                << replyLen;
            return PollShort;
        }
        std::memcpy(buf, buffer, replyLen);
        if (buffer[0] == PollDone)
            return PollDone;
        if (buffer[0] == PollRefused)
            return PollRefused;
    }
    // Reached when the rounds run out without a final status. If no report came, buf[0] is
    // unchanged; otherwise it holds the last status, and exchange chooses its next step by that
    // byte.
    return PollNoAnswer;
}

bool Kx860Transport::exchange(BYTE* buf, UINT sendLen, UINT replyLen, bool wired)
{
    if (!buf || sendLen > kMaxCommandLength)
        return false;
    // buf serves for both command and answer, so the command is copied aside: polling overwrites
    // buf, and a resend needs the original bytes. buf must hold the longer of sendLen and
    // replyLen.
    BYTE command[kMaxCommandLength] = {};
    std::memcpy(command, buf, sendLen);
    // Cleared so that the command's own first byte is not taken for a status by the loop or, after
    // a failure, by the caller.
    buf[0] = 0;
    if (HidAction::deviceSilent()) {
        qCDebug(programLog).noquote()
            << QString::asprintf("write func: %d not sent: the mouse did not answer the action's "
                                 "earlier command",
                                 command[0]);
        return false;
    }
    const qint64 deadline = deviceNowMs() + kExchangeDeadlineMs;
    bool heard = false; // a report of the device came
    bool timedOut = false;
    for (int attempt = 0; attempt < kAttemptCount; ++attempt) {
        qCDebug(programLog) << "ReapeatCount:" << attempt << buf[0] << kAttemptCount;
        if (deviceNowMs() >= deadline) {
            timedOut = true;
            break;
        }
        PollAnswer answer;
        if (buf[0] == PollRefused) {
            qCDebug(programLog).noquote() << QString::asprintf("write func: %d", command[0]);
            if (!sendReport(command, sendLen, wired)) {
                qCDebug(programLog) << "wFunc error";
                if (m_device && m_device->lastError() == HidError::Cancelled)
                    return false;
                // buf[0] is unchanged after a failed send, so the next attempt sends the command
                // again.
                continue;
            }
            answer = poll(buf, replyLen, deadline, &heard);
        } else if (buf[0] == PollNoAnswer) {
            // The mouse already has the command here, so this attempt only goes on listening and
            // does not send it twice.
            answer = poll(buf, replyLen, deadline, &heard);
        } else {
            continue;
        }
        if (answer == PollDone)
            return true;
        // Neither case is retried or noted as silence: a short answer shows that the mouse did
        // reply, and a cancelled request says nothing about it.
        if (answer == PollShort || answer == PollCancelled)
            return false;
        if (answer == PollTimedOut) {
            timedOut = true;
            break;
        }
    }
    if (buf[0] == PollDone)
        return true;
    // Out of time: the mouse let its requests be held, or kept busy. One
    // whose requests fail at once is not silent: its next command (a
    // restore of what a failed change began) is tried.
    if (timedOut) {
        qCDebug(programLog).noquote()
            << QString::asprintf("write func: %d: %s within %d ms", command[0],
                                 heard ? "no answer done" : "no report", kExchangeDeadlineMs);
        HidAction::noteSilentDevice();
    }
    return false;
}
