#pragma once
// Every product id under the maker's vendor id that the program speaks to:
// the mice on their cables and the 2.4 GHz receivers of the KX860 family,
// with the mouse type, the protocol family and, for a KX860-family model, the
// ids of its mouse and its receiver. This is the one place these ids are
// written down: the device table, presence polling, isWirelessPid, the
// firmware runner and the managers read it (the simulated devices keep their
// own copies, as independent checks).
#include <QList>
#include <QString>
#include <QtGlobal>

// The pair of device manager and protocol driver that speaks to a product.
enum class DeviceFamily
{
    Kx860, // UsbDriverManger860 + USBDriver860
    Kx810, // UsbDriverManger_810 + USBDriver_810
    Kx530  // UsbDriverManger_530 + USBDriver_KX530
};

struct ProductRow
{
    quint16 productId;
    int mouseType;
    DeviceFamily family;
    bool wireless; // the id is a 2.4 GHz receiver
    // The model's mouse on its cable (the row's own id for a mouse) and its
    // receiver (0 for a model without one).
    quint16 mouseProductId;
    quint16 receiverProductId;
};

namespace ProductTable {
constexpr quint16 kVendorId = 0x3F7C;
// A KX860-family mouse in firmware-update mode; never opened as a mouse.
constexpr quint16 kUpdateModeProductId = 0x3000;
// The mouse type of the product this program is made for (the QZR07).
constexpr int kProductMouseType = 11;

const QList<ProductRow>& rows();
// The row of a product id; null when the id is no product of the table.
const ProductRow* find(quint16 productId);
// The row of a model's mouse on its cable, and of its receiver; null when the
// table has none.
const ProductRow* wiredMouseOf(int mouseType);
const ProductRow* receiverOf(int mouseType);
// The device-id string of a product id as it appears in HID paths:
// "VID_3F7C&PID_413a" (hex digits of the product id in lower case).
QString deviceIdString(quint16 productId);
// The device ids the firmware transfer looks for, by the model key of a
// KX860-family mouse (MouseTypeName, compared exactly): the mouse in normal
// mode, and the same for every model in update mode. Empty for a key of no
// such mouse.
QString firmwareDeviceId(const QString& modelKey);
QString firmwareUpdateModeDeviceId();
} // namespace ProductTable
