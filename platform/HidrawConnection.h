#pragma once
// One open hidraw node, through hidapi. Reports without a report id travel on
// Linux without their leading zero byte; this class puts it back on reads so
// that every buffer starts with the report id, as on the other backends.
#include "HidConnection.h"

struct hid_device_;

class HidrawConnection : public HidConnection
{
public:
    HidrawConnection(hid_device_* device, bool numberedInputReports);
    ~HidrawConnection() override;

    HidError writeOutputReport(const BYTE* report, int length) override;
    HidError getInputReport(BYTE* buffer, int length, int* received) override;
    HidError readInputReport(BYTE* buffer, int length, int timeoutMs, int* received) override;
    HidError setFeatureReport(const BYTE* report, int length) override;
    HidError getFeatureReport(BYTE* buffer, int length, int* received) override;

    // Puts an unnumbered report of n bytes, as hidraw delivers it, into a
    // buffer of `length` bytes behind a report id 0 (a 64-byte report of the
    // boot loader fills 65 bytes); returns the bytes the buffer now holds.
    static int withReportIdRestored(const BYTE* data, int n, BYTE* buffer, int length);

private:
    hid_device_* m_device;
    bool m_numberedInputReports;
};
