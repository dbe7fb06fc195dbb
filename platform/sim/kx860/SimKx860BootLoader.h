#pragma once
// The simulated boot loader of a KX860-family mouse: the mouse in update mode
// (product id 0x3000, "VID_3F7C&PID_3000"). It has one vendor collection with
// 65-byte reports without a report id (byte 0 is 0 both ways) and speaks the
// in-system-programming commands of the mouse's microcontroller:
//
//   bytes 1..4   command, 32-bit little-endian: 0xA4 sync packet number,
//                0xA0 update the application flash, 0 data, 0xFF resend
//                (take back the last data piece), 0xAB run the application
//   bytes 5..8   packet number, 32-bit little-endian
//   bytes 9..64  payload: sync: the packet number; 0xA0: start address,
//                length, then the first 48 image bytes; data: the next
//                (up to 56) image bytes
//
// Every packet but the run command is acknowledged on the interrupt pipe
// with a 65-byte report: bytes 1..2 the 16-bit sum of bytes 1..64 of the
// packet as received, bytes 5..8 the packet number plus one. The boot loader
// checks the packet numbers (each must be the previous one plus two after a
// sync) and the announced start and length; what breaks the protocol is
// recorded in protocolErrors() (and the packet is still acknowledged, as the
// host's checks are what is under test). After the run command, once the
// image is whole, it leaves the bus and the mouse it belongs to comes back
// with the firmware version given by setFirmwareVersionAfterRun (by default
// the next build: one more than the mouse had).
//
// Each packet takes the time a real boot loader needs to receive it, write
// its piece into the flash and answer (packetDelayMs, kDefaultPacketDelayMs
// unless QZR07_SIM_BOOTLOADER_PACKET_MS gives another number of
// milliseconds; a test may set 0). On the virtual device clock the time
// passes at once.
//
// Faults (SimFault) match the command code and, as the "address", the packet
// number: BadChecksum, ShortReply (a 64-byte acknowledgement), WrongNumber (an
// acknowledgement with the previous number comes first), NoAnswer (no
// acknowledgement), FailWrite and Unplug.
#include "SimHidDevice.h"

#include <QStringList>
#include <atomic>
#include <memory>

class SimKx860Mouse;

class SimKx860BootLoader : public SimHidDevice
{
public:
    static constexpr USHORT kVendorId = 0x3F7C;
    static constexpr USHORT kProductId = 0x3000;
    static constexpr int kReportLength = 65;
    static constexpr int kCollection = 0;
    static constexpr int kFlashSize = 0x20000;
    static constexpr int kFirstPieceLength = 48;
    static constexpr int kPieceLength = 56;
    static constexpr int kDefaultPacketDelayMs = 4;

    enum Command : quint32
    {
        CommandData = 0x00,
        CommandUpdateApplication = 0xA0,
        CommandSyncPacketNumber = 0xA4,
        CommandRunApplication = 0xAB,
        CommandUpdateDataFlash = 0xC3,
        CommandResend = 0xFF
    };

    struct Packet
    {
        quint32 command = 0;
        quint32 number = 0;
        QByteArray payload; // 56 bytes
    };

    // The boot loader of the mouse with this product id; `mouse` is the mouse
    // that comes back after the run command (may be null). The boot loader
    // keeps its mouse alive while the mouse is off the bus.
    SimKx860BootLoader(USHORT mouseProductId, std::shared_ptr<SimKx860Mouse> mouse);

    USHORT mouseProductId() const { return m_mouseProductId; }
    // The product string the boot loader reports for a mouse model.
    static QString productStringFor(USHORT mouseProductId);

    // The application image of the last update, as far as it was announced
    // (the bytes not yet written read as erased flash, 0xFF).
    QByteArray flashedImage() const;
    bool isImageWhole() const;
    QList<Packet> receivedPackets() const;
    QStringList protocolErrors() const;
    void clearRecords();

    // 0: one more than the mouse had.
    void setFirmwareVersionAfterRun(DWORD version);

    // The time each packet takes (see above).
    void setPacketDelayMs(int ms);
    int packetDelayMs() const;
    // The delay of boot loaders made from now on: the environment's, else
    // the default.
    static int defaultPacketDelayMs();

    // The mouse that comes back after the run command (may be null).
    std::shared_ptr<SimKx860Mouse> mouse() const { return m_mouse; }
    // True from the switch into the boot loader (or its start in update
    // mode) until a run command with a whole image: the mouse stands as its
    // boot loader, and plugging its cable in brings the boot loader back.
    bool isWaitingForImage() const;
    void setWaitingForImage(bool waiting);

    // The memory of its mouse (what comes back after the run command).
    QJsonObject memoryState() const override;
    bool restoreMemoryState(const QJsonObject& state, QString* why) override;

    // "kx860-bootloader", named by its mouse's product id and carrying its
    // mouse, for which it stands in while it waits for an image.
    QString kindName() const override;
    USHORT namedProductId() const override;
    QList<std::shared_ptr<SimHidDevice>> carriedDevices() const override;
    std::shared_ptr<SimHidDevice> standsInFor() const override;

    // The 16-bit sum of bytes 1..64 of a report.
    static quint16 checksumOf(const QByteArray& report);

protected:
    HidError onOutputReport(int collection, const QByteArray& report) override;

private:
    static Packet decode(const QByteArray& report);
    void checkNumber(const Packet& packet);
    void execute(const Packet& packet);
    void sync(const Packet& packet);
    void startApplicationUpdate(const Packet& packet);
    void writeData(const Packet& packet);
    void takeBackLastPiece();
    void runApplication();
    void writePiece(const QByteArray& bytes);
    void acknowledge(const QByteArray& report, const Packet& packet);
    static QByteArray acknowledgement(quint16 checksum, quint32 number);
    void protocolError(const QString& text);

    USHORT m_mouseProductId;
    std::shared_ptr<SimKx860Mouse> m_mouse;
    DWORD m_versionAfterRun = 0;
    int m_packetDelayMs = defaultPacketDelayMs();
    std::atomic<bool> m_waitingForImage{true}; // read without the lock: no lock order with the mouse's

    QByteArray m_flash;
    bool m_synced = false;
    quint32 m_expectedNumber = 0;
    bool m_updateAnnounced = false;
    int m_imageLength = 0;
    int m_written = 0;
    int m_lastPieceLength = 0;

    QList<Packet> m_packets;
    QStringList m_errors;
};
