#pragma once
// Reads the commands of the simulated devices' control file (SimControl)
// from the file that QZR07_SIM_CONTROL names: every whole line appended to it
// after the start (echo "unplug kx860" >> file), looked at every 100 ms on a
// thread of its own, and carried out by the kinds the bus was handed
// (SimDeviceKinds). The file is created (mode 0600) when missing; a symbolic
// link or anything but a regular file is not read.
#include <QByteArray>
#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

class SimControlWatcher
{
public:
    static constexpr int kPollMs = 100;
    static constexpr int kMaxLineLength = 256;

    // The file QZR07_SIM_CONTROL names (empty: none).
    static QString pathFromEnvironment();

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
