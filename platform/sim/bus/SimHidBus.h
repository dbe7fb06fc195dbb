#pragma once
// The simulated HID bus: the simulated devices that are plugged in, in the
// order of plugging. One per process. On first use it plugs in the devices
// that QZR07_SIM_DEVICES names ("kx860" when the setting is not there), as
// the kinds it was handed make them (SimDeviceKinds: the bus knows no family
// of simulated device), with the memory the state file QZR07_SIM_STATE
// kept of them (SimStateFile), and starts watching the control file
// QZR07_SIM_CONTROL (SimControlWatcher); when the process ends it writes the
// state file. Tests call clear() first and plug their own.
#include "SimDeviceKinds.h"
#include "SimHidDevice.h"

#include <QList>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class SimControlWatcher;

class SimHidBus
{
public:
    static SimHidBus& instance();

    // The kinds of device the bus makes from a list and whose memory and
    // commands it hands on; set before the bus is used, once a process
    // (later calls with the same kinds change nothing). Until then the bus
    // is not set up from the environment.
    void setDeviceKinds(const SimDeviceKinds* kinds);
    // Carries out one line of the control file through the kinds (false
    // without kinds, with the reason in *message).
    bool execute(const QString& line, QString* message);

    // Plugs a device in; it gets the next bus number.
    void plug(const std::shared_ptr<SimHidDevice>& device);
    void unplug(const std::shared_ptr<SimHidDevice>& device);
    // Unplugs and forgets everything, and marks the bus as set up (nothing is
    // plugged in from the environment afterwards, no state file is written).
    void clear();
    // Plugs in the devices of a QZR07_SIM_DEVICES list; false when a name is
    // unknown (the known ones are still plugged in).
    bool plugFromList(const QString& list);

    QList<std::shared_ptr<SimHidDevice>> devices();
    // A number that changes whenever a device is plugged in or out (the
    // listing's fingerprint: a device never changes what it reports).
    quint64 generation();
    std::shared_ptr<SimHidDevice> deviceByBusId(int busId);
    // An eventfd counted up at every change of the generation, until it is
    // let go (SimBusChangeSource); the caller closes it after.
    void addChangeListener(int eventFd);
    void removeChangeListener(int eventFd);

    // Called by a device that unplugs itself.
    void forget(SimHidDevice* device);

    // The devices whose memory the state file keeps, plugged in or not:
    // those of the environment's list and those the control plugged in.
    QList<std::shared_ptr<SimHidDevice>> keptDevices();
    void keep(const std::shared_ptr<SimHidDevice>& device);
    // Writes the state file now (false when there is none or it failed).
    bool saveState();
    // Ends the session: stops watching the control file and writes the
    // state file, once (later saves write nothing). Runs when the process
    // ends.
    void endSession();
    // Stops watching, unplugs and forgets everything without writing, so
    // that the next use starts again from the environment as a new start of
    // the program does (tests of a second start, after endSession).
    void restartFromEnvironment();

private:
    SimHidBus() = default;
    void populateFromEnvironment();
    void startSession(const QString& controlPath);
    void stopWatching();
    // A device plugged in or out: a new generation, told to the listeners.
    // Called with m_mutex held.
    void changed();

    std::atomic<const SimDeviceKinds*> m_kinds{nullptr};
    std::mutex m_mutex;
    bool m_populated = false;
    int m_nextBusId = 1;
    quint64 m_generation = 0;
    std::vector<int> m_changeListeners;
    QList<std::shared_ptr<SimHidDevice>> m_devices;
    QList<std::shared_ptr<SimHidDevice>> m_kept;
    QString m_statePath;

    // The control watcher; its own lock, never held while it is stopped.
    std::mutex m_sessionMutex;
    std::unique_ptr<SimControlWatcher> m_watcher;
};
