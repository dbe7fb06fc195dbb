// How much opening a mouse costs, from the presence poller's found signal
// to the last page push: a simulated QZR07 on its cable (or, with
// --receiver, through its receiver; with --kx810, a KX810 on its cable)
// with empty macro slots and a stored configuration that matches it, with
// the protocol's real sleeps; then what one change costs in files.
//
// Prints the command exchanges, HID transfers, fixed sleep, wall time and
// the JSON files read and written. Fails (exit 1) when there are more
// exchanges than the open needs, when the open or the change reads or
// writes a JSON file more than once, or when the open's own time (its wall
// time less the time its thread waited for a processor) exceeds 1.01 times
// the fixed sleep (the first open, traced for its exchanges, or when it is
// over, the fastest of up to four more, untraced). --time-limit <factor>
// checks the wall time itself against that factor instead (the CTest smoke
// runs: 1.15); --no-time-limit drops the check (sanitizer builds). With
// QZR07_BENCH_TRACE=<file> the HID trace of the first open is kept in that
// file.
#include "BenchSupport.h"
#include "CheckDevice.h"
#include "DCDataHandle.h"
#include "DeviceClock.h"
#include "HidSystem.h"
#include "HidTrace.h"
#include "JsonFileCounters.h"
#include "ProgramLog.h"
#include "QueuedTypes.h"
#include "SimHidBus.h"
#include "SimKx810Mouse.h"
#include "SimKx860Mouse.h"
#include "SimKx860Receiver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

namespace {
// What one open needs (see bench/README.md): exchanges, and the fixed sleep.
// KX860: 10 ms before the single read of each exchange. KX810: a profile
// read (50 ms, then 100 ms before its command and 100 ms before its answer)
// and 16 reads of empty macro slots (100 + 100 ms each).
constexpr int kWiredExchanges = 29;
constexpr int kReceiverExchanges = 30;
constexpr int kKx810Exchanges = 17;
constexpr int kKx860SleepPerExchangeMs = 10;
constexpr int kKx810SleepMs = 250 + 16 * 200;
// The open's time on its thread (its wall time less the time the thread
// waited for a processor) against its fixed sleep; --time-limit <factor>
// sets another (the CTest smoke runs, on a machine that runs other work,
// check the wall time itself against 1.15).
constexpr double kOwnTimeAllowance = 1.01;
constexpr int kTimedOpens = 5;

struct TraceCounts
{
    int sends = 0;
    int reads = 0;
};

TraceCounts countTransfers(const QString& tracePath)
{
    QFile file(tracePath);
    TraceCounts counts;
    if (!file.open(QIODevice::ReadOnly))
        return counts;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 4)
            continue;
        // Output reports and set-feature reports go out, input reports and
        // get-feature reports come in.
        const QByteArray kind = fields.at(3);
        if (kind.startsWith("out") || kind.startsWith("setf"))
            ++counts.sends;
        else if (kind.startsWith("in") || kind.startsWith("getf"))
            ++counts.reads;
    }
    return counts;
}

void dropMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

struct Result
{
    TraceCounts transfers;
    qint64 sleptMs = 0;
    double wallMs = 0;
    double waitedMs = 0; // of it, runnable but waiting for a processor
    int jsonReads = 0;
    int jsonWrites = 0;
    int mostReadsOfAFile = 0;
    int mostWritesOfAFile = 0;
    bool opened = false;
};

int mostOfAFile(const QMap<QString, int>& counts)
{
    int most = 0;
    for (int count : counts)
        most = qMax(most, count);
    return most;
}

// The JSON files of the store read and written since the last reset.
void takeJsonCounts(Result& result)
{
    result.jsonReads = JsonFileCounters::reads();
    result.jsonWrites = JsonFileCounters::writes();
    result.mostReadsOfAFile = mostOfAFile(JsonFileCounters::readsByFile());
    result.mostWritesOfAFile = mostOfAFile(JsonFileCounters::writesByFile());
}

// What one change costs in files: the report rate, saved into the current
// configuration.
Result measureChange(USHORT pid)
{
    DCDataHandle controller;
    controller.slot_OpenDevice(pid, DeviceTable::kVendorId);
    JsonFileCounters::reset();
    controller.slot_ChangeUsbReportRate(2);
    Result result;
    takeJsonCounts(result);
    return result;
}

// A stored configuration 1 equal to the mouse: open once and save.
void storeMatchingConfiguration(USHORT pid)
{
    DCDataHandle controller;
    controller.slot_OpenDevice(pid, DeviceTable::kVendorId);
    controller.slot_SaveProfileToConfig1();
}

// The presence poller reports the QZR07's ids only; another model is
// opened straight from its product id (the window opens it the same way).
Result measureOpen(const QString& tracePath, USHORT directPid)
{
    DCDataHandle controller;
    CheckDevice check;
    check.stopTheTimer(); // one poll, by hand
    Result result;
    QElapsedTimer clock;
    qint64 sleptBefore = 0;
    qint64 waitedBefore = 0;
    auto pagePush = [&] {
        result.wallMs = double(clock.nsecsElapsed()) / 1e6;
        result.waitedMs = double(BenchSupport::runQueueWaitNs() - waitedBefore) / 1e6;
    };
    QObject::connect(&controller, &DCDataHandle::sig_SetCurrentCpiListValueOnPage, pagePush);
    QObject::connect(&controller, &DCDataHandle::sig_SetCurrentReportRate, pagePush);
    QObject::connect(&controller, &DCDataHandle::sig_SetLightParameterOnPage, pagePush);
    QObject::connect(&controller, &DCDataHandle::sig_CurrentButtonIsOriginalButton, pagePush);
    QObject::connect(&controller, &DCDataHandle::sig_OpenDeviceResult,
                     [&](bool ok, int, bool) { result.opened = ok; });
    auto open = [&](bool found, uint pid, uint vid) {
        if (!found)
            return;
        JsonFileCounters::reset();
        HidTrace::setFile(tracePath);
        sleptBefore = DeviceClock::totalSleptMs();
        waitedBefore = BenchSupport::runQueueWaitNs();
        clock.start();
        controller.slot_OpenDevice(USHORT(pid), USHORT(vid));
        HidTrace::setFile(QString());
        result.sleptMs = DeviceClock::totalSleptMs() - sleptBefore;
        takeJsonCounts(result);
    };
    QObject::connect(&check, &CheckDevice::sigFound, open);
    if (directPid)
        open(true, directPid, DeviceTable::kVendorId);
    else
        check.tick();
    if (tracePath.isEmpty())
        return result;
    result.transfers = countTransfers(tracePath);
    const QString keep = qEnvironmentVariable("QZR07_BENCH_TRACE");
    if (!keep.isEmpty())
        QFile::copy(tracePath, keep);
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool throughReceiver = args.contains("--receiver");
    const bool kx810 = args.contains("--kx810");
    const bool timeLimit = !args.contains("--no-time-limit");
    const int factorAt = int(args.indexOf(QStringLiteral("--time-limit")));
    // The smoke runs' loose bound is on the wall time; the bound of a run by
    // hand on the open's own time.
    const bool wallBound = factorAt >= 0 && factorAt + 1 < args.size();
    const double allowance = wallBound ? args.at(factorAt + 1).toDouble() : kOwnTimeAllowance;
    // As the program without "-d": debug and info messages off, the rest dropped.
    applyMessageRules(false);
    qInstallMessageHandler(dropMessages);
    registerQueuedTypes();

    QTemporaryDir appDir;
    qputenv("QZR07_APP_DIR", appDir.path().toUtf8());
    HidSystem::setMode(HidBackendMode::Sim);
    SimHidBus::instance().clear();
    USHORT pid = 0x4130;
    if (kx810) {
        pid = SimKx810Mouse::kDefaultProductId; // type 3
        auto mouse = std::make_shared<SimKx810Mouse>(pid);
        mouse->setBusyPollsPerWrite(0);
        SimHidBus::instance().plug(mouse);
    } else {
        auto mouse = std::make_shared<SimKx860Mouse>(0x4130);
        mouse->setBusyPollsPerWrite(0); // every answer is ready at the first read
        auto receiver = std::make_shared<SimKx860Receiver>(0x1804, mouse);
        pid = throughReceiver ? 0x1804 : 0x4130;
        SimHidBus::instance().plug(throughReceiver ? std::shared_ptr<SimHidDevice>(receiver)
                                                   : std::shared_ptr<SimHidDevice>(mouse));
    }

    storeMatchingConfiguration(pid);
    auto timed = [wallBound](const Result& open) {
        return wallBound ? open.wallMs : open.wallMs - open.waitedMs;
    };
    // The first open is traced, for its exchanges. A trace line is a file
    // append per transfer (some tens of microseconds each), a cost of the
    // trace and not of the open, which the program pays only when asked for
    // a trace: so the opens timed again are not traced, and the traced one
    // counts only when even it keeps within the bound.
    Result r = measureOpen(appDir.filePath("open.trace"), kx810 ? pid : 0);
    // The fixed sleeps are the same on every open, so the fastest of a few
    // opens is the one the rest of the machine disturbed least: an open over
    // the time limit is timed again, up to kTimedOpens times in all.
    int timedOpens = 1;
    bool retimed = false;
    while (timeLimit && timed(r) > allowance * double(r.sleptMs) && timedOpens < kTimedOpens) {
        const Result again = measureOpen(QString(), kx810 ? pid : 0);
        if (!retimed || timed(again) < timed(r)) {
            r.wallMs = again.wallMs;
            r.waitedMs = again.waitedMs;
        }
        retimed = true;
        ++timedOpens;
    }
    const Result change = measureChange(pid);

    const int floorExchanges = kx810             ? kKx810Exchanges
                               : throughReceiver ? kReceiverExchanges
                                                 : kWiredExchanges;
    const int floorSleepMs = kx810 ? kKx810SleepMs : kKx860SleepPerExchangeMs * floorExchanges;
    const int exchanges = r.transfers.sends;
    std::printf("open %s: %s\n",
                kx810             ? "KX810 on the cable"
                : throughReceiver ? "through the receiver"
                                  : "on the cable",
                r.opened ? "opened" : "NOT OPENED");
    std::printf("exchanges      %d (the open needs %d)\n", exchanges, floorExchanges);
    std::printf("HID transfers  %d (%d sends, %d reads; the open needs %d)\n",
                r.transfers.sends + r.transfers.reads, r.transfers.sends, r.transfers.reads,
                2 * floorExchanges);
    std::printf("fixed sleep    %lld ms (the open needs %d ms)\n",
                static_cast<long long>(r.sleptMs), floorSleepMs);
    const double slept = std::max<double>(1, double(r.sleptMs));
    std::printf("wall time      %.1f ms (%.2f x the fixed sleep; %s)\n", r.wallMs, r.wallMs / slept,
                !retimed          ? "the traced open"
                : timedOpens == 2 ? "an untraced open after the traced one"
                                  : qPrintable(QStringLiteral("the fastest of %1 untraced opens "
                                                              "after the traced one")
                                                   .arg(timedOpens - 1)));
    std::printf("own time       %.1f ms (%.3f x the fixed sleep): the wall time less %.1f ms\n"
                "               the thread waited for a processor\n",
                r.wallMs - r.waitedMs, (r.wallMs - r.waitedMs) / slept, r.waitedMs);
    std::printf("JSON files     open: %d read, %d written; a change: %d read, %d written\n",
                r.jsonReads, r.jsonWrites, change.jsonReads, change.jsonWrites);
    std::printf("               at most one file read %d and written %d times by the open,\n"
                "               read %d and written %d times by a change\n",
                r.mostReadsOfAFile, r.mostWritesOfAFile, change.mostReadsOfAFile,
                change.mostWritesOfAFile);

    bool ok = r.opened;
    if (exchanges > floorExchanges) {
        std::printf("FAIL: more exchanges than the open needs\n");
        ok = false;
    }
    // One parse of the matching configuration and one of its gear file.
    constexpr int kJsonReadsNeeded = 2;
    if (r.jsonReads > kJsonReadsNeeded || r.mostReadsOfAFile > 1 || change.mostReadsOfAFile > 1) {
        std::printf("FAIL: a JSON file is read more than once\n");
        ok = false;
    }
    if (r.mostWritesOfAFile > 1 || change.mostWritesOfAFile > 1 || change.jsonWrites < 1) {
        std::printf("FAIL: a change is not saved in one write of its configuration file\n");
        ok = false;
    }
    if (timeLimit && timed(r) > allowance * double(r.sleptMs)) {
        std::printf("FAIL: the %s exceeds %.2f x the fixed sleep\n",
                    wallBound ? "wall time" : "open's own time", allowance);
        ok = false;
    }
    return ok ? 0 : 1;
}
