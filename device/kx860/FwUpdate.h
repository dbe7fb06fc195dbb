#pragma once
// Flashes a new firmware image into a KX860-family mouse. It switches the
// mouse from its normal mode into its boot loader, opens the boot loader,
// sends the image in 65-byte reports of the boot loader's in-system-
// programming commands (sync packet number, update application flash, data,
// resend, run application), checks every acknowledgement, reports progress
// and starts the new firmware. The update succeeds only once the mouse is
// back in its normal mode with a higher firmware version than it had
// before the switch (any version, when it was found in update mode).
//
// While it runs, every step publishes the device-clock moment by which it
// ends at the latest (its own time-out): whoever waits for the update (the
// program's exit) waits as long as the steps go on, and no longer.
//
// One object per update: the update runner gives it the mouse's two device-id
// strings and starts slotUpdate, which runs the whole update synchronously on
// the calling (device) thread, with fixed sleeps, and ends with exactly one
// sigUpdateResult. Every wait and time-out follows the device clock.
//
// Report (both ways, byte 0 the report id 0): bytes 1..4 the command, 5..8 the
// packet number (both 32-bit little-endian), 9..64 the payload. An
// acknowledgement carries in bytes 1..2 the 16-bit sum of bytes 1..64 of the
// report it answers and in bytes 5..8 that report's number plus one, so sent
// packets are numbered 1, 3, 5, ... and acknowledgements 2, 4, 6, ...
#include "FirmwareFile.h"
#include "HidHandle.h"
#include "Kx860Transport.h"
#include "WinTypes.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <atomic>
#include <memory>

class FwUpdate : public QObject
{
    Q_OBJECT
public:
    static constexpr int kReportLength = 65;
    static constexpr int kSwitchReportLength = 32;
    static constexpr int kMaxImageSize = int(kFirmwareImageMaxBytes); // the application flash
    static constexpr int kFirstPieceLength = 48;
    static constexpr int kPieceLength = 56;
    // A data piece whose acknowledgement keeps coming back wrong is resent at
    // most this many times; its next failure ends the transfer, so that a
    // faulty boot loader cannot hold the device thread for ever.
    static constexpr int kMaxResendsPerPiece = 3;
    static constexpr int kAcknowledgementTimeoutMs = 20000;
    static constexpr int kSwitchSettleMs = 3000;
    static constexpr int kBootLoaderTries = 5;
    static constexpr int kBootLoaderTryIntervalMs = 2000;
    static constexpr int kRunSettleMs = 2000;
    static constexpr int kFinalStepMs = 100;
    // After the run command: how long the mouse may take to come back.
    static constexpr int kMouseBackTries = 10;
    static constexpr int kMouseBackIntervalMs = 500;
    // The longest a version exchange with the mouse, or the switch report,
    // may take: the transport's deadline and one request the kernel holds.
    static constexpr int kVersionExchangeMs = Kx860Transport::kLongestExchangeMs;

    enum Command : quint32
    {
        CommandData = 0x00,
        CommandUpdateApplication = 0xA0,
        CommandSyncPacketNumber = 0xA4,
        CommandRunApplication = 0xAB,
        CommandResend = 0xFF
    };

    // Why a firmware file is not sent.
    enum class ImageError
    {
        None,
        HexFile,    // the extension contains "hex": a text image, not a binary
        CannotOpen, // missing or unreadable
        TooLarge,   // over kMaxImageSize bytes
        Empty,      // nothing to flash
        ShortRead   // the read gave fewer bytes than the file has
    };

    // How one packet and its acknowledgement went.
    enum class ExchangeResult
    {
        Ok,
        WrongSize,        // fewer than 65 bytes: resend
        ChecksumMismatch, // resend
        TimedOut,         // nothing with the expected number in time
        ReadFailed,       // the boot loader went away
        SendFailed        // the report itself could not be written
    };

    FwUpdate(); // no parent: the runner owns it
    ~FwUpdate() override;

    void SetDeviceIds(const QString& normalId, const QString& bootId);
    // Where each step publishes its latest end (device clock, ms); may be
    // read from any thread. Null: nowhere.
    void setStepDeadline(std::atomic<qint64>* deadline) { m_stepDeadline = deadline; }
    // The firmware versions read before the switch (0: found in update mode
    // or unread) and after the mouse came back (0: it did not, or unread).
    DWORD versionBefore() const { return m_versionBefore; }
    DWORD versionAfter() const { return m_versionAfter; }
    QString normalId() const { return m_normalId; }
    QString bootId() const { return m_bootId; }

    // Switches the mouse into its boot loader (unless it is there already)
    // and opens the boot loader; false when that is not possible.
    bool EnterUpdateMode();

    // Reads a firmware file for the application flash into *image.
    static ImageError readImageFile(const QString& path, QByteArray* image);
    // The 16-bit byte sum of bytes 1..64 of a report.
    static quint16 reportChecksum(const QByteArray& report);
    // The progress reported before a data piece: sent * 100 / total (integer
    // division) scaled to the 0..80 of the transfer, truncated.
    static uint transferPercent(int sent, int total);

signals:
    void sigPercent(uint percent);
    void sigUpdateResult(bool ok);

public slots:
    void slotUpdate(QString path);

private:
    bool openNormalDeviceAndSwitch();
    bool waitForBootLoader();
    // Reads and checks the image file; false (logged) when it is refused.
    bool readImage(const QString& path, QByteArray* image);
    bool transfer(const QByteArray& image);
    bool sendDataPieces(const QByteArray& image, int sent);
    bool runApplication();
    void reportFinalSteps();
    bool mouseCameBackUpdated();
    bool readMouseVersion(DWORD* version);
    // Publishes the deadline of the step that starts now; returns it.
    qint64 expectStepWithin(int ms);

    void putCommand(quint32 command);
    void putPayload32(int offset, quint32 value);
    void putPayloadBytes(int offset, const QByteArray& bytes);
    bool sendPacket();
    ExchangeResult acknowledge();
    ExchangeResult exchange();
    static bool isResendable(ExchangeResult result);

    static void logLine(const QString& text);

    QString m_normalId;
    QString m_bootId;
    bool m_libraryLoaded = false;
    std::unique_ptr<HidHandle> m_normalHandle;
    std::unique_ptr<HidHandle> m_bootHandle;

    // The report being built; bytes the next packet does not set keep what the
    // previous one had.
    QByteArray m_report;
    quint32 m_packetNumber = 1;
    quint16 m_lastChecksum = 0;
    qint64 m_acknowledgementDeadlineMs = 0; // of the packet last sent
    std::atomic<qint64>* m_stepDeadline = nullptr;
    DWORD m_versionBefore = 0;
    DWORD m_versionAfter = 0;
};
