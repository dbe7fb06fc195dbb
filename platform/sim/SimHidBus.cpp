/*
 * Keeps the plugged devices of the process and gives out their bus numbers. The first plug,
 * listing or lookup fills the list from the environment, unless clear() came before. One
 * non-recursive mutex guards the list, so a method that holds it must not call another that locks.
 */
#include "SimHidBus.h"

#include "SimDeviceCatalog.h"

SimHidBus& SimHidBus::instance()
{
    static SimHidBus bus;
    return bus;
}

// The caller must hold m_mutex.
void SimHidBus::populateFromEnvironmentLocked()
{
    if (m_populated)
        return;
    m_populated = true;
    QString list = qEnvironmentVariableIsSet("QZR07_SIM_DEVICES")
                       ? qEnvironmentVariable("QZR07_SIM_DEVICES")
                       : QStringLiteral("kx860");
    if (SimDeviceCatalog::namesNoDevice(list))
        list += QStringLiteral(" kx860"); // a layout for the default mouse
    const auto created = SimDeviceCatalog::createDevices(list, nullptr);
    for (const auto& device : created) {
        device->setPlugged(true, m_nextBusId++);
        m_devices << device;
    }
}

void SimHidBus::plug(const std::shared_ptr<SimHidDevice>& device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    populateFromEnvironmentLocked();
    // A device that is already plugged in keeps its number and its place.
    if (!device || m_devices.contains(device))
        return;
    // Numbers only count up, even across clear(), so an old number does not come to mean another
    // device.
    device->setPlugged(true, m_nextBusId++);
    m_devices << device;
}

void SimHidBus::unplug(const std::shared_ptr<SimHidDevice>& device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A null or unplugged device matches nothing, so the pointer is not followed.
    if (m_devices.removeAll(device) > 0)
        device->setPlugged(false, device->busId());
}

void SimHidBus::forget(SimHidDevice* device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Walking backwards keeps the indexes still to be visited valid after a removal.
    for (int i = m_devices.size() - 1; i >= 0; --i) {
        if (m_devices[i].get() == device)
            m_devices.removeAt(i);
    }
}

void SimHidBus::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_populated = true;
    for (const auto& device : m_devices)
        device->setPlugged(false, device->busId());
    m_devices.clear();
}

bool SimHidBus::plugFromList(const QString& list)
{
    bool allKnown = true;
    // No lock is held here: devices() and plug() each take it themselves, and holding it would
    // deadlock.
    QList<std::shared_ptr<SimHidDevice>> already = devices();
    const auto created = SimDeviceCatalog::createDevices(list, &allKnown, already);
    for (const auto& device : created)
        plug(device);
    return allKnown;
}

QList<std::shared_ptr<SimHidDevice>> SimHidBus::devices()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    populateFromEnvironmentLocked();
    // Callers get a copy, so they can walk it without the lock while devices come and go.
    return m_devices;
}

std::shared_ptr<SimHidDevice> SimHidBus::deviceByBusId(int busId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    populateFromEnvironmentLocked();
    for (const auto& device : m_devices) {
        if (device->busId() == busId)
            return device;
    }
    return nullptr;
}
