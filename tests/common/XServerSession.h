#pragma once
// Tests that need real X11 events: the keyboard as an X server delivers it
// (keycodes, keysyms, NumLock), typed by xdotool into the test's own windows.
//
// Such a test runs under a private Xvfb, never on the desktop of whoever runs
// it. Its main() is QZR07_X11_TEST_MAIN(TestClass): the server is started
// before the application object, on a display number the server picks itself
// (-displayfd, so tests running side by side never collide), and the
// application uses the xcb platform on it, with no session bus. When no server can be started (no
// Xvfb, no xdotool) the application runs offscreen and
// QZR07_REQUIRE_X_SERVER() skips every test with the reason.
//
//     void initTestCase() { QZR07_REQUIRE_X_SERVER(); }
//     void typesEscape()
//     {
//         Recorder window;
//         QVERIFY2(XServerSession::focus(&window), "no focus");
//         QCOMPARE(XServerSession::current()->keys({"Escape", "shift+a"}), QString());
//         QTRY_COMPARE(window.codes.size(), 2);
//     }
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

class XServerSession
{
public:
    // Starts Xvfb and waits (at most a few seconds) until it takes clients.
    XServerSession();
    ~XServerSession(); // stops the server
    XServerSession(const XServerSession&) = delete;
    XServerSession& operator=(const XServerSession&) = delete;

    bool isRunning() const { return m_running; }
    QString display() const { return m_display; } // ":<n>"
    QString failure() const { return m_failure; } // why it is not running

    // The session of the running test program (QZR07_X11_TEST_MAIN), or null.
    static XServerSession* current();
    static void setCurrent(XServerSession* session);

    // xdotool on this display, waiting for it while the event loop runs so
    // that the events reach the application as they come. Each returns an
    // empty text on success, else what went wrong.
    QString xdotool(const QStringList& arguments, int timeoutMs = 10000) const;
    // Presses and releases each key in turn, pauseMs apart. Keys are xdotool
    // key names ("a", "shift+1", "Escape", "KP_Home", "Num_Lock") or XKB
    // keycodes ("62"). Give the right-hand modifiers by keycode (Shift 62,
    // Ctrl 105, Alt 108, Super 134): by name xdotool first presses the
    // left-hand key of the same modifier, as it does to reach any keysym.
    QString keys(const QStringList& keyNames, int pauseMs = 20) const;
    QString keyDown(const QString& keyName) const;
    // Moves the pointer to the centre of the widget as it is on the screen
    // and clicks the left button there (whatever lies over it gets it).
    QString click(const QWidget* widget) const;
    QString keyUp(const QString& keyName) const;

    // Shows the window, gives it the keyboard focus on the server and waits
    // until Qt sees it active. False when it did not become active.
    static bool focus(QWidget* window);

private:
    std::unique_ptr<QProcess> m_server;
    QString m_display;
    QString m_failure;
    bool m_running = false;
};

// Skips the whole test (from initTestCase) or one case when the program runs
// without its X server.
#define QZR07_REQUIRE_X_SERVER()                                                                   \
    do {                                                                                           \
        XServerSession* session_ = XServerSession::current();                                      \
        if (!session_ || !session_->isRunning())                                                   \
            QSKIP(qPrintable(QStringLiteral("needs a private X server: ") +                        \
                             (session_ ? session_->failure() : QStringLiteral("none started"))));  \
    } while (false)

// Runs the test object under its own X server (see above).
int runTestUnderXServer(int argc, char** argv, QObject* (*makeTest)());

#define QZR07_X11_TEST_MAIN(TestObject)                                                            \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        return runTestUnderXServer(argc, argv, []() -> QObject* { return new TestObject; });       \
    }
