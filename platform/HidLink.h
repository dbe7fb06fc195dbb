#pragma once
// The three operations through which the KX860-family driver and the firmware
// transfer reach their devices, on top of HidSystem: open a collection by
// device id and usage, read its current input report, and ask whether a
// device is present.
//
// OpenHidDevice(usage page, usage, device id): opens, for reading and
// writing, the first present collection whose path contains the device-id
// string ("VID_3F7C&PID_4130", case ignored) and whose usage page and usage
// are the given ones (0, 0: any collection that opens). Null when none opens.
// The handle takes whole output reports (writeOutputReport; 32 bytes for the
// mouse, 65 for the boot loader), interrupt reads with a time-out
// (readInputReport, the boot loader's acknowledgements) and closes when it
// is destroyed.
//
// GetInputReport(handle, buffer, length): reads the device's current input
// report into buffer (byte 0 set to the wanted report id by the caller);
// false on failure, the reason in the handle's lastError(). Byte 0 of what
// it delivers is the device's first data byte, whatever the layout of the
// collection's input reports, which its report descriptor gives: numbered
// with the wanted id, the bytes after that id are delivered (the trace shows
// the whole report as it travelled); unnumbered, the report is delivered as
// read. Any other layout is delivered as read and logged once, with the
// descriptor's report ids. delivered (when given) gets the number of bytes
// of the device's report that reached buffer; the rest of buffer is zero, so
// a caller that needs n bytes fails a report that delivered fewer.
//
// OpenHidDevice logs, once per device, the list of its collections (usages,
// report lengths and ids), so that a log from the field shows them; a
// device that has the id but no collection of the usage says so.
//
// FindHidDevice(device id): whether a device whose path contains the string
// is present.
#include "HidHandle.h"
#include "WinTypes.h"

#include <memory>

class HidLink
{
public:
    // Whether the operations can be used; the driver asks before its first
    // open and gives up on false.
    static bool load();

    static std::unique_ptr<HidHandle> OpenHidDevice(USHORT usagePage, USHORT usage,
                                                    const QString& deviceId);
    static bool GetInputReport(HidHandle* handle, BYTE* buffer, int length,
                               int* delivered = nullptr);
    static bool FindHidDevice(const QString& deviceId);
    // One collection as the log shows it: path, usage, report lengths and ids.
    static QString describeCollection(const HidDeviceInfo& info);

    enum class InputLayout
    {
        Numbered,   // the collection's input reports carry the wanted id
        Unnumbered, // they carry no report id
        Other       // neither: other ids, or no report descriptor
    };
    // The layout of a collection's input reports for the wanted report id.
    static InputLayout inputLayout(const HidDeviceInfo& info, BYTE wantedReportId);
};
