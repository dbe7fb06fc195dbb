#pragma once
// Why a HID operation failed. The device code logs the numeric value as the
// error code of a failed transfer, so each reason keeps a fixed number.
enum class HidError
{
    None = 0,
    NotOpen = 1,      // no handle, or a handle opened for probing only
    AccessDenied = 5, // the device node may not be opened (see the udev rule)
    DeviceGone = 1167,
    BadLength = 24, // the report does not have the collection's length
    Timeout = 1460,
    IoError = 31,
    NotFound = 2,
    // The transfer was not made, or was interrupted, because the thread that
    // made it is ending (HidCancel).
    Cancelled = 1223,
};
