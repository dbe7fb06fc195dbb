/*
 * Starts a private Xvfb process, learns its display number from the server's output and drives
 * that display by running xdotool. The constructor ends either with m_running and m_display set or
 * with a reason in m_failure, and the later calls go by that result. runTestUnderXServer fixes the
 * order: the server first, then the environment variables, then the QApplication, which reads them
 * while it is constructed. Tests reach the session through one process-wide pointer that is set
 * for the length of the run.
 */
#include "XServerSession.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QWidget>
#include <QtTest>

#include <csignal>
#include <sys/prctl.h>

namespace {
// Not owned: it points at the local session of runTestUnderXServer, which resets it before that
// local goes.
XServerSession* g_current = nullptr;

// Applied twice, to the process start and then to the wait for the display number, so the
// constructor can block for about 20 s at worst.
constexpr int kServerStartMs = 10000;

// The server goes with the test: should the test program die, the kernel
// ends Xvfb too, so no stray server outlives a crashed run.
class ServerProcess : public QProcess
{
protected:
    // Runs in the forked child before the exec, and the setting survives the exec. The kernel ties
    // it to the thread that forked, so the session must be created on a thread that lives as long
    // as the server is needed.
    void setupChildProcess() override { prctl(PR_SET_PDEATHSIG, SIGTERM); }
};

QString programPath(const QString& name)
{
    return QStandardPaths::findExecutable(name);
}
} // namespace

XServerSession::XServerSession()
{
    const QString xvfb = programPath(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty()) {
        m_failure = QStringLiteral("Xvfb is not installed (Debian package xvfb)");
        return;
    }
    // Checked before the server is started, so a missing xdotool leaves no process behind and the
    // session counts as not running.
    if (programPath(QStringLiteral("xdotool")).isEmpty()) {
        m_failure = QStringLiteral("xdotool is not installed (Debian package xdotool)");
        return;
    }
    m_server = std::make_unique<ServerProcess>();
    // -displayfd: the server takes the first free display number and writes
    // it to its standard output once it accepts clients.
    m_server->start(xvfb, {QStringLiteral("-displayfd"), QStringLiteral("1"),
                           QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!m_server->waitForStarted(kServerStartMs)) {
        m_failure = QStringLiteral("Xvfb did not start: ") + m_server->errorString();
        return;
    }
    QElapsedTimer waited;
    waited.start();
    QByteArray out;
    // The output can arrive in pieces, so nothing is parsed before the newline: "1" followed by
    // "2\n" has to give display 12, not 1.
    while (!out.contains('\n')) {
        const qint64 left = kServerStartMs - waited.elapsed();
        if (left <= 0 || m_server->state() != QProcess::Running) {
            // Only the last 300 bytes of the error output go into the reason, where the final
            // message stands.
            const QByteArray err = m_server->readAllStandardError().trimmed();
            m_failure =
                QStringLiteral("Xvfb gave no display number") +
                (err.isEmpty() ? QString()
                               : QStringLiteral(": ") + QString::fromLocal8Bit(err.right(300)));
            return;
        }
        // Waits in slices of at most 200 ms, so that the deadline and the server's state are
        // looked at again; with 50 ms left the slice is 50 ms.
        m_server->waitForReadyRead(int(qMin<qint64>(left, 200)));
        out += m_server->readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.left(out.indexOf('\n')).trimmed().toInt(&ok);
    if (!ok) {
        m_failure = QStringLiteral("Xvfb wrote no display number: ") + QString::fromLocal8Bit(out);
        return;
    }
    m_display = QStringLiteral(":%1").arg(number);
    m_running = true;
}

XServerSession::~XServerSession()
{
    // There is no process object when a program was missing, and a server that has already ended
    // needs no signal.
    if (!m_server || m_server->state() == QProcess::NotRunning)
        return;
    // The polite signal comes first so that the server can remove its display lock and socket; it
    // is killed only after 3 s.
    m_server->terminate();
    if (!m_server->waitForFinished(3000)) {
        m_server->kill();
        m_server->waitForFinished(1000);
    }
}

XServerSession* XServerSession::current()
{
    return g_current;
}

void XServerSession::setCurrent(XServerSession* session)
{
    g_current = session;
}

QString XServerSession::xdotool(const QStringList& arguments, int timeoutMs) const
{
    // m_running records the start only. A server that ends later shows up as an error of xdotool
    // itself.
    if (!m_running)
        return QStringLiteral("no X server: ") + m_failure;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Only the child's environment is changed, so the call does not depend on this program's own
    // DISPLAY.
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    process.setProcessEnvironment(environment);
    process.start(programPath(QStringLiteral("xdotool")), arguments);
    if (!process.waitForStarted(timeoutMs))
        return QStringLiteral("xdotool did not start: ") + process.errorString();
    QElapsedTimer waited;
    waited.start();
    // A false result of the 5 ms wait just means that xdotool is still running; the loop ends by
    // the process state. The time limit counts from here, after the start has had the same limit
    // of its own.
    while (process.state() != QProcess::NotRunning) {
        if (waited.elapsed() > timeoutMs) {
            process.kill();
            process.waitForFinished(1000);
            return QStringLiteral("xdotool took longer than %1 ms: ").arg(timeoutMs) +
                   arguments.join(QLatin1Char(' '));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        process.waitForFinished(5);
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("xdotool %1 failed: %2")
            .arg(arguments.join(QLatin1Char(' ')),
                 QString::fromLocal8Bit(process.readAllStandardError().trimmed()));
    // Takes in events that arrived during the last wait, after the loop's own event processing.
    QCoreApplication::processEvents();
    return QString();
}

QString XServerSession::click(const QWidget* widget) const
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

QString XServerSession::keys(const QStringList& keyNames, int pauseMs) const
{
    QStringList arguments;
    // The sleep command of xdotool takes seconds, so 20 ms becomes "0.020"; dividing by 1000.0
    // keeps short pauses from becoming 0.
    const QString pause = QString::number(pauseMs / 1000.0, 'f', 3);
    // All keys go into a single xdotool run, so its default limit of 10000 ms covers the whole
    // sequence: 500 keys at 20 ms would use it up in pauses alone.
    for (const QString& key : keyNames)
        arguments << QStringLiteral("keydown") << key << QStringLiteral("keyup") << key
                  << QStringLiteral("sleep") << pause;
    return xdotool(arguments);
}

QString XServerSession::keyDown(const QString& keyName) const
{
    // The key stays down on the server after xdotool exits, until keyUp is called with the same
    // key.
    return xdotool({QStringLiteral("keydown"), keyName});
}

QString XServerSession::keyUp(const QString& keyName) const
{
    return xdotool({QStringLiteral("keyup"), keyName});
}

bool XServerSession::focus(QWidget* window)
{
    XServerSession* session = current();
    if (!session || !session->isRunning() || !window)
        return false;
    window->show();
    window->raise();
    window->activateWindow();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    if (QTest::qWaitForWindowActive(window, 2000))
        return true;
    // Without a window manager the server focuses what Qt asks for; if that
    // did not happen, give the window the focus from outside.
    session->xdotool({QStringLiteral("windowfocus"), QString::number(window->winId())});
    return QTest::qWaitForWindowActive(window, 3000);
}

int runTestUnderXServer(int argc, char** argv, QObject* (*makeTest)())
{
    // Declared outside the inner block so that the server outlives the application connected to
    // it.
    XServerSession session;
    XServerSession::setCurrent(&session);
    if (session.isRunning()) {
        qputenv("DISPLAY", session.display().toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        // No session bus: the xcb plugin would reach the desktop's (its input
        // method, accessibility and theme lookups), or, with none set, have
        // the D-Bus library start one for the private display. The address
        // is a file that takes no connection, so the lookups fail at once.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null");
    } else {
        // The tests still run here, so that each can report its skip instead of the program
        // failing at startup.
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    int result = 0;
    {
        // Declared before the test object, so that the test and any widgets it owns are destroyed
        // while the application still exists.
        QApplication app(argc, argv);
        std::unique_ptr<QObject> test(makeTest());
        result = QTest::qExec(test.get(), argc, argv);
    }
    XServerSession::setCurrent(nullptr);
    return result;
}
