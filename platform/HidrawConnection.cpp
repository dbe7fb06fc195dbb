/*
 * Passes reports between callers and one open hidapi device and turns hidapi's results into
 * HidError. The object owns the device handle from construction and closes it when destroyed. Each
 * transfer first sets up a HidCancel::BlockingCall, which still lives when errorFromErrno() looks
 * for the cause of a failure. *received is written only on success.
 */
#include "HidrawConnection.h"

#include "HidCancel.h"

#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <hidapi/hidapi.h>
#include <vector>

namespace {
// Why a call failed; errno is read first, before anything else can set it.
HidError errorFromErrno()
{
    const int error = errno;
    // Interrupted because the thread is ending, or failed at the same time:
    // the thread is told so either way.
    if (HidCancel::isCancelled())
        return HidError::Cancelled;
    switch (error) {
    case ENODEV:
    case ENXIO:
        return HidError::DeviceGone;
    case EACCES:
    case EPERM:
        return HidError::AccessDenied;
    case ETIMEDOUT: // a request the device did not answer (USB's 5 s)
        return HidError::Timeout;
    default:
        return HidError::IoError;
    }
}
} // namespace

HidrawConnection::HidrawConnection(hid_device_* device, bool numberedInputReports)
    : m_device(device), m_numberedInputReports(numberedInputReports)
{
}

HidrawConnection::~HidrawConnection()
{
    hid_close(m_device);
}

HidError HidrawConnection::writeOutputReport(const BYTE* report, int length)
{
    const HidCancel::BlockingCall call;
    return hid_write(m_device, report, size_t(length)) < 0 ? errorFromErrno() : HidError::None;
}

HidError HidrawConnection::getInputReport(BYTE* buffer, int length, int* received)
{
    const HidCancel::BlockingCall call;
    // The caller sets the report id in buffer[0]; unlike in readInputReport(), the data is passed
    // on as hidapi gives it.
    const int n = hid_get_input_report(m_device, buffer, size_t(length));
    if (n < 0)
        return errorFromErrno();
    *received = n;
    return HidError::None;
}

HidError HidrawConnection::readInputReport(BYTE* buffer, int length, int timeoutMs, int* received)
{
    const HidCancel::BlockingCall call;
    if (m_numberedInputReports) {
        const int n = hid_read_timeout(m_device, buffer, size_t(length), timeoutMs);
        if (n < 0)
            return errorFromErrno();
        // No report came within timeoutMs, which hidapi does not count as an error.
        if (n == 0)
            return HidError::Timeout;
        *received = n;
        return HidError::None;
    }
    // One byte less than the caller's buffer, as the report id goes in front: 65 gives 64. At
    // least one byte is asked for, since the 0 from an empty read would pass for a timeout.
    std::vector<BYTE> data(size_t(length > 1 ? length - 1 : 1));
    const int n = hid_read_timeout(m_device, data.data(), data.size(), timeoutMs);
    if (n < 0)
        return errorFromErrno();
    if (n == 0)
        return HidError::Timeout;
    *received = withReportIdRestored(data.data(), n, buffer, length);
    return HidError::None;
}

int HidrawConnection::withReportIdRestored(const BYTE* data, int n, BYTE* buffer, int length)
{
    if (length <= 0)
        return 0;
    buffer[0] = 0;
    // 64 bytes into a buffer of 65 are copied whole and 65 is returned; into 33 only 32 fit, the
    // rest is dropped and 33 is returned. A negative n copies nothing.
    const int copied = qBound(0, n, length - 1);
    std::memcpy(buffer + 1, data, size_t(copied));
    return copied + 1;
}

HidError HidrawConnection::setFeatureReport(const BYTE* report, int length)
{
    const HidCancel::BlockingCall call;
    return hid_send_feature_report(m_device, report, size_t(length)) < 0 ? errorFromErrno()
                                                                         : HidError::None;
}

HidError HidrawConnection::getFeatureReport(BYTE* buffer, int length, int* received)
{
    const HidCancel::BlockingCall call;
    // buffer[0] names the wanted report on entry, so the caller must set it before the call.
    const int n = hid_get_feature_report(m_device, buffer, size_t(length));
    if (n < 0)
        return errorFromErrno();
    *received = n;
    return HidError::None;
}
