/*
 * Builds HID report descriptors as raw bytes for simulated devices. forDevice prefers the device's
 * own descriptor; otherwise fromCollections writes each collection as a mouse or as plain byte
 * fields, assembled from short items by item(). Declared lengths include the report id byte, so
 * the builders subtract one before writing counts.
 */
#include "UhidDescriptor.h"

namespace {
constexpr USHORT kGenericDesktop = 0x0001;
constexpr USHORT kMouseUsage = 0x0002;

// A short item: the prefix (tag and type) with the smallest data size that
// holds the value, then the value little-endian.
QByteArray item(quint8 prefix, quint32 value)
{
    QByteArray out;
    // item(kReportCount, 519) gives 96 07 02: 0x94 with size code 2, then 0x0207 low byte first.
    if (value <= 0xFF) {
        out.append(char(prefix | 1));
        out.append(char(value));
    } else if (value <= 0xFFFF) {
        out.append(char(prefix | 2));
        out.append(char(value & 0xFF));
        out.append(char(value >> 8));
    } else {
        // Size code 3 stands for four data bytes, not three.
        out.append(char(prefix | 3));
        for (int i = 0; i < 4; ++i)
            out.append(char((value >> (8 * i)) & 0xFF));
    }
    return out;
}

// These prefixes have their size bits clear for item() to fill in. kEndCollection carries no data
// and is appended as a bare byte instead.
constexpr quint8 kUsagePage = 0x04;
constexpr quint8 kUsage = 0x08;
constexpr quint8 kCollection = 0xA0;
constexpr quint8 kEndCollection = 0xC0;
constexpr quint8 kReportSize = 0x74;
constexpr quint8 kReportCount = 0x94;
constexpr quint8 kReportId = 0x84;
constexpr quint8 kLogicalMin = 0x14;
constexpr quint8 kLogicalMax = 0x24;
constexpr quint8 kInput = 0x80;
constexpr quint8 kOutput = 0x90;
constexpr quint8 kFeature = 0xB0;
constexpr quint32 kDataVariable = 0x02;
constexpr quint32 kConstant = 0x01;
constexpr quint32 kDataVariableRelative = 0x06;

QByteArray usagePage(USHORT page)
{
    // Vendor pages (0xFF00 and up) need two data bytes; item() chooses.
    return item(kUsagePage, page);
}

QByteArray padding(int bytes, quint8 mainItem)
{
    if (bytes <= 0)
        return QByteArray();
    return item(kReportSize, 8) + item(kReportCount, quint32(bytes)) + item(mainItem, kConstant);
}

// Buttons 1 to 8, X and Y (16 bits each), the wheel: six bytes, then padding
// up to the declared length (report id byte excluded).
QByteArray pointerReport(int dataBytes)
{
    QByteArray out = usagePage(0x09) + item(0x18, 1) + item(0x28, 8) // Usage Min/Max
                     + item(kLogicalMin, 0) + item(kLogicalMax, 1) + item(kReportSize, 1) +
                     item(kReportCount, 8) + item(kInput, kDataVariable);
    // Returning to Generic Desktop matters beyond X and Y: the usage page is global, and the
    // Pointer usage of the next report id relies on it.
    out += usagePage(kGenericDesktop) + item(kUsage, 0x30) + item(kUsage, 0x31) +
           QByteArray::fromHex("16018026ff7f") // Logical -32767..32767
           + item(kReportSize, 16) + item(kReportCount, 2) + item(kInput, kDataVariableRelative);
    out += item(kUsage, 0x38) + QByteArray::fromHex("1581257f") // Wheel, -127..127
           + item(kReportSize, 8) + item(kReportCount, 1) + item(kInput, kDataVariableRelative);
    // A declared length of 8 means 7 data bytes, hence one byte of padding; a length of 7 needs
    // none.
    return out + padding(dataBytes - 6, kInput);
}

QByteArray bytesField(USHORT usage, int dataBytes, quint8 mainItem)
{
    // The maximum of 255 is written out in two bytes because logical limits are signed: item()
    // would emit 25 FF, which means -1.
    return item(kUsage, usage) + item(kLogicalMin, 0) + QByteArray::fromHex("26ff00") +
           item(kReportSize, 8) + item(kReportCount, quint32(dataBytes)) +
           item(mainItem, kDataVariable);
}

QByteArray withId(BYTE id)
{
    // Id 0 means unnumbered reports; a Report ID item of 0 is not allowed in HID.
    return id == 0 ? QByteArray() : item(kReportId, id);
}

QByteArray pointerCollection(const HidTopLevelCollection& c)
{
    QByteArray out = usagePage(c.usagePage) + item(kUsage, c.usage) + item(kCollection, 1);
    // A mouse without listed ids still gets one report, unnumbered.
    const QList<BYTE> ids = c.inputReportIds.isEmpty() ? QList<BYTE>{0} : c.inputReportIds;
    for (BYTE id : ids) {
        out += withId(id) + item(kUsage, 0x01) + item(kCollection, 0) // Pointer, Physical
               + pointerReport(c.inputReportLength - 1) + QByteArray(1, char(kEndCollection));
    }
    return out + QByteArray(1, char(kEndCollection));
}

QByteArray vendorCollection(const HidTopLevelCollection& c)
{
    QByteArray out = usagePage(c.usagePage) + item(kUsage, c.usage) + item(kCollection, 1);
    struct Kind
    {
        USHORT length;
        const QList<BYTE>& ids;
        quint8 mainItem;
        USHORT usage;
    };
    // The ids are references into c, so this table must not outlive it. The last number is the
    // usage that tells the three kinds of field apart.
    const Kind kinds[] = {{c.inputReportLength, c.inputReportIds, kInput, 1},
                          {c.outputReportLength, c.outputReportIds, kOutput, 2},
                          {c.featureReportLength, c.featureReportIds, kFeature, 3}};
    for (const Kind& kind : kinds) {
        if (kind.length == 0)
            continue;
        for (BYTE id : kind.ids)
            out += withId(id) + bytesField(kind.usage, kind.length - 1, kind.mainItem);
    }
    return out + QByteArray(1, char(kEndCollection));
}
} // namespace

QByteArray UhidDescriptor::fromCollections(const QList<HidTopLevelCollection>& collections)
{
    QByteArray out;
    for (const HidTopLevelCollection& c : collections) {
        // The pointer form needs at least 7 bytes, the id byte plus six of data, and has no output
        // or feature fields. A mouse collection that does not fit is written as byte fields, which
        // keep its declared lengths.
        const bool pointer = c.usagePage == kGenericDesktop && c.usage == kMouseUsage &&
                             c.inputReportLength > 6 && c.outputReportLength == 0 &&
                             c.featureReportLength == 0;
        out += pointer ? pointerCollection(c) : vendorCollection(c);
    }
    return out;
}

QByteArray UhidDescriptor::forDevice(const SimHidDevice& device)
{
    const QByteArray own = device.reportDescriptor();
    return own.isEmpty() ? fromCollections(device.collections()) : own;
}
