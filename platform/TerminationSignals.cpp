/*
 * Carries termination signals from a handler to the Qt event loop through a socket pair whose ends
 * are file-level state shared by all callers. catchEarly may set up the pair first; the first
 * object then adopts it with a notifier and becomes its owner, and its destructor takes everything
 * down.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
constexpr int kHandledSignals[] = {SIGTERM, SIGHUP, SIGINT};

// [0] written by the handler, [1] read on the event loop.
std::atomic<int> g_writeEnd{-1};
int g_readEnd = -1;

extern "C" void forwardSignal(int signalNumber)
{
    // write may change errno, which the interrupted code could be about to read, so it is put back
    // on leaving.
    const int saved = errno;
    const int fd = g_writeEnd.load();
    if (fd >= 0) {
        const unsigned char byte = static_cast<unsigned char>(signalNumber);
        // A full pipe means a request is already waiting: nothing is lost.
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    }
    errno = saved;
}

void setHandler(void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls that support it resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : kHandledSignals)
        sigaction(signalNumber, &action, nullptr);
}

// The pipe and the handlers, once per process until an object that owned
// them ends. Only the GUI thread sets them up.
bool installHandlers()
{
    // A valid write end means the pair exists, so a constructor after catchEarly keeps the
    // requests already waiting in it.
    if (g_writeEnd.load() >= 0)
        return true;
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0)
        return false;
    g_readEnd = fds[1];
    // Both ends are stored before the handler is installed, so its first run finds a valid
    // descriptor.
    g_writeEnd.store(fds[0]);
    setHandler(forwardSignal);
    return true;
}

void removeHandlers()
{
    // The defaults return before the descriptors close, so no later signal writes to a closed or
    // reused number.
    setHandler(SIG_DFL);
    const int writeEnd = g_writeEnd.exchange(-1);
    if (writeEnd < 0)
        return;
    ::close(writeEnd);
    ::close(g_readEnd);
    g_readEnd = -1;
}

bool g_owned = false;
} // namespace

void TerminationSignals::catchEarly()
{
    installHandlers();
}

void TerminationSignals::releaseEarly()
{
    if (!g_owned)
        removeHandlers();
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    // A second object gets no notifier, so isInstalled() is false and its destructor leaves the
    // owner's handlers alone.
    if (g_owned || !installHandlers())
        return;
    g_owned = true;
    m_notifier = new QSocketNotifier(g_readEnd, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPendingSignal);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    removeHandlers();
    g_owned = false;
}

void TerminationSignals::readPendingSignal()
{
    unsigned char byte = 0;
    int last = 0;
    // The socket does not block, so this drains it until read fails. Several waiting requests give
    // one emission with the latest number: SIGHUP (1) then SIGTERM (15) emits 15.
    while (::read(g_readEnd, &byte, 1) == 1)
        last = byte;
    if (last != 0)
        emit terminationRequested(last);
}
