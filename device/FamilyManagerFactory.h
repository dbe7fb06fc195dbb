#pragma once
// The one place that knows every family's manager and driver: it makes the
// pair for a device and tells both the model they serve, once (the manager
// and the driver read only that), so that the controller holds only the
// manager interface (USBDriverManger). A manager owns its driver.
#include "DeviceTable.h"

#include <QString>

class USBDriverManger;
class USBDriver860;

struct FamilyManager
{
    USBDriverManger* manager = nullptr;
    // The KX860-family driver when the device is a receiver (pairing talks
    // to it), else null.
    USBDriver860* receiverDriver = nullptr;
};

// The KX860 family's manager and driver for a mouse of that model, on its
// cable or behind its receiver.
FamilyManager makeKx860Manager(int mouseType, const QString& mouseId, const QString& receiverId,
                               bool wireless);
// The manager and driver of a device table row's family; no manager when the
// row's family cannot be built.
FamilyManager makeFamilyManager(const DeviceTableRow& row);
