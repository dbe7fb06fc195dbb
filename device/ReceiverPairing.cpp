/*
 * Talks to a wireless receiver through its driver: commands go through acknowledged, which sends
 * the bytes and polls for the reply. start sends the enter command and then a new address, and
 * must come before tick, since it resets the tick count and start time that tick measures against.
 * Each tick within the limits asks for the work mode and turns the answer into waiting, paired or
 * failed. The driver is borrowed, and without one no command is sent.
 */
#include "ReceiverPairing.h"

#include "DeviceClock.h"
#include "HidCancel.h"
#include "ProgramLog.h"
#include "USBDriver860.h"

#include <QDebug>
#include <QRandomGenerator>
#include <QTime>
#include <algorithm>
#include <iterator>

namespace {
const BYTE kCommandEnterPairing[] = {0xA0, 0x81};
const BYTE kCommandLeavePairing[] = {0xA1, 0x81};
const BYTE kCommandWorkMode[] = {0xA7};

// The pairing address: seeded with the seconds since midnight, 15 bits wide,
// sent as four bytes little-endian (the upper two always 0).
quint32 pairingAddress()
{
    // The seed runs from 0 at midnight to 86399, and two calls within the same second give the
    // same address.
    const int seconds = QTime(0, 0).secsTo(QTime::currentTime());
    QRandomGenerator generator{quint32(seconds)};
    return generator.generate() & 0x7FFF;
}
} // namespace

bool ReceiverPairing::acknowledged(const BYTE* data, int len, int* value)
{
    const qint64 deadline = deviceNowMs() + kAckDeadlineMs;
    if (!m_receiver->SendRawReport(data, UINT(len))) {
        qCDebug(programLog) << "SendCommandDONGLE write Failed";
        return false;
    }
    for (int poll = 0; poll < kAckPolls; ++poll) {
        // A write or read the kernel held counts; a thread that is ending
        // waits no more.
        if (deviceNowMs() >= deadline || HidCancel::isCancelled()) {
            qCDebug(programLog) << "GetCommand ACK: no acknowledgement within" << kAckDeadlineMs
                                << "ms";
            return false;
        }
        // The pause comes before the read, giving the receiver 50 ms to answer even the first
        // time.
        deviceSleep(kAckPollMs);
        BYTE reply[2] = {0, 0}; // a failed read must not look like an acknowledgement
        // A reply of 1, 0 to the work-mode query is an acknowledgement with value 0; a first byte
        // other than 1 only uses up one poll.
        if (m_receiver->ReceiveRawReport(reply, 2) && reply[0] == 1) {
            *value = reply[1];
            return true;
        }
    }
    return false;
}

bool ReceiverPairing::sendCommand(BYTE* data, int len)
{
    if (!m_receiver)
        return false;
    int value = 0;
    if (acknowledged(data, len, &value)) {
        qCDebug(programLog) << "GetCommand ACK == 1 OK";
        return true;
    }
    qCDebug(programLog) << "GetCommand ACK != 1 Failed";
    return false;
}

bool ReceiverPairing::readWorkMode(int* mode)
{
    // Without an acknowledgement *mode keeps what the caller put there, so only a true result
    // makes it meaningful.
    if (m_receiver && acknowledged(kCommandWorkMode, int(sizeof kCommandWorkMode), mode))
        return true;
    qCDebug(programLog) << "readWorkModel failed";
    return false;
}

bool ReceiverPairing::start()
{
    m_ticks = 0;
    m_startedAtMs = deviceNowMs();
    if (!m_receiver)
        return false;
    // sendCommand takes a writable buffer, so the constant bytes are copied to a local array.
    BYTE enter[sizeof kCommandEnterPairing];
    std::copy(std::begin(kCommandEnterPairing), std::end(kCommandEnterPairing), enter);
    if (!sendCommand(enter, int(sizeof enter)))
        return false;
    qCDebug(programLog) << "进入对码模式";
    const quint32 address = pairingAddress();
    qCDebug(programLog) << "addr:" << QString::number(address, 16);
    // The low byte goes first: address 0x1234 is sent as A1 8F 34 12 00 00.
    BYTE setAddress[6] = {0xA1,
                          0x8F,
                          BYTE(address & 0xFF),
                          BYTE((address >> 8) & 0xFF),
                          BYTE((address >> 16) & 0xFF),
                          BYTE((address >> 24) & 0xFF)};
    if (!sendCommand(setAddress, int(sizeof setAddress)))
        return false;
    qCDebug(programLog) << "写RF成功";
    return true;
}

ReceiverPairing::Tick ReceiverPairing::tick()
{
    ++m_ticks;
    // Checked before the query, so the 200th tick fails without asking the receiver, as does one
    // that comes 20000 ms or more after start.
    if (m_ticks == kTickLimit || deviceNowMs() - m_startedAtMs >= kPairingTimeMs)
        return Tick::Failed;
    int mode = 0;
    if (!readWorkMode(&mode))
        return Tick::Failed;
    return mode == 0 ? Tick::Paired : Tick::Waiting;
}

void ReceiverPairing::sendMismatchCommands()
{
    BYTE enter[sizeof kCommandEnterPairing];
    std::copy(std::begin(kCommandEnterPairing), std::end(kCommandEnterPairing), enter);
    qCDebug(programLog) << "checkReceiverMatchesMouse A0 81"
                        << sendCommand(enter, int(sizeof enter));
    BYTE leave[sizeof kCommandLeavePairing];
    std::copy(std::begin(kCommandLeavePairing), std::end(kCommandLeavePairing), leave);
    qCDebug(programLog) << "checkReceiverMatchesMouse A1 81"
                        << sendCommand(leave, int(sizeof leave));
}
