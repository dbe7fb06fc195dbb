#pragma once
// The simulated HID bus: the simulated devices that are plugged in, in the
// order of plugging. One per process. On first use it plugs in the devices
// that QZR07_SIM_DEVICES names (see SimDeviceCatalog; "kx860" when the
// setting is not there); tests call clear() first and plug their own.
#include "SimHidDevice.h"

#include <QList>
#include <memory>
#include <mutex>

class SimHidBus
{
public:
    static SimHidBus& instance();

    // Plugs a device in; it gets the next bus number.
    void plug(const std::shared_ptr<SimHidDevice>& device);
    void unplug(const std::shared_ptr<SimHidDevice>& device);
    // Unplugs everything, and marks the bus as set up (nothing is plugged in
    // from the environment afterwards).
    void clear();
    // Plugs in the devices of a QZR07_SIM_DEVICES list; false when a name is
    // unknown (the known ones are still plugged in).
    bool plugFromList(const QString& list);

    QList<std::shared_ptr<SimHidDevice>> devices();
    std::shared_ptr<SimHidDevice> deviceByBusId(int busId);

    // Called by a device that unplugs itself.
    void forget(SimHidDevice* device);

private:
    SimHidBus() = default;
    void populateFromEnvironmentLocked();

    std::mutex m_mutex;
    bool m_populated = false;
    int m_nextBusId = 1;
    QList<std::shared_ptr<SimHidDevice>> m_devices;
};
