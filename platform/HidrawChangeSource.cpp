#include "HidrawChangeSource.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

std::unique_ptr<HidrawChangeSource> HidrawChangeSource::watch(const QByteArray& folder)
{
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // A node made or removed, or moved in or out (udev may make a node under
    // another name and rename it); IN_ONLYDIR and IN_DONT_FOLLOW: a
    // link in its place is refused.
    const uint32_t events =
        IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ONLYDIR | IN_DONT_FOLLOW;
    if (inotify_add_watch(fd, folder.constData(), events) < 0) {
        close(fd);
        return nullptr;
    }
    return std::unique_ptr<HidrawChangeSource>(new HidrawChangeSource(fd));
}

HidrawChangeSource::~HidrawChangeSource()
{
    close(m_fd);
}

bool HidrawChangeSource::takeChanges()
{
    bool concernsNodes = false;
    alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t length = read(m_fd, buffer, sizeof buffer);
        if (length < 0 && errno == EINTR)
            continue;
        if (length <= 0)
            break;
        // Each event as far as the read really holds it: a header, then
        // the name it says it has.
        for (size_t at = 0; at + sizeof(inotify_event) <= size_t(length);) {
            inotify_event event;
            std::memcpy(&event, buffer + at, sizeof event);
            const size_t end = at + sizeof event + event.len;
            if (end > size_t(length))
                break;
            const char* name = buffer + at + sizeof event;
            // An overflowed queue lost events: anything may have changed.
            // The watch itself gone (the folder unmounted) tells no more.
            if (event.mask & IN_IGNORED)
                m_watching = false;
            if ((event.mask & (IN_Q_OVERFLOW | IN_IGNORED)) ||
                (event.len > 0 && std::strncmp(name, "hidraw", 6) == 0))
                concernsNodes = true;
            at = end;
        }
    }
    return concernsNodes;
}
