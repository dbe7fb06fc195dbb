#pragma once
// Plugging, unplugging and handling the simulated devices while the program
// runs, as a person does with real ones. A command is one line:
//
//   plug NAME[:PID][:FIELDS]  plug the device in again (with its memory), or a
//                             new one as QZR07_SIM_DEVICES would name it
//   unplug NAME[:PID]         pull it out (a receiver's mouse stays with it)
//   off MOUSE[:PID]           switch a mouse off (KX860 family): its receiver
//                             no longer reaches it
//   on MOUSE[:PID]            switch it on again
//   pair MOUSE[:PID]          hold its left, middle and right buttons: for
//                             10 s it looks for a receiver in pairing mode
//   save                      write the state file now
//
// NAME is the name of a device's kind (SimHidDevice::kindName, the names of
// SimDeviceCatalog: kx860, kx860-receiver, kx810, kx530, kx860-bootloader),
// MOUSE that of a device with a power switch and pairing buttons
// (SimHidDevice::switchPower, holdPairingButtons: kx860), also behind its
// receiver or in its boot loader; without a product id the first device of
// that name is meant. A device that stands in for another (a boot loader for
// its mouse, SimHidDevice::standsInFor) takes the commands on that one.
// Empty lines and lines starting with '#' do nothing.
//
// SimControlWatcher reads the commands from the control file that
// QZR07_SIM_CONTROL names: every whole line appended to it after the start
// (echo "unplug kx860" >> file), looked at every 100 ms on a thread of its
// own. The file is created (mode 0600) when missing; a symbolic link or
// anything but a regular file is not read.
#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

class SimControl
{
public:
    // The file QZR07_SIM_CONTROL names (empty: none).
    static QString pathFromEnvironment();

    // Carries out one command on the simulated bus; false for a line that
    // is no command or names no device, with the reason in *message (what
    // was done otherwise).
    static bool execute(const QString& line, QString* message = nullptr);
};

class SimControlWatcher
{
public:
    static constexpr int kPollMs = 100;
    static constexpr int kMaxLineLength = 256;

    // Reads from the file's present end on.
    explicit SimControlWatcher(const QString& path);
    ~SimControlWatcher(); // stops the thread
    SimControlWatcher(const SimControlWatcher&) = delete;
    SimControlWatcher& operator=(const SimControlWatcher&) = delete;

    void start();
    void stop();

    // One look at the file: carries out every whole line appended since the
    // last look and returns their number. The watcher's thread calls it;
    // a test calls it on a watcher it did not start.
    int poll();

private:
    void run();
    void executeLine(const QByteArray& line);

    const QString m_path;
    qint64 m_offset = 0;
    QByteArray m_partial;
    bool m_skippingLongLine = false;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stop = false;
    std::thread m_thread;
};
