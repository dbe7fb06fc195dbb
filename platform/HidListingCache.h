#pragma once
// A backend's last listing, kept while its fingerprint stays the same: the
// presence poller lists the devices once a second, and a listing of the
// hidraw nodes reads every node's attributes and report descriptor through
// udev and sysfs. The listings of the first seconds after a change are made
// anew all the same, since a device the kernel has just added may not show
// all its attributes yet; a backend without a fingerprint is listed every
// time. May be called from any thread.
#include "HidBackend.h"

#include <QElapsedTimer>
#include <mutex>

class HidListingCache
{
public:
    static constexpr qint64 kSettleMs = 2000;

    explicit HidListingCache(qint64 settleMs = kSettleMs) : m_settleMs(settleMs) {}

    QList<HidDeviceInfo> listOf(HidBackend& backend);

private:
    const qint64 m_settleMs;
    std::mutex m_mutex;
    QElapsedTimer m_clock;
    QByteArray m_fingerprint;
    qint64 m_changedAtMs = 0;
    bool m_settled = false;
    QList<HidDeviceInfo> m_list;
};
