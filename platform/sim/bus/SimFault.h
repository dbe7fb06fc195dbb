#pragma once
// One fault a simulated device is told to show. A fault applies to the
// commands it matches (a command code, an address range of the device's
// memory, or both; unset means any) for a number of uses, then it is spent.
// Each device kind decides what a command and an address are for it; the
// base class keeps the list (SimHidDevice::addFault) and answers the faults of
// the transport for every device (SimHidDevice::takeTransportFault).
//
// Every kind has one row in the table of kinds (SimFault.cpp): its name, what
// it hits and, for a fault of the transport, what the transfer gives. A new
// kind is an enumerator and a row; the devices that must answer it in terms
// of their own take it in their handlers (SimHidDevice::takeFault), and the
// fault matrix (tests/device/tst_faultinjection.cpp) takes it from the table.
#include "HidError.h"
#include "HidHandle.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

class SimFault
{
public:
    enum Kind
    {
        Busy,      // answer "busy" for busyPolls polls before the real answer
        Refuse,    // answer "refused"
        NoAnswer,  // answer with a status that means nothing (not done, refused or busy)
        FailRead,  // the read of the answer fails at the transport
        FailWrite, // the write of the command fails at the transport
        Stale,     // answer "done" with the data of the previous answer
        Unplug,    // the device leaves the bus when the command arrives
        // Faults of devices that acknowledge on the interrupt pipe (the boot
        // loader): the acknowledgement carries a wrong checksum, is shorter
        // than a report, or is preceded by one with a wrong packet number.
        BadChecksum,
        ShortReply,
        WrongNumber,
        // The answer is another one than the device's own (withAnswer says
        // which): what a mouse that answers wrongly sends.
        WrongAnswer,
        // The transfer blocks for stallMs of device time, then fails with a
        // time-out, as the kernel holds a request the device does not answer
        // (5 s for uhid and for a USB control request): the read of the
        // answer (GET_REPORT, get-feature), or the write of the command
        // (output report, set-feature).
        StallRead,
        StallWrite,
        KindCount
    };
    // Where a device meets a fault.
    enum class Hits
    {
        Write,          // the command's report as it arrives
        Read,           // the read of the answer
        Answer,         // what the answer says
        Acknowledgement // the acknowledgement on the interrupt pipe
    };
    struct KindInfo
    {
        Kind kind;
        const char* name; // as the tests' rows name it
        Hits hits;
        // What the transfer gives for a fault of the transport, the same on
        // every device (DeviceGone: the device leaves the bus); None for a
        // fault each device answers in its own terms.
        HidError transportError;
        // Whether the fault fits any command of any exchange as it stands
        // (no answer or seed to choose, no value it could pass for): the
        // fault matrix puts every such kind on every command it samples.
        bool anyExchange;
    };
    // One row per kind, in the order of the enumeration.
    static const QList<KindInfo>& kinds();
    enum class Answer
    {
        RandomBytes,   // the whole answer random
        Truncated,     // cut short: its header, at most, and one byte
        OverLong,      // random bytes after it
        OtherCommand,  // the answer to another command
        RandomPayload, // a valid header with random bytes after it
        AllZeros,
        AllOnes
    };
    static constexpr int kAnswerKinds = 7;

    static constexpr int kAnyCommand = -1;
    static constexpr int kForever = -1;
    // How long the kernel holds a request the device does not answer.
    static constexpr int kKernelRequestTimeoutMs = HidHandle::kKernelRequestTimeoutMs;

    SimFault(Kind kind, int command = kAnyCommand, int times = 1);

    // Restricts the fault to commands touching [from, from + length).
    SimFault& atAddress(qint64 from, qint64 length = 1);
    SimFault& withBusyPolls(int polls);
    // How long a stall blocks its transfer (kKernelRequestTimeoutMs unless set).
    SimFault& withStallMs(int ms);
    // The first n commands the fault matches pass untouched (the fault then
    // hits, say, the second read of an address and not the first).
    SimFault& afterMatches(int n);
    // The wrong answer a WrongAnswer fault gives; its random bytes come from
    // the seed, so a case is the same in every run.
    SimFault& withAnswer(Answer answer, quint32 seed);
    Answer answer() const { return m_answer; }
    // The answer in place of good: other is the answer to another command,
    // header the bytes of good that say what it answers.
    QByteArray wrongAnswer(const QByteArray& good, const QByteArray& other, int header) const;

    Kind kind() const { return m_kind; }
    int busyPolls() const { return m_busyPolls; }
    int stallMs() const { return m_stallMs; }
    bool isStall() const { return m_kind == StallRead || m_kind == StallWrite; }
    bool isSpent() const { return m_times == 0; }

    // Whether a command with this code touching [address, address + length)
    // (address < 0: none) is hit; a hit uses the fault once.
    bool matches(int command, qint64 address, int length) const;
    // Counts a matching command the fault lets pass; false once it hits.
    bool passes();
    void use();

private:
    Kind m_kind;
    int m_command;
    int m_times;
    qint64 m_from = -1;
    qint64 m_length = 0;
    int m_busyPolls = 0;
    int m_stallMs = kKernelRequestTimeoutMs;
    int m_passing = 0;
    Answer m_answer = Answer::RandomBytes;
    quint32 m_seed = 0;
};
