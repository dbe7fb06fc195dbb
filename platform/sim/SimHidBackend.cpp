/*
 * Presents the simulated bus as a HID backend, with one entry for each collection of each plugged
 * device. connect() finds the device again through the bus number in the entry's path, so an entry
 * stops working once its device is unplugged, even if it is plugged in again, since it then gets a
 * new number.
 */
#include "SimHidBackend.h"

#include "SimHidBus.h"
#include "SimHidConnection.h"

namespace {
// The index is not checked here; enumerate() keeps it within the device's collections.
HidDeviceInfo entryOf(const SimHidDevice& device, int index)
{
    const SimCollection& c = device.collections()[index];
    HidDeviceInfo info;
    info.path = hidCollectionPath(QStringLiteral("sim"), QString::number(device.busId()),
                                  device.vendorId(), device.productId(), index);
    info.vendorId = device.vendorId();
    info.productId = device.productId();
    info.versionNumber = device.versionNumber();
    info.productString = device.productString();
    info.collectionIndex = index;
    info.usagePage = c.usagePage;
    info.usage = c.usage;
    info.inputReportLength = c.inputReportLength;
    info.outputReportLength = c.outputReportLength;
    info.featureReportLength = c.featureReportLength;
    info.featureReportIds = c.featureReportIds;
    info.simulated = true;
    return info;
}
} // namespace

QList<HidDeviceInfo> SimHidBackend::enumerate()
{
    QList<HidDeviceInfo> result;
    for (const auto& device : SimHidBus::instance().devices()) {
        for (int i = 0; i < device->collections().size(); ++i)
            result << entryOf(*device, i);
    }
    return result;
}

// The requested access plays no part, and error must not be null, as it is written on both
// outcomes.
std::unique_ptr<HidConnection> SimHidBackend::connect(const HidDeviceInfo& info, HidAccess,
                                                      HidError* error)
{
    bool ok = false;
    const int busId = hidPathNode(info.path).toInt(&ok);
    std::shared_ptr<SimHidDevice> device =
        ok ? SimHidBus::instance().deviceByBusId(busId) : nullptr;
    // The device may have gone since it was listed, and the index comes from the caller, so both
    // are checked before use.
    if (!device || info.collectionIndex < 0 ||
        info.collectionIndex >= device->collections().size()) {
        *error = HidError::NotFound;
        return nullptr;
    }
    *error = HidError::None;
    return std::make_unique<SimHidConnection>(device, info.collectionIndex);
}
