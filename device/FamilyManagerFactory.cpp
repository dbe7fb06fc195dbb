#include "FamilyManagerFactory.h"

#include "USBDriver860.h"
#include "USBDriver_810.h"
#include "USBDriver_KX530.h"
#include "UsbDriverManger860.h"
#include "UsbDriverManger_530.h"
#include "UsbDriverManger_810.h"

FamilyManager makeKx860Manager(const QString& mouseId, const QString& receiverId, bool wireless)
{
    auto* manager = new UsbDriverManger860;
    auto* driver = new USBDriver860;
    driver->SetWiredWirelessString(mouseId, receiverId);
    driver->setConnectionKind(wireless ? USBDriver860::WirelessConnection
                                       : USBDriver860::WiredConnection);
    manager->SetDriver(driver);
    return {manager, wireless ? driver : nullptr};
}

FamilyManager makeFamilyManager(const DeviceTableRow& row)
{
    USBDriverManger* manager = nullptr;
    switch (row.family) {
    case DeviceFamily::Kx860:
        return makeKx860Manager(row.mouseId, row.receiverId, row.wireless);
    case DeviceFamily::Kx810:
        manager = new UsbDriverManger_810;
        manager->SetDriver(new USBDriver_810);
        break;
    case DeviceFamily::Kx530:
        manager = new UsbDriverManger_530;
        manager->SetDriver(new USBDriver_KX530);
        break;
    }
    return {manager, nullptr};
}
