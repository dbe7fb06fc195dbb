/*
 * Plays a mouse in update mode: it takes a firmware image in numbered packets, keeps it in a byte
 * array that serves as the flash, and gives way to the mouse it holds once the image is whole. A
 * host first syncs the packet numbers, then announces the image together with its first bytes,
 * sends the rest as data packets and ends with the run command. onOutputReport takes a packet
 * through delay, fault injection, number check, execution and acknowledgement. Protocol mistakes
 * are collected in m_errors and do not fail the write.
 */
#include "SimKx860BootLoader.h"

#include "DeviceClock.h"
#include "SimHidBus.h"
#include "SimKx860Mouse.h"

#include <QtEndian>
#include <chrono>
#include <cstring>
#include <thread>

namespace {
// Offsets count from the report id at byte 0: the command fills bytes 1..4, the number 5..8 and
// the payload 9..64, with both integers little-endian.
constexpr int kCommandOffset = 1;
constexpr int kNumberOffset = 5;
constexpr int kPayloadOffset = 9;
constexpr int kPayloadLength = 56;
constexpr int kShortReplyLength = 64;
constexpr char kErased = char(0xFF);

// The product string per mouse model; the presence poll tells the models in
// update mode apart by it.
struct BootLoaderName
{
    USHORT mouseProductId;
    const char* productString;
};
const BootLoaderName kBootLoaderNames[] = {
    {0x413b, "KX860EU ISP Boot Loader"},
    {0x4132, "KX560 ISP Boot Loader"},
};
const char kDefaultBootLoaderName[] = "KX860 ISP Boot Loader";

quint32 payload32(const QByteArray& payload, int offset)
{
    return qFromLittleEndian<quint32>(payload.constData() + offset);
}
} // namespace

// The mouse's product id is passed to the base class as the HID version number, so the version
// also tells which model is being updated. The mouse may be null; the methods that use it check
// for that.
SimKx860BootLoader::SimKx860BootLoader(USHORT mouseProductId, std::shared_ptr<SimKx860Mouse> mouse)
    : SimHidDevice(kVendorId, kProductId, mouseProductId, productStringFor(mouseProductId),
                   {SimCollection{0xFF00, 0x0001, kReportLength, kReportLength, 0, {}}}),
      m_mouseProductId(mouseProductId), m_mouse(std::move(mouse)), m_flash(kFlashSize, kErased)
{
}

QString SimKx860BootLoader::productStringFor(USHORT mouseProductId)
{
    for (const BootLoaderName& name : kBootLoaderNames) {
        if (name.mouseProductId == mouseProductId)
            return QString::fromLatin1(name.productString);
    }
    return QString::fromLatin1(kDefaultBootLoaderName);
}

// Bytes of the announced length that have not arrived yet read as 0xFF.
QByteArray SimKx860BootLoader::flashedImage() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_flash.left(m_imageLength);
}

// False again after a sync, although the flash and m_imageLength still hold the earlier image,
// because sync clears the announcement and the written count.
bool SimKx860BootLoader::isImageWhole() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_updateAnnounced && m_imageLength > 0 && m_written == m_imageLength;
}

QList<SimKx860BootLoader::Packet> SimKx860BootLoader::receivedPackets() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_packets;
}

QStringList SimKx860BootLoader::protocolErrors() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_errors;
}

void SimKx860BootLoader::clearRecords()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_packets.clear();
    m_errors.clear();
}

// Version 0 sets no fixed version: runApplication then raises the mouse's current version by one.
void SimKx860BootLoader::setFirmwareVersionAfterRun(DWORD version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_versionAfterRun = version;
}

void SimKx860BootLoader::setPacketDelayMs(int ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_packetDelayMs = qMax(0, ms);
}

int SimKx860BootLoader::packetDelayMs() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_packetDelayMs;
}

int SimKx860BootLoader::defaultPacketDelayMs()
{
    bool isNumber = false;
    const int ms = qEnvironmentVariableIntValue("QZR07_SIM_BOOTLOADER_PACKET_MS", &isNumber);
    // Zero is accepted and switches the delay off; an unset, non-numeric or negative value gives
    // the default.
    return isNumber && ms >= 0 ? ms : kDefaultPacketDelayMs;
}

bool SimKx860BootLoader::isWaitingForImage() const
{
    return m_waitingForImage.load();
}

void SimKx860BootLoader::setWaitingForImage(bool waiting)
{
    m_waitingForImage.store(waiting);
}

// The state is the mouse's own, so its memory can be saved and restored while it is in update
// mode.
QJsonObject SimKx860BootLoader::memoryState() const
{
    return m_mouse ? m_mouse->memoryState() : QJsonObject();
}

bool SimKx860BootLoader::restoreMemoryState(const QJsonObject& state, QString* why)
{
    return m_mouse ? m_mouse->restoreMemoryState(state, why)
                   : SimHidDevice::restoreMemoryState(state, why);
}

QString SimKx860BootLoader::kindName() const
{
    return QStringLiteral("kx860-bootloader");
}

USHORT SimKx860BootLoader::namedProductId() const
{
    return m_mouseProductId;
}

QList<std::shared_ptr<SimHidDevice>> SimKx860BootLoader::carriedDevices() const
{
    if (!m_mouse)
        return {};
    return {m_mouse};
}

std::shared_ptr<SimHidDevice> SimKx860BootLoader::standsInFor() const
{
    if (!m_mouse || !isWaitingForImage())
        return nullptr;
    return m_mouse;
}

quint16 SimKx860BootLoader::checksumOf(const QByteArray& report)
{
    quint16 sum = 0;
    // The report id at byte 0 stays out of the sum. The BYTE cast matters where char is signed, as
    // 0xFF would otherwise count as -1; bytes 0xFF, 0xFF and 0x03 add up to 0x0201.
    for (int i = 1; i < report.size() && i < kReportLength; ++i)
        sum = quint16(sum + BYTE(report[i]));
    return sum;
}

SimKx860BootLoader::Packet SimKx860BootLoader::decode(const QByteArray& report)
{
    Packet packet;
    packet.command = qFromLittleEndian<quint32>(report.constData() + kCommandOffset);
    packet.number = qFromLittleEndian<quint32>(report.constData() + kNumberOffset);
    packet.payload = report.mid(kPayloadOffset, kPayloadLength);
    return packet;
}

// Only a malformed report or an injected transport fault fails the write. A packet that breaks the
// protocol is still recorded, executed as far as it can be, and acknowledged unless it is the run
// command.
HidError SimKx860BootLoader::onOutputReport(int collection, const QByteArray& report)
{
    if (collection != kCollection || report.size() != kReportLength || report[0] != 0)
        return HidError::IoError;
    const Packet packet = decode(report);
    const int command = int(packet.command);
    const qint64 number = qint64(packet.number);
    // The packet's time on the wire and in the flash.
    if (m_packetDelayMs > 0) {
        if (DeviceClock::isVirtual())
            DeviceClock::advance(m_packetDelayMs);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(m_packetDelayMs));
    }
    // This comes before any state changes: a packet lost here is neither recorded nor counted, so
    // the host can send it again under the same number without a protocol error.
    const HidError transport = takeTransportFault(SimFault::Hits::Write, command, number, 1);
    if (transport != HidError::None)
        return transport;

    m_packets << packet;
    checkNumber(packet);
    execute(packet);
    if (packet.command != CommandRunApplication)
        acknowledge(report, packet);
    // Runs last, since it unplugs this device; the run command gets no acknowledgement, even when
    // it is refused.
    if (packet.command == CommandRunApplication)
        runApplication();
    return HidError::None;
}

void SimKx860BootLoader::checkNumber(const Packet& packet)
{
    if (packet.command == CommandSyncPacketNumber) {
        m_synced = true;
    } else if (!m_synced) {
        protocolError(QStringLiteral("packet %1 before the sync").arg(packet.number));
    } else if (packet.number != m_expectedNumber) {
        protocolError(
            QStringLiteral("packet %1 where %2 was due").arg(packet.number).arg(m_expectedNumber));
    }
    // Packets advance by two because the acknowledgement takes the number between: packet 5 is
    // answered with 6 and 7 is due next. The count follows the number received, so one wrong
    // number gives one error, not a run of them.
    m_expectedNumber = packet.number + 2;
}

void SimKx860BootLoader::execute(const Packet& packet)
{
    switch (packet.command) {
    case CommandSyncPacketNumber:
        sync(packet);
        break;
    case CommandUpdateApplication:
        startApplicationUpdate(packet);
        break;
    case CommandData:
        writeData(packet);
        break;
    case CommandResend:
        takeBackLastPiece();
        break;
    case CommandRunApplication:
        break;
    default:
        protocolError(QStringLiteral("unsupported command 0x%1").arg(packet.command, 0, 16));
        break;
    }
}

void SimKx860BootLoader::sync(const Packet& packet)
{
    if (payload32(packet.payload, 0) != packet.number)
        protocolError(QStringLiteral("sync payload %1 differs from packet number %2")
                          .arg(payload32(packet.payload, 0))
                          .arg(packet.number));
    m_updateAnnounced = false;
    m_written = 0;
    m_lastPieceLength = 0;
}

void SimKx860BootLoader::startApplicationUpdate(const Packet& packet)
{
    const quint32 start = payload32(packet.payload, 0);
    const quint32 length = payload32(packet.payload, 4);
    // The length is checked while still unsigned, so a huge value cannot turn negative in the int
    // conversion below. A refusal leaves the flash untouched, but data packets are then rejected
    // until a valid announcement.
    if (start != 0 || length == 0 || length > quint32(kFlashSize)) {
        protocolError(
            QStringLiteral("update of %1 bytes at 0x%2 refused").arg(length).arg(start, 0, 16));
        m_updateAnnounced = false;
        return;
    }
    m_flash.fill(kErased);
    m_updateAnnounced = true;
    m_imageLength = int(length);
    m_written = 0;
    writePiece(packet.payload.mid(8, qMin(kFirstPieceLength, m_imageLength)));
}

void SimKx860BootLoader::writeData(const Packet& packet)
{
    // The last packet may carry padding after the image; capping the piece at the bytes still due
    // keeps it out of the flash.
    const int piece = qMin(kPieceLength, m_imageLength - m_written);
    if (!m_updateAnnounced || piece <= 0) {
        protocolError(
            QStringLiteral("data packet %1 beyond the announced image").arg(packet.number));
        return;
    }
    writePiece(packet.payload.left(piece));
}

// Does no bounds check: callers must cap the piece so that m_written stays within m_imageLength,
// which is at most kFlashSize.
void SimKx860BootLoader::writePiece(const QByteArray& bytes)
{
    std::memcpy(m_flash.data() + m_written, bytes.constData(), size_t(bytes.size()));
    m_written += bytes.size();
    m_lastPieceLength = bytes.size();
}

// Steps back one piece so that the next data packet lands at the same offset. With 104 bytes
// written and a last piece of 56, m_written returns to 48 and bytes 48..103 are erased. A second
// resend in a row is an error, as only the last length is kept.
void SimKx860BootLoader::takeBackLastPiece()
{
    if (!m_updateAnnounced || m_lastPieceLength == 0) {
        protocolError(QStringLiteral("resend with no piece to take back"));
        return;
    }
    m_written -= m_lastPieceLength;
    std::memset(m_flash.data() + m_written, kErased, size_t(m_lastPieceLength));
    m_lastPieceLength = 0;
}

void SimKx860BootLoader::runApplication()
{
    if (!(m_updateAnnounced && m_imageLength > 0 && m_written == m_imageLength)) {
        protocolError(QStringLiteral("run before the image is whole"));
        return;
    }
    // Cleared before the mouse is plugged in, so that standsInFor no longer offers the mouse in
    // this device's place.
    m_waitingForImage = false;
    unplugSelf();
    if (m_mouse) {
        m_mouse->setFirmwareVersion(m_versionAfterRun ? m_versionAfterRun
                                                      : m_mouse->firmwareVersion() + 1);
        SimHidBus::instance().plug(m_mouse);
    }
}

QByteArray SimKx860BootLoader::acknowledgement(quint16 checksum, quint32 number)
{
    QByteArray ack(kReportLength, 0);
    qToLittleEndian<quint16>(checksum, ack.data() + 1);
    qToLittleEndian<quint32>(number, ack.data() + kNumberOffset);
    return ack;
}

void SimKx860BootLoader::acknowledge(const QByteArray& report, const Packet& packet)
{
    const int command = int(packet.command);
    const qint64 number = qint64(packet.number);
    quint16 checksum = checksumOf(report);
    // The wrong number goes out as an extra reply ahead of the regular one, so the host has to
    // skip it and read on. It carries the correct checksum, because BadChecksum is applied only
    // further down.
    if (takeFault(SimFault::WrongNumber, command, number, 1))
        queueInputReportLocked(kCollection, acknowledgement(checksum, packet.number - 1));
    if (takeFault(SimFault::NoAnswer, command, number, 1))
        return;
    if (takeFault(SimFault::BadChecksum, command, number, 1))
        checksum = quint16(checksum + 1);
    QByteArray ack = acknowledgement(checksum, packet.number + 1);
    if (takeFault(SimFault::ShortReply, command, number, 1))
        ack.truncate(kShortReplyLength);
    queueInputReportLocked(kCollection, ack);
}

void SimKx860BootLoader::protocolError(const QString& text)
{
    m_errors << text;
}
