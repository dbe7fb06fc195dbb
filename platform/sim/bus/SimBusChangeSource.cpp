/*
 * Registers an eventfd with the simulated bus and reports whether it was counted up since the last
 * look.
 */
#include "SimBusChangeSource.h"

#include "SimHidBus.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

std::unique_ptr<SimBusChangeSource> SimBusChangeSource::watch()
{
    const int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd < 0)
        return nullptr;
    SimHidBus::instance().addChangeListener(fd);
    return std::unique_ptr<SimBusChangeSource>(new SimBusChangeSource(fd));
}

SimBusChangeSource::~SimBusChangeSource()
{
    // Deregister first: once closed, the number may be given to another file.
    SimHidBus::instance().removeChangeListener(m_fd);
    close(m_fd);
}

bool SimBusChangeSource::takeChanges()
{
    uint64_t count = 0;
    // Reading resets the count, so several changes are reported once; with none, the non-blocking
    // read fails and gives false.
    return read(m_fd, &count, sizeof count) == ssize_t(sizeof count) && count > 0;
}
