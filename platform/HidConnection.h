#pragma once
// One open connection of a backend to a HID collection. Backends implement
// it; the rest of the program uses HidHandle, which adds access checks,
// report-length checks and the trace. Every buffer starts with the report id.
#include "HidError.h"
#include "WinTypes.h"

class HidConnection
{
public:
    virtual ~HidConnection() = default;

    // Sends one output report (the interrupt-out pipe).
    virtual HidError writeOutputReport(const BYTE* report, int length) = 0;
    // Asks the device for its current input report (the control pipe);
    // buffer[0] holds the wanted report id on entry.
    virtual HidError getInputReport(BYTE* buffer, int length, int* received) = 0;
    // Waits up to timeoutMs (< 0: for ever, 0: do not wait) for the next
    // interrupt-in report.
    virtual HidError readInputReport(BYTE* buffer, int length, int timeoutMs, int* received) = 0;
    virtual HidError setFeatureReport(const BYTE* report, int length) = 0;
    // buffer[0] holds the wanted report id on entry.
    virtual HidError getFeatureReport(BYTE* buffer, int length, int* received) = 0;
};
