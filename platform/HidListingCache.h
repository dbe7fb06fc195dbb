#pragma once
// A backend's last listing, kept while its fingerprint stays the same: the
// presence poller lists the devices once a second while they may change,
// and a listing of the hidraw nodes reads every node's attributes and report
// descriptor from sysfs. The listings of the first seconds after a change are made
// anew all the same, since a device the kernel has just added may not show
// all its attributes yet; a backend without a fingerprint is listed every
// time. May be called from any thread.
#include "HidBackend.h"

#include <QElapsedTimer>
#include <atomic>
#include <mutex>

class HidListingCache
{
public:
    static constexpr qint64 kSettleMs = 2000;

    explicit HidListingCache(qint64 settleMs = kSettleMs) : m_settleMs(settleMs) {}

    // The backend's listing, and in listingId (when given) a number that
    // changes whenever the listing was made anew (the same number: the same
    // list as the last call's). The numbers of all caches of the process
    // come from one count, from 1 up, and are never given twice.
    QList<HidDeviceInfo> listOf(HidBackend& backend, quint64* listingId = nullptr);

private:
    const qint64 m_settleMs;
    std::mutex m_mutex;
    QElapsedTimer m_clock;
    QByteArray m_fingerprint;
    qint64 m_changedAtMs = 0;
    bool m_settled = false;
    quint64 m_listingId = 0;
    QList<HidDeviceInfo> m_list;
    static std::atomic<quint64> s_lastListingId;
};
