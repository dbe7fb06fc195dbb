#pragma once
// One open hidraw node, through hidapi. hidraw delivers reports of a device
// without numbered reports without a leading report id; this class puts a
// zero byte in front on reads, so that every buffer starts with the report id
// as HidConnection promises.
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
