/*
 * Compares the simulated bus with the kernel devices in m_nodes and evens out the difference,
 * serving requests in between. A round of serviceOnce() polls the nodes, services each, drops
 * those that failed and ends in sync(), which removes stale nodes before making new ones. m_nodes
 * owns the devices, so erasing an entry destroys the kernel's device.
 */
#include "UhidMirror.h"

#include "SimDeviceCatalog.h"
#include "SimHidBus.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>

UhidMirror::UhidMirror(const QString& uhidPath, Report report)
    : m_uhidPath(uhidPath), m_report(std::move(report))
{
}

UhidMirror::~UhidMirror()
{
    while (!m_nodes.empty()) {
        m_report(QStringLiteral("removed %1").arg(describe(*m_nodes.back()->device())));
        m_nodes.pop_back();
    }
}

QString UhidMirror::describe(const SimHidDevice& device) const
{
    return QStringLiteral("%1:%2 %3 (%4)")
        .arg(device.vendorId(), 4, 16, QLatin1Char('0'))
        .arg(device.productId(), 4, 16, QLatin1Char('0'))
        .arg(SimDeviceCatalog::nameOf(device), device.productString());
}

bool UhidMirror::sync()
{
    const QList<std::shared_ptr<SimHidDevice>> plugged = SimHidBus::instance().devices();
    for (auto it = m_nodes.begin(); it != m_nodes.end();) {
        const auto& device = (*it)->device();
        // The count catches a device unplugged and plugged again between two syncs: it looks
        // present, but a node made at count 1 no longer fits a device at 2, so it is removed here
        // and made anew below.
        const bool current = plugged.contains(device) && device->isPlugged() &&
                             device->plugCount() == (*it)->plugCount();
        if (current) {
            ++it;
            continue;
        }
        // Reported before the erase, because device refers into the node.
        m_report(QStringLiteral("removed %1").arg(describe(*device)));
        it = m_nodes.erase(it);
    }
    bool ok = true;
    for (const auto& device : plugged) {
        const bool present = std::any_of(m_nodes.begin(), m_nodes.end(), [&](const auto& node) {
            return node->device() == device;
        });
        if (present || !device->isPlugged())
            continue;
        auto node = std::make_unique<UhidDevice>(device, m_uhidPath);
        // A device that failed is not kept in m_nodes, so the next sync tries it, and reports it,
        // again.
        if (!node->isOpen()) {
            m_report(QStringLiteral("cannot create %1: %2").arg(describe(*device), node->error()));
            ok = false;
            continue;
        }
        m_report(QStringLiteral("created %1").arg(describe(*device)));
        m_nodes.push_back(std::move(node));
    }
    return ok;
}

bool UhidMirror::serviceOnce(int timeoutMs)
{
    std::vector<pollfd> fds;
    for (const auto& node : m_nodes)
        fds.push_back(pollfd{node->fd(), POLLIN, 0});
    // Neither a time-out nor EINTR skips the round: every node is serviced whatever poll found,
    // since due replies and queued input do not wake it.
    if (::poll(fds.data(), nfds_t(fds.size()), timeoutMs) < 0 && errno != EINTR)
        return false;
    // A transfer may unplug its device (the switch to the boot loader): the
    // sync after the round removes it. A node that failed is dropped (and
    // made again by the sync while its device is on the bus).
    for (auto it = m_nodes.begin(); it != m_nodes.end();) {
        if ((*it)->service()) {
            ++it;
            continue;
        }
        m_report(QStringLiteral("lost %1").arg(describe(*(*it)->device())));
        it = m_nodes.erase(it);
    }
    return sync();
}
