#include "DeviceClock.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <mutex>
#include <sys/prctl.h>

namespace {
struct ClockState
{
    std::mutex mutex;
    bool virtualTime = false;
    qint64 virtualNow = 0;
    int sleeps = 0;
    qint64 slept = 0;
    std::function<void(int)> observer;
};

ClockState& clockState()
{
    static ClockState s;
    return s;
}

// A protocol pause lasts what the protocol asks: the kernel may otherwise
// let a sleeping thread overrun by its timer slack (50 us by default), once
// per exchange. Set once per thread, at its first pause.
void tightenTimerSlack()
{
    thread_local bool tightened = false;
    if (tightened)
        return;
    tightened = true;
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
}

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The most a pause asks to be woken early, and so the most it waits out on
// the clock: a wake-up later than this (a loaded machine) is let be late.
constexpr qint64 kMostEarlyNs = 200000;

// Sleeps until the deadline on the monotonic clock, never less. A thread
// woken from a timed sleep runs some tens of microseconds after its timer
// (the interrupt, the scheduler, a virtual machine's timer), and an open
// pauses some thirty times: so each thread keeps an estimate of how late it
// is woken, asks to be woken that much before the deadline and waits out
// what is left by reading the clock (a few tens of microseconds a pause).
void sleepUntil(qint64 deadlineNs)
{
    thread_local qint64 lateNs = 50000;
    const qint64 wakeAtNs = deadlineNs - lateNs;
    if (wakeAtNs > monotonicNs()) {
        const timespec at{time_t(wakeAtNs / 1000000000), long(wakeAtNs % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
        }
        // A moving estimate of the lateness, which follows a quieter or a
        // busier machine within a few pauses.
        const qint64 late = std::clamp<qint64>(monotonicNs() - wakeAtNs, 0, kMostEarlyNs);
        lateNs = (3 * lateNs + late) / 4;
    }
    while (monotonicNs() < deadlineNs) {
    }
}

qint64 realNowMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}
} // namespace

void deviceSleep(int ms)
{
    if (ms < 0)
        ms = 0;
    ClockState& s = clockState();
    std::function<void(int)> observer;
    bool virtualTime = false;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.sleeps += 1;
        s.slept += ms;
        virtualTime = s.virtualTime;
        if (virtualTime) {
            s.virtualNow += ms;
            observer = s.observer;
        }
    }
    if (!virtualTime) {
        tightenTimerSlack();
        if (ms > 0)
            sleepUntil(monotonicNs() + qint64(ms) * 1000000);
    } else if (observer)
        observer(ms);
}

qint64 deviceNowMs()
{
    ClockState& s = clockState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.virtualTime ? s.virtualNow : realNowMs();
}

void DeviceClock::setVirtual(bool on)
{
    ClockState& s = clockState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.virtualTime = on;
    s.virtualNow = 0;
    s.sleeps = 0;
    s.slept = 0;
    s.observer = nullptr;
}

bool DeviceClock::isVirtual()
{
    ClockState& s = clockState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.virtualTime;
}

void DeviceClock::advance(qint64 ms)
{
    ClockState& s = clockState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.virtualTime && ms > 0)
        s.virtualNow += ms;
}

int DeviceClock::sleepCount()
{
    ClockState& s = clockState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.sleeps;
}

qint64 DeviceClock::totalSleptMs()
{
    ClockState& s = clockState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.slept;
}

void DeviceClock::setSleepObserver(std::function<void(int)> observer)
{
    ClockState& s = clockState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.observer = std::move(observer);
}
