#pragma once
// A picture of the window once it shows what it is waiting for, then the end
// of the program through its event loop, so that the orderly exit runs (the
// window stops its worker threads and waits for them).
//
// Without a display nobody can close the window: run.sh names a PNG file in
// QZR07_SCREENSHOT, the program grabs its window there once the opened mouse
// is on show and ends. The start-up benchmark times the "Window shown" line
// printed at that frame.
//
// After windowReady the window's next frame is asked for (it paints what
// changed since the last); once that frame has been painted the line is
// printed, the window is grabbed (with its child
// overlays) and saved atomically, and the end function runs with the status.
// Without windowReady within the time limit the end function runs with
// kTimedOut and no file is written.
//
// When no stored configuration equals the mouse (on the first start, say)
// the window asks the user, and nobody can answer here: a window ready with
// a warning on show is taken with it ("Window waits for an answer" in place
// of the shown line). So is a window not ready within kAnswerWaitMs of
// deviceOpened (a page the open could not fill).
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>

class QWidget;

class ReadyScreenshot : public QObject
{
    Q_OBJECT
public:
    // How the program ends after the picture: its exit status.
    enum Status
    {
        kSaved = 0,
        kNotSaved = 1,  // the file could not be written
        kTimedOut = 2,  // the window was not ready in time
        kWindowGone = 3 // the window was destroyed before its picture
    };
    using EndFunction = std::function<void(int status)>;

    static constexpr const char* kEnvironmentName = "QZR07_SCREENSHOT";
    static constexpr int kDefaultTimeLimitMs = 30000;
    // Printed on standard output when the ready frame has been painted.
    static constexpr const char* kShownLine = "Window shown";
    static constexpr const char* kWaitingLine = "Window waits for an answer";
    static constexpr int kAnswerWaitMs = 5000;

    // The PNG path of QZR07_SCREENSHOT; empty when unset.
    static QString pathFromEnvironment();

    // The time limit runs from construction. The default end function is
    // QCoreApplication::exit with the status.
    ReadyScreenshot(QWidget* window, const QString& path, int timeLimitMs = kDefaultTimeLimitMs,
                    EndFunction end = EndFunction(), QObject* parent = nullptr);
    ~ReadyScreenshot() override;

    QString path() const { return m_path; }
    // How long an opened mouse's window may take to be ready (tests shorten it).
    void setAnswerWaitMs(int ms) { m_answerWaitMs = ms; }
    // True once the end function has run.
    bool isFinished() const { return m_finished; }

public slots:
    // The window shows what the picture is for; later calls change nothing.
    void windowReady();
    // The mouse is open: the window is ready soon, or asks the user first.
    void deviceOpened();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void becomeReady(bool waitingForAnswer);
    void takePicture();
    void finish(int status, const QString& message);

    QPointer<QWidget> m_window;
    QString m_path;
    EndFunction m_end;
    QTimer m_timeLimit;
    QTimer m_answerWait;
    int m_answerWaitMs = kAnswerWaitMs;
    bool m_ready = false;
    bool m_waitingForAnswer = false;
    bool m_pictureQueued = false;
    bool m_finished = false;
};
