// HID scenarios through the device controller, on whichever backend
// QZR07_HID names: the virtual-machine test runs them on the kernel's hidraw
// nodes of the uhid devices (qzr07-sim-uhid) and again on the simulated bus,
// and compares the two HID traces of each scenario line by line.
//
//   vm_hidscenario <control file> <trace folder> <scenario>...
//
// The scenarios run one after the other, each with a controller of its own,
// against the same devices: those of QZR07_SIM_DEVICES (in the uhid program,
// or on this process's own bus), as each scenario before left them. The
// HID trace of scenario <name> goes to <trace folder>/<name>.trace; text
// after "@" in a name only tells runs apart. Device-side actions (unplug,
// plug, pair) are lines appended to the control file, which the bus of
// either process watches (QZR07_SIM_CONTROL). It prints the controller's
// signals of each scenario and ends each with "scenario <name>: passed" or
// "scenario <name>: failed: <why>"; the status is 0 when every one passed.
#include "CheckDevice.h"
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "HidTrace.h"
#include "HidSystem.h"
#include "Kx860Transport.h"
#include "QueuedTypes.h"
#include "SignalLog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QTimer>
#include <cstdio>
#include <functional>

namespace {
constexpr USHORT kVendor = 0x3F7C;
constexpr int kDeadlineMs = 60000; // generous: an emulated machine on a loaded host
// What an open of a mouse that answers nothing may take beyond the
// transport's longest exchange (its deadline and one request the kernel
// holds): the open's few steps and an emulated machine's slowness.
constexpr int kSilentOpenSlackMs = 5000;

// The controller's -d lines of a scenario (a look-alike's open names what
// it found there).
QStringList g_logLines;
QtMessageHandler g_previousHandler = nullptr;
void keepLogLine(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    g_logLines << message;
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

class Scenario
{
public:
    Scenario(const QString& controlPath) : m_controlPath(controlPath), m_log(&m_controller)
    {
        QObject::connect(&m_controller, &DCDataHandle::sig_startTimer, &m_timer,
                         [this](int ms) { m_timer.start(ms); });
        QObject::connect(&m_controller, &DCDataHandle::sig_stopTimer, &m_timer,
                         [this] { m_timer.stop(); });
        QObject::connect(&m_timer, &QTimer::timeout, &m_controller,
                         &DCDataHandle::slot_codetimerout);
    }

    bool fail(const QString& why)
    {
        m_failure = why;
        return false;
    }
    QString failure() const { return m_failure; }
    QStringList signalsSeen() { return m_log.entries(); }

    bool waitFor(const std::function<bool()>& done, const QString& what)
    {
        QElapsedTimer timer;
        timer.start();
        while (!done()) {
            if (timer.elapsed() > kDeadlineMs)
                return fail(QStringLiteral("timed out waiting for ") + what);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        return true;
    }

    static bool present(USHORT productId)
    {
        for (const HidDeviceInfo& info : HidSystem::enumerate()) {
            if (info.vendorId == kVendor && info.productId == productId)
                return true;
        }
        return false;
    }

    // The first node of the device with its plugging ("path|instance"), or
    // "" while there is none.
    static QString pluggingOf(USHORT productId)
    {
        for (const HidDeviceInfo& info : HidSystem::enumerate()) {
            if (info.vendorId == kVendor && info.productId == productId)
                return info.path + QLatin1Char('|') + info.instance;
        }
        return QString();
    }

    bool control(const QString& line)
    {
        QFile file(m_controlPath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
            return fail("cannot write " + m_controlPath);
        file.write(line.toUtf8() + '\n');
        return true;
    }

    bool open(USHORT productId, bool wireless)
    {
        if (!waitFor([productId] { return present(productId); }, "the device"))
            return false;
        const int before = m_log.matching("result").size();
        m_controller.slot_OpenDevice(productId, kVendor);
        const QStringList results = m_log.matching("result");
        const QString expected =
            QStringLiteral("result 1 %1 %2").arg(CurrentMouseType.load()).arg(int(wireless));
        if (results.size() != before + 1 || results.last() != expected)
            return fail("open: " + results.join(';'));
        return true;
    }

    // A user without rights on the node: the open fails and says why.
    bool openWithoutRights(USHORT productId)
    {
        if (!waitFor([productId] { return present(productId); }, "the device"))
            return false;
        m_controller.slot_OpenDevice(productId, kVendor);
        if (m_log.matching("result") != QStringList{"result 0 11 0"})
            return fail("open: " + m_log.matching("result").join(';'));
        if (!m_log.matching("warning").contains("warning 60"))
            return fail("no warning 60: " + m_log.matching("warning").join(';'));
        return true;
    }

    // A mouse that takes the requests and answers none (qzr07-sim-uhid's
    // "stalled" word; on hidraw the kernel holds each GET_REPORT until its
    // own time-out): the open gives up within the transport's deadlines,
    // says the mouse is not responding (warning 32), and the scenario
    // takes seconds, not the minutes of retries without a time limit.
    bool openSilent(USHORT productId)
    {
        if (!waitFor([productId] { return present(productId); }, "the device"))
            return false;
        QElapsedTimer took;
        took.start();
        m_controller.slot_OpenDevice(productId, kVendor);
        const qint64 ms = took.elapsed();
        std::printf("the open of the silent mouse took %lld ms\n", static_cast<long long>(ms));
        if (ms > Kx860Transport::kLongestExchangeMs + kSilentOpenSlackMs)
            return fail(QStringLiteral("the open took %1 ms").arg(ms));
        // The open itself may pass (the node opened) before its first read
        // finds the mouse silent: one result, and the warning.
        const QStringList results = m_log.matching("result");
        if (results.size() != 1)
            return fail("open: " + results.join(';'));
        if (m_log.matching("warning") != QStringList{"warning 32"})
            return fail("not said to be not responding: " + m_log.matching("warning").join(';'));
        return true;
    }

    // A device under the mouse's ids without the vendor collection: the
    // open says the device is not usable (warning 64), and one -d line
    // names its collections and what it lacks.
    bool openLookalike(USHORT productId)
    {
        if (!waitFor([productId] { return present(productId); }, "the device"))
            return false;
        g_logLines.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=true"));
        g_previousHandler = qInstallMessageHandler(keepLogLine);
        m_controller.slot_OpenDevice(productId, kVendor);
        qInstallMessageHandler(g_previousHandler);
        g_previousHandler = nullptr;
        QLoggingCategory::setFilterRules(QString());
        const QStringList results = m_log.matching("result");
        if (results.size() != 1 || !results.last().startsWith("result 0"))
            return fail("open: " + results.join(';'));
        if (m_log.matching("warning") != QStringList{"warning 64"})
            return fail("not said to be unusable: " + m_log.matching("warning").join(';'));
        const QStringList lines =
            g_logLines.filter(QStringLiteral("is not a device this program can use"));
        if (lines.size() != 1 || !lines[0].contains(QStringLiteral("lacks the vendor collection")) ||
            !lines[0].contains(QStringLiteral("usage 0001:0002")))
            return fail("log: " + lines.join(';'));
        std::printf("log: %s\n", qPrintable(lines[0]));
        // The open sent nothing; the device is there and opens (its own
        // collection, with the rights the mouse's node has): its open and
        // close are the scenario's trace.
        QString path;
        for (const HidDeviceInfo& info : HidSystem::enumerate()) {
            if (info.vendorId == kVendor && info.productId == productId)
                path = info.path;
        }
        if (!HidSystem::open(path, HidAccess::ReadWrite))
            return fail("the look-alike's collection " + path + " does not open");
        return true;
    }

    bool saveAsConfiguration1()
    {
        m_controller.slot_SaveProfileToConfig1();
        return true;
    }

    bool replug(USHORT productId)
    {
        if (!control("unplug kx860"))
            return false;
        if (!waitFor([productId] { return !present(productId); }, "the unplug"))
            return false;
        m_controller.destroyUselessThings();
        if (!control("plug kx860"))
            return false;
        return open(productId, false);
    }

    // Plugged out and in again between two polls (the kernel may give the
    // mouse the node it had): the poller reports it gone, then found, and
    // the mouse opens anew as on any arrival.
    bool quickReplug(USHORT productId)
    {
        CheckDevice check;
        QStringList reports;
        QObject::connect(&check, &CheckDevice::sigFound, [&reports](bool found, uint pid, uint) {
            reports << QStringLiteral("%1 %2").arg(int(found)).arg(pid, 0, 16);
        });
        if (!waitFor([productId] { return present(productId); }, "the device"))
            return false;
        check.tick();
        const QString before = pluggingOf(productId);
        if (!control("unplug kx860") || !control("plug kx860"))
            return false;
        if (!waitFor(
                [productId, &before] {
                    const QString now = pluggingOf(productId);
                    return !now.isEmpty() && now != before;
                },
                "the mouse's new plugging"))
            return false;
        for (int i = 0; i < 3; ++i)
            check.tick();
        const QStringList expected{"1 4130", "0 4130", "1 4130"};
        if (reports != expected)
            return fail("poller: " + reports.join(';') + " from " + before + " to " +
                        pluggingOf(productId));
        std::printf("plugging %s, then %s\n", qPrintable(before),
                    qPrintable(pluggingOf(productId)));
        m_controller.destroyUselessThings();
        return open(productId, false);
    }

    // The poller's timer stops once the devices stand still; the mouse
    // leaving and coming back (on hidraw, its node in /dev going and
    // coming) starts it again, and each is reported; the mouse then opens
    // anew.
    bool restingPoller(USHORT productId)
    {
        CheckDevice check;
        QStringList reports;
        QObject::connect(&check, &CheckDevice::sigFound, [&reports](bool found, uint pid, uint) {
            reports << QStringLiteral("%1 %2").arg(int(found)).arg(pid, 0, 16);
        });
        const auto reported = [&reports](int count) {
            return [&reports, count] { return reports.size() >= count; };
        };
        const auto resting = [&check] { return check.isResting(); };
        if (!waitFor(reported(1), "the poller's find") || !waitFor(resting, "the poller's rest") ||
            !control("unplug kx860") || !waitFor(reported(2), "the loss, seen while resting") ||
            !waitFor(resting, "the poller's rest after the loss") || !control("plug kx860") ||
            !waitFor(reported(3), "the find, seen while resting"))
            return false;
        const QStringList expected{"1 4130", "0 4130", "1 4130"};
        if (reports != expected)
            return fail("poller: " + reports.join(';'));
        m_controller.destroyUselessThings();
        return open(productId, false);
    }

    bool pair()
    {
        // The mouse's buttons first: the receiver then finds it at its first
        // query, whatever the time between the steps.
        if (!control("pair kx860"))
            return false;
        QElapsedTimer settle; // the bus looks at the control file every 100 ms
        settle.start();
        waitFor([&settle] { return settle.elapsed() > 1000; }, "the pair line");
        m_controller.slot_startCode();
        return waitFor([this] { return !m_log.matching("finishCode").isEmpty(); },
                       "the pairing's end") &&
               (m_log.matching("finishCode") == QStringList{"finishCode 1"} ||
                fail("pairing: " + m_log.matching("finishCode").join(';')));
    }

    bool updateFirmware(const QString& appDir)
    {
        QByteArray image(100, 0);
        for (int i = 0; i < image.size(); ++i)
            image[i] = char((i * 13 + 5) & 0xFF);
        const QString path = appDir + "/fw.bin";
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
            return fail("cannot write " + path);
        file.close();
        m_controller.slot_UpdateFirmwareTalvo(path, "kx860");
        const QStringList warnings = m_log.matching("warning");
        if (!warnings.endsWith("warning 8"))
            return fail("update: " + warnings.join(';'));
        return true;
    }

    DCDataHandle m_controller;

private:
    QString m_controlPath;
    SignalLog m_log;
    QTimer m_timer;
    QString m_failure;
};

bool run(const QString& name, Scenario& s, const QString& appDir)
{
    const QList<DWORD> cpi{800, 1600, 3200, 0, 0, 0, 0};
    if (name == "open-cable")
        return s.open(0x4130, false);
    if (name == "open-receiver")
        return s.open(0x1804, true);
    if (name == "stalled-open")
        return s.openSilent(0x4130);
    if (name == "lookalike")
        return s.openLookalike(0x4130);
    if (name == "no-rights")
        return s.openWithoutRights(0x4130);
    if (name == "save")
        return s.open(0x4130, false) && s.saveAsConfiguration1();
    if (name == "cpi") {
        if (!s.open(0x4130, false) || !s.saveAsConfiguration1())
            return false;
        s.m_controller.slot_setCPIListValueOnMouse(cpi);
        return true;
    }
    if (name == "load") {
        if (!s.open(0x4130, false) || !s.saveAsConfiguration1())
            return false;
        s.m_controller.slot_LoadLocalConfigFileAndWriteIntoMouse(1);
        return true;
    }
    if (name == "pair")
        return s.open(0x1804, true) && s.pair();
    if (name == "replug")
        return s.open(0x4130, false) && s.replug(0x4130);
    if (name == "quick-replug")
        return s.open(0x4130, false) && s.quickReplug(0x4130);
    if (name == "firmware")
        return s.open(0x4130, false) && s.updateFirmware(appDir);
    if (name == "resting-poller")
        return s.open(0x4130, false) && s.restingPoller(0x4130);
    if (name == "kx810") {
        if (!s.open(0x4122, false))
            return false;
        s.m_controller.slot_setCPIListValueOnMouse({800, 1600, 0, 0, 0, 0, 0});
        return true;
    }
    return s.fail("no scenario " + name);
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr,
                     "usage: vm_hidscenario <control file> <trace folder> <scenario>...\n");
        return 2;
    }
    const QString controlPath = QString::fromLocal8Bit(argv[1]);
    const QString traceFolder = QString::fromLocal8Bit(argv[2]);
    registerQueuedTypes();
    bool allPassed = true;
    for (int i = 3; i < argc; ++i) {
        const QString name = QString::fromLocal8Bit(argv[i]);
        HidTrace::setFile(traceFolder + QLatin1Char('/') + name + QStringLiteral(".trace"));
        bool ok = false;
        QString why;
        QStringList seen;
        {
            Scenario scenario(controlPath);
            ok = run(name.section(QLatin1Char('@'), 0, 0), scenario,
                     qEnvironmentVariable("QZR07_APP_DIR", QDir::tempPath()));
            why = scenario.failure();
            seen = scenario.signalsSeen();
            scenario.m_controller.destroyUselessThings();
        }
        HidTrace::setFile(QString());
        for (const QString& line : seen)
            std::printf("signal %s\n", qPrintable(line));
        std::printf("scenario %s: %s\n", qPrintable(name),
                    ok ? "passed" : qPrintable("failed: " + why));
        std::fflush(stdout);
        allPassed = allPassed && ok;
    }
    return allPassed ? 0 : 1;
}
