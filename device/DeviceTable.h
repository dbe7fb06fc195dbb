#pragma once
// Which mouse a product id under the maker's vendor id is, and which pair of
// device manager and protocol driver speaks to it: the product table
// (store/ProductTable.h) as the device controller needs it, with the device-id
// strings a KX860-family driver is handed. The device controller constructs
// the pair of a row.
#include "ProductTable.h"
#include "WinTypes.h"

#include <QList>
#include <QString>

struct DeviceTableRow
{
    USHORT productId;
    int mouseType;
    DeviceFamily family;
    bool wireless; // the id is a 2.4 GHz receiver
    // Device id strings handed to a KX860-family driver: the mouse on its
    // cable and its receiver (empty for the other families).
    QString mouseId;
    QString receiverId;
};

class DeviceTable
{
public:
    static const QList<DeviceTableRow>& rows();
    // The row of a product id; null when the id is no device of the table.
    static const DeviceTableRow* find(USHORT productId);
    // The mouse paired with a receiver id of the table; 0 for any other id.
    static USHORT receiverMouseProductId(USHORT receiverProductId);
    static bool isReceiver(USHORT productId);

    static constexpr USHORT kVendorId = ProductTable::kVendorId;
    // The mouse in firmware-update mode; never opened.
    static constexpr USHORT kUpdateModeProductId = ProductTable::kUpdateModeProductId;
};
