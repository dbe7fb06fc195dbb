#include "HidrawBackend.h"

#include "HidReportDescriptor.h"
#include "HidrawConnection.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <hidapi/hidapi.h>
#include <unistd.h>
#include <vector>

namespace {
struct NodeEntry
{
    HidDeviceInfo device;                // ids and strings of the node
    QList<QPair<USHORT, USHORT>> usages; // hidapi's collections, as a fallback
};

QString fromWide(const wchar_t* text)
{
    return text ? QString::fromWCharArray(text) : QString();
}

// hidapi lists one entry per top-level collection; gather them per node.
QMap<QString, NodeEntry> nodesFromHidapi()
{
    QMap<QString, NodeEntry> nodes;
    hid_device_info* list = hid_enumerate(0, 0);
    for (hid_device_info* d = list; d; d = d->next) {
        const QString node = QString::fromLocal8Bit(d->path);
        NodeEntry& entry = nodes[node];
        if (entry.usages.isEmpty()) {
            entry.device.vendorId = d->vendor_id;
            entry.device.productId = d->product_id;
            entry.device.versionNumber = d->release_number;
            entry.device.productString = fromWide(d->product_string);
        }
        entry.usages << qMakePair(USHORT(d->usage_page), USHORT(d->usage));
    }
    hid_free_enumeration(list);
    return nodes;
}

// Devices whose reports carry no report id, for nodes without a descriptor.
struct UnnumberedDevice
{
    USHORT vendorId;
    USHORT productId;
};
const UnnumberedDevice kUnnumberedDevices[] = {{0x3F7C, 0x3000}};

bool isKnownUnnumbered(const HidDeviceInfo& info)
{
    for (const UnnumberedDevice& d : kUnnumberedDevices) {
        if (info.vendorId == d.vendorId && info.productId == d.productId)
            return true;
    }
    return false;
}

} // namespace

bool HidrawBackend::initialise()
{
    static const bool ok = hid_init() == 0;
    return ok;
}

QByteArray HidrawBackend::readReportDescriptor(const QString& node)
{
    const QString name = QFileInfo(node).fileName();
    QFile file(QStringLiteral("/sys/class/hidraw/%1/device/report_descriptor").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

QString HidrawBackend::nodeInstance(const QString& node)
{
    const QByteArray link =
        QByteArrayLiteral("/sys/class/hidraw/") + QFile::encodeName(QFileInfo(node).fileName());
    char target[512];
    const ssize_t length = readlink(link.constData(), target, sizeof target);
    return length > 0 ? QString::fromLocal8Bit(target, int(length)) : QString();
}

QByteArray HidrawBackend::nodesFingerprint(const QByteArray& classFolder)
{
    // Plain system calls: the poller makes this once a second.
    DIR* dir = opendir(classFolder.constData());
    if (!dir)
        return QByteArrayLiteral("-");
    std::vector<QByteArray> nodes;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const QByteArray name(entry->d_name);
        char target[512];
        const ssize_t length =
            readlink((classFolder + '/' + name).constData(), target, sizeof target);
        nodes.push_back(name + '>' + QByteArray(target, length > 0 ? int(length) : 0));
    }
    closedir(dir);
    std::sort(nodes.begin(), nodes.end());
    QByteArray fingerprint;
    for (const QByteArray& node : nodes)
        fingerprint += node + '\n';
    return fingerprint.isEmpty() ? QByteArrayLiteral("none") : fingerprint;
}

QByteArray HidrawBackend::fingerprint()
{
    return nodesFingerprint(QByteArrayLiteral("/sys/class/hidraw"));
}

QList<HidDeviceInfo> HidrawBackend::enumerate()
{
    QList<HidDeviceInfo> result;
    if (!initialise())
        return result;
    const QMap<QString, NodeEntry> nodes = nodesFromHidapi();
    for (auto it = nodes.begin(); it != nodes.end(); ++it) {
        QList<HidTopLevelCollection> collections =
            HidReportDescriptor::topLevelCollections(readReportDescriptor(it.key()));
        const bool lengthsKnown = !collections.isEmpty();
        HidDeviceInfo device = it.value().device;
        device.instance = nodeInstance(it.key());
        if (!lengthsKnown) { // no descriptor: hidapi's usages, lengths unknown
            for (const auto& usage : it.value().usages) {
                HidTopLevelCollection c;
                c.usagePage = usage.first;
                c.usage = usage.second;
                collections << c;
            }
        }
        for (int i = 0; i < collections.size(); ++i) {
            result << hidCollectionEntry(QStringLiteral("hidraw"), it.key(), device, i,
                                         collections[i]);
            result.last().reportLengthsKnown = lengthsKnown;
        }
    }
    return result;
}

std::unique_ptr<HidConnection> HidrawBackend::connect(const HidDeviceInfo& info, HidAccess,
                                                      HidError* error)
{
    if (!initialise()) {
        *error = HidError::NotFound;
        return nullptr;
    }
    const QByteArray node = hidPathNode(info.path).toLocal8Bit();
    errno = 0;
    hid_device* device = hid_open_path(node.constData());
    if (!device) {
        // hidapi's own error handling may overwrite errno: the node's rights
        // tell a refused open from a node that has gone.
        const bool denied = errno == EACCES || errno == EPERM ||
                            (QFileInfo::exists(hidPathNode(info.path)) &&
                             !mayOpen(hidPathNode(info.path)));
        *error = denied ? HidError::AccessDenied : HidError::NotFound;
        return nullptr;
    }
    *error = HidError::None;
    return std::make_unique<HidrawConnection>(device, hasNumberedInputReports(info));
}

bool HidrawBackend::mayOpen(const QString& node)
{
    return ::access(QFile::encodeName(node).constData(), R_OK | W_OK) == 0;
}

bool HidrawBackend::hasNumberedInputReports(const HidDeviceInfo& info)
{
    if (!info.reportLengthsKnown || info.inputReportIds.isEmpty())
        return !isKnownUnnumbered(info);
    return !(info.inputReportIds.size() == 1 && info.inputReportIds[0] == 0);
}
