/*
 * Copies the product table into device rows once, on first use, and answers id lookups by scanning
 * that copy. The pairing lookup asks the product table itself, because a device row holds no
 * numeric id of the paired mouse.
 */
#include "DeviceTable.h"

namespace {
DeviceTableRow rowOf(const ProductRow& product)
{
    DeviceTableRow row{product.productId, product.mouseType, product.family,
                       product.wireless,  QString(),         QString()};
    if (product.family == DeviceFamily::Kx860) {
        row.mouseId = ProductTable::deviceIdString(product.mouseProductId);
        row.receiverId = ProductTable::deviceIdString(product.receiverProductId);
    }
    return row;
}

QList<DeviceTableRow> buildRows()
{
    QList<DeviceTableRow> rows;
    for (const ProductRow& product : ProductTable::rows())
        rows << rowOf(product);
    return rows;
}
} // namespace

const QList<DeviceTableRow>& DeviceTable::rows()
{
    // Built on the first call and never changed after, so the row pointers find() hands out stay
    // valid.
    static const QList<DeviceTableRow> table = buildRows();
    return table;
}

const DeviceTableRow* DeviceTable::find(USHORT productId)
{
    for (const DeviceTableRow& row : rows()) {
        if (row.productId == productId)
            return &row;
    }
    return nullptr;
}

USHORT DeviceTable::receiverMouseProductId(USHORT receiverProductId)
{
    const ProductRow* receiver = ProductTable::find(receiverProductId);
    // A row that is not wireless gives 0 as well, the same as an unknown id.
    return receiver && receiver->wireless ? receiver->mouseProductId : 0;
}

bool DeviceTable::isReceiver(USHORT productId)
{
    const DeviceTableRow* row = find(productId);
    return row && row->wireless;
}
