#include "SimKx860Layout.h"

#include <QRegularExpression>
#include <QStringList>

namespace {
constexpr char kVendorReportId = char(0xBA);
constexpr char kPointerReportId = 0x01;
constexpr int kReportLength = 32;

// Short items of the HID report descriptor: the prefix byte (tag, type and
// data size) followed by the little-endian data.
QByteArray reportIdItem(char id)
{
    return QByteArray("\x85", 1) + id;
}

QByteArray pointerCollection(bool numbered)
{
    return QByteArray::fromHex("0501"    // Usage Page (Generic Desktop)
                               "0902"    // Usage (Mouse)
                               "a101") + // Collection (Application)
           (numbered ? reportIdItem(kPointerReportId) : QByteArray()) +
           QByteArray::fromHex("0901"             // Usage (Pointer)
                               "a100"             // Collection (Physical)
                               "0509190129051500" // Usage Page (Button), buttons 1..5, 0..
                               "250195057501"     // ..1, five 1-bit fields
                               "8102"             // Input (Data, Variable, Absolute)
                               "950175038101"     // one 3-bit field, Input (Constant)
                               "050109300931"     // Usage Page (Generic Desktop), X, Y
                               "16018026ff7f"     // Logical -32767..32767
                               "751095028106"     // two 16-bit fields, Input (Relative)
                               "09381581257f"     // Wheel, Logical -127..127
                               "750895018106"     // one byte, Input (Relative)
                               "050c0a3802"       // Usage Page (Consumer), AC Pan
                               "95018106"         // one byte, Input (Relative)
                               "c0"               // End Collection (Physical)
                               "c0");             // End Collection (Application)
}

QByteArray vendorCollection(bool numbered)
{
    return QByteArray::fromHex("0600ff"  // Usage Page (vendor 0xFF00)
                               "090e"    // Usage (0x0E)
                               "a101") + // Collection (Application)
           (numbered ? reportIdItem(kVendorReportId) : QByteArray()) +
           QByteArray::fromHex("0901"       // Usage (1)
                               "150026ff00" // Logical 0..255
                               "7508951f"   // 31 bytes
                               "8102"       // Input (Data, Variable, Absolute)
                               "0902"       // Usage (2)
                               "951f"       // 31 bytes
                               "9102"       // Output (Data, Variable, Absolute)
                               "c0");       // End Collection
}
} // namespace

SimKx860InputLayout SimKx860Layout::defaultLayout()
{
    SimKx860InputLayout layout = SimKx860InputLayout::Numbered;
    const QStringList entries =
        qEnvironmentVariable("QZR07_SIM_DEVICES")
            .split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    for (const QString& entry : entries)
        fromWord(entry, &layout);
    return layout;
}

bool SimKx860Layout::fromWord(const QString& word, SimKx860InputLayout* layout)
{
    const QString w = word.trimmed().toLower();
    if (w == QLatin1String("numbered"))
        *layout = SimKx860InputLayout::Numbered;
    else if (w == QLatin1String("unnumbered"))
        *layout = SimKx860InputLayout::Unnumbered;
    else
        return false;
    return true;
}

QString SimKx860Layout::word(SimKx860InputLayout layout)
{
    return layout == SimKx860InputLayout::Numbered ? QStringLiteral("numbered")
                                                   : QStringLiteral("unnumbered");
}

QByteArray SimKx860Layout::reportDescriptor(SimKx860InputLayout layout)
{
    const bool numbered = layout == SimKx860InputLayout::Numbered;
    return pointerCollection(numbered) + vendorCollection(numbered);
}

QByteArray SimKx860Layout::inputReport(SimKx860InputLayout layout, const QByteArray& reply)
{
    if (layout == SimKx860InputLayout::Unnumbered)
        return reply;
    return QByteArray(1, kVendorReportId) + reply.left(kReportLength - 1);
}
