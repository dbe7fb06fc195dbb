// How long the program takes to show the attached mouse and how much memory
// it needs for it, beside a bare Qt widgets window of the same size; and how
// long the window's event loop stalls while a mouse opens and while a
// configuration is saved.
//
// Start-up: the program (on the simulated bus, with a simulated QZR07
// plugged in) and the bare window (bench_bare_window) each run as a child
// process with QZR07_SCREENSHOT set: the time from the spawn to the
// "Window shown" line the child prints at the first frame that shows the
// opened mouse with page 0 filled (the bare window: its first frame), and
// the peak resident memory from wait4. The fastest and smallest of several
// runs of each count.
//
// Stalls: the real window on the simulated bus in this process, with a
// repeating 2 ms timer whose longest gap (less the time the thread waited
// for a processor) is the longest stall: from plugging
// the mouse in until its page is shown, and from a click on configuration
// button 3 (or a CPI step on page 0) until the device thread has written it
// and the window has taken the answer. The first cycle after the window's
// start is the figure (every user meets it); the best of up to five cycles
// is printed beside it. Beside each, the events the loop handed out in that
// gap, timed in processor time of the thread.
//
// Fails (exit 1) when the program's time exceeds 1.3 times the bare window's
// plus its fixed wait (the open's 290 ms of protocol sleep; the window polls
// for the mouse before it builds its pages), when its memory exceeds 1.5
// times the bare window's, or when a stall of the first cycle exceeds one
// frame at 144 Hz (6.9 ms).
// --no-time-limit drops the time and stall checks and
// --no-memory-limit the memory check (for sanitizer builds);
// --no-start-up-time-limit drops only the start-up time check (the times are
// printed all the same); --stall-limit <ms> sets another stall bound and
// --memory-factor <f> another memory bound; --stalls-only measures only the
// stalls.
#include "BenchSupport.h"
#include "CPIForm.h"
#include "DCDataHandle.h"
#include "HidSystem.h"
#include "MainSettingWidget.h"
#include "MainWindow.h"
#include "NeedDeviceDialog.h"
#include "ProgramLog.h"
#include "QueuedTypes.h"
#include "ReadyScreenshot.h"
#include "SimHidBus.h"
#include "SimKx860Mouse.h"
#include "ThreadCalls.h"
#include "USpinBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <tuple>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <ctime>
#include <memory>
#include <poll.h>
#include <utility>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const QString kProgram = QStringLiteral(QZR07_PROGRAM);
const QString kBareWindow = QStringLiteral(QZR07_BARE_WINDOW);
const QString kTranslations = QStringLiteral(QZR07_TRANSLATIONS);

constexpr double kTimeFactor = 1.3;
constexpr double kMemoryFactor = 1.5;
// The QZR07's open: 29 exchanges with 10 ms of protocol sleep each.
constexpr int kOpenFixedSleepMs = 290;
constexpr double kStallLimitMs = 6.9; // one frame at 144 Hz
constexpr int kProbeIntervalMs = 2;
constexpr int kRuns = 3;    // runs of each child, the best counts
constexpr int kMaxRuns = 6; // while over a limit, up to this many
constexpr int kStallCycles = 5;
constexpr int kMinStallCycles = 2; // the first, and one to compare it with
constexpr int kChildTimeLimitMs = 60000;
constexpr int kWaitLimitMs = 20000;

void dropMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

double msSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// ---------------------------------------------------------------- children

struct ChildRun
{
    bool shown = false;
    double shownMs = 0;
    long peakRssKiB = 0;
    int exitStatus = -1; // -1: did not exit normally
    QString stderrPath;
};

// Runs a program until it ends (killed after kChildTimeLimitMs): the time
// from the spawn to its "Window shown" line and its peak resident memory.
ChildRun runChild(const QString& program, const QMap<QByteArray, QByteArray>& settings,
                  const QString& stderrPath)
{
    ChildRun run;
    run.stderrPath = stderrPath;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0)
        return run;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = BenchSupport::spawnChild(program, settings, out[1], stderrPath);
    close(out[1]);
    if (pid == 0) {
        close(out[0]);
        return run;
    }

    QByteArray pending;
    for (;;) {
        const int left = kChildTimeLimitMs - int(msSince(start));
        pollfd fd{out[0], POLLIN, 0};
        const int ready = left > 0 ? poll(&fd, 1, left) : 0;
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0) {
            kill(pid, SIGKILL);
            break;
        }
        char buffer[512];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // the child closed its output: it is ending
        pending.append(buffer, int(n));
        int end;
        while ((end = pending.indexOf('\n')) >= 0) {
            if (!run.shown && pending.left(end) == ReadyScreenshot::kShownLine) {
                run.shown = true;
                run.shownMs = msSince(start);
            }
            pending.remove(0, end + 1);
        }
    }
    close(out[0]);
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    run.peakRssKiB = usage.ru_maxrss;
    if (WIFEXITED(status))
        run.exitStatus = WEXITSTATUS(status);
    return run;
}

struct Best
{
    double shownMs = 1e12;
    long peakRssKiB = 0;
    int runs = 0;
    bool failed = false;
    QString failure;

    void take(const ChildRun& run, const char* name)
    {
        ++runs;
        if (!run.shown || run.exitStatus != 0) {
            failed = true;
            QFile err(run.stderrPath);
            err.open(QIODevice::ReadOnly);
            failure = QStringLiteral("%1: %2, exit status %3\n%4")
                          .arg(QString::fromLatin1(name),
                               run.shown ? QStringLiteral("shown") : QStringLiteral("never shown"))
                          .arg(run.exitStatus)
                          .arg(QString::fromLocal8Bit(err.readAll().right(2000)));
            return;
        }
        shownMs = std::min(shownMs, run.shownMs);
        peakRssKiB = peakRssKiB ? std::min(peakRssKiB, run.peakRssKiB) : run.peakRssKiB;
    }
};

// ---------------------------------------------------------------- stalls

// Nanoseconds of processor time the calling thread has used.
qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The application object of the stall measurement: it times each event the
// GUI thread's loop hands out (the outermost dispatch, in processor time of
// the thread, so the machine's other load does not count) and keeps those
// handed out since the stall probe's last tick, to name the work behind the
// longest stall.
class DispatchTimingApplication : public QApplication
{
public:
    using QApplication::QApplication;

    struct Dispatch
    {
        double cpuMs = 0;
        double wallMs = 0;
        QString what;
    };

    bool notify(QObject* receiver, QEvent* event) override
    {
        // Every thread's events come here: only the GUI thread's are timed,
        // and only it touches the members.
        if (QThread::currentThread() != thread())
            return QApplication::notify(receiver, event);
        if (m_depth > 0)
            return dispatch(receiver, event);
        // Named before: the receiver may be gone after its event.
        Dispatch timed{0, 0, describe(receiver, event)};
        QElapsedTimer wall;
        wall.start();
        const qint64 start = threadCpuNs();
        const bool handled = dispatch(receiver, event);
        timed.cpuMs = double(threadCpuNs() - start) / 1e6;
        timed.wallMs = double(wall.nsecsElapsed()) / 1e6;
        m_sinceTick.append(timed);
        return handled;
    }

    // The events handed out since the last call, and a fresh start.
    QVector<Dispatch> takeSinceTick() { return std::exchange(m_sinceTick, {}); }

private:
    bool dispatch(QObject* receiver, QEvent* event)
    {
        ++m_depth;
        const bool handled = QApplication::notify(receiver, event);
        --m_depth;
        return handled;
    }

    static QString describe(QObject* receiver, QEvent* event)
    {
        QString name = QString::fromLatin1(receiver->metaObject()->className());
        if (!receiver->objectName().isEmpty())
            name += QLatin1Char(' ') + receiver->objectName();
        return QStringLiteral("%1 (event %2)").arg(name).arg(int(event->type()));
    }

    int m_depth = 0;
    QVector<Dispatch> m_sinceTick;
};

// What the events of a gap were: their count, processor time and the
// largest three.
QString describeGap(QVector<DispatchTimingApplication::Dispatch> events)
{
    double total = 0;
    for (const auto& event : events)
        total += event.cpuMs;
    std::sort(events.begin(), events.end(),
              [](const auto& a, const auto& b) { return a.cpuMs > b.cpuMs; });
    QStringList largest;
    for (int i = 0; i < events.size() && i < 3; ++i)
        largest << QStringLiteral("%1 ms (%2 ms wall) %3")
                       .arg(events.at(i).cpuMs, 0, 'f', 1)
                       .arg(events.at(i).wallMs, 0, 'f', 1)
                       .arg(events.at(i).what);
    return QStringLiteral("%1 events, %2 ms: %3")
        .arg(events.size())
        .arg(total, 0, 'f', 1)
        .arg(largest.join(QStringLiteral("; ")));
}

DispatchTimingApplication* timingApp()
{
    return static_cast<DispatchTimingApplication*>(qApp);
}


// The longest stall of the GUI thread's event loop since the last reset: the
// longest gap between two ticks of a short repeating timer, less the time the
// thread was ready to run but the machine gave it no processor (other
// programs' load is no stall of the window; waiting for a file, a lock or the
// device thread is).
class StallProbe : public QObject
{
public:
    StallProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(kProbeIntervalMs);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            takeGap();
            m_clock.restart();
            m_waitAtTick = BenchSupport::runQueueWaitNs();
            m_cpuAtTick = threadCpuNs();
        });
    }
    void reset()
    {
        m_longestMs = 0;
        m_longestWallMs = 0;
        m_longestGap.clear();
        timingApp()->takeSinceTick();
        m_clock.start();
        m_waitAtTick = BenchSupport::runQueueWaitNs();
        m_cpuAtTick = threadCpuNs();
        m_timer.start();
    }
    // The longest stall, the gap still open included.
    double longestMs()
    {
        takeGap();
        return m_longestMs;
    }
    // That gap's whole wall time.
    double longestWallMs() const { return m_longestWallMs; }
    // What ran in that gap.
    QString longestGapEvents() const { return m_longestGap; }

private:
    void takeGap()
    {
        const double wallMs = double(m_clock.nsecsElapsed()) / 1e6;
        const double waitedMs = double(BenchSupport::runQueueWaitNs() - m_waitAtTick) / 1e6;
        const double ranMs = double(threadCpuNs() - m_cpuAtTick) / 1e6;
        const double stallMs = std::max(0.0, wallMs - waitedMs);
        const QVector<DispatchTimingApplication::Dispatch> events = timingApp()->takeSinceTick();
        if (stallMs > m_longestMs) {
            m_longestMs = stallMs;
            m_longestWallMs = wallMs;
            m_longestGap = QStringLiteral("the thread ran %1 ms of it; ")
                               .arg(ranMs, 0, 'f', 1) +
                           describeGap(events);
        }
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_waitAtTick = 0;
    qint64 m_cpuAtTick = 0;
    double m_longestMs = 0;
    double m_longestWallMs = 0;
    QString m_longestGap;
};

template <typename Condition> bool waitFor(Condition condition, int limitMs = kWaitLimitMs)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Waits until the device thread has run everything queued to it before,
// and the window has taken what it sent back meanwhile.
bool waitForDeviceThread(MainWindow& window)
{
    bool back = false;
    QObject* controller = window.deviceController();
    // ThreadCalls shows Qt's hand-over of each call to ThreadSanitizer.
    ThreadCalls::runQueued(controller, [&window, &back] {
        ThreadCalls::runQueued(&window, [&back] { back = true; });
    });
    return waitFor([&back] { return back; });
}

// One kind of stall: the longest stall of a cycle, its gap's wall time and
// what ran in that gap; over cycles, the smallest of them.
struct Stall
{
    double ms = 1e12;
    double wallMs = 0;
    QString events; // what ran in that gap

    static Stall of(StallProbe& probe)
    {
        Stall stall;
        stall.ms = probe.longestMs();
        stall.wallMs = probe.longestWallMs();
        stall.events = probe.longestGapEvents();
        return stall;
    }
    void takeSmaller(const Stall& cycle)
    {
        if (cycle.ms < ms)
            *this = cycle;
    }
};

struct Stalls
{
    // The first cycle after the start (what every user meets: the first
    // open, the first switch, the first step) and the best of the cycles.
    Stall firstOpen;
    Stall firstSave;
    Stall firstCpiStep;
    Stall open;
    Stall save;
    Stall cpiStep;
    int cycles = 0;
    QString failure;

    double longestMs() const { return std::max({open.ms, save.ms, cpiStep.ms}); }
    double firstLongestMs() const
    {
        return std::max({firstOpen.ms, firstSave.ms, firstCpiStep.ms});
    }
};

Stalls measureStalls(bool repeatWhileOver, double stallLimitMs)
{
    Stalls stalls;
    QTemporaryDir appDir;
    BenchSupport::storeMatchingConfiguration(appDir.path());
    qputenv("QZR07_APP_DIR", appDir.path().toUtf8());
    HidSystem::setMode(HidBackendMode::Sim);
    SimHidBus::instance().clear();
    auto mouse = std::make_shared<SimKx860Mouse>(0x4130);
    mouse->setBusyPollsPerWrite(0);

    MainWindow window;
    window.show();
    bool shown = false;
    QObject::connect(&window, &MainWindow::sig_DevicePageShown, [&shown] { shown = true; });
    auto* overlay = window.findChild<NeedDeviceDialog*>();
    auto* button3 = window.findChild<QPushButton*>(QStringLiteral("ConfigureButton_3"));
    auto* page = window.findChild<MainSettingWidget*>(QStringLiteral("MainSettingPage"));
    if (!overlay || !button3 || !page) {
        stalls.failure = QStringLiteral("the window lacks its overlay, button or page");
        return stalls;
    }
    waitFor([] { return false; }, 300); // the first frames, before any mouse

    StallProbe probe;
    for (int cycle = 0; cycle < kStallCycles; ++cycle) {
        // Open: from the plug to the page shown.
        shown = false;
        probe.reset();
        SimHidBus::instance().plug(mouse);
        if (!waitFor([&shown] { return shown; })) {
            stalls.failure = QStringLiteral("the plugged mouse was never shown");
            return stalls;
        }
        const Stall openCycle = Stall::of(probe);
        if (cycle == 0)
            stalls.firstOpen = openCycle;
        stalls.open.takeSmaller(openCycle);

        // Save: configuration 3 loaded into the mouse and made current.
        mouse->clearReceivedCommands();
        probe.reset();
        button3->click();
        if (!waitForDeviceThread(window) || mouse->receivedCommands().isEmpty()) {
            stalls.failure = QStringLiteral("configuration 3 did not reach the mouse");
            return stalls;
        }
        waitFor([] { return false; }, 50); // what the answers started on the GUI thread
        const Stall saveCycle = Stall::of(probe);
        if (cycle == 0)
            stalls.firstSave = saveCycle;
        stalls.save.takeSmaller(saveCycle);

        // A CPI step on page 0: written to the mouse, saved in the files.
        CPIForm* row = page->cpiForm(0);
        mouse->clearReceivedCommands();
        probe.reset();
        if (cycle % 2 == 0)
            row->spinBox()->slot_UpButtonClicked();
        else
            row->spinBox()->slot_DownButtonClicked();
        if (!waitForDeviceThread(window) || mouse->receivedCommands().isEmpty()) {
            stalls.failure = QStringLiteral("the CPI step did not reach the mouse");
            return stalls;
        }
        waitFor([] { return false; }, 50);
        const Stall cpiStepCycle = Stall::of(probe);
        if (cycle == 0)
            stalls.firstCpiStep = cpiStepCycle;
        stalls.cpiStep.takeSmaller(cpiStepCycle);
        ++stalls.cycles;

        // The first cycle is the figure; further cycles, while their best
        // is still over the bound, give the best beside it.
        const bool over = stalls.longestMs() > stallLimitMs;
        if (cycle + 1 >= kMinStallCycles && (!repeatWhileOver || !over || cycle + 1 == kStallCycles))
            break;
        SimHidBus::instance().unplug(mouse);
        if (!waitFor([overlay] { return overlay->isVisible(); })) {
            stalls.failure = QStringLiteral("unplugging did not bring the overlay back");
            return stalls;
        }
    }
    SimHidBus::instance().clear();
    return stalls;
}
} // namespace

int main(int argc, char** argv)
{
    DispatchTimingApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool timeLimit = !args.contains("--no-time-limit");
    const bool startUpTimeLimit = timeLimit && !args.contains("--no-start-up-time-limit");
    const bool memoryLimit = !args.contains("--no-memory-limit");
    // --memory-factor <f>: another bound for the peak memory, x the bare
    // window's.
    const int memoryFactorAt = int(args.indexOf(QStringLiteral("--memory-factor")));
    const double memoryFactor = memoryFactorAt >= 0 && memoryFactorAt + 1 < args.size()
                                    ? args.at(memoryFactorAt + 1).toDouble()
                                    : kMemoryFactor;
    // Only the stalls, for a closer look at them (the start-up is skipped).
    const bool stallsOnly = args.contains("--stalls-only");
    const int stallLimitAt = int(args.indexOf(QStringLiteral("--stall-limit")));
    const double stallLimitMs =
        stallLimitAt >= 0 && stallLimitAt + 1 < args.size() ? args.at(stallLimitAt + 1).toDouble()
                                                            : kStallLimitMs;
    // As the program without "-d": debug and info messages off, the rest dropped.
    applyMessageRules(false);
    qInstallMessageHandler(dropMessages);
    registerQueuedTypes();

    // --prepare-app-dir <dir>: only the program's application directory, for
    // a closer look at a start by hand (under callgrind, say).
    const int prepareAt = int(args.indexOf(QStringLiteral("--prepare-app-dir")));
    if (prepareAt >= 0 && prepareAt + 1 < args.size()) {
        const QString appDir = BenchSupport::prepareProgramAppDir(args.at(prepareAt + 1), kTranslations);
        std::printf("QZR07_APP_DIR=%s\n", qPrintable(appDir));
        return 0;
    }

    // ---- start-up, as child processes
    QTemporaryDir work;
    const QString programAppDir = BenchSupport::prepareProgramAppDir(work.path(), kTranslations);
    const QByteArray platform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM")
                                    ? qgetenv("QT_QPA_PLATFORM")
                                    : QByteArray("offscreen");
    const QMap<QByteArray, QByteArray> programSettings{
        {"QT_QPA_PLATFORM", platform},
        {"QZR07_APP_DIR", QFile::encodeName(programAppDir)},
        {"QZR07_HID", "sim"},
        // Like the benchmark's own mouse, it finishes its writes at once, so
        // its open is the 29 exchanges of kOpenFixedSleepMs.
        {"QZR07_SIM_DEVICES", "kx860:ready"},
        {"QZR07_HID_TRACE", ""},
        {ReadyScreenshot::kEnvironmentName, QFile::encodeName(work.filePath("program.png"))}};
    const QMap<QByteArray, QByteArray> bareSettings{
        {"QT_QPA_PLATFORM", platform},
        {ReadyScreenshot::kEnvironmentName, QFile::encodeName(work.filePath("bare.png"))}};

    Best program;
    Best bare;
    auto timeAllowed = [&] { return kTimeFactor * bare.shownMs + kOpenFixedSleepMs; };
    auto memoryAllowed = [&] { return memoryFactor * double(bare.peakRssKiB); };
    auto over = [&] {
        return (startUpTimeLimit && program.shownMs > timeAllowed()) ||
               (memoryLimit && double(program.peakRssKiB) > memoryAllowed());
    };
    // The two alternate, so that a busy moment of the machine meets both.
    while (!stallsOnly && !program.failed && !bare.failed &&
           (program.runs < kRuns || (over() && program.runs < kMaxRuns))) {
        bare.take(runChild(kBareWindow, bareSettings, work.filePath("bare.err")), "bare window");
        program.take(runChild(kProgram, programSettings, work.filePath("program.err")), "program");
    }

    // ---- stalls, in this process
    const Stalls stalls = measureStalls(timeLimit, stallLimitMs);

    bool ok = true;
    if (stallsOnly) {
        std::printf("start-up not measured (--stalls-only)\n");
    } else if (bare.failed || program.failed) {
        std::printf("FAIL: %s\n", qPrintable(bare.failed ? bare.failure : program.failure));
        ok = false;
    } else {
        std::printf("start-up to the first frame that shows the mouse (best of %d runs each)\n",
                    program.runs);
        std::printf("  bare window   %8.1f ms  %8ld KiB peak resident\n", bare.shownMs,
                    bare.peakRssKiB);
        std::printf("  program       %8.1f ms  %8ld KiB peak resident\n", program.shownMs,
                    program.peakRssKiB);
        std::printf("  ratio         %8.2f     %8.2f\n", program.shownMs / bare.shownMs,
                    double(program.peakRssKiB) / double(bare.peakRssKiB));
        const double ownMs = program.shownMs - kOpenFixedSleepMs;
        std::printf("  program less its fixed wait %.1f ms (%.2f x bare)\n", ownMs,
                    ownMs / bare.shownMs);
        std::printf("  time allowed  %8.1f ms  (%.1f x bare + %d ms open sleep)%s\n", timeAllowed(),
                    kTimeFactor, kOpenFixedSleepMs, startUpTimeLimit ? "" : ", not checked in this run");
        std::printf("  memory allowed          %8.0f KiB (%.2f x bare)\n", memoryAllowed(),
                    memoryFactor);
        if (startUpTimeLimit && program.shownMs > timeAllowed()) {
            std::printf("FAIL: the program takes longer than allowed to show the mouse\n");
            ok = false;
        }
        if (memoryLimit && double(program.peakRssKiB) > memoryAllowed()) {
            std::printf("FAIL: the program needs more memory than allowed\n");
            ok = false;
        }
    }

    if (!stalls.failure.isEmpty()) {
        std::printf("FAIL: stall measurement: %s\n", qPrintable(stalls.failure));
        ok = false;
    } else {
        std::printf("longest stall of the window's event loop: the first cycle after the start "
                    "(best of %d cycles beside it)\n",
                    stalls.cycles);
        const std::tuple<const char*, const Stall*, const Stall*> rows[] = {
            {"opening the mouse", &stalls.firstOpen, &stalls.open},
            {"configuration button 3", &stalls.firstSave, &stalls.save},
            {"a CPI step on page 0", &stalls.firstCpiStep, &stalls.cpiStep}};
        for (const auto& [name, first, best] : rows) {
            std::printf("  %-26s first %6.1f ms (of a %.1f ms gap), best %6.1f ms (of %.1f ms)\n"
                        "      first: %s\n      best:  %s\n",
                        name, first->ms, first->wallMs, best->ms, best->wallMs,
                        qPrintable(first->events), qPrintable(best->events));
        }
        std::printf("  (a gap less the time the thread waited for a processor; below each, the\n"
                    "  events the loop handed out in it, in processor time of the thread, by\n"
                    "  receiver and event type)\n");
        if (timeLimit && stalls.firstLongestMs() > stallLimitMs) {
            std::printf("FAIL: the event loop stalls longer than %.1f ms in the first cycle\n",
                        stallLimitMs);
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
