#pragma once
// An open HID collection, as the device code uses it (HidSystem::open and
// HidLink::OpenHidDevice hand it out). Every operation takes whole reports
// with the report id in byte 0, checks the access the handle was opened with
// and, where the collection's report length is known, that the report has
// exactly that length, so that a short or long buffer fails here the same way
// on both backends instead of reaching the device. Every transfer and
// the open and close are traced (HidTrace). On failure lastError() says why.
#include "HidBackend.h"

#include <memory>

class HidHandle
{
public:
    // The longest the kernel holds one request the device does not answer
    // (uhid's wait for a GET_REPORT or SET_REPORT, a USB control request's
    // time-out); the request then fails. A deadline of the device code is
    // checked between transfers, so an exchange may overrun its own by one
    // such request.
    static constexpr int kKernelRequestTimeoutMs = 5000;

    HidHandle(const HidDeviceInfo& info, HidAccess access,
              std::unique_ptr<HidConnection> connection);
    ~HidHandle(); // traces the close
    HidHandle(const HidHandle&) = delete;
    HidHandle& operator=(const HidHandle&) = delete;

    const HidDeviceInfo& info() const { return m_info; }
    HidAccess access() const { return m_access; }
    HidError lastError() const { return m_lastError; }

    // Sends one output report on the interrupt-out pipe.
    bool writeOutputReport(const BYTE* report, int length);
    // Asks the device for its current input report on the control pipe
    // (HidLink::GetInputReport); buffer[0] holds the report id on entry.
    // received gets the byte count the device delivered (the report id
    // included): a short report leaves the rest of the buffer as it was.
    bool getInputReport(BYTE* buffer, int length, int* received = nullptr);
    // Reads the next interrupt-in report, waiting up to timeoutMs
    // (< 0 for ever, 0 not at all; time-outs follow the device clock for
    // simulated devices). received gets the byte count delivered.
    bool readInputReport(BYTE* buffer, int length, int timeoutMs, int* received = nullptr);
    bool setFeatureReport(const BYTE* report, int length);
    // buffer[0] holds the report id on entry; received as for getInputReport.
    bool getFeatureReport(BYTE* buffer, int length, int* received = nullptr);

private:
    // checkedLength: the length the report must have (-1: any).
    bool checkReady(HidAccess needed, const BYTE* buffer, int length, int checkedLength);
    bool finish(HidError error);

    HidDeviceInfo m_info;
    HidAccess m_access;
    std::unique_ptr<HidConnection> m_connection;
    HidError m_lastError = HidError::None;
};
