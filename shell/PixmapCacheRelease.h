#pragma once
// Empties Qt's pixmap cache a short while after the window has shown new
// pictures (its first frame, a mouse's page), so that the idle program has
// no timer of the cache left to wake its window's thread.
//
// Qt keeps every picture loaded from a file in its process-wide pixmap
// cache, and while the cache holds anything it wakes the window's thread
// 30 s after its last insertion, then every 10 s, to drop a quarter of what
// no one has touched since, until a pass drops nothing. The start's pictures
// are held by the widgets that show them; the cache only saves a decode when
// a widget made later loads the same file. Emptying it once the burst of new
// pictures is over does at once what the trimming would do over the next
// minutes, and also stops its timer. Pictures loaded later (a dialog opened
// for the first time) fill it again, and Qt trims them as it always does.
#include <QObject>
#include <QTimer>

class PixmapCacheRelease : public QObject
{
    Q_OBJECT
public:
    // Time for the frames that follow a page's showing to be painted: their
    // pictures go into the cache as they are painted.
    static constexpr int kDelayMs = 2000;

    explicit PixmapCacheRelease(QObject* parent = nullptr, int delayMs = kDelayMs);

    bool isPending() const { return m_delay.isActive(); }

public slots:
    // New pictures are on show: the cache is emptied kDelayMs after the last
    // such call.
    void picturesShown();

private:
    QTimer m_delay;
};
