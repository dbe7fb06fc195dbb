#pragma once
// The one place that knows every family's manager and driver: it makes the
// pair for a device and tells both the model they serve, once (the manager
// and the driver read only that), so that the controller holds only the
// manager interface (USBDriverManger) and the receiver's pairing, which
// names no family to it. A manager owns its driver.
#include "DeviceTable.h"
#include "ReceiverPairing.h"

#include <QString>

class USBDriverManger;

struct FamilyManager
{
    USBDriverManger* manager = nullptr;
    // The pairing of the receiver, set to its KX860-family driver when the
    // device is a receiver, else to none.
    ReceiverPairing pairing;
};

// The KX860 family's manager and driver for a mouse of that model, on its
// cable or behind its receiver.
FamilyManager makeKx860Manager(int mouseType, const QString& mouseId, const QString& receiverId,
                               bool wireless);
// The manager and driver of a device table row's family; no manager when the
// row's family cannot be built.
FamilyManager makeFamilyManager(const DeviceTableRow& row);
