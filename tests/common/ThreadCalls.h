#pragma once
// A test's calls into an object that lives on another thread: a queued call,
// and a blocking one that returns once the call has run there.
//
// Qt hands a queued call over to the other thread through locks inside its
// own library, which ThreadSanitizer cannot see, so it would report the call's
// captures, and whatever the call leaves for the test to read, as races. The
// order Qt guarantees is real; one atomic that both sides touch at the hand
// over (the caller as Qt takes the call in and after a blocking call returns,
// the call first and last thing on its thread) shows that order to the
// sanitizer.
// These calls are the only users of the atomic, so it adds no order anywhere
// else.
#include <QMetaObject>
#include <QObject>

#include <atomic>
#include <utility>

namespace ThreadCalls {

inline std::atomic<unsigned>& handOver()
{
    static std::atomic<unsigned> counter{0};
    return counter;
}

// The last member of a handed-over call: Qt copies or moves the call into an
// object of its own before posting it, so the copy of this member, made once
// everything before it is in place, marks the moment the call is handed over.
struct HandOverMark
{
    HandOverMark() = default;
    HandOverMark(const HandOverMark&) noexcept
    {
        handOver().fetch_add(1, std::memory_order_release);
    }
    HandOverMark(HandOverMark&&) noexcept { handOver().fetch_add(1, std::memory_order_release); }
    HandOverMark& operator=(const HandOverMark&) = delete;
};

template <typename F> struct HandedOver
{
    F function;
    HandOverMark mark;

    void operator()()
    {
        handOver().load(std::memory_order_acquire);
        function();
        handOver().fetch_add(1, std::memory_order_release);
    }
};

template <typename F> HandedOver<F> handedOver(F function)
{
    return HandedOver<F>{std::move(function), {}};
}

// Runs function on the thread of object, later; returns at once.
template <typename F> void runQueued(QObject* object, F function)
{
    QMetaObject::invokeMethod(object, handedOver(std::move(function)), Qt::QueuedConnection);
}

// Runs function on the thread of object and waits until it has run. The
// thread must not be the caller's.
template <typename F> void runBlocking(QObject* object, F function)
{
    QMetaObject::invokeMethod(object, handedOver(std::move(function)),
                              Qt::BlockingQueuedConnection);
    handOver().load(std::memory_order_acquire);
}

} // namespace ThreadCalls
