// How much opening the QZR07 costs, from the presence poller's found signal
// to the last page push: a simulated mouse on its cable (or, with
// --receiver, through its receiver) with empty macro slots and a stored
// configuration that matches it, with the protocol's real sleeps.
//
// Prints the command exchanges, HID transfers, fixed sleep, wall time and
// the JSON files read and written. Fails (exit 1) when there are more
// exchanges than the open needs, when a JSON file is read more than once, or
// when the wall time exceeds the fixed
// sleep by more than 15 % (--no-time-limit drops that check, for sanitizer
// builds). With QZR07_BENCH_TRACE=<file> the HID trace of the measured open
// is kept in that file.
#include "CheckDevice.h"
#include "DCDataHandle.h"
#include "DeviceClock.h"
#include "HidSystem.h"
#include "HidTrace.h"
#include "JsonFileCounters.h"
#include "QueuedTypes.h"
#include "SimHidBus.h"
#include "SimKx860Mouse.h"
#include "SimKx860Receiver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {
// What one open needs (see bench/README.md): exchanges, and the fixed sleep
// at 10 ms before the single read of each.
constexpr int kWiredExchanges = 29;
constexpr int kReceiverExchanges = 30;
constexpr double kWallTimeAllowance = 1.15;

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
        const QByteArray kind = fields.at(3);
        if (kind.startsWith("out"))
            ++counts.sends;
        else if (kind.startsWith("in"))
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
    int jsonReads = 0;
    int jsonWrites = 0;
    bool opened = false;
};

// A stored configuration 1 equal to the mouse: open once and save.
void storeMatchingConfiguration(USHORT pid)
{
    DCDataHandle controller;
    controller.slot_OpenDevice(pid, DeviceTable::kVendorId);
    controller.slot_SaveProfileToConfig1();
}

Result measureOpen(const QString& tracePath)
{
    DCDataHandle controller;
    CheckDevice check;
    check.stopTheTimer(); // one poll, by hand
    Result result;
    QElapsedTimer clock;
    qint64 sleptBefore = 0;
    auto pagePush = [&] { result.wallMs = double(clock.nsecsElapsed()) / 1e6; };
    QObject::connect(&controller, &DCDataHandle::sig_SetCurrentCpiListValueOnPage, pagePush);
    QObject::connect(&controller, &DCDataHandle::sig_SetCurrentReportRate, pagePush);
    QObject::connect(&controller, &DCDataHandle::sig_SetLightParameterOnPage, pagePush);
    QObject::connect(&controller, &DCDataHandle::sig_CurrentButtonIsOriginalButton, pagePush);
    QObject::connect(&controller, &DCDataHandle::sig_OpenDeviceResult,
                     [&](bool ok, int, bool) { result.opened = ok; });
    QObject::connect(&check, &CheckDevice::sigFound, [&](bool found, uint pid, uint vid) {
        if (!found)
            return;
        JsonFileCounters::reset();
        HidTrace::setFile(tracePath);
        sleptBefore = DeviceClock::totalSleptMs();
        clock.start();
        controller.slot_OpenDevice(USHORT(pid), USHORT(vid));
        HidTrace::setFile(QString());
        result.sleptMs = DeviceClock::totalSleptMs() - sleptBefore;
        result.jsonReads = JsonFileCounters::reads();
        result.jsonWrites = JsonFileCounters::writes();
    });
    check.tick();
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
    const bool timeLimit = !args.contains("--no-time-limit");
    qInstallMessageHandler(dropMessages); // the program logs only with "-d"
    registerQueuedTypes();

    QTemporaryDir appDir;
    qputenv("QZR07_APP_DIR", appDir.path().toUtf8());
    HidSystem::setMode(HidBackendMode::Sim);
    SimHidBus::instance().clear();
    auto mouse = std::make_shared<SimKx860Mouse>(0x4130);
    mouse->setBusyPollsPerWrite(0); // every answer is ready at the first read
    auto receiver = std::make_shared<SimKx860Receiver>(0x1804, mouse);
    const USHORT pid = throughReceiver ? 0x1804 : 0x4130;
    SimHidBus::instance().plug(throughReceiver ? std::shared_ptr<SimHidDevice>(receiver)
                                               : std::shared_ptr<SimHidDevice>(mouse));

    storeMatchingConfiguration(pid);
    const Result r = measureOpen(appDir.filePath("open.trace"));

    const int floorExchanges = throughReceiver ? kReceiverExchanges : kWiredExchanges;
    const int exchanges = r.transfers.sends;
    std::printf("open %s: %s\n", throughReceiver ? "through the receiver" : "on the cable",
                r.opened ? "opened" : "NOT OPENED");
    std::printf("exchanges      %d (the open needs %d)\n", exchanges, floorExchanges);
    std::printf("HID transfers  %d (%d sends, %d reads; the open needs %d)\n",
                r.transfers.sends + r.transfers.reads, r.transfers.sends, r.transfers.reads,
                2 * floorExchanges);
    std::printf("fixed sleep    %lld ms (the open needs %d ms)\n",
                static_cast<long long>(r.sleptMs), 10 * floorExchanges);
    std::printf("wall time      %.1f ms (%.1f %% of the fixed sleep)\n", r.wallMs,
                r.sleptMs > 0 ? 100.0 * r.wallMs / double(r.sleptMs) : 0.0);
    std::printf("JSON files     %d read, %d written\n", r.jsonReads, r.jsonWrites);

    bool ok = r.opened;
    if (exchanges > floorExchanges) {
        std::printf("FAIL: more exchanges than the open needs\n");
        ok = false;
    }
    // One parse of the matching configuration and one of its gear file.
    constexpr int kJsonReadsNeeded = 2;
    if (r.jsonReads > kJsonReadsNeeded) {
        std::printf("FAIL: a configuration file is read more than once\n");
        ok = false;
    }
    if (timeLimit && r.wallMs > kWallTimeAllowance * double(r.sleptMs)) {
        std::printf("FAIL: wall time exceeds the fixed sleep by more than 15 %%\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
