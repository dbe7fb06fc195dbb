#include "Kx860Transport.h"

#include "DeviceClock.h"
#include "HidLink.h"
#include "ProgramLog.h"

#include <QDebug>
#include <cstring>

bool Kx860Transport::open(USHORT usagePage, USHORT usage, const QString& id)
{
    m_device = HidLink::OpenHidDevice(usagePage, usage, id);
    return bool(m_device);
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

bool Kx860Transport::sendReport(const BYTE* cmd, UINT len, bool wired)
{
    if (!m_device || !cmd || len > kMaxCommandLength)
        return false;
    BYTE report[kReportLength] = {};
    report[0] = kReportId;
    report[1] = wired ? kTargetCable : kTargetReceiver;
    std::memcpy(report + 2, cmd, len);
    if (!m_device->writeOutputReport(report, kReportLength)) {
        qCDebug(programLog).noquote()
            << QString::asprintf("WriteFile Failed, Error Code %d\n", errorCode());
        return false;
    }
    return true;
}

bool Kx860Transport::sendRawReport(const BYTE* bytes, UINT len)
{
    if (!m_device || !bytes || len > kReportLength - 1)
        return false;
    BYTE report[kReportLength] = {};
    report[0] = kReportId;
    std::memcpy(report + 1, bytes, len);
    if (!m_device->writeOutputReport(report, kReportLength)) {
        qCDebug(programLog).noquote()
            << QString::asprintf("WriteFile Failed, Error Code %d\n", errorCode());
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
        qCDebug(programLog).noquote()
            << QString::asprintf("GetInputReport Failed, Error Code %d\n", errorCode());
        return false;
    }
    if (delivered < int(len)) {
        qCDebug(programLog) << "GetInputReport: a report of" << delivered << "bytes for" << len;
        return false;
    }
    std::memcpy(dst, buffer, len);
    return true;
}

Kx860Transport::PollAnswer Kx860Transport::poll(BYTE* buf, UINT replyLen)
{
    for (int i = 0; i < m_pollCount; ++i) {
        deviceSleep(m_pollInterval);
        if (!m_device || replyLen > kReportLength)
            continue;
        BYTE buffer[kReportLength] = {kReportId};
        int delivered = 0;
        if (!HidLink::GetInputReport(m_device.get(), buffer, kReportLength, &delivered)) {
            qCDebug(programLog).noquote()
                << QString::asprintf("GetInputReport Failed, Error Code %d\n", errorCode());
            continue;
        }
        if (delivered < 1)
            continue;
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
    return PollNoAnswer;
}

bool Kx860Transport::exchange(BYTE* buf, UINT sendLen, UINT replyLen, bool wired)
{
    if (!buf || sendLen > kMaxCommandLength)
        return false;
    BYTE command[kMaxCommandLength] = {};
    std::memcpy(command, buf, sendLen);
    buf[0] = 0;
    for (int attempt = 0; attempt < m_attemptCount; ++attempt) {
        qCDebug(programLog) << "ReapeatCount:" << attempt << buf[0] << m_attemptCount;
        PollAnswer answer;
        if (buf[0] == PollRefused) {
            qCDebug(programLog).noquote() << QString::asprintf("write func: %d", command[0]);
            if (!sendReport(command, sendLen, wired)) {
                qCDebug(programLog) << "wFunc error";
                continue;
            }
            answer = poll(buf, replyLen);
        } else if (buf[0] == PollNoAnswer) {
            answer = poll(buf, replyLen);
        } else {
            continue;
        }
        if (answer == PollDone)
            return true;
        if (answer == PollShort)
            return false;
    }
    return buf[0] == PollDone;
}
