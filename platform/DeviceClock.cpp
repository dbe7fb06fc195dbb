#include "DeviceClock.h"

#include <QElapsedTimer>
#include <QThread>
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
        QThread::msleep(ulong(ms));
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
