/*
 * Chooses the concrete manager and driver classes by the row's family and joins them in makePair,
 * which gives both the same model before the manager receives the driver. The KX860 path does more
 * than the other two: its driver first gets the device ids and connection kind, and the pairing in
 * the result points at that same driver when the mouse is wireless.
 */
#include "FamilyManagerFactory.h"

#include "USBDriver860.h"
#include "USBDriver_810.h"
#include "USBDriver_KX530.h"
#include "UsbDriverManger860.h"
#include "UsbDriverManger_530.h"
#include "UsbDriverManger_810.h"

namespace {
// A family's manager and driver, both told the model, the driver given to
// the manager.
template <typename Manager> Manager* makePair(int mouseType, TalvoUSBDriver* driver)
{
    auto* manager = new Manager;
    manager->setModel(mouseType);
    driver->setModel(mouseType);
    manager->SetDriver(driver);
    return manager;
}
} // namespace

FamilyManager makeKx860Manager(int mouseType, const QString& mouseId, const QString& receiverId,
                               bool wireless)
{
    auto* driver = new USBDriver860;
    driver->SetWiredWirelessString(mouseId, receiverId);
    driver->setConnectionKind(wireless ? USBDriver860::WirelessConnection
                                       : USBDriver860::WiredConnection);
    FamilyManager made;
    made.manager = makePair<UsbDriverManger860>(mouseType, driver);
    // The pairing only borrows the driver, which the manager owns, so it must not be used once
    // that manager is deleted.
    made.pairing.setReceiver(wireless ? driver : nullptr);
    return made;
}

FamilyManager makeFamilyManager(const DeviceTableRow& row)
{
    switch (row.family) {
    case DeviceFamily::Kx860:
        return makeKx860Manager(row.mouseType, row.mouseId, row.receiverId, row.wireless);
    case DeviceFamily::Kx810:
        return {makePair<UsbDriverManger_810>(row.mouseType, new USBDriver_810), {}};
    case DeviceFamily::Kx530:
        return {makePair<UsbDriverManger_530>(row.mouseType, new USBDriver_KX530), {}};
    }
    return {};
}
