/*
 * Keeps two records under one mutex: the threads that are cancelled and the threads now inside a
 * BlockingCall. A cancellation marks the thread first and then signals it if it is blocked; a
 * thread that enters its call later is reached by interruptBlocked, which the waiting side
 * repeats.
 */
#include "HidCancel.h"

#include <QHash>
#include <QSet>
#include <QThread>
#include <atomic>
#include <csignal>
#include <mutex>
#include <pthread.h>

namespace {
// A signal whose default is to be ignored: one that arrived unhandled would
// do nothing. Its handler does nothing either; being installed without
// SA_RESTART, it makes the blocked call return with EINTR.
constexpr int kInterruptSignal = SIGURG;

void interrupted(int) {}

struct CancelState
{
    std::mutex mutex;
    QSet<QThread*> cancelled;
    QHash<QThread*, pthread_t> blocked;
    // Matches the size of the cancelled set, so isCancelled() can answer without the mutex while
    // no thread is cancelled.
    std::atomic<int> cancelledCount{0};
};

CancelState& cancelState()
{
    static CancelState s;
    return s;
}

void installHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action = {};
        action.sa_handler = interrupted;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0;
        sigaction(kInterruptSignal, &action, nullptr);
    });
}

// The caller holds the mutex, which also keeps the BlockingCall from ending meanwhile, so the
// pthread_t still names a live thread.
void interruptLocked(CancelState& s, QThread* thread)
{
    const auto it = s.blocked.constFind(thread);
    if (it != s.blocked.constEnd())
        pthread_kill(it.value(), kInterruptSignal);
}
} // namespace

void HidCancel::cancelTransfersOf(QThread* thread)
{
    if (!thread)
        return;
    // Must precede the signal, whose default action would leave the blocked call waiting.
    installHandler();
    CancelState& s = cancelState();
    std::lock_guard<std::mutex> lock(s.mutex);
    // A second cancellation of the same thread sends the signal again but must not count twice, or
    // the count would never return to zero.
    if (!s.cancelled.contains(thread)) {
        s.cancelled.insert(thread);
        ++s.cancelledCount;
    }
    interruptLocked(s, thread);
}

void HidCancel::interruptBlocked(QThread* thread)
{
    CancelState& s = cancelState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.cancelled.contains(thread))
        interruptLocked(s, thread);
}

void HidCancel::forget(QThread* thread)
{
    CancelState& s = cancelState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.cancelled.remove(thread))
        --s.cancelledCount;
    s.blocked.remove(thread);
}

bool HidCancel::isCancelled()
{
    CancelState& s = cancelState();
    if (s.cancelledCount.load() == 0)
        return false;
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.cancelled.contains(QThread::currentThread());
}

HidCancel::BlockingCall::BlockingCall()
{
    CancelState& s = cancelState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.blocked.insert(QThread::currentThread(), pthread_self());
}

HidCancel::BlockingCall::~BlockingCall()
{
    CancelState& s = cancelState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.blocked.remove(QThread::currentThread());
}
