#include "HidrawBackend.h"

#include "HidReportDescriptor.h"
#include "HidrawChangeSource.h"
#include "HidrawConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <hidapi/hidapi.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kBusUsb = 0x03;
constexpr int kMostParents = 12; // from the HID device up to its USB device

// A small sysfs attribute, trimmed; empty when it cannot be read (a device
// removed meanwhile).
QByteArray readAttribute(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(4096).trimmed();
}

QByteArray ueventValue(const QByteArray& uevent, const QByteArray& key)
{
    for (const QByteArray& line : uevent.split('\n')) {
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1);
    }
    return QByteArray();
}

// "0003:00003F7C:00004130": the bus, the vendor id, the product id.
bool parseHidId(const QByteArray& value, int* bus, USHORT* vendorId, USHORT* productId)
{
    const QList<QByteArray> parts = value.split(':');
    if (parts.size() != 3)
        return false;
    bool ok[3] = {};
    const uint numbers[3] = {parts[0].toUInt(&ok[0], 16), parts[1].toUInt(&ok[1], 16),
                             parts[2].toUInt(&ok[2], 16)};
    if (!ok[0] || !ok[1] || !ok[2] || numbers[1] > 0xFFFF || numbers[2] > 0xFFFF)
        return false;
    *bus = int(numbers[0]);
    *vendorId = USHORT(numbers[1]);
    *productId = USHORT(numbers[2]);
    return true;
}
} // namespace

bool HidrawBackend::describeNode(const QString& classFolder, const QString& name,
                                 HidDeviceInfo* info)
{
    // The HID device the node belongs to; its uevent names the ids.
    const QString hidDevice = QFileInfo(classFolder + '/' + name + "/device").canonicalFilePath();
    if (hidDevice.isEmpty())
        return false;
    const QByteArray uevent = readAttribute(hidDevice + "/uevent");
    int bus = 0;
    if (!parseHidId(ueventValue(uevent, "HID_ID"), &bus, &info->vendorId, &info->productId))
        return false;
    info->productString = QString::fromUtf8(ueventValue(uevent, "HID_NAME"));
    info->versionNumber = 0;
    if (bus != kBusUsb)
        return true;
    // A USB device names its product and release itself; a USB device made
    // in the kernel (uhid) has none, and keeps its HID name.
    QString dir = hidDevice;
    for (int i = 0; i < kMostParents; ++i) {
        dir = QFileInfo(dir).path();
        if (dir.size() <= 1)
            break;
        if (!QFileInfo::exists(dir + "/idVendor"))
            continue;
        bool ok = false;
        const uint release = readAttribute(dir + "/bcdDevice").toUInt(&ok, 16);
        if (ok && release <= 0xFFFF)
            info->versionNumber = USHORT(release);
        info->productString = QString::fromUtf8(readAttribute(dir + "/product"));
        break;
    }
    return true;
}

namespace {
// Devices whose reports carry no report id, for a collection whose report
// descriptor names no input report to tell it by.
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

std::unique_ptr<HidChangeSource> HidrawBackend::watchChanges()
{
    return HidrawChangeSource::watch();
}

QList<HidDeviceInfo> HidrawBackend::enumerate()
{
    QList<HidDeviceInfo> result;
    if (!initialise())
        return result;
    // The nodes are listed from sysfs directly: a device removed while it is
    // listed is left out, where hidapi's own listing may crash on it.
    const QString classFolder = QStringLiteral("/sys/class/hidraw");
    QStringList names = QDir(classFolder).entryList(QDir::Dirs | QDir::Files | QDir::System |
                                                    QDir::NoDotAndDotDot);
    names.sort();
    for (const QString& name : qAsConst(names)) {
        HidDeviceInfo device;
        if (!describeNode(classFolder, name, &device))
            continue;
        const QString node = QStringLiteral("/dev/") + name;
        const QList<HidTopLevelCollection> collections =
            HidReportDescriptor::topLevelCollections(readReportDescriptor(node));
        device.instance = nodeInstance(node);
        for (int i = 0; i < collections.size(); ++i)
            result << hidCollectionEntry(QStringLiteral("hidraw"), node, device, i,
                                         collections[i]);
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
