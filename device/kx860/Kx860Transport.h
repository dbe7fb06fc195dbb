#pragma once
// The report exchange of the KX860 family: 32-byte output reports (report id
// 0xBA, a target byte: 0xFF for the mouse on its cable, 0xA5 through its
// receiver, then the command) and the device's input report as the answer
// (byte 0 the status: 1 done, 0 refused, 2 busy). A command is an exchange:
// up to 4 sends, each followed by up to 25 reads, with 10 ms slept before
// each read, and all of it within kExchangeDeadlineMs of device time: the
// protocol's 1 s of pauses and as much again for the transfers themselves.
// A read or write the kernel holds counts against that time; once it is
// past, the exchange ends at its next step (so it lasts at most
// kLongestExchangeMs). An exchange that ran out of time finds the mouse
// silent for the rest of the action under way (HidAction): the action's
// later exchanges fail at once. An answer "done"
// shorter than the command's reply fails the exchange: its missing bytes are
// not taken as zeros. Owns the open HID collection.
#include "FamilyCollections.h"
#include "HidHandle.h"
#include "WinTypes.h"

#include <QString>
#include <memory>

class Kx860Transport
{
public:
    static constexpr BYTE kReportId = 0xBA;
    static constexpr BYTE kTargetCable = 0xFF;
    static constexpr BYTE kTargetReceiver = 0xA5;
    static constexpr int kReportLength = FamilyCollections::kKx860ReportLength;
    static constexpr UINT kMaxCommandLength = 30;
    static constexpr int kPollIntervalMs = 10;
    static constexpr int kPollCount = 25;
    static constexpr int kAttemptCount = 4;
    static constexpr int kExchangeDeadlineMs =
        2 * kAttemptCount * kPollCount * kPollIntervalMs; // 2000
    // The deadline, and one request the kernel holds when it began just
    // before it.
    static constexpr int kLongestExchangeMs =
        kExchangeDeadlineMs + HidHandle::kKernelRequestTimeoutMs;

    // Opens the collection of the vendor page whose path holds the id.
    [[nodiscard]] bool open(USHORT usagePage, USHORT usage, const QString& id);
    void close();
    [[nodiscard]] bool isOpen() const { return bool(m_device); }

    // Sends the command behind report id and target (wired: the cable's).
    [[nodiscard]] bool sendReport(const BYTE* cmd, UINT len, bool wired);
    // Sends the bytes right behind the report id.
    [[nodiscard]] bool sendRawReport(const BYTE* bytes, UINT len);
    // The first len bytes of the input report; false when it has fewer.
    [[nodiscard]] bool receiveRawReport(BYTE* dst, UINT len);
    // buf holds the command on entry and the answer (status first) on return;
    // it must hold max(sendLen, replyLen) bytes.
    [[nodiscard]] bool exchange(BYTE* buf, UINT sendLen, UINT replyLen, bool wired);

    int pollInterval() const { return kPollIntervalMs; }
    int errorCode() const;

private:
    enum PollAnswer
    {
        PollRefused = 0,
        PollDone = 1,
        PollNoAnswer = 2,
        PollShort = 3,    // "done", with fewer bytes than the reply has
        PollTimedOut = 4, // the exchange's time ran out
        PollCancelled = 5 // the thread is ending (HidCancel)
    };
    // heard := true once a read delivered a report.
    PollAnswer poll(BYTE* buf, UINT replyLen, qint64 deadlineMs, bool* heard);
    void logFailedTransfer(const char* what) const;

    std::unique_ptr<HidHandle> m_device;
};
