/*
 * Holds the simulated devices of the process and tells listeners when one comes or goes. The first
 * access that needs devices fills the bus from the environment, restores their memory and starts
 * the control file's watcher; the end of the session stops the watcher and saves the memory.
 * m_mutex guards the device lists and the generation, m_sessionMutex the watcher.
 * populateFromEnvironment() takes m_mutex itself, so methods call it before they lock.
 */
#include "SimHidBus.h"

#include "SimControlWatcher.h"
#include "SimStateFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {
void endSimulatedSessionAtExit()
{
    SimHidBus::instance().endSession();
}
} // namespace

SimHidBus& SimHidBus::instance()
{
    static SimHidBus bus;
    return bus;
}

void SimHidBus::setDeviceKinds(const SimDeviceKinds* kinds)
{
    // The pointer is not owned and must stay valid while the bus can use it. Setting it late is
    // fine: without kinds, populateFromEnvironment() returns without marking the bus as populated,
    // so a later access tries again.
    m_kinds.store(kinds);
}

bool SimHidBus::execute(const QString& line, QString* message)
{
    const SimDeviceKinds* kinds = m_kinds.load();
    if (kinds)
        return kinds->execute(line, message);
    if (message)
        *message = QStringLiteral("no kinds of simulated device are known");
    return false;
}

void SimHidBus::populateFromEnvironment()
{
    const SimDeviceKinds* kinds = m_kinds.load();
    if (!kinds)
        return; // set up once the kinds are known
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_populated)
            return;
    }
    // The devices are made and their memory restored outside the bus's lock:
    // a device's lock is never taken under it (a device that unplugs itself
    // takes the bus's lock under its own).
    QString list = qEnvironmentVariableIsSet("QZR07_SIM_DEVICES")
                       ? qEnvironmentVariable("QZR07_SIM_DEVICES")
                       : QStringLiteral("kx860");
    // A variable that is set but empty does not come here: it names no layout word, so the bus
    // starts with no device, whereas an unset one gives the default mouse.
    if (kinds->namesNoDevice(list))
        list += QStringLiteral(" kx860"); // a layout for the default mouse
    const auto created = kinds->createDevices(list, nullptr, {});
    const QString statePath = SimStateFile::pathFromEnvironment();
    SimStateFile::restore(statePath, created);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Checked again because the lock was released while the devices were made; the devices of
        // the thread that comes second are dropped without having been plugged in.
        if (m_populated)
            return; // another thread was first
        m_populated = true;
        m_statePath = statePath;
        m_kept = created;
        for (const auto& device : created) {
            device->setPlugged(true, m_nextBusId++);
            m_devices << device;
            changed();
        }
    }
    // Reached only by the thread that populated the bus, and without m_mutex, since the watcher's
    // commands may call back into the bus.
    startSession(SimControlWatcher::pathFromEnvironment());
}

void SimHidBus::startSession(const QString& controlPath)
{
    static std::once_flag atExit;
    // Registered once the bus exists, so at exit the handler runs before the bus is destroyed.
    std::call_once(atExit, [] { std::atexit(endSimulatedSessionAtExit); });
    if (controlPath.isEmpty())
        return;
    auto watcher = std::make_unique<SimControlWatcher>(controlPath);
    watcher->start();
    std::lock_guard<std::mutex> lock(m_sessionMutex);
    m_watcher = std::move(watcher);
}

void SimHidBus::stopWatching()
{
    std::unique_ptr<SimControlWatcher> watcher;
    {
        std::lock_guard<std::mutex> lock(m_sessionMutex);
        // Taken out under the lock but stopped after it, so waiting for the thread does not hold
        // m_sessionMutex; a second caller finds nothing to stop.
        watcher = std::move(m_watcher);
    }
    watcher.reset(); // stops its thread
}

void SimHidBus::endSession()
{
    // The watcher stops first, so that no command from the file changes a device while its memory
    // is being saved.
    stopWatching();
    saveState();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_statePath.clear(); // written once, at the end
}

void SimHidBus::restartFromEnvironment()
{
    stopWatching();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& device : m_devices)
        device->setPlugged(false, device->busId());
    m_devices.clear();
    changed();
    m_kept.clear();
    m_statePath.clear();
    // The next access populates the bus anew. m_nextBusId runs on, so numbers from before the
    // restart are not given out again.
    m_populated = false;
}

bool SimHidBus::saveState()
{
    QString path;
    QList<std::shared_ptr<SimHidDevice>> kept;
    {
        // Copies the list under the lock and writes the file without it, so the bus is not blocked
        // by file access.
        std::lock_guard<std::mutex> lock(m_mutex);
        path = m_statePath;
        kept = m_kept;
    }
    return !path.isEmpty() && SimStateFile::save(path, kept);
}

QList<std::shared_ptr<SimHidDevice>> SimHidBus::keptDevices()
{
    populateFromEnvironment();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_kept;
}

void SimHidBus::keep(const std::shared_ptr<SimHidDevice>& device)
{
    populateFromEnvironment();
    std::lock_guard<std::mutex> lock(m_mutex);
    // Kept devices are those whose memory is saved. unplug() leaves them in this list, so a device
    // that is out at the end is saved too.
    if (device && !m_kept.contains(device))
        m_kept << device;
}

void SimHidBus::plug(const std::shared_ptr<SimHidDevice>& device)
{
    populateFromEnvironment();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!device || m_devices.contains(device))
        return;
    device->setPlugged(true, m_nextBusId++);
    m_devices << device;
    changed();
}

void SimHidBus::unplug(const std::shared_ptr<SimHidDevice>& device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A device that is not on the bus, or null, removes nothing, so it neither raises the
    // generation nor wakes a listener.
    if (m_devices.removeAll(device) > 0) {
        device->setPlugged(false, device->busId());
        changed();
    }
}

void SimHidBus::forget(SimHidDevice* device)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Compares the address only and, unlike unplug(), does not call setPlugged(). Going backwards
    // keeps the remaining indices valid after a removal.
    for (int i = m_devices.size() - 1; i >= 0; --i) {
        if (m_devices[i].get() == device) {
            m_devices.removeAt(i);
            changed();
        }
    }
}

void SimHidBus::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Marks the bus as populated so that the next access leaves it empty instead of reading the
    // environment.
    m_populated = true;
    for (const auto& device : m_devices)
        device->setPlugged(false, device->busId());
    m_devices.clear();
    changed();
    m_kept.clear();
    m_statePath.clear();
}

bool SimHidBus::plugFromList(const QString& list)
{
    const SimDeviceKinds* kinds = m_kinds.load();
    if (!kinds)
        return false;
    bool allKnown = true;
    // Fetched before the new devices are made, so that a new receiver can link to a mouse already
    // on the bus.
    QList<std::shared_ptr<SimHidDevice>> already = devices();
    const auto created = kinds->createDevices(list, &allKnown, already);
    // Known devices are plugged in even when another entry makes the result false.
    for (const auto& device : created)
        plug(device);
    return allKnown;
}

QList<std::shared_ptr<SimHidDevice>> SimHidBus::devices()
{
    populateFromEnvironment();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_devices;
}

quint64 SimHidBus::generation()
{
    populateFromEnvironment();
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

std::shared_ptr<SimHidDevice> SimHidBus::deviceByBusId(int busId)
{
    populateFromEnvironment();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& device : m_devices) {
        if (device->busId() == busId)
            return device;
    }
    return nullptr;
}

void SimHidBus::changed()
{
    // Callers hold m_mutex, which guards both the counter and the listeners. An eventfd adds up
    // what is written, so several changes before a read wake the listener once.
    ++m_generation;
    const uint64_t one = 1;
    for (int eventFd : m_changeListeners) {
        // Non-blocking: a listener that has not read yet is told already.
        [[maybe_unused]] const ssize_t written = write(eventFd, &one, sizeof one);
    }
}

void SimHidBus::addChangeListener(int eventFd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_changeListeners.push_back(eventFd);
}

void SimHidBus::removeChangeListener(int eventFd)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Since changed() runs under the same lock, nothing is written to the descriptor once this
    // returns, and its owner can close it.
    m_changeListeners.erase(
        std::remove(m_changeListeners.begin(), m_changeListeners.end(), eventFd),
        m_changeListeners.end());
}
