/*
 * Builds the table of product ids from two compact model lists and answers lookups on it. A
 * receiver model yields two rows and a wired model one, in list order, and the searches return the
 * first match. The table is built at the first call of rows() and never changes, so the row
 * pointers handed out stay valid while the program runs.
 */
#include "ProductTable.h"

#include "Paths.h"

namespace {
// A KX860-family model: its receiver and its mouse on the cable.
struct Kx860Model
{
    quint16 receiver;
    quint16 mouse;
    int mouseType;
};
const Kx860Model kKx860Models[] = {{0x1804, 0x4130, 11}, {0x180a, 0x4137, 9}, {0x180b, 0x4138, 10},
                                   {0x180c, 0x4139, 7},  {0x180d, 0x413a, 8}, {0x180f, 0x413b, 14},
                                   {0x4133, 0x4132, 12}};

// A wired-only model of the KX810 family or the KX530.
struct WiredModel
{
    quint16 mouse;
    int mouseType;
    DeviceFamily family;
};
const WiredModel kWiredModels[] = {
    {0x4123, 2, DeviceFamily::Kx810}, {0x4122, 3, DeviceFamily::Kx810},
    {0x4126, 4, DeviceFamily::Kx810}, {0x4124, 5, DeviceFamily::Kx810},
    {0x4118, 6, DeviceFamily::Kx810}, {0x4162, 18, DeviceFamily::Kx810},
    {0x4161, 13, DeviceFamily::Kx530}};

QList<ProductRow> buildRows()
{
    QList<ProductRow> rows;
    for (const Kx860Model& m : kKx860Models) {
        // Both rows carry both ids, so either one leads to its partner: for type 11, 0x1804 is the
        // wireless row and 0x4130 the cable row, each naming 0x4130 as mouse and 0x1804 as
        // receiver.
        rows << ProductRow{m.receiver, m.mouseType, DeviceFamily::Kx860, true, m.mouse, m.receiver};
        rows << ProductRow{m.mouse, m.mouseType, DeviceFamily::Kx860, false, m.mouse, m.receiver};
    }
    for (const WiredModel& m : kWiredModels)
        rows << ProductRow{m.mouse, m.mouseType, m.family, false, m.mouse, 0};
    return rows;
}

const ProductRow* findRow(int mouseType, bool wireless)
{
    for (const ProductRow& row : ProductTable::rows()) {
        if (row.mouseType == mouseType && row.wireless == wireless)
            return &row;
    }
    return nullptr;
}
} // namespace

namespace ProductTable {
const QList<ProductRow>& rows()
{
    static const QList<ProductRow> table = buildRows();
    return table;
}

const ProductRow* find(quint16 productId)
{
    for (const ProductRow& row : rows()) {
        if (row.productId == productId)
            return &row;
    }
    return nullptr;
}

const ProductRow* wiredMouseOf(int mouseType)
{
    return findRow(mouseType, false);
}

const ProductRow* receiverOf(int mouseType)
{
    return findRow(mouseType, true);
}

QString deviceIdString(quint16 productId)
{
    // The order of the calls matters: toUpper runs while the product id is still the marker %2, so
    // it reaches the vendor digits but not the product digits.
    return QStringLiteral("VID_%1&PID_%2")
        .arg(kVendorId, 4, 16, QLatin1Char('0'))
        .toUpper()
        .arg(productId, 4, 16, QLatin1Char('0'));
}

QString firmwareDeviceId(const QString& modelKey)
{
    for (const ProductRow& row : rows()) {
        // The receiver's row precedes its mouse's, so without the wireless test "kx860c" would
        // give 0x180a in place of 0x4137. The family test keeps out wired models of the other
        // families.
        if (row.family == DeviceFamily::Kx860 && !row.wireless &&
            MouseTypeName(row.mouseType) == modelKey)
            return deviceIdString(row.productId);
    }
    return QString();
}

QString firmwareUpdateModeDeviceId()
{
    return deviceIdString(kUpdateModeProductId);
}
} // namespace ProductTable
