/*
 * Replaces a mouse's firmware in one blocking run: the image is read into memory, the mouse is
 * switched to its boot loader, the image goes out piece by piece, and the mouse is then awaited in
 * its normal mode. All packets are built in one shared report buffer: a command is put in first,
 * which also stamps the current packet number, then the payload, then the packet is sent. Sending
 * and acknowledging both advance that number, so the order of these calls matters. Steps with a
 * wait publish their deadline before they start waiting.
 */
#include "FwUpdate.h"

#include "DeviceClock.h"
#include "HidLink.h"
#include "Kx860Transport.h"
#include "LogHandler.h"
#include "ProgramLog.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {
constexpr int kCommandOffset = 1;
constexpr int kNumberOffset = 5;
// The payload runs from byte 9 to the end of the 65-byte report, 56 bytes, which is exactly
// kPieceLength.
constexpr int kPayloadOffset = 9;
constexpr int kAckChecksumOffset = 1;

constexpr BYTE kMouseReportId = 0xBA;
constexpr BYTE kSwitchCommand = 0xA8;
constexpr USHORT kMouseUsagePage = 0xFF00;
constexpr USHORT kMouseUsage = 0x0E;
constexpr quint32 kApplicationStart = 0;

// Continues where the transfer stops: transferPercent() gives at most 79 while data is still left
// to send.
const uint kFinalPercents[] = {80, 85, 90, 95, 100};

// Takes what follows the last dot of the file name, so "fw.v2.bin" gives "bin" and dots in folder
// names do not count. A name without a dot gives an empty string.
QString extensionOf(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString handleText(const HidHandle* handle)
{
    return QString::number(quintptr(handle), 16);
}
} // namespace

// The report gets its full length here and the put functions write into it by offset, so it must
// never shrink. A failed library load is only remembered; EnterUpdateMode() then refuses.
FwUpdate::FwUpdate()
    : QObject(nullptr), m_libraryLoaded(HidLink::load()), m_report(kReportLength, 0)
{
}

FwUpdate::~FwUpdate() = default;

void FwUpdate::SetDeviceIds(const QString& normalId, const QString& bootId)
{
    m_normalId = normalId;
    m_bootId = bootId;
}

void FwUpdate::logLine(const QString& text)
{
    qCDebug(programLog) << text;
    logInfo(text);
}

// ---- update mode ----------------------------------------------------------

bool FwUpdate::EnterUpdateMode()
{
    if (!m_libraryLoaded)
        return false;
    // The boot loader is looked for first, so a mouse left there by an interrupted update can be
    // flashed again. No version is read on this path: m_versionBefore stays 0 and any version
    // above 0 later counts as new.
    if (HidLink::FindHidDevice(m_bootId)) { // the mouse is in update mode already
        logLine(QStringLiteral("EnterUpdateMode ") + m_bootId);
        m_bootHandle = HidLink::OpenHidDevice(0, 0, m_bootId);
        return bool(m_bootHandle);
    }
    if (!HidLink::FindHidDevice(m_normalId))
        return false;
    if (!openNormalDeviceAndSwitch())
        return false;
    return waitForBootLoader();
}

// Stores an absolute moment, not a duration, so each call replaces the previous step's deadline.
// It must come before the blocking work it covers, or a waiting thread would still see the old
// one.
qint64 FwUpdate::expectStepWithin(int ms)
{
    const qint64 deadline = deviceNowMs() + ms;
    if (m_stepDeadline)
        m_stepDeadline->store(deadline);
    return deadline;
}

bool FwUpdate::readMouseVersion(DWORD* version)
{
    expectStepWithin(kVersionExchangeMs);
    Kx860Transport transport;
    if (!transport.open(kMouseUsagePage, kMouseUsage, m_normalId))
        return false;
    // The version is taken from bytes 1..4 of the reply, low byte first: 01 02 00 00 reads as
    // 0x0201, which is 513. *version is written only after a successful exchange.
    BYTE buf[Kx860Transport::kReportLength] = {0xA3, 0x00};
    if (!transport.exchange(buf, 2, 5, true))
        return false;
    *version = qFromLittleEndian<quint32>(buf + 1);
    return true;
}

bool FwUpdate::openNormalDeviceAndSwitch()
{
    // The version to beat: unread, any version the mouse comes back with
    // counts as new.
    if (!readMouseVersion(&m_versionBefore))
        m_versionBefore = 0;
    expectStepWithin(kVersionExchangeMs);
    m_normalHandle = HidLink::OpenHidDevice(kMouseUsagePage, kMouseUsage, m_normalId);
    if (!m_normalHandle)
        return false;
    // The bytes after the first two are zero from the initializer, and the full 32 bytes are sent.
    BYTE report[kSwitchReportLength] = {kMouseReportId, kSwitchCommand};
    const bool written = m_normalHandle->writeOutputReport(report, kSwitchReportLength);
    // The normal-mode handle is closed before the wait for the boot loader, since the device
    // behind it is about to leave that mode.
    m_normalHandle.reset();
    return written;
}

bool FwUpdate::waitForBootLoader()
{
    // One deadline covers all the sleeps below: 3000 + 5 * 2000 = 13000 ms. Each try sleeps before
    // it opens, so the first open comes 5000 ms after the switch.
    expectStepWithin(kSwitchSettleMs + kBootLoaderTries * kBootLoaderTryIntervalMs);
    deviceSleep(kSwitchSettleMs);
    for (int attempt = 0; attempt < kBootLoaderTries; ++attempt) {
        deviceSleep(kBootLoaderTryIntervalMs);
        m_bootHandle = HidLink::OpenHidDevice(0, 0, m_bootId);
        qCDebug(programLog) << QStringLiteral("m_hBoot = %1").arg(handleText(m_bootHandle.get()));
        if (m_bootHandle)
            break;
    }
    return bool(m_bootHandle);
}

// ---- the image file -------------------------------------------------------

FwUpdate::ImageError FwUpdate::readImageFile(const QString& path, QByteArray* image)
{
    // Refused by name before the file is opened; any extension containing "hex" matches, such as
    // "ihex".
    if (extensionOf(path).contains(QLatin1String("hex")))
        return ImageError::HexFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ImageError::CannotOpen;
    // The size is checked before reading, so an oversized file is never loaded. A file of exactly
    // kMaxImageSize bytes is accepted. On every error *image keeps its old content.
    const qint64 size = file.size();
    if (size > kMaxImageSize)
        return ImageError::TooLarge;
    if (size <= 0)
        return ImageError::Empty;
    const QByteArray bytes = file.read(size);
    if (bytes.size() != size)
        return ImageError::ShortRead;
    *image = bytes;
    return ImageError::None;
}

bool FwUpdate::readImage(const QString& path, QByteArray* image)
{
    const ImageError error = readImageFile(path, image);
    if (error != ImageError::None) {
        logLine(QStringLiteral("firmware file refused (%1): %2").arg(int(error)).arg(path));
        return false;
    }
    return true;
}

// ---- packets --------------------------------------------------------------

quint16 FwUpdate::reportChecksum(const QByteArray& report)
{
    quint16 sum = 0;
    // Starts at 1 to leave out the report id. The BYTE cast matters because char may be signed:
    // 0xAB would otherwise count as a negative number. The sum cannot overflow for one report, as
    // 64 * 255 = 16320.
    for (int i = 1; i < report.size() && i < kReportLength; ++i)
        sum = quint16(sum + BYTE(report[i]));
    return sum;
}

uint FwUpdate::transferPercent(int sent, int total)
{
    if (total <= 0)
        return 0;
    // For 48 of 1000 bytes the share is 4800 / 1000 = 4, and 4 * 0.8 = 3.2 gives 3. A share of 99
    // gives 79.
    const uint share = uint(sent) * 100u / uint(total);
    return uint(double(share) * 0.8);
}

// Call this anew for every packet, a repeated one included: it is the only place that puts the
// packet number into the report.
void FwUpdate::putCommand(quint32 command)
{
    qToLittleEndian<quint32>(command, m_report.data() + kCommandOffset);
    qToLittleEndian<quint32>(m_packetNumber, m_report.data() + kNumberOffset);
}

void FwUpdate::putPayload32(int offset, quint32 value)
{
    qToLittleEndian<quint32>(value, m_report.data() + kPayloadOffset + offset);
}

// The replaced range is as long as the new bytes, so the report keeps its length as long as the
// range ends inside it. Both uses fit exactly at full size: 9 + 8 + 48 and 9 + 0 + 56 are both 65.
// After a shorter last piece, old bytes remain behind it and count in the checksum.
void FwUpdate::putPayloadBytes(int offset, const QByteArray& bytes)
{
    m_report.replace(kPayloadOffset + offset, bytes.size(), bytes);
}

bool FwUpdate::sendPacket()
{
    // The acknowledgement is awaited until the deadline published here, not
    // one counted from after the write: a write that blocks takes from the
    // wait, and the exit that waits for this step never gives up on it early.
    m_acknowledgementDeadlineMs = expectStepWithin(kAcknowledgementTimeoutMs);
    // Must be taken after the last change to the report, because acknowledge() compares the
    // mouse's answer with this value.
    m_lastChecksum = reportChecksum(m_report);
    const bool written =
        m_bootHandle && m_bootHandle->writeOutputReport(
                            reinterpret_cast<const BYTE*>(m_report.constData()), kReportLength);
    ++m_packetNumber; // the acknowledgement carries this number
    if (!written)
        logLine(QStringLiteral("firmware packet %1 not written").arg(m_packetNumber - 1));
    return written;
}

// Call only after sendPacket() succeeded, which also ensures that the boot handle exists.
// m_packetNumber is then the number the answer must carry.
FwUpdate::ExchangeResult FwUpdate::acknowledge()
{
    const quint32 expected = m_packetNumber;
    const qint64 deadline = m_acknowledgementDeadlineMs;
    for (;;) {
        // Recomputed on each pass, so reports with other numbers use up the wait instead of
        // extending it.
        const qint64 remaining = deadline - deviceNowMs();
        if (remaining <= 0)
            return ExchangeResult::TimedOut;
        BYTE ack[kReportLength] = {};
        int received = 0;
        if (!m_bootHandle->readInputReport(ack, kReportLength, int(remaining), &received)) {
            return m_bootHandle->lastError() == HidError::Timeout ? ExchangeResult::TimedOut
                                                                  : ExchangeResult::ReadFailed;
        }
        if (received < kReportLength) {
            // A short answer still uses up its number, which keeps sent packets odd: after packet
            // 1 and a short answer 2, the next packet is 3.
            ++m_packetNumber;
            return ExchangeResult::WrongSize;
        }
        if (qFromLittleEndian<quint32>(ack + kNumberOffset) != expected)
            continue; // an acknowledgement of something else: wait for ours
        ++m_packetNumber;
        return qFromLittleEndian<quint16>(ack + kAckChecksumOffset) == m_lastChecksum
                   ? ExchangeResult::Ok
                   : ExchangeResult::ChecksumMismatch;
    }
}

FwUpdate::ExchangeResult FwUpdate::exchange()
{
    if (!sendPacket())
        return ExchangeResult::SendFailed;
    const ExchangeResult result = acknowledge();
    if (result != ExchangeResult::Ok)
        logLine(QStringLiteral("firmware packet %1 acknowledgement failed (%2)")
                    .arg(m_packetNumber - 2)
                    .arg(int(result)));
    return result;
}

// In both cases an answer arrived, so the link works and the numbering has moved on. After a
// time-out, a failed read or a failed write the transfer ends instead.
bool FwUpdate::isResendable(ExchangeResult result)
{
    return result == ExchangeResult::WrongSize || result == ExchangeResult::ChecksumMismatch;
}

// ---- the transfer ---------------------------------------------------------

bool FwUpdate::transfer(const QByteArray& image)
{
    const int total = image.size();
    // Numbering restarts at 1 and the buffer is cleared, so nothing of an earlier packet goes out.
    // The sync packet carries this number in its payload as well as in its header.
    m_packetNumber = 1;
    m_report.fill(0);

    putCommand(CommandSyncPacketNumber);
    putPayload32(0, m_packetNumber);
    if (exchange() != ExchangeResult::Ok)
        return false;

    // The start address and total length take 8 payload bytes, leaving 48 for data. An image of
    // 1000 bytes sends 48 here and the other 952 as 17 pieces of 56. An image of 48 bytes or less
    // is complete with this packet.
    const int first = qMin(total, kFirstPieceLength);
    putCommand(CommandUpdateApplication);
    putPayload32(0, kApplicationStart);
    putPayload32(4, quint32(total));
    putPayloadBytes(8, image.left(first));
    if (exchange() != ExchangeResult::Ok)
        return false;
    return sendDataPieces(image, first);
}

// The position advances only after a good acknowledgement, so a failed piece is built again from
// the same offset under a new packet number.
bool FwUpdate::sendDataPieces(const QByteArray& image, int sent)
{
    const int total = image.size();
    int resends = 0;
    while (sent < total) {
        emit sigPercent(transferPercent(sent, total));
        const int piece = qMin(total - sent, kPieceLength);
        putCommand(CommandData);
        putPayloadBytes(0, image.mid(sent, piece));
        const ExchangeResult result = exchange();
        if (result == ExchangeResult::Ok) {
            sent += piece;
            resends = 0;
            continue;
        }
        if (!isResendable(result))
            return false;
        // Failures one to three of a piece lead to a resend and the fourth ends the transfer. The
        // count restarts with each piece that succeeds.
        if (++resends > kMaxResendsPerPiece) {
            logLine(QStringLiteral("firmware piece at %1 failed after %2 resends")
                        .arg(sent)
                        .arg(kMaxResendsPerPiece));
            return false;
        }
        // The resend command is a packet of its own and must be acknowledged before the piece goes
        // again. If the first data packet, number 5, gets a bad answer 6, the resend is 7, its
        // answer 8, and the piece returns as 9.
        putCommand(CommandResend); // same payload: the boot loader takes the piece back
        if (exchange() != ExchangeResult::Ok)
            return false;
    }
    return true;
}

// Only the write is checked; no acknowledgement is awaited. Both handles are closed before the
// settling time, because the boot loader goes away when the new firmware starts.
bool FwUpdate::runApplication()
{
    putCommand(CommandRunApplication);
    const bool sent = sendPacket();
    m_normalHandle.reset();
    m_bootHandle.reset();
    // Replaces the 20-second deadline that sendPacket() published with the shorter one that
    // applies now.
    expectStepWithin(kRunSettleMs);
    deviceSleep(kRunSettleMs);
    return sent;
}

// A mouse that is found but does not yet answer the version request counts as not back and is
// tried again. The first version read decides: it must be strictly higher, so flashing the same
// version again returns false. The sleeps between ten tries add up to 9 * 500 = 4500 ms.
bool FwUpdate::mouseCameBackUpdated()
{
    for (int attempt = 0; attempt < kMouseBackTries; ++attempt) {
        if (attempt > 0) {
            expectStepWithin(kMouseBackIntervalMs);
            deviceSleep(kMouseBackIntervalMs);
        }
        if (!HidLink::FindHidDevice(m_normalId))
            continue;
        DWORD version = 0;
        if (!readMouseVersion(&version))
            continue;
        m_versionAfter = version;
        logLine(QStringLiteral("mouse back with firmware %1 (before: %2)")
                    .arg(version)
                    .arg(m_versionBefore));
        return version > m_versionBefore;
    }
    logLine(QStringLiteral("mouse not back after the run command"));
    return false;
}

// Takes 5 * 100 = 500 ms. Reaching 100 percent is not yet success, as the mouse's return is
// checked afterwards.
void FwUpdate::reportFinalSteps()
{
    for (uint percent : kFinalPercents) {
        expectStepWithin(kFinalStepMs);
        emit sigPercent(percent);
        deviceSleep(kFinalStepMs);
    }
}

// ---- the whole update -----------------------------------------------------

void FwUpdate::slotUpdate(QString path)
{
    // The image is read and checked before the mouse leaves its normal
    // mode: a file that cannot be read would leave it in its boot loader.
    QByteArray image;
    if (!readImage(path, &image)) {
        emit sigUpdateResult(false);
        return;
    }
    if (!EnterUpdateMode()) {
        emit sigUpdateResult(false);
        logLine(QStringLiteral(" FW no enter updatemode "));
        return;
    }
    qCDebug(programLog) << path;
    // A failure from here on can leave the mouse in its boot loader; a later update finds it there
    // through the boot id.
    if (!transfer(image)) {
        emit sigUpdateResult(false);
        logLine(QStringLiteral("update fw file failed"));
        return;
    }
    logLine(QStringLiteral("update fw file ok"));
    if (!runApplication()) {
        // The image is in, but the boot loader never got the run command: the
        // mouse stays in update mode, so this is no success.
        emit sigUpdateResult(false);
        logLine(QStringLiteral("update fw run command failed"));
        return;
    }
    reportFinalSteps();
    // The image and the run command went in; only a mouse back in its normal
    // mode with a newer firmware is an updated mouse.
    if (!mouseCameBackUpdated()) {
        emit sigUpdateResult(false);
        logLine(QStringLiteral("update fw: the mouse did not come back updated"));
        return;
    }
    emit sigUpdateResult(true);
}
