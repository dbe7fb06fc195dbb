#pragma once
// A simulated KX860-family mouse (mouse types 7 to 12 and 14; the QZR07 on
// its cable, product id 0x4130, by default). It holds the mouse's flat device
// memory with factory contents and answers the 32-byte output reports of its
// vendor collection (usage page 0xFF00, usage 0x0E; report id 0xBA, byte 1 the
// target 0xFF, then the command) on the next input reports:
//
//   byte 0   status: 1 done, 0 refused, 2 busy (still working)
//   1..31    the reply; bytes that carry nothing hold non-zero filler
//
// Commands: 0xA1 n select profile (0 or 1), 0xA2 current profile, 0xA3
// firmware version (the model's, factoryFirmwareVersion), 0xA4 n addr memory read (n <= 24; reply
// [status, 3 filler bytes, n data bytes]), 0xA5 n addr data memory write (n <= 24), 0xA7 work mode,
// 0xA8 update mode, 0xA9 profile word, 0xAA battery word, 0xAB v; any other is refused. A memory
// write answers busy for one poll before done (setBusyPollsPerWrite). Faults (SimFault) match the
// command code and, for 0xA4 and 0xA5, the memory range the command touches.
//
// Its input reports are numbered (report id 0xBA first) or not, as its input
// layout says (SimKx860Layout); the reply is the same in both.
//
// The receiver (SimKx860Receiver) forwards commands here without their
// report id and target byte, and takes the reply without a report id.
#include "SimHidDevice.h"
#include "SimKx860Layout.h"

class SimKx860Mouse : public SimHidDevice
{
public:
    // Where the mouse's memory holds its product id (a receiver reads it there).
    static constexpr quint32 kProductIdAddress = 0x0004;

    static constexpr USHORT kVendorId = 0x3F7C;
    static constexpr USHORT kDefaultProductId = 0x4130;
    static constexpr BYTE kReportId = 0xBA;
    static constexpr BYTE kCableTarget = 0xFF;
    static constexpr int kReportLength = 32;
    static constexpr int kMemorySize = 0x30000;
    static constexpr int kVendorCollection = 1;
    static constexpr int kMaxPiece = 24;
    static constexpr int kMacroSlotSize = 0x1000;
    static constexpr int kMacroSlots = 11;
    enum Status : BYTE
    {
        StatusRefused = 0,
        StatusDone = 1,
        StatusBusy = 2,
        StatusMeaningless = 0x55
    };

    explicit SimKx860Mouse(USHORT productId = kDefaultProductId,
                           SimKx860InputLayout layout = SimKx860Layout::defaultLayout());

    static bool isMouseProductId(USHORT productId);
    static int mouseTypeOf(USHORT productId); // 0 for an id of no KX860 mouse
    int mouseType() const;
    // The firmware version a model ships with (the answer to 0xA3).
    static DWORD factoryFirmwareVersion(USHORT productId);
    SimKx860InputLayout inputLayout() const { return m_layout; }

    // The device memory, as a test inspects or prepares it.
    QByteArray memory() const;
    QByteArray readMemory(quint32 address, int length) const;
    void writeMemory(quint32 address, const QByteArray& bytes);
    static QByteArray factoryMemory(USHORT productId);
    // A macro as stored in button macro slot i ((i + 1) x 0x1000) or list
    // slot k ((k + 16) x 0x1000): its total-length word's worth of bytes,
    // empty when the slot holds no macro (length 0, or erased flash).
    QByteArray buttonMacroSlot(int i) const;
    QByteArray listMacroSlot(int k) const;
    void setButtonMacroSlot(int i, const QByteArray& block);
    void setListMacroSlot(int k, const QByteArray& block);

    int currentProfile() const;
    // Any number, even one the mouse would refuse (to test the host's checks).
    void setCurrentProfile(int profile);
    DWORD firmwareVersion() const;
    void setFirmwareVersion(DWORD version);
    void setProfileWord(WORD word);
    void setBatteryWord(DWORD word);
    void setBusyPollsPerWrite(int polls);
    int busyPollsPerWrite() const { return m_busyPollsPerWrite; }
    // A switched-off mouse does not answer through its receiver.
    void setSwitchedOn(bool on);
    bool isSwitchedOn() const;
    // The user holds the left, middle and right buttons: for a while (10 s
    // of device time) the mouse looks for a receiver in pairing mode.
    void switchToPairing();
    // A receiver in pairing mode finds the mouse when it is switched on and
    // still looking; the search then ends.
    bool takePairingSearch();

    // Memory, current profile and firmware version.
    QJsonObject memoryState() const override;
    bool restoreMemoryState(const QJsonObject& state, QString* why) override;

    // "kx860"; the word "ready" finishes every write at once; the control
    // file's on, off and pair reach the power switch and the buttons.
    QString kindName() const override;
    bool takeEntryWord(const QString& word) override;
    bool switchPower(bool on) override;
    bool holdPairingButtons() override;

    // Every command accepted, command code first, as sent (30 bytes).
    QList<QByteArray> receivedCommands() const;
    void clearReceivedCommands();

    // The filler byte at a reply position (never 0).
    static BYTE fillerByte(int index);

    // The receiver's path in: a command without report id and target byte,
    // and the next input report.
    HidError forwardCommand(const QByteArray& command);
    HidError forwardedReply(QByteArray& report);

protected:
    HidError onOutputReport(int collection, const QByteArray& report) override;
    HidError onGetInputReport(int collection, QByteArray& report) override;

private:
    HidError acceptCommandLocked(const QByteArray& command);
    HidError replyLocked(QByteArray& report);
    QByteArray execute(const QByteArray& command);
    QByteArray reply(BYTE status, const QByteArray& data = QByteArray(), int skip = 0) const;
    QByteArray readMemoryCommand(const QByteArray& command);
    QByteArray writeMemoryCommand(const QByteArray& command);
    bool inMemory(quint32 address, int length) const;
    QByteArray macroAt(quint32 address) const;
    static quint32 commandAddress(const QByteArray& command);
    static qint64 faultAddress(const QByteArray& command);

    const SimKx860InputLayout m_layout;
    QByteArray m_memory;
    int m_profile = 1;
    DWORD m_firmwareVersion;
    WORD m_profileWord = 0x0001;
    DWORD m_batteryWord = 665; // 95 percent
    int m_busyPollsPerWrite = 1;
    bool m_switchedOn = true;
    qint64 m_pairingSearchUntilMs = -1; // device time; -1 not looking

    QByteArray m_reply;
    QByteArray m_previousReply;
    QByteArray m_lastCommand;
    int m_busyLeft = 0;
    QList<QByteArray> m_received;
};
