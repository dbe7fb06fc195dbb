#include "ReadyScreenshot.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QPixmap>
#include <QSaveFile>
#include <QVariant>
#include <QWidget>

#include <cstdio>

namespace {
void printLine(std::FILE* stream, const QString& line)
{
    std::fprintf(stream, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stream);
}
} // namespace

QString ReadyScreenshot::pathFromEnvironment()
{
    return qEnvironmentVariable(kEnvironmentName);
}

ReadyScreenshot::ReadyScreenshot(QWidget* window, const QString& path, int timeLimitMs,
                                 EndFunction end, QObject* parent)
    : QObject(parent), m_window(window), m_path(path), m_end(std::move(end))
{
    if (!m_end)
        m_end = [](int status) { QCoreApplication::exit(status); };
    if (m_window)
        m_window->installEventFilter(this);
    m_timeLimit.setSingleShot(true);
    connect(&m_timeLimit, &QTimer::timeout, this, [this, timeLimitMs] {
        finish(kTimedOut, QStringLiteral("No screenshot: the window did not show the device "
                                         "within %1 s")
                              .arg(timeLimitMs / 1000.0));
    });
    m_timeLimit.start(timeLimitMs);
    m_answerWait.setSingleShot(true);
    connect(&m_answerWait, &QTimer::timeout, this, [this] { becomeReady(true); });
}

ReadyScreenshot::~ReadyScreenshot()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void ReadyScreenshot::windowReady()
{
    // The page is filled; a notice on it (the first start's question: the
    // page behind it shows the mouse) still waits for its answer.
    bool noticeUp = false;
    if (m_window) {
        for (const QDialog* dialog : m_window->findChildren<QDialog*>())
            noticeUp = noticeUp || (dialog->isVisible() && dialog->property("warningType").isValid());
    }
    becomeReady(noticeUp);
}

void ReadyScreenshot::deviceOpened()
{
    if (!m_ready && !m_finished && !m_answerWait.isActive())
        m_answerWait.start(m_answerWaitMs);
}

void ReadyScreenshot::becomeReady(bool waitingForAnswer)
{
    if (m_ready || m_finished)
        return;
    m_ready = true;
    m_waitingForAnswer = waitingForAnswer;
    m_answerWait.stop();
    if (!m_window) {
        finish(kWindowGone, QStringLiteral("No screenshot: the window is gone"));
        return;
    }
    // The frame that shows the ready state is the next one the window
    // paints: it paints what changed since the last (the page values), so
    // one pixel of the window is enough to ask for it (the picture renders
    // the whole window anew).
    m_window->update(QRect(0, 0, 1, 1));
}

bool ReadyScreenshot::eventFilter(QObject* watched, QEvent* event)
{
    // A frame of the window: its update request, which paints every part
    // of it that changed (the window's own paint event comes only where
    // none of its children covers what changed).
    if (watched == m_window && event->type() == QEvent::UpdateRequest && m_ready &&
        !m_pictureQueued && !m_finished) {
        // The frame is painted after this filter: the picture is taken once
        // the whole frame, children included, has been painted.
        m_pictureQueued = true;
        QMetaObject::invokeMethod(this, &ReadyScreenshot::takePicture, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void ReadyScreenshot::takePicture()
{
    if (m_finished)
        return;
    if (!m_window) {
        finish(kWindowGone, QStringLiteral("No screenshot: the window is gone"));
        return;
    }
    printLine(stdout, QString::fromLatin1(m_waitingForAnswer ? kWaitingLine : kShownLine));
    const QPixmap picture = m_window->grab();
    QSaveFile file(m_path);
    const bool saved = !picture.isNull() && file.open(QIODevice::WriteOnly) &&
                       picture.save(&file, "PNG") && file.commit();
    if (!saved) {
        finish(kNotSaved, QStringLiteral("No screenshot: cannot write %1").arg(m_path));
        return;
    }
    finish(kSaved, QStringLiteral("Screenshot saved: %1").arg(m_path));
}

void ReadyScreenshot::finish(int status, const QString& message)
{
    if (m_finished)
        return;
    m_finished = true;
    m_timeLimit.stop();
    m_answerWait.stop();
    printLine(status == kSaved ? stdout : stderr, message);
    m_end(status);
}
