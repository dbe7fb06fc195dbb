// Linked into every program and test of a ThreadSanitizer build, and only
// there.
//
// Qt is not built with the sanitizer, so the locks inside its library are
// invisible to it. Two orders that Qt guarantees through such locks are shown
// to it here, and nothing else gains an order, so a direct read of another
// thread's data stays the race it is:
//  - A queued signal reaches its slot on the receiver's thread: every emission
//    releases on its sender as it begins and again once it has ended (the
//    copies Qt makes of the arguments for a queued call are written in
//    between), and the delivery of a queued call from a sender acquires on
//    that sender before the slot runs. Whatever the sender wrote before
//    emitting (an object it set up and moved to a worker thread, say) is then
//    ordered before the slot. A slot that starts before its emission has
//    ended can still meet the argument copies unordered: tools/tsan.supp
//    names that copy.
//  - QThread::wait returns once the thread has finished: everything the
//    thread did, the deletion of its objects at its end included, is ordered
//    before the return. Qt runs those threads detached and wakes the waiter
//    from inside its library, so a thread marks its real end with a
//    thread-local object and the waiter, once Qt's wait returns, waits for
//    that mark (the thread is past its last step by then).
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QThread>
#include <QtCore/private/qobject_p.h>

#include <sanitizer/tsan_interface.h>

#include <atomic>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// ---------------------------------------------------------------- queued signals

void markEndOfThisThread(const QThread* thread);

// The order is kept on a slot of a table that lives for the whole run, picked
// by the sender's address: a sender may be deleted while a call it queued is
// still on its way, and the sanitizer must never be handed freed memory. Two
// senders that share a slot only gain an order they did not need.
char s_senderSlots[4096];

void* slotOfSender(const QObject* sender)
{
    const auto address = reinterpret_cast<quintptr>(sender);
    return &s_senderSlots[(address >> 4) % sizeof(s_senderSlots)];
}

void releaseOnSender(QObject* sender, int, void**)
{
    __tsan_release(slotOfSender(sender));
    // QThread::started is emitted on the new thread itself.
    if (sender == QThread::currentThread())
        markEndOfThisThread(static_cast<const QThread*>(sender));
}

void releaseOnSenderAfterEmission(QObject* sender, int)
{
    __tsan_release(slotOfSender(sender));
}

bool acquireOnSenderOfQueuedCall(void** data)
{
    const auto* event = static_cast<const QEvent*>(data[1]);
    if (event->type() == QEvent::MetaCall) {
        const QObject* sender = static_cast<const QAbstractMetaCallEvent*>(event)->sender();
        if (sender)
            __tsan_acquire(slotOfSender(sender));
    }
    return false; // the event is delivered as usual
}

// ---------------------------------------------------------------- thread ends

using EndFlag = std::shared_ptr<std::atomic<bool>>;

std::mutex& endsMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The end flag of each running or finished QThread, by the thread object.
std::map<const QThread*, EndFlag>& ends()
{
    static std::map<const QThread*, EndFlag> flags;
    return flags;
}

struct EndMark
{
    EndFlag flag;
    ~EndMark()
    {
        if (flag)
            flag->store(true, std::memory_order_release);
    }
};

thread_local EndMark t_endMark;

void markEndOfThisThread(const QThread* thread)
{
    if (t_endMark.flag)
        return;
    t_endMark.flag = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard<std::mutex> lock(endsMutex());
    ends()[thread] = t_endMark.flag;
}

void awaitEndMark(const QThread* thread)
{
    EndFlag flag;
    {
        std::lock_guard<std::mutex> lock(endsMutex());
        auto it = ends().find(thread);
        if (it == ends().end())
            return;
        flag = it->second;
        ends().erase(it);
    }
    while (!flag->load(std::memory_order_acquire))
        std::this_thread::yield();
}

template <typename F> F qtFunction(const char* mangledName)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, mangledName));
}

QSignalSpyCallbackSet s_callbacks = {releaseOnSender, nullptr, releaseOnSenderAfterEmission,
                                     nullptr};

const bool s_installed = [] {
    qt_register_signal_spy_callbacks(&s_callbacks);
    QInternal::registerCallback(QInternal::EventNotifyCallback, acquireOnSenderOfQueuedCall);
    return true;
}();

} // namespace

// Qt's two waits, called through; the program's and the tests' calls land
// here because these definitions come before Qt's library at link time.
bool QThread::wait(QDeadlineTimer deadline)
{
    using Wait = bool (*)(QThread*, QDeadlineTimer);
    static const Wait qtWait = qtFunction<Wait>("_ZN7QThread4waitE14QDeadlineTimer");
    const bool finished = qtWait(this, deadline);
    if (finished)
        awaitEndMark(this);
    return finished;
}

bool QThread::wait(unsigned long time)
{
    using Wait = bool (*)(QThread*, unsigned long);
    static const Wait qtWait = qtFunction<Wait>("_ZN7QThread4waitEm");
    const bool finished = qtWait(this, time);
    if (finished)
        awaitEndMark(this);
    return finished;
}
