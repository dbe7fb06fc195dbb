/*
 * Answers reports sent to a simulated wireless receiver, either itself or by relaying to the mouse
 * it shares ownership of. onOutputReport picks the route by the target byte and leaves the outcome
 * in m_forwarding, m_ownAnswer and m_ownBusyLeft; later input reports read that outcome through
 * replyLocked and then take the receiver's own layout. A host must therefore write a command
 * before it polls for its reply. Pairing state lives beside this: m_reachesMouse gates relaying,
 * while m_pairedMouseProductId is what a product-id read reports. The public accessors lock
 * m_mutex, but the report handlers and their helpers do not lock it themselves.
 */
#include "SimKx860Receiver.h"

#include "SimBytes.h"
#include "SimStateFile.h"

#include <QtEndian>

namespace {
struct ReceiverPair
{
    USHORT receiver;
    USHORT mouse;
};
const ReceiverPair kReceiverPairs[] = {{0x1804, 0x4130}, {0x180a, 0x4137}, {0x180b, 0x4138},
                                       {0x180c, 0x4139}, {0x180d, 0x413a}, {0x180f, 0x413b},
                                       {0x4133, 0x4132}};
} // namespace

// The members initialise in declaration order, so m_mouse is filled before the paired id is read
// from it; the mouse parameter has been moved from by then and must not be used. The initial
// m_ownAnswer is what a read before any command gets.
SimKx860Receiver::SimKx860Receiver(USHORT productId, std::shared_ptr<SimKx860Mouse> mouse,
                                   SimKx860InputLayout layout)
    : SimHidDevice(SimKx860Mouse::kVendorId, productId, 0x0100,
                   QStringLiteral("KX860 2.4G Receiver"), SimKx860Layout::reportDescriptor(layout)),
      m_layout(layout), m_mouse(std::move(mouse)),
      m_pairedMouseProductId(m_mouse ? m_mouse->productId() : 0),
      m_ownAnswer(answer(SimKx860Mouse::StatusMeaningless))
{
}

USHORT SimKx860Receiver::mouseProductIdOf(USHORT receiverProductId)
{
    for (const ReceiverPair& pair : kReceiverPairs) {
        if (pair.receiver == receiverProductId)
            return pair.mouse;
    }
    return 0;
}

USHORT SimKx860Receiver::pairedMouseProductId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pairedMouseProductId;
}

// Changes only the id that a product-id read reports. m_reachesMouse keeps its value, so the
// reported id can differ from that of the mouse that answers.
void SimKx860Receiver::setPairedMouseProductId(USHORT productId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pairedMouseProductId = productId;
}

void SimKx860Receiver::setUnpaired()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pairedMouseProductId = 0;
    m_reachesMouse = false;
}

bool SimKx860Receiver::reachesMouse() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reachesMouse;
}

QJsonObject SimKx860Receiver::memoryState() const
{
    QJsonObject state;
    {
        // The inner scope releases the receiver's lock before the mouse is asked for its state. A
        // pairing in progress, the radio address and the command log are not saved.
        std::lock_guard<std::mutex> lock(m_mutex);
        state.insert(QStringLiteral("paired"), m_reachesMouse);
        state.insert(QStringLiteral("pairedMouse"), int(m_pairedMouseProductId));
    }
    if (m_mouse)
        state.insert(QStringLiteral("mouse"), m_mouse->memoryState());
    return state;
}

bool SimKx860Receiver::restoreMemoryState(const QJsonObject& state, QString* why)
{
    const QJsonValue paired = state.value(QStringLiteral("paired"));
    qint64 pairedMouse = 0;
    QJsonObject mouseState;
    if (!paired.isBool()) {
        if (why)
            *why = QStringLiteral("no paired");
        return false;
    }
    // The mouse is restored last, after the receiver's own values have been checked, and the
    // receiver's fields change only once everything has succeeded. Without a mouse, the "mouse"
    // entry is not needed.
    if (!SimStateFile::readInteger(state, QStringLiteral("pairedMouse"), 0, 0xFFFF, &pairedMouse,
                                   why) ||
        (m_mouse && (!SimStateFile::readObject(state, QStringLiteral("mouse"), &mouseState, why) ||
                     !m_mouse->restoreMemoryState(mouseState, why))))
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reachesMouse = paired.toBool();
    m_pairedMouseProductId = USHORT(pairedMouse);
    return true;
}

QString SimKx860Receiver::kindName() const
{
    return QStringLiteral("kx860-receiver");
}

bool SimKx860Receiver::takeEntryWord(const QString& word)
{
    if (word.compare(QLatin1String("unpaired"), Qt::CaseInsensitive) == 0) {
        setUnpaired();
        return true;
    }
    return m_mouse && m_mouse->takeEntryWord(word);
}

QList<std::shared_ptr<SimHidDevice>> SimKx860Receiver::carriedDevices() const
{
    // An empty list, so that callers do not get a list holding a null pointer.
    if (!m_mouse)
        return {};
    return {m_mouse};
}

// Fills bytes 1 to 31 with filler, then lays the data from byte 1 + skip and drops what would pass
// byte 31. Product id 0x4130 with skip 3 gives status, three filler bytes, 0x30, 0x41.
QByteArray SimKx860Receiver::answer(BYTE status, const QByteArray& data, int skip)
{
    QByteArray r(SimKx860Mouse::kReportLength, 0);
    for (int i = 1; i < r.size(); ++i)
        r[i] = char(SimKx860Mouse::fillerByte(i));
    r[0] = char(status);
    for (int i = 0; i < data.size() && 1 + skip + i < r.size(); ++i)
        r[1 + skip + i] = data[i];
    return r;
}

bool SimKx860Receiver::isProductIdRead(const QByteArray& command) const
{
    // Six bytes are the code, the length and a four-byte address. Only the start address counts: a
    // read from 0x0000 that runs across 0x0004 still goes to the mouse.
    return command.size() >= 6 && BYTE(command[0]) == 0xA4 &&
           qFromLittleEndian<quint32>(command.constData() + 2) == SimKx860Mouse::kProductIdAddress;
}

HidError SimKx860Receiver::onOutputReport(int collection, const QByteArray& report)
{
    if (collection != SimKx860Mouse::kVendorCollection || report.size() < 2 ||
        BYTE(report[0]) != SimKx860Mouse::kReportId)
        return HidError::IoError;
    const bool forMouse = BYTE(report[1]) == kReceiverTarget;
    // BA A5 A4 02 04 00 00 00 becomes A4 02 04 00 00 00 for the mouse, while BA A7 becomes A7 for
    // the receiver, which has no target byte to strip.
    const QByteArray command = report.mid(forMouse ? 2 : 1);
    const int code = simByteAt(command, 0);
    // Taken before any state changes, so a failed write leaves the previous answer in place and is
    // not logged in m_receiverCommands.
    const HidError transport = takeTransportFault(SimFault::Hits::Write, code, -1, 0);
    if (transport != HidError::None)
        return transport;

    // A new command drops whatever reply or busy count the last one left.
    m_forwarding = false;
    m_ownBusyLeft = 0;
    if (!forMouse) {
        m_receiverCommands << command;
        // The command runs before its faults are applied, because those overwrite m_ownAnswer. A
        // refused 0xA0 0x81 has therefore already started pairing.
        m_ownAnswer = handleReceiverCommand(command);
        takeReceiverCommandFaults(code);
    } else if (isProductIdRead(command)) {
        QByteArray pid(4, 0);
        qToLittleEndian<quint16>(m_pairedMouseProductId, pid.data());
        // The id fills two bytes and two zeros follow; a longer read still gets four data bytes,
        // then filler.
        const int n = qMin(int(BYTE(command[1])), 4);
        m_ownAnswer = answer(SimKx860Mouse::StatusDone, pid.left(n), 3);
    } else if (m_mouse && m_reachesMouse && m_mouse->forwardCommand(command) == HidError::None) {
        m_forwarding = true;
    } else {
        m_ownAnswer = answer(SimKx860Mouse::StatusMeaningless); // the mouse does not answer
    }
    return HidError::None;
}

HidError SimKx860Receiver::onGetInputReport(int collection, QByteArray& report)
{
    if (collection != SimKx860Mouse::kVendorCollection)
        return HidError::IoError;
    const HidError transport =
        takeTransportFault(SimFault::Hits::Read, SimFault::kAnyCommand, -1, 0);
    if (transport != HidError::None)
        return transport;
    replyLocked(report);
    report = SimKx860Layout::inputReport(m_layout, report);
    return HidError::None;
}

void SimKx860Receiver::replyLocked(QByteArray& report)
{
    // Each poll asks the mouse again, so the mouse's own busy count runs down as the host polls.
    if (m_forwarding && m_mouse->forwardedReply(report) == HidError::None)
        return;
    // With two busy polls, two reads say busy and the third gives m_ownAnswer, which stays
    // available for further reads.
    if (!m_forwarding && m_ownBusyLeft > 0) {
        --m_ownBusyLeft;
        report = answer(SimKx860Mouse::StatusBusy);
        return;
    }
    report = m_forwarding ? answer(SimKx860Mouse::StatusMeaningless) : m_ownAnswer;
}

void SimKx860Receiver::setWorkModeQueriesUntilPaired(int queries)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queriesUntilPaired = queries;
}

bool SimKx860Receiver::isPairing() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pairing;
}

quint32 SimKx860Receiver::radioAddress() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_radioAddress;
}

QList<QByteArray> SimKx860Receiver::receiverCommands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_receiverCommands;
}

void SimKx860Receiver::takeReceiverCommandFaults(int code)
{
    SimFault busy(SimFault::Busy);
    // Busy combines with the faults below: the host sees the busy polls first and then the refusal
    // or meaningless status. When Refuse hits, NoAnswer is not taken.
    if (takeFault(SimFault::Busy, code, -1, 0, &busy))
        m_ownBusyLeft = busy.busyPolls();
    if (takeFault(SimFault::Refuse, code, -1, 0))
        m_ownAnswer = answer(SimKx860Mouse::StatusRefused);
    else if (takeFault(SimFault::NoAnswer, code, -1, 0))
        m_ownAnswer = answer(SimKx860Mouse::StatusMeaningless);
}

// The hook for subclasses; an override that still wants the pairing commands has to call this
// version, since pairingAnswer is private.
QByteArray SimKx860Receiver::handleReceiverCommand(const QByteArray& command)
{
    return pairingAnswer(command);
}

QByteArray SimKx860Receiver::pairingAnswer(const QByteArray& command)
{
    const BYTE code = simByteAt(command, 0);
    const BYTE sub = simByteAt(command, 1);
    if (code == 0xA0 && sub == 0x81) {
        m_pairing = true;
        // Each pairing counts its queries from zero. The existing pairing stays in force until a
        // new one succeeds.
        m_workModeQueries = 0;
        return answer(SimKx860Mouse::StatusDone);
    }
    if (code == 0xA1 && sub == 0x8F) {
        // Bytes 78 56 34 12 give 0x12345678. Widening to quint32 first keeps the top byte from
        // being shifted into the sign bit of an int.
        m_radioAddress = quint32(simByteAt(command, 2)) | quint32(simByteAt(command, 3)) << 8 |
                         quint32(simByteAt(command, 4)) << 16 |
                         quint32(simByteAt(command, 5)) << 24;
        return answer(SimKx860Mouse::StatusDone);
    }
    // Only acknowledged: m_pairing stays set until a work-mode query completes the pairing.
    if (code == 0xA1 && sub == 0x81)
        return answer(SimKx860Mouse::StatusDone);
    if (code == 0xA7)
        return workModeAnswer();
    return answer(SimKx860Mouse::StatusRefused);
}

QByteArray SimKx860Receiver::workModeAnswer()
{
    if (!m_pairing)
        return answer(SimKx860Mouse::StatusDone, QByteArray(1, char(0)));
    ++m_workModeQueries;
    const bool mouseFound = m_mouse && m_mouse->takePairingSearch();
    // With the default of 3, two queries answer 1 and the third answers 0. At -1 only a searching
    // mouse can end the pairing.
    if (mouseFound || (m_queriesUntilPaired >= 0 && m_workModeQueries >= m_queriesUntilPaired)) {
        m_pairing = false;
        m_pairedMouseProductId = m_mouse ? m_mouse->productId() : 0;
        m_reachesMouse = true;
        return answer(SimKx860Mouse::StatusDone, QByteArray(1, char(0)));
    }
    return answer(SimKx860Mouse::StatusDone, QByteArray(1, char(1)));
}
