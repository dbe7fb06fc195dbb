/*
 * Presents the simulated bus through the HID backend interface. enumerate() puts the device's bus
 * number into the path of each entry, and connect() reads it back to find the device, so an entry
 * holds no reference to the device itself.
 */
#include "SimHidBackend.h"

#include "SimBusChangeSource.h"
#include "SimHidBus.h"
#include "SimHidConnection.h"

namespace {
HidDeviceInfo entryOf(const SimHidDevice& device, int index)
{
    HidDeviceInfo ids;
    ids.vendorId = device.vendorId();
    ids.productId = device.productId();
    ids.versionNumber = device.versionNumber();
    ids.productString = device.productString();
    ids.simulated = true;
    return hidCollectionEntry(QStringLiteral("sim"), QString::number(device.busId()), ids, index,
                              device.collections()[index]);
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

QByteArray SimHidBackend::fingerprint()
{
    // The raw bytes of the counter in host order, of use only for comparing with another
    // fingerprint taken in the same process.
    const quint64 generation = SimHidBus::instance().generation();
    return QByteArray(reinterpret_cast<const char*>(&generation), sizeof generation);
}

std::unique_ptr<HidChangeSource> SimHidBackend::watchChanges()
{
    return SimBusChangeSource::watch();
}

std::unique_ptr<HidConnection> SimHidBackend::connect(const HidDeviceInfo& info, HidAccess,
                                                      HidError* error)
{
    bool ok = false;
    const int busId = hidPathNode(info.path).toInt(&ok);
    std::shared_ptr<SimHidDevice> device =
        ok ? SimHidBus::instance().deviceByBusId(busId) : nullptr;
    // The entry may be older than the bus's present state: a device unplugged since is not found,
    // and one plugged in again has a new number, so its old path fails too.
    if (!device || info.collectionIndex < 0 ||
        info.collectionIndex >= device->collections().size()) {
        *error = HidError::NotFound;
        return nullptr;
    }
    *error = HidError::None;
    return std::make_unique<SimHidConnection>(device, info.collectionIndex);
}
