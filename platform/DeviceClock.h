#pragma once
#include <QtGlobal>
#include <functional>

// Every fixed wait of the device layer goes through deviceSleep, and every
// time-out is measured with deviceNowMs, so that tests can switch the device
// layer to a virtual clock: a sleep then advances virtual time at once and is
// counted, and simulated devices see the same time.
void deviceSleep(int ms);
qint64 deviceNowMs();

class DeviceClock
{
public:
    // Switches every thread to virtual time starting at 0 (true) or back to the
    // real monotonic clock (false). Counters are reset either way.
    static void setVirtual(bool on);
    static bool isVirtual();

    // Moves virtual time forward without counting a sleep (a simulated device
    // or a test may do this to model time passing elsewhere).
    static void advance(qint64 ms);

    static int sleepCount();
    static qint64 totalSleptMs();

    // Called (outside the clock's lock) after every virtual sleep, with the
    // length of that sleep; lets a test act at a given virtual moment.
    static void setSleepObserver(std::function<void(int ms)> observer);
};

// Switches the virtual clock on for the life of the object (a test's scope).
class VirtualClockScope
{
public:
    VirtualClockScope() { DeviceClock::setVirtual(true); }
    ~VirtualClockScope() { DeviceClock::setVirtual(false); }
    VirtualClockScope(const VirtualClockScope&) = delete;
    VirtualClockScope& operator=(const VirtualClockScope&) = delete;
};
