#pragma once
// The simulated 2.4 GHz receiver of a KX860-family mouse (0x1804 for the
// QZR07; 0x180a, 0x180b, 0x180c, 0x180d, 0x180f and 0x4133 for the others).
// It has the mouse's vendor collection. An output report whose target byte is
// 0xA5 carries a mouse command: the receiver hands it to the linked mouse and
// the next input reports carry the mouse's answer, except that a memory read
// at 0x0004 is answered by the receiver itself with the product id of the
// mouse it is paired with (setPairedMouseProductId; 0 = none). Any other
// output report is a command for the receiver itself (report id, then the
// command), answered by handleReceiverCommand:
//
//   0xA0 0x81              enter pairing mode (acknowledged)
//   0xA1 0x8F r0 r1 r2 r3  radio address, little-endian (acknowledged)
//   0xA1 0x81              leave the pairing set-up (acknowledged)
//   0xA7                   work mode: [1, 0] idle or paired, [1, 1] pairing
//
// Any other receiver command is refused. A pairing started with 0xA0 0x81
// ends at the first work-mode query that finds its mouse switched to pairing
// (SimKx860Mouse::switchToPairing), or after the number of work-mode queries
// a test sets (setWorkModeQueriesUntilPaired; -1 never): that query answers
// 0 and the receiver is then paired with its own mouse. An unpaired receiver
// (setUnpaired) answers the product-id read with 0 and does not reach its
// mouse: a command for the mouse gets a status that means nothing. Faults for receiver commands:
// Busy (the acknowledgement comes after busyPolls reads), NoAnswer, Refuse,
// FailWrite, FailRead, Unplug. Its input reports are numbered or not as its
// own input layout says (SimKx860Layout), whatever the mouse's is.
#include "SimKx860Mouse.h"

#include <memory>

class SimKx860Receiver : public SimHidDevice
{
public:
    static constexpr USHORT kDefaultProductId = 0x1804;
    static constexpr BYTE kReceiverTarget = 0xA5;

    SimKx860Receiver(USHORT productId, std::shared_ptr<SimKx860Mouse> mouse,
                     SimKx860InputLayout layout = SimKx860Layout::defaultLayout());
    SimKx860InputLayout inputLayout() const { return m_layout; }

    // The mouse product id of a receiver id (0 for an id of no receiver).
    static USHORT mouseProductIdOf(USHORT receiverProductId);

    std::shared_ptr<SimKx860Mouse> mouse() const { return m_mouse; }
    USHORT pairedMouseProductId() const;
    void setPairedMouseProductId(USHORT productId);
    // Paired with no mouse: its own mouse is out of reach until a pairing.
    void setUnpaired();
    bool reachesMouse() const;

    // Whether it is paired and with which mouse, and its mouse's memory.
    QJsonObject memoryState() const override;
    bool restoreMemoryState(const QJsonObject& state, QString* why) override;

    // "kx860-receiver", carrying its mouse; the word "ready" is its mouse's,
    // "unpaired" starts it paired with no mouse (setUnpaired).
    QString kindName() const override;
    bool takeEntryWord(const QString& word) override;
    QList<std::shared_ptr<SimHidDevice>> carriedDevices() const override;

    // Work-mode queries of a pairing until it succeeds (-1: never; default 3).
    void setWorkModeQueriesUntilPaired(int queries);
    bool isPairing() const;
    // The last radio address written with 0xA1 0x8F.
    quint32 radioAddress() const;
    // Every receiver command received, as sent (after the report id).
    QList<QByteArray> receiverCommands() const;

protected:
    HidError onOutputReport(int collection, const QByteArray& report) override;
    HidError onGetInputReport(int collection, QByteArray& report) override;
    // A receiver command (the bytes after the report id); returns the
    // 32-byte answer. The default refuses.
    virtual QByteArray handleReceiverCommand(const QByteArray& command);

    static QByteArray answer(BYTE status, const QByteArray& data = QByteArray(), int skip = 0);

private:
    // The answer of the last command, without a report id.
    void replyLocked(QByteArray& report);
    bool isProductIdRead(const QByteArray& command) const;
    QByteArray pairingAnswer(const QByteArray& command);
    QByteArray workModeAnswer();
    void takeReceiverCommandFaults(int code);

    const SimKx860InputLayout m_layout;
    std::shared_ptr<SimKx860Mouse> m_mouse;
    USHORT m_pairedMouseProductId;
    bool m_reachesMouse = true;
    bool m_forwarding = false;
    QByteArray m_ownAnswer;
    int m_ownBusyLeft = 0;
    bool m_pairing = false;
    int m_workModeQueries = 0;
    int m_queriesUntilPaired = 3;
    quint32 m_radioAddress = 0;
    QList<QByteArray> m_receiverCommands;
};
