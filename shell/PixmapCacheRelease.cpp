#include "PixmapCacheRelease.h"

#include <QPixmapCache>

PixmapCacheRelease::PixmapCacheRelease(QObject* parent, int delayMs) : QObject(parent)
{
    m_delay.setSingleShot(true);
    m_delay.setInterval(delayMs);
    // Emptying the cache also stops its trimming timer.
    connect(&m_delay, &QTimer::timeout, this, [] { QPixmapCache::clear(); });
}

void PixmapCacheRelease::picturesShown()
{
    m_delay.start();
}
