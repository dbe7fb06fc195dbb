/*
 * Builds the entry of one top-level collection together with its path, and reads the backend
 * prefix and the node back out of such a path. Building and parsing rely on one layout, a colon
 * after the backend and an ampersand after the node, so a change on one side has to be made on the
 * other.
 */
#include "HidDeviceInfo.h"

namespace {
// Pads to four digits, so 0x603 becomes "0603"; ids in paths thus have a fixed width.
QString hex4Upper(USHORT value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}
} // namespace

QString hidDeviceIdString(USHORT vendorId, USHORT productId)
{
    return QStringLiteral("VID_%1&PID_%2").arg(hex4Upper(vendorId), hex4Upper(productId));
}

HidDeviceInfo hidCollectionEntry(const QString& backend, const QString& node,
                                 const HidDeviceInfo& device, int index,
                                 const HidTopLevelCollection& collection)
{
    // The copy carries over what the collection does not override, such as versionNumber,
    // productString, simulated, instance and reportLengthsKnown; the caller must have set these in
    // device.
    HidDeviceInfo info = device;
    info.path = hidCollectionPath(backend, node, device.vendorId, device.productId, index);
    info.collectionIndex = index;
    info.usagePage = collection.usagePage;
    info.usage = collection.usage;
    info.inputReportLength = collection.inputReportLength;
    info.outputReportLength = collection.outputReportLength;
    info.featureReportLength = collection.featureReportLength;
    info.inputReportIds = collection.inputReportIds;
    info.outputReportIds = collection.outputReportIds;
    info.featureReportIds = collection.featureReportIds;
    return info;
}

QString hidCollectionPath(const QString& backend, const QString& node, USHORT vendorId,
                          USHORT productId, int collectionIndex)
{
    return QStringLiteral("%1:%2&%3&COL%4")
        .arg(backend, node, hidDeviceIdString(vendorId, productId))
        .arg(collectionIndex + 1, 2, 10, QLatin1Char('0'));
}

QString hidPathBackend(const QString& path)
{
    const int colon = path.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : path.left(colon);
}

QString hidPathNode(const QString& path)
{
    const int colon = path.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return QString();
    // In "sim:7&VID_3F7C" the colon is at 3 and the ampersand at 5, so mid(4, 1) gives "7".
    // Without an ampersand the rest of the path is the node.
    const int amp = path.indexOf(QLatin1Char('&'), colon + 1);
    return path.mid(colon + 1, amp < 0 ? -1 : amp - colon - 1);
}

bool hidPathContainsId(const QString& path, const QString& deviceId)
{
    // QString::contains finds an empty string in every path, hence the first test. Part of an id
    // matches too: "VID_3F7C" alone finds every product of that vendor.
    return !deviceId.isEmpty() && path.contains(deviceId, Qt::CaseInsensitive);
}
