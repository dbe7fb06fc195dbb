/*
 * Finds and opens collections by device id and usage, and reads input reports in a form that does
 * not depend on whether the device numbers them. OpenHidDevice walks the current listing and
 * returns the first match that opens; GetInputReport then uses the entry stored in that handle to
 * decide how to read and what to strip. A set of keys shared by the whole process keeps the
 * collection list and the layout warning from being logged again and again.
 */
#include "HidLink.h"

#include "HidSystem.h"
#include "ProgramLog.h"

#include <QDebug>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace {
// The ids 1 and 2 give "[01 02]"; an empty list gives "[]".
QString idsText(const QList<BYTE>& ids)
{
    QStringList parts;
    for (BYTE id : ids)
        parts << QStringLiteral("%1").arg(id, 2, 16, QLatin1Char('0'));
    return QLatin1Char('[') + parts.join(QLatin1Char(' ')) + QLatin1Char(']');
}
} // namespace

QString HidLink::describeCollection(const HidDeviceInfo& info)
{
    // Each arg() fills the lowest-numbered place left, so the order of the calls must follow the
    // numbers. %10 is read as the tenth place, not as %1 and a zero.
    return QStringLiteral("%1 usage %2:%3 input %4 %5 output %6 %7 feature %8 %9%10")
        .arg(info.path)
        .arg(info.usagePage, 4, 16, QLatin1Char('0'))
        .arg(info.usage, 4, 16, QLatin1Char('0'))
        .arg(info.inputReportLength)
        .arg(idsText(info.inputReportIds))
        .arg(info.outputReportLength)
        .arg(idsText(info.outputReportIds))
        .arg(info.featureReportLength)
        .arg(idsText(info.featureReportIds))
        .arg(info.reportLengthsKnown ? QString() : QStringLiteral(" (no report descriptor)"));
}

namespace {

// Whether this is the first time in the run that the key is met.
bool firstTime(const QString& key)
{
    // The lock makes the test and the insertion one step, so two threads with the same key cannot
    // both get true. The callers start their keys with different words, which keeps the kinds of
    // message apart.
    static std::mutex mutex;
    static QSet<QString> seen;
    std::lock_guard<std::mutex> lock(mutex);
    if (seen.contains(key))
        return false;
    seen.insert(key);
    return true;
}

void logCollectionsOnce(const HidDeviceInfo& opened, const QList<HidDeviceInfo>& all)
{
    // The key leaves out the collection number, so opening a second collection of the same node
    // does not log the list again.
    const QString node = hidPathBackend(opened.path) + QLatin1Char(':') + hidPathNode(opened.path);
    if (!firstTime(QStringLiteral("collections ") + node))
        return;
    for (const HidDeviceInfo& info : all) {
        if (hidPathBackend(info.path) == hidPathBackend(opened.path) &&
            hidPathNode(info.path) == hidPathNode(opened.path))
            qCInfo(programLog).noquote() << "HID collection" << HidLink::describeCollection(info);
    }
}
} // namespace

bool HidLink::load()
{
    return HidSystem::isAvailable();
}

std::unique_ptr<HidHandle> HidLink::OpenHidDevice(USHORT usagePage, USHORT usage,
                                                  const QString& deviceId)
{
    // Only both values at 0 lift the usage test; with one of them at 0, that 0 is compared like
    // any other value.
    const bool anyCollection = usagePage == 0 && usage == 0;
    const QList<HidDeviceInfo> all = HidSystem::enumerate();
    // Tells a device that is present but has no collection that opens, which is logged below, from
    // one that is absent, which is not.
    int withId = 0;
    for (const HidDeviceInfo& info : all) {
        if (!hidPathContainsId(info.path, deviceId))
            continue;
        ++withId;
        if (!anyCollection && (info.usagePage != usagePage || info.usage != usage))
            continue;
        // A collection that fails to open does not end the search; the next match is tried.
        // HidSystem::open looks the path up in a listing of its own, so a device that has left
        // since then simply fails here.
        std::unique_ptr<HidHandle> handle = HidSystem::open(info.path, HidAccess::ReadWrite);
        if (handle) {
            logCollectionsOnce(info, all);
            return handle;
        }
    }
    if (withId > 0)
        qCDebug(programLog).noquote()
            << QStringLiteral("OpenHidDevice: %1 has %2 collections, none of usage %3:%4 that "
                              "opens")
                   .arg(deviceId)
                   .arg(withId)
                   .arg(usagePage, 4, 16, QLatin1Char('0'))
                   .arg(usage, 4, 16, QLatin1Char('0'));
    return nullptr;
}

HidLink::InputLayout HidLink::inputLayout(const HidDeviceInfo& info, BYTE wantedReportId)
{
    // Without a descriptor nothing is known about the ids, so no byte may be stripped.
    if (!info.reportLengthsKnown || info.inputReportIds.isEmpty())
        return InputLayout::Other;
    // Id 0 stands for reports without an id, so a wanted id of 0 can never mean Numbered.
    if (wantedReportId != 0 && info.inputReportIds.contains(wantedReportId))
        return InputLayout::Numbered;
    // The parser files reports without an id under 0, so the list must be exactly {0}; {0, 5}
    // counts as Other.
    if (info.inputReportIds == QList<BYTE>{0})
        return InputLayout::Unnumbered;
    return InputLayout::Other;
}

bool HidLink::GetInputReport(HidHandle* handle, BYTE* buffer, int length, int* delivered)
{
    if (delivered)
        *delivered = 0;
    if (!handle || !buffer || length <= 0)
        return handle && handle->getInputReport(buffer, length); // the handle says why
    const HidDeviceInfo& info = handle->info();
    const BYTE wanted = buffer[0];
    const InputLayout layout = inputLayout(info, wanted);
    if (layout == InputLayout::Other && firstTime(QStringLiteral("layout ") + info.path))
        qWarning().noquote() << "HID input reports of" << info.path
                             << "are neither numbered with id"
                             << QStringLiteral("%1").arg(wanted, 2, 16, QLatin1Char('0'))
                             << "nor unnumbered; delivered as read. Report ids: input"
                             << idsText(info.inputReportIds) << "output"
                             << idsText(info.outputReportIds) << "feature"
                             << idsText(info.featureReportIds)
                             << (info.reportLengthsKnown ? "" : "(no report descriptor)");
    // The whole report as the collection sends it, then the part the caller
    // gets: after the report id when the reports are numbered.
    const int reportLength =
        info.reportLengthsKnown && info.inputReportLength > 0 ? info.inputReportLength : length;
    // The handle accepts only the collection's exact length, which may differ from the caller's,
    // so the report goes through a buffer of its own. reportLength is at least 1 here, which makes
    // report[0] valid.
    std::vector<BYTE> report(size_t(reportLength), 0);
    report[0] = wanted;
    int received = 0;
    // On failure the caller's buffer is untouched and delivered stays 0.
    if (!handle->getInputReport(report.data(), reportLength, &received))
        return false;
    // With a report length of 33, a caller's length of 32 and numbered reports, 33 bytes received
    // give min(32, 33 - 1) = 32 bytes copied. With 0 received the difference is -1, which max()
    // raises to 0 before it becomes a size.
    const int skip = layout == InputLayout::Numbered ? 1 : 0;
    // Only what the device delivered: a short report leaves no bytes of an
    // earlier one, nor the buffer's own, behind as if they were its answer.
    const int copied = std::max(0, std::min(length, std::min(received, reportLength) - skip));
    std::memset(buffer, 0, size_t(length));
    std::memcpy(buffer, report.data() + skip, size_t(copied));
    if (delivered)
        *delivered = copied;
    return true;
}

bool HidLink::FindHidDevice(const QString& deviceId)
{
    // Looks at the listing only and opens nothing, so a device the user has no rights to still
    // counts as present.
    for (const HidDeviceInfo& info : HidSystem::enumerate()) {
        if (hidPathContainsId(info.path, deviceId))
            return true;
    }
    return false;
}
