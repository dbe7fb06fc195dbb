#pragma once
// Pairing a KX860-family receiver with a mouse, and its acknowledged
// commands. The receiver takes 0xA0 0x81 (enter pairing), 0xA1 0x8F with a
// four-byte address, and answers the work-mode query 0xA7 with 0 once a
// mouse has paired; 0xA1 0x81 leaves pairing mode. Each command is
// acknowledged by a reply whose first byte is 1, read up to 5 times, 50 ms
// apart, all within kAckDeadlineMs of device time from the send (a write or
// read the kernel holds counts against it). A pairing fails at its 200th
// tick or kPairingTimeMs after its start, whichever comes first. The
// controller runs the tick timer and reports the outcome.
#include "WinTypes.h"

class USBDriver860;

class ReceiverPairing
{
public:
    static constexpr int kTickLimit = 200;
    static constexpr int kAckPolls = 5;
    static constexpr int kAckPollMs = 50;
    // The polls' pauses and as much again for the transfers.
    static constexpr int kAckDeadlineMs = 2 * kAckPolls * kAckPollMs; // 500
    // The 200 ticks of 100 ms.
    static constexpr int kPairingTimeMs = 20000;

    enum class Tick
    {
        Waiting,
        Paired,
        Failed
    };

    // The KX860 driver of the open receiver; null when none is open.
    void setReceiver(USBDriver860* receiver) { m_receiver = receiver; }
    bool hasReceiver() const { return m_receiver != nullptr; }

    // One acknowledged receiver command.
    bool sendCommand(BYTE* data, int len);
    // The receiver's work mode (0: pairing finished).
    bool readWorkMode(int* mode);

    // Enters pairing mode with a fresh address; false when the receiver does
    // not acknowledge both commands.
    bool start();
    // One timer tick: the tick limit or a failed work-mode read fails the pairing.
    Tick tick();
    int ticks() const { return m_ticks; }

    // Enter and leave pairing mode, sent when the receiver holds another mouse.
    void sendMismatchCommands();

private:
    // Sends the command and waits for its acknowledgement; *value := its byte 1.
    bool acknowledged(const BYTE* data, int len, int* value);

    USBDriver860* m_receiver = nullptr;
    int m_ticks = 0;
    qint64 m_startedAtMs = 0; // device time
};
