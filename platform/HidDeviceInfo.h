#pragma once
// What the HID layer knows about one HID top-level collection of a present
// device. The layer lists every top-level collection of an interface as an
// entry of its own, with a path of its own, because the device code opens a
// mouse's command and status collections separately by usage.
//
// Paths look like "hidraw:/dev/hidraw3&VID_3F7C&PID_4130&COL02" (real devices)
// or "sim:7&VID_3F7C&PID_4130&COL02" (simulated ones): the backend, the node,
// then the vendor and product ids and the collection number (from 1). Device-id
// strings such as "VID_3F7C&PID_4130" are therefore found in the paths of
// every collection of that device; matching ignores case.
#include "HidReportDescriptor.h"
#include "WinTypes.h"

#include <QList>
#include <QString>

struct HidDeviceInfo
{
    QString path;
    USHORT vendorId = 0;
    USHORT productId = 0;
    USHORT versionNumber = 0; // the device's release number
    QString productString;

    // The top-level collection of this entry.
    int collectionIndex = 0; // 0-based position among the device's collections
    USHORT usagePage = 0;
    USHORT usage = 0;
    // Report lengths in bytes, one byte of report id included (0 when the
    // collection has no report of that kind): the exact length a transfer
    // of that kind must have.
    USHORT inputReportLength = 0;
    USHORT outputReportLength = 0;
    USHORT featureReportLength = 0;
    QList<BYTE> inputReportIds;
    QList<BYTE> outputReportIds;
    QList<BYTE> featureReportIds;
    // False when the lengths could not be learned (no report descriptor);
    // transfers are then not checked against them.
    bool reportLengthsKnown = true;

    bool simulated = false;
    // What tells this plugging of the device from an earlier one at the
    // same node: the kernel may give a mouse plugged out and in again the
    // node it had. For a hidraw node the device it belongs to in sysfs
    // (whose HID device number grows with every device the kernel adds);
    // empty for simulated devices, whose node is new at every plugging.
    QString instance;
};

// "VID_3F7C&PID_4130": the device-id string of a vendor and product id.
QString hidDeviceIdString(USHORT vendorId, USHORT productId);
// The entry of one top-level collection of a device, for both backends:
// `device` gives the ids, release number and product string, `collection`
// what the device's report descriptor says of the collection (lengths and
// report ids), index its position among the device's collections.
HidDeviceInfo hidCollectionEntry(const QString& backend, const QString& node,
                                 const HidDeviceInfo& device, int index,
                                 const HidTopLevelCollection& collection);
// Builds an entry's path from its backend prefix ("hidraw", "sim") and node.
QString hidCollectionPath(const QString& backend, const QString& node, USHORT vendorId,
                          USHORT productId, int collectionIndex);
// The backend prefix and the node of a path built by hidCollectionPath.
QString hidPathBackend(const QString& path);
QString hidPathNode(const QString& path);
// Whether the path contains the device-id string (case ignored); an empty id
// string matches nothing.
bool hidPathContainsId(const QString& path, const QString& deviceId);
