#pragma once
// The HID trace: when the environment setting QZR07_HID_TRACE names a file,
// every HID event of either backend is appended to it as one line
//
//     <ms> <dir> <vid>:<pid> <kind> <hex>
//
// <ms>   milliseconds since the program started (virtual milliseconds while
//        the device clock runs virtual time, so tests see stable numbers)
// <dir>  ">" host to device, "<" device to host
// <vid>:<pid>  four lower-case hex digits each
// <kind> open, close, out (output report), in (input report, both the
//        control-pipe read and the interrupt read), setf, getf (feature
//        reports); a failed event carries "!" after the kind
// <hex>  the whole report, report id first, lower case, no blanks; open and
//        close lines end after the kind.
//
// A failed read is traced with the buffer as it was handed to the device.
#include "WinTypes.h"

#include <QString>

enum class HidTraceDirection
{
    HostToDevice,
    DeviceToHost
};

class HidTrace
{
public:
    // Changes the trace file (an empty path stops tracing). Tests use this;
    // the program takes the file from QZR07_HID_TRACE on first use.
    static void setFile(const QString& path);
    static bool isOn();

    static void record(HidTraceDirection direction, USHORT vendorId, USHORT productId,
                       const char* kind, bool ok, const BYTE* data = nullptr, int length = 0);

    // The text of one line, without the line end.
    static QString formatLine(qint64 ms, HidTraceDirection direction, USHORT vendorId,
                              USHORT productId, const QString& kind, bool ok,
                              const QByteArray& bytes);
};
