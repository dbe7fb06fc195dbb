/*
 * Wraps a backend connection so that each transfer runs through the same steps: checkReady refuses
 * it or lets it through, the connection makes it, finish stores the outcome as the last error, and
 * the trace records it. The entry given at construction supplies the expected lengths and the ids
 * for the trace. A handle opened for probing has no connection and refuses every transfer.
 */
#include "HidHandle.h"

#include "HidCancel.h"
#include "HidTrace.h"

HidHandle::HidHandle(const HidDeviceInfo& info, HidAccess access,
                     std::unique_ptr<HidConnection> connection)
    : m_info(info), m_access(access), m_connection(std::move(connection))
{
    // Probe handles are traced as opened too. An open that fails never gets here; HidSystem::open
    // traces that one itself.
    HidTrace::record(HidTraceDirection::HostToDevice, m_info.vendorId, m_info.productId, "open",
                     true);
}

HidHandle::~HidHandle()
{
    // Dropped by hand so that the connection is gone before the close is traced; left to the
    // member's own destruction, it would outlive the trace record.
    m_connection.reset();
    HidTrace::record(HidTraceDirection::HostToDevice, m_info.vendorId, m_info.productId, "close",
                     true);
}

bool HidHandle::checkReady(HidAccess needed, const BYTE* buffer, int length, int checkedLength)
{
    // This test comes first because the callers use m_connection as soon as checkReady returns
    // true. A Read handle passes for reads only, while a ReadWrite handle passes for both.
    if (!m_connection || m_access == HidAccess::Probe ||
        (needed == HidAccess::ReadWrite && m_access != HidAccess::ReadWrite))
        return finish(HidError::NotOpen);
    // A thread that is ending makes no transfer more (HidCancel).
    if (HidCancel::isCancelled())
        return finish(HidError::Cancelled);
    if (!buffer || length <= 0)
        return finish(HidError::BadLength);
    // When the known length is 0 the collection has no report of that kind, and as length is at
    // least 1 here, such a transfer always fails with BadLength.
    if (m_info.reportLengthsKnown && checkedLength >= 0 && length != checkedLength)
        return finish(HidError::BadLength);
    // The last error is left as it was; the caller's finish() sets it once the transfer has been
    // made.
    return true;
}

bool HidHandle::finish(HidError error)
{
    // Success overwrites an earlier error with None, so lastError() speaks of the latest transfer
    // only.
    m_lastError = error;
    return error == HidError::None;
}

bool HidHandle::writeOutputReport(const BYTE* report, int length)
{
    // The && keeps a refused report from reaching the connection, and keeps finish() from
    // replacing the reason that checkReady stored.
    bool ok = checkReady(HidAccess::ReadWrite, report, length, m_info.outputReportLength) &&
              finish(m_connection->writeOutputReport(report, length));
    // Recorded for refused transfers as well, with ok false.
    HidTrace::record(HidTraceDirection::HostToDevice, m_info.vendorId, m_info.productId, "out", ok,
                     report, length);
    return ok;
}

bool HidHandle::getInputReport(BYTE* buffer, int length, int* received)
{
    int got = 0;
    bool ok = checkReady(HidAccess::Read, buffer, length, m_info.inputReportLength) &&
              finish(m_connection->getInputReport(buffer, length, &got));
    // After a failure the caller sees 0, whatever count the connection may have stored in got.
    if (received)
        *received = ok ? got : 0;
    HidTrace::record(HidTraceDirection::DeviceToHost, m_info.vendorId, m_info.productId, "in", ok,
                     buffer, ok ? got : length);
    return ok;
}

bool HidHandle::readInputReport(BYTE* buffer, int length, int timeoutMs, int* received)
{
    int got = 0;
    // A read may ask for more than one report holds (callers pass their
    // whole buffer); the device delivers one report.
    bool ok = checkReady(HidAccess::Read, buffer, length, -1) &&
              finish(m_connection->readInputReport(buffer, length, timeoutMs, &got));
    if (received)
        *received = ok ? got : 0;
    HidTrace::record(HidTraceDirection::DeviceToHost, m_info.vendorId, m_info.productId, "in", ok,
                     buffer, ok ? got : length);
    return ok;
}

bool HidHandle::setFeatureReport(const BYTE* report, int length)
{
    // Setting a feature needs a ReadWrite handle, as an output report does; a Read handle gets
    // NotOpen.
    bool ok = checkReady(HidAccess::ReadWrite, report, length, m_info.featureReportLength) &&
              finish(m_connection->setFeatureReport(report, length));
    HidTrace::record(HidTraceDirection::HostToDevice, m_info.vendorId, m_info.productId, "setf", ok,
                     report, length);
    return ok;
}

bool HidHandle::getFeatureReport(BYTE* buffer, int length, int* received)
{
    int got = 0;
    bool ok = checkReady(HidAccess::Read, buffer, length, -1) &&
              finish(m_connection->getFeatureReport(buffer, length, &got));
    if (received)
        *received = ok ? got : 0;
    HidTrace::record(HidTraceDirection::DeviceToHost, m_info.vendorId, m_info.productId, "getf", ok,
                     buffer, ok ? got : length);
    return ok;
}
