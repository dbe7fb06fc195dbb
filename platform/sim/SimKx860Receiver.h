#pragma once
// The simulated 2.4 GHz receiver of a KX860-family mouse (0x1804 for the
// QZR07; 0x180a, 0x180b, 0x180c, 0x180d, 0x180f and 0x4133 for the others).
// It has the mouse's vendor collection. An output report whose target byte is
// 0xA5 carries a mouse command: the receiver hands it to the linked mouse and
// the next input reports carry the mouse's answer, except that a memory read
// at 0x0004 is answered by the receiver itself with the product id of the
// mouse it is paired with (setPairedMouseProductId; 0 = none). Any other
// output report is a command for the receiver itself (report id, then the
// command), answered by handleReceiverCommand: here every such command is
// refused; the pairing commands come with a later receiver kind.
#include "SimKx860Mouse.h"

#include <memory>

class SimKx860Receiver : public SimHidDevice
{
public:
    static constexpr USHORT kDefaultProductId = 0x1804;
    static constexpr BYTE kReceiverTarget = 0xA5;

    SimKx860Receiver(USHORT productId, std::shared_ptr<SimKx860Mouse> mouse);

    // The mouse product id of a receiver id (0 for an id of no receiver).
    static USHORT mouseProductIdOf(USHORT receiverProductId);

    std::shared_ptr<SimKx860Mouse> mouse() const { return m_mouse; }
    USHORT pairedMouseProductId() const;
    void setPairedMouseProductId(USHORT productId);

protected:
    HidError onOutputReport(int collection, const QByteArray& report) override;
    HidError onGetInputReport(int collection, QByteArray& report) override;
    // A receiver command (the bytes after the report id); returns the
    // 32-byte answer. The default refuses.
    virtual QByteArray handleReceiverCommand(const QByteArray& command);

    static QByteArray answer(BYTE status, const QByteArray& data = QByteArray(), int skip = 0);

private:
    bool isProductIdRead(const QByteArray& command) const;

    std::shared_ptr<SimKx860Mouse> m_mouse;
    USHORT m_pairedMouseProductId;
    bool m_forwarding = false;
    QByteArray m_ownAnswer;
};
