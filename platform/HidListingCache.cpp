#include "HidListingCache.h"

std::atomic<quint64> HidListingCache::s_lastListingId{0};

QList<HidDeviceInfo> HidListingCache::listOf(HidBackend& backend, quint64* listingId)
{
    // Taken before the listing: a device that comes in between changes the
    // next fingerprint, which lists again.
    const QByteArray fingerprint = backend.fingerprint();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_clock.isValid())
        m_clock.start();
    const qint64 now = m_clock.elapsed();
    if (fingerprint.isEmpty() || fingerprint != m_fingerprint) {
        m_fingerprint = fingerprint;
        m_changedAtMs = now;
        m_settled = false;
    } else if (m_settled) {
        if (listingId)
            *listingId = m_listingId;
        return m_list;
    }
    // A listing made once the fingerprint has stood for the settling time
    // is the one kept.
    m_list = backend.enumerate();
    m_listingId = ++s_lastListingId;
    if (listingId)
        *listingId = m_listingId;
    m_settled = !fingerprint.isEmpty() && now - m_changedAtMs >= m_settleMs;
    return m_list;
}
