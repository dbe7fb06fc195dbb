// How much processor time the idle program takes: its window shown, a
// simulated QZR07 open on its cable, nobody touching it.
//
// The program runs as a child process (on the simulated bus, in an
// application directory of the benchmark's own that holds a configuration
// equal to the mouse, so that the open fills the page and asks nothing). Once
// the HID trace shows the open finished and has stayed quiet, the benchmark
// moves every thread of the child to one processor, sleeps through the
// measured span and reads, for every thread, the processor time and the
// number of times it was scheduled in (/proc/<pid>/task/<tid>/schedstat)
// before and after it. The presence poller's thread (named after its worker,
// CheckDevice) scans the HID devices once a second; the rest of the program
// is what the target is about.
//
// The yardstick, a bare Qt widgets window with one worker thread that wakes
// once a second, is measured the same way, in the same span, on the same
// processor: both run side by side, and their wakes alternate. A thread's
// wake costs differ between the processors of a virtual machine, and on one
// processor from minute to minute; two children measured one after the
// other could meet different costs. This is done on each of the first two
// processors the benchmark may use.
//
// Fails (exit 1) when the program takes more than 1.2 times the bare
// program's processor time (summed over the processors, the least of the runs
// on each), when its threads beside the poller's exceed 0.1 % of the span
// (30 ms in 30 s), or when the idle program makes any HID transfer.
// --seconds <n> sets the span (default 30), --runs <n> the runs on each
// processor (default 1); --no-limit prints the figures without checking them
// (the CTest smoke run). It prints how many threads ended within a span: the
// processor time of their last wakes cannot be read.
#include "BenchSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <limits>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
const QString kProgram = QStringLiteral(QZR07_PROGRAM);
const QString kTranslations = QStringLiteral(QZR07_TRANSLATIONS);
const QString kBareWindow = QStringLiteral(QZR07_BARE_WINDOW);

constexpr int kDefaultSeconds = 30;
constexpr int kDefaultRuns = 1; // on each processor
constexpr double kShareLimitPercent = 0.1;
// The whole program's processor time against the bare program's.
constexpr double kRatioLimit = 1.2;
// The open is over once the trace has not grown for this long.
constexpr int kQuietMs = 2000;
// Time for the last frames and the deferred work of the start to end.
constexpr int kSettleMs = 3000;
// After its threads are moved to the measured processor, time for each of
// them to wake there once (the first wake after a move is a migration).
constexpr int kPinSettleMs = 1500;
constexpr int kOpenLimitMs = 30000;
// The QZR07's open: 29 command exchanges, each one output report.
constexpr int kOpenOutputReports = 29;
const char kPollerThreadName[] = "CheckDevice";

void dropMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

struct ThreadTimes
{
    QString name;
    qint64 runNs = 0;
    qint64 timesScheduled = 0;
    qint64 ticks = 0; // utime + stime, in clock ticks
};

QByteArray readProcFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Every thread of the process: its name and its schedstat counts.
QMap<int, ThreadTimes> threadTimes(pid_t pid)
{
    QMap<int, ThreadTimes> threads;
    const QString taskDir = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(taskDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString dir = taskDir + QLatin1Char('/') + tid;
        const QList<QByteArray> fields = readProcFile(dir + "/schedstat").simplified().split(' ');
        if (fields.size() < 3)
            continue;
        ThreadTimes times;
        times.name = QString::fromLocal8Bit(readProcFile(dir + "/comm").trimmed());
        times.runNs = fields[0].toLongLong();
        times.timesScheduled = fields[2].toLongLong();
        // stat: the fields after the parenthesised name; utime and stime are
        // the 14th and 15th of the whole line.
        const QByteArray stat = readProcFile(dir + "/stat");
        const QList<QByteArray> rest = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (rest.size() > 12)
            times.ticks = rest[11].toLongLong() + rest[12].toLongLong();
        threads.insert(tid.toInt(), times);
    }
    return threads;
}

// The number of lines of the trace file that record a transfer.
int transferLines(const QString& tracePath)
{
    int count = 0;
    for (const QByteArray& line : readProcFile(tracePath).split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 4 && !fields[3].startsWith("open") && !fields[3].startsWith("close"))
            ++count;
    }
    return count;
}

int outputReports(const QString& tracePath)
{
    int count = 0;
    for (const QByteArray& line : readProcFile(tracePath).split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() >= 4 && fields[3] == "out")
            ++count;
    }
    return count;
}

bool childRuns(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

// Waits until the trace holds the open's output reports and has recorded no
// transfer for kQuietMs. False when the child ended or the open took too long.
bool waitForQuietOpen(pid_t pid, const QString& tracePath)
{
    const auto start = std::chrono::steady_clock::now();
    auto elapsedMs = [&start] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
            .count();
    };
    int transfers = -1;
    qint64 quietSince = 0;
    while (elapsedMs() < kOpenLimitMs) {
        if (!childRuns(pid))
            return false;
        const int now = transferLines(tracePath);
        if (now != transfers) {
            transfers = now;
            quietSince = elapsedMs();
        } else if (elapsedMs() - quietSince >= kQuietMs &&
                   outputReports(tracePath) >= kOpenOutputReports) {
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

void endChild(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 100 && childRuns(pid); ++i)
        QThread::msleep(50);
    if (childRuns(pid))
        kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// The processors this benchmark may run on, in order.
std::vector<int> allowedCpus()
{
    std::vector<int> cpus;
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set))
            cpus.push_back(cpu);
    }
    return cpus;
}

// Moves every thread of the process to the one processor.
bool pinProcess(pid_t pid, int cpu)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    bool all = true;
    const QString taskDir = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(taskDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        all = sched_setaffinity(pid_t(tid.toInt()), sizeof set, &set) == 0 && all;
    return all;
}

struct Share
{
    qint64 runNs = 0;
    qint64 timesScheduled = 0;
    qint64 ticks = 0;

    void add(const Share& other)
    {
        runNs += other.runNs;
        timesScheduled += other.timesScheduled;
        ticks += other.ticks;
    }
};

void printThread(const QString& name, int tid, const Share& share, double seconds)
{
    std::printf("  %-16s %7d  %9.2f ms  %6.3f %%  %6lld times scheduled (%.1f a second)  %3lld "
                "ticks\n",
                qPrintable(name), tid, double(share.runNs) / 1e6,
                double(share.runNs) / (seconds * 1e7), qlonglong(share.timesScheduled),
                double(share.timesScheduled) / seconds, qlonglong(share.ticks));
}
// One idle span of a child: every thread's processor time over it.
struct IdleRun
{
    Share total;
    Share poller;
    int transfers = 0;
    int threadsEnded = 0;
    double seconds = 0;
};

// A child that has come to rest: the program once its open is over and the
// trace has stayed quiet, the bare program at once (it has nothing to open).
struct Child
{
    QString name;
    pid_t pid = 0;
    QString tracePath;
    QString stderrPath;
    QMap<int, ThreadTimes> before;
    int transfersBefore = 0;
    qint64 residentKb = 0; // at the span's start
};

// Starts the child and waits until it has come to rest. False (with the
// reason printed) when it did not start, did not come to rest or ended.
bool startChild(const QString& program, const QMap<QByteArray, QByteArray>& settings, Child* child)
{
    child->pid = BenchSupport::spawnChild(program, settings, -1, child->stderrPath);
    if (child->pid == 0) {
        std::printf("FAIL: %s could not be started\n", qPrintable(program));
        return false;
    }
    const bool rested = child->tracePath.isEmpty()
                            ? (QThread::msleep(kQuietMs), childRuns(child->pid))
                            : waitForQuietOpen(child->pid, child->tracePath);
    if (!rested) {
        const bool ran = childRuns(child->pid);
        if (ran)
            endChild(child->pid);
        child->pid = 0;
        std::printf("FAIL: %s\n%s\n",
                    ran ? "the mouse did not open within 30 s" : "the program ended early",
                    readProcFile(child->stderrPath).right(2000).constData());
        return false;
    }
    return true;
}

// The children's spans end; their threads' shares over it, printed thread by
// thread. False (with the reason printed) when a child ended within it.
bool finishChild(Child* child, double seconds, IdleRun* run)
{
    const pid_t pid = child->pid;
    const QMap<int, ThreadTimes> after = threadTimes(pid);
    run->seconds = seconds;
    run->transfers =
        child->tracePath.isEmpty() ? 0 : transferLines(child->tracePath) - child->transfersBefore;
    const bool ran = childRuns(child->pid);
    if (ran)
        endChild(child->pid);
    child->pid = 0;
    if (!ran) {
        std::printf("FAIL: %s ended during the measurement\n%s\n", qPrintable(child->name),
                    readProcFile(child->stderrPath).right(2000).constData());
        return false;
    }
    // A thread that ended within the span took processor time that is no
    // longer to be read: the figure would be too low.
    for (auto it = child->before.begin(); it != child->before.end(); ++it) {
        if (!after.contains(it.key()))
            ++run->threadsEnded;
    }
    std::printf("%s; %lld KiB resident\n", qPrintable(child->name), qlonglong(child->residentKb));
    for (auto it = after.begin(); it != after.end(); ++it) {
        const ThreadTimes earlier = child->before.value(it.key());
        const Share share{it->runNs - earlier.runNs, it->timesScheduled - earlier.timesScheduled,
                          it->ticks - earlier.ticks};
        if (share.timesScheduled == 0 && share.runNs == 0)
            continue;
        printThread(it->name, it.key(), share, run->seconds);
        run->total.add(share);
        if (it->name == QLatin1String(kPollerThreadName))
            run->poller.add(share);
    }
    printThread(QStringLiteral("whole program"), pid, run->total, run->seconds);
    return true;
}

// Resident memory of the process, in KiB (VmRSS); 0 when it cannot be read.
qint64 residentKb(pid_t pid)
{
    for (const QByteArray& line :
         readProcFile(QStringLiteral("/proc/%1/status").arg(pid)).split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return 0;
}

// One run on one processor: the program, the bare program and the bare
// program grown to the program's resident size, side by side, all at rest,
// every thread of them moved to that processor, then one span measured for
// all at once. Each wakes once a second, at its own moments, so their wakes
// alternate through the span, and whatever the processor costs at the time
// (on a virtual machine the cost of a wake differs from one virtual processor
// to the other, and on one processor from minute to minute, by up to twice)
// all pay alike.
bool measureRun(const std::vector<Child*>& children,
                const QMap<QByteArray, QByteArray>& programSettings,
                const QMap<QByteArray, QByteArray>& bareSettings, int seconds, int cpu,
                const std::vector<IdleRun*>& runs)
{
    Child* const program = children[0];
    Child* const bare = children[1];
    Child* const sized = children[2];
    auto endAll = [&children] {
        for (Child* child : children) {
            if (child->pid != 0 && childRuns(child->pid))
                endChild(child->pid);
            child->pid = 0;
        }
    };
    if (!startChild(kProgram, programSettings, program) ||
        !startChild(kBareWindow, bareSettings, bare)) {
        endAll();
        return false;
    }
    QThread::msleep(kSettleMs);
    // What the program holds beyond the bare program, as memory written once.
    const qint64 beyondKb = std::max<qint64>(0, residentKb(program->pid) - residentKb(bare->pid));
    QMap<QByteArray, QByteArray> sizedSettings = bareSettings;
    sizedSettings.insert("QZR07_BARE_RESIDENT_KB", QByteArray::number(beyondKb));
    if (!startChild(kBareWindow, sizedSettings, sized)) {
        endAll();
        return false;
    }
    if (cpu >= 0) {
        for (Child* child : children) {
            if (!pinProcess(child->pid, cpu)) {
                endAll();
                std::printf("FAIL: the children's threads could not be moved to processor %d\n",
                            cpu);
                return false;
            }
        }
        QThread::msleep(kPinSettleMs);
    }
    for (Child* child : children) {
        child->transfersBefore = child->tracePath.isEmpty() ? 0 : transferLines(child->tracePath);
        child->before = threadTimes(child->pid);
        child->residentKb = residentKb(child->pid);
    }
    const auto start = std::chrono::steady_clock::now();
    QThread::sleep(unsigned(seconds));
    const double span =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bool ok = true;
    for (size_t i = 0; i < children.size(); ++i)
        ok = finishChild(children[i], span, runs[i]) && ok;
    endAll();
    return ok;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool limit = !args.contains(QStringLiteral("--no-limit"));
    int seconds = kDefaultSeconds;
    const int secondsAt = args.indexOf(QStringLiteral("--seconds"));
    if (secondsAt > 0 && secondsAt + 1 < args.size())
        seconds = std::max(1, args.at(secondsAt + 1).toInt());
    int runs = kDefaultRuns;
    const int runsAt = args.indexOf(QStringLiteral("--runs"));
    if (runsAt > 0 && runsAt + 1 < args.size())
        runs = std::max(1, args.at(runsAt + 1).toInt());
    qInstallMessageHandler(dropMessages);

    QTemporaryDir work;
    const QString appDir = BenchSupport::prepareProgramAppDir(work.path(), kTranslations);
    const QByteArray platform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM")
                                    ? qgetenv("QT_QPA_PLATFORM")
                                    : QByteArray("offscreen");
    const QMap<QByteArray, QByteArray> bareSettings{
        {"QT_QPA_PLATFORM", platform}, {"QZR07_BARE_WORKER", "1"}, {"QZR07_SCREENSHOT", ""}};
    const QString stderrPath = work.filePath(QStringLiteral("program.err"));
    const QString bareStderrPath = work.filePath(QStringLiteral("bare.err"));

    // The program and the bare one run side by side, on each processor in
    // turn, both children's whole span on that one processor, so that both
    // meet the same processors at the same time. Per processor the least
    // processor time of each over the runs counts; the figures are the sums
    // over the processors.
    std::vector<int> cpus = allowedCpus();
    if (cpus.size() > 2)
        cpus.resize(2);
    if (cpus.empty())
        cpus.push_back(-1);
    QMap<int, IdleRun> programOn;
    QMap<int, IdleRun> bareOn;
    QMap<int, IdleRun> sizedOn;
    int transfers = 0;
    int threadsEnded = 0;
    Share rest;
    double restPercent = 1e9;
    int measured = 0;
    for (int i = 0; i < runs; ++i) {
        for (int cpu : cpus) {
            // A new trace for each run: the quiet open is read from it.
            const QString tracePath = work.filePath(QStringLiteral("trace%1.txt").arg(measured++));
            QMap<QByteArray, QByteArray> settings{{"QT_QPA_PLATFORM", platform},
                                                  {"QZR07_APP_DIR", QFile::encodeName(appDir)},
                                                  {"QZR07_HID", "sim"},
                                                  {"QZR07_SIM_DEVICES", "kx860:ready"},
                                                  {"QZR07_HID_TRACE", QFile::encodeName(tracePath)},
                                                  {"QZR07_SCREENSHOT", ""}};
            Child programChild;
            programChild.name =
                QStringLiteral(
                    "program, run %1 of %2 on processor %3: its window shown and the mouse open "
                    "(processor time from schedstat, share of one core, utime + stime)")
                    .arg(i + 1)
                    .arg(runs)
                    .arg(cpu);
            programChild.tracePath = tracePath;
            programChild.stderrPath = stderrPath;
            Child bareChild;
            bareChild.name = QStringLiteral(
                "bare window with a worker thread that wakes once a second, beside it");
            bareChild.stderrPath = bareStderrPath;
            Child sizedChild;
            sizedChild.name = QStringLiteral("the same bare program holding as much memory as the "
                                             "program beyond it, beside them");
            sizedChild.stderrPath = bareStderrPath;
            IdleRun one;
            IdleRun oneBare;
            IdleRun oneSized;
            if (!measureRun({&programChild, &bareChild, &sizedChild}, settings, bareSettings,
                            seconds, cpu, {&one, &oneBare, &oneSized}))
                return 1;
            transfers = std::max(transfers, one.transfers);
            threadsEnded += one.threadsEnded + oneBare.threadsEnded;
            const Share beside{one.total.runNs - one.poller.runNs,
                               one.total.timesScheduled - one.poller.timesScheduled,
                               one.total.ticks - one.poller.ticks};
            printThread(QStringLiteral("program beside poller"), 0, beside, one.seconds);
            const double besidePercent = double(beside.runNs) / (one.seconds * 1e7);
            if (besidePercent < restPercent) {
                restPercent = besidePercent;
                rest = beside;
            }
            if (!programOn.contains(cpu) || one.total.runNs < programOn[cpu].total.runNs)
                programOn[cpu] = one;
            if (!bareOn.contains(cpu) || oneBare.total.runNs < bareOn[cpu].total.runNs)
                bareOn[cpu] = oneBare;
            if (!sizedOn.contains(cpu) || oneSized.total.runNs < sizedOn[cpu].total.runNs)
                sizedOn[cpu] = oneSized;
        }
    }
    IdleRun program;
    IdleRun bare;
    IdleRun sized;
    for (int cpu : cpus) {
        program.total.add(programOn[cpu].total);
        bare.total.add(bareOn[cpu].total);
        sized.total.add(sizedOn[cpu].total);
    }

    const double ratio =
        double(program.total.runNs) / double(std::max<qint64>(1, bare.total.runNs));
    std::printf("idle, %d s on each of %d processors, the least of %d runs each\n", seconds,
                int(cpus.size()), runs);
    for (int cpu : cpus)
        std::printf("  processor %2d  program %9.2f ms, bare program %9.2f ms, bare program of "
                    "the program's size %9.2f ms\n",
                    cpu, double(programOn[cpu].total.runNs) / 1e6,
                    double(bareOn[cpu].total.runNs) / 1e6, double(sizedOn[cpu].total.runNs) / 1e6);
    std::printf("  program       %9.2f ms\n", double(program.total.runNs) / 1e6);
    std::printf("  bare program  %9.2f ms\n", double(bare.total.runNs) / 1e6);
    std::printf("  ratio         %9.2f x (limit %.2f x)\n", ratio, kRatioLimit);
    // Not checked: what the program's wakes cost beyond those of a program
    // that does nothing either but holds as much memory (where a wake's cost
    // grows with the memory the process holds, the ratio above includes it).
    std::printf("  against the bare program of the program's size %.2f x\n",
                double(program.total.runNs) / double(std::max<qint64>(1, sized.total.runNs)));
    std::printf("  beside the poller %.2f ms (%.3f %% of a core; limit %.2f %%)\n",
                double(rest.runNs) / 1e6, restPercent, kShareLimitPercent);
    std::printf("  HID transfers while idle: %d\n", transfers);
    std::printf("  threads that ended within a span (their last processor time is not read): "
                "%d\n",
                threadsEnded);
    if (!limit)
        std::printf("  (limits not checked in this run)\n");

    bool ok = true;
    if (limit && ratio > kRatioLimit) {
        std::printf("FAIL: the idle program takes %.2f times the bare program's processor time\n",
                    ratio);
        ok = false;
    }
    if (limit && restPercent > kShareLimitPercent) {
        std::printf("FAIL: the idle program takes %.3f %% of a core beside the poller\n",
                    restPercent);
        ok = false;
    }
    if (limit && transfers > 0) {
        std::printf("FAIL: the idle program talks to the mouse\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
