#include "CheckDevice.h"
#include "HidSystem.h"
#include "HidTrace.h"
#include "SimBusFixture.h"
#include "SimHidBus.h"
#include "SimHidDevice.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <memory>

namespace {
using Device = std::shared_ptr<SimHidDevice>;

Device makeDevice(USHORT vid, USHORT pid, USHORT version = 0x0100, const QString& product = {})
{
    SimCollection mouse;
    mouse.usagePage = 0x01;
    mouse.usage = 0x02;
    mouse.inputReportLength = 9;
    SimCollection vendor;
    vendor.usagePage = 0xFF00;
    vendor.usage = 0x01;
    vendor.featureReportLength = 33;
    return std::make_shared<SimHidDevice>(vid, pid, version, product,
                                          QList<SimCollection>{mouse, vendor});
}

struct Found
{
    bool found;
    uint pid;
    uint vid;
    bool operator==(const Found& o) const
    {
        return found == o.found && pid == o.pid && vid == o.vid;
    }
};

QList<Found> foundSignals(QSignalSpy& spy)
{
    QList<Found> list;
    for (const QList<QVariant>& args : spy)
        list << Found{args.at(0).toBool(), args.at(1).toUInt(), args.at(2).toUInt()};
    spy.clear();
    return list;
}

} // namespace
Q_DECLARE_METATYPE(Found)
namespace {
char* toString(const Found& f)
{
    return qstrdup(
        qPrintable(QStringLiteral("(%1,%2,%3)").arg(f.found).arg(f.pid, 0, 16).arg(f.vid, 0, 16)));
}
} // namespace

class TstCheckDevice : public QObject
{
    Q_OBJECT
private slots:
    // The poller's own timer runs in real time.
    void init() { m_bus = std::make_unique<SimBusFixture>(SimBusFixture::Time::Real); }
    void cleanup() { m_bus.reset(); }

    void aMouseArrivesAndLeaves()
    {
        CheckDevice check;
        QSignalSpy found(&check, &CheckDevice::sigFound);
        check.tick();
        QCOMPARE(found.count(), 0);

        const Device mouse = makeDevice(0x3F7C, 0x4130);
        SimHidBus::instance().plug(mouse);
        check.tick();
        check.tick();
        QCOMPARE(foundSignals(found), (QList<Found>{{true, 0x4130, 0x3F7C}}));

        SimHidBus::instance().unplug(mouse);
        check.tick();
        QCOMPARE(foundSignals(found), (QList<Found>{{false, 0x4130, 0x3F7C}}));
    }

    // Told to report again (its owner let go of the device), the next poll
    // reports what it finds, found or not, once; the polls after it report
    // changes only.
    void aReportAgainIsMadeByTheNextPollOnce()
    {
        CheckDevice check;
        QSignalSpy found(&check, &CheckDevice::sigFound);
        const Device mouse = makeDevice(0x3F7C, 0x4130);
        SimHidBus::instance().plug(mouse);
        check.tick();
        check.reportAgain();
        check.tick();
        check.tick();
        QCOMPARE(foundSignals(found),
                 (QList<Found>{{true, 0x4130, 0x3F7C}, {true, 0x4130, 0x3F7C}}));

        found.clear();
        SimHidBus::instance().unplug(mouse);
        check.tick();
        check.reportAgain();
        check.tick();
        check.tick();
        QCOMPARE(foundSignals(found),
                 (QList<Found>{{false, 0x4130, 0x3F7C}, {false, 0x4130, 0x3F7C}}));
    }

    // A report asked again after the owner let its device go (a failed
    // update): a mouse that left for another id (its boot loader) is
    // reported lost first, as any switch, so the window does not go on
    // showing it; the same mouse plugged anew is reported found at once.
    void aReportAgainAfterTheDeviceChanged_data()
    {
        QTest::addColumn<bool>("leftForItsBootLoader");
        QTest::newRow("left for its boot loader") << true;
        QTest::newRow("plugged anew") << false;
    }
    void aReportAgainAfterTheDeviceChanged()
    {
        QFETCH(bool, leftForItsBootLoader);
        CheckDevice check;
        QSignalSpy found(&check, &CheckDevice::sigFound);
        const Device mouse = makeDevice(0x3F7C, 0x4130);
        SimHidBus::instance().plug(mouse);
        check.tick();
        SimHidBus::instance().unplug(mouse);
        if (leftForItsBootLoader)
            SimHidBus::instance().plug(makeDevice(0x3F7C, 0x3000, 0x0100, "KX860EU Update"));
        else
            SimHidBus::instance().plug(mouse);
        check.reportAgain();
        for (int i = 0; i < 4; ++i)
            check.tick();
        const QList<Found> expected =
            leftForItsBootLoader
                ? QList<Found>{{true, 0x4130, 0x3F7C}, {false, 0x4130, 0x3F7C}, {true, 0x3000, 0x3F7C}}
                : QList<Found>{{true, 0x4130, 0x3F7C}, {true, 0x4130, 0x3F7C}};
        QCOMPARE(foundSignals(found), expected);
    }

    // Between two polls the bus may change under a mouse reported found:
    // the mouse plugged out and in again (its connection is then dead and
    // must be opened anew: a loss, then the find), or only another device
    // or another node of the same mouse added (nothing to report).
    void aChangeBetweenTwoPolls_data()
    {
        QTest::addColumn<QString>("change");
        // A loss, then the find.
        QTest::addColumn<bool>("reportedAnew");
        QTest::newRow("plugged out and in") << "replug" << true;
        QTest::newRow("plugged out and in twice") << "replug twice" << true;
        QTest::newRow("a node of the same mouse added") << "second node" << false;
        QTest::newRow("another device added") << "other device" << false;
    }
    void aChangeBetweenTwoPolls()
    {
        QFETCH(QString, change);
        QFETCH(bool, reportedAnew);
        CheckDevice check;
        QSignalSpy found(&check, &CheckDevice::sigFound);
        const Device mouse = makeDevice(0x3F7C, 0x4130);
        SimHidBus::instance().plug(mouse);
        check.tick();
        QCOMPARE(foundSignals(found), (QList<Found>{{true, 0x4130, 0x3F7C}}));

        for (int i = 0; i < (change == QLatin1String("replug twice") ? 2 : 1); ++i) {
            if (change.startsWith(QLatin1String("replug"))) {
                SimHidBus::instance().unplug(mouse);
                SimHidBus::instance().plug(mouse);
            }
        }
        if (change == QLatin1String("second node"))
            SimHidBus::instance().plug(makeDevice(0x3F7C, 0x4130));
        if (change == QLatin1String("other device"))
            SimHidBus::instance().plug(makeDevice(0x046D, 0xC077));
        // The loss comes with the first poll after the change, the find with
        // the next; the polls after them report nothing.
        for (int i = 0; i < 4; ++i)
            check.tick();
        const QList<Found> lossThenFind{{false, 0x4130, 0x3F7C}, {true, 0x4130, 0x3F7C}};
        QCOMPARE(foundSignals(found), reportedAnew ? lossThenFind : QList<Found>{});
    }

    // A poll is one listing of the bus: it opens no device (each open would
    // list the bus again and show in the HID trace).
    void aPollOpensNoDevice()
    {
        QTemporaryDir dir;
        const QString tracePath = dir.filePath(QStringLiteral("trace.txt"));
        HidTrace::setFile(tracePath);
        const auto stopTrace = qScopeGuard([] { HidTrace::setFile(QString()); });
        CheckDevice check;
        QSignalSpy found(&check, &CheckDevice::sigFound);
        SimHidBus::instance().plug(makeDevice(0x3F7C, 0x4130));
        SimHidBus::instance().plug(makeDevice(0x3F7C, 0x1804));
        SimHidBus::instance().plug(makeDevice(0x0603, 0x1022, 0x4122));
        for (int i = 0; i < 3; ++i)
            check.tick();
        QCOMPARE(foundSignals(found), (QList<Found>{{true, 0x1022, 0x3F7C}}));
        QFile trace(tracePath);
        const QByteArray lines = trace.open(QIODevice::ReadOnly) ? trace.readAll() : QByteArray();
        QVERIFY2(lines.isEmpty(), lines.left(300).constData());
    }

    void theCableIsPreferredToTheReceiver()
    {
        CheckDevice check;
        QSignalSpy found(&check, &CheckDevice::sigFound);
        const Device cable = makeDevice(0x3F7C, 0x4130);
        SimHidBus::instance().plug(cable);
        check.tick();
        foundSignals(found);

        SimHidBus::instance().plug(makeDevice(0x3F7C, 0x1804));
        check.tick();
        QCOMPARE(found.count(), 0);

        SimHidBus::instance().unplug(cable);
        check.tick();
        QCOMPARE(foundSignals(found), (QList<Found>{{false, 0x4130, 0x3F7C}}));
        check.tick();
        QCOMPARE(foundSignals(found), (QList<Found>{{true, 0x1804, 0x3F7C}}));
        // Finding the receiver moves its mouse's cable id in front of it.
        QCOMPARE(check.knownIds(), (QList<int>{0x3000, 0x4130, 0x1804, 0x1022}));
    }

    void updateModeAndBootLoaderComeFirst()
    {
        CheckDevice check;
        QSignalSpy found(&check, &CheckDevice::sigFound);
        QSignalSpy boot(&check, &CheckDevice::sigBlootDescriptor);
        SimHidBus::instance().plug(makeDevice(0x3F7C, 0x4130));
        SimHidBus::instance().plug(makeDevice(0x3F7C, 0x3000, 0x0100, "KX860EU Update"));
        check.tick();
        QCOMPARE(foundSignals(found), (QList<Found>{{true, 0x3000, 0x3F7C}}));
        QCOMPARE(boot.count(), 1); // once per device, not per collection
        QCOMPARE(boot.first().first().toInt(), 14);
    }

    void otherModelsAreNeverReported()
    {
        CheckDevice check;
        QSignalSpy found(&check, &CheckDevice::sigFound);
        SimHidBus::instance().plug(makeDevice(0x3F7C, 0x4122));
        SimHidBus::instance().plug(makeDevice(0x1234, 0x4130));
        check.tick();
        QCOMPARE(found.count(), 0);
    }

    void aBootLoaderNamesItsModelEverySecond()
    {
        CheckDevice check;
        QSignalSpy found(&check, &CheckDevice::sigFound);
        QSignalSpy boot(&check, &CheckDevice::sigBlootDescriptor);
        SimHidBus::instance().plug(makeDevice(0x0603, 0x1022, 0x4122));
        check.tick();
        check.tick();
        QCOMPARE(foundSignals(found), (QList<Found>{{true, 0x1022, 0x3F7C}}));
        QCOMPARE(boot.count(), 2);
        QCOMPARE(boot.at(1).first().toInt(), 3);
    }

    void modelTables_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("type");
        const QList<QPair<int, int>> rows = {{0x4118, 6}, {0x4122, 3},  {0x4123, 2},  {0x4124, 5},
                                             {0x4126, 4}, {0x4161, 13}, {0x4162, 18}, {0x4130, 0}};
        for (const auto& row : rows)
            QTest::addRow("0x%x", row.first) << row.first << row.second;
    }
    void modelTables()
    {
        QFETCH(int, version);
        QFETCH(int, type);
        QCOMPARE(CheckDevice::BootloaderVersionToMouseType(USHORT(version)), type);
    }

    void updateModeDescriptors()
    {
        QCOMPARE(CheckDevice::updateModeDescriptorToMouseType("QZR KX860EU boot"), 14);
        QCOMPARE(CheckDevice::updateModeDescriptorToMouseType("KX560 loader"), 12);
        QCOMPARE(CheckDevice::updateModeDescriptorToMouseType("kx860eu"), 0);
        QCOMPARE(CheckDevice::updateModeDescriptorToMouseType(""), 0);
    }

    void theTimerPollsEverySecond()
    {
        CheckDevice check;
        QSignalSpy found(&check, &CheckDevice::sigFound);
        SimHidBus::instance().plug(makeDevice(0x3F7C, 0x4130));
        QVERIFY(found.wait(2500));
        check.stopTheTimer();
        SimHidBus::instance().clear();
        QTest::qWait(1300);
        QCOMPARE(found.count(), 1); // stopped: the loss is not seen
    }

    // The start's poll: on the poller's own thread, as the window runs it, a
    // mouse plugged in before the start is reported well before the first
    // interval has passed; the one-second polls follow.
    void theFirstPollComesAtTheStart()
    {
        SimHidBus::instance().plug(makeDevice(0x3F7C, 0x4130));
        auto* check = new CheckDevice;
        QThread thread;
        check->moveToThread(&thread);
        QList<Found> received;
        QElapsedTimer sinceStart;
        qint64 firstAfterMs = -1;
        connect(
            check, &CheckDevice::sigFound, this,
            [&](bool found, uint pid, uint vid) {
                if (received.isEmpty())
                    firstAfterMs = sinceStart.elapsed();
                received << Found{found, pid, vid};
            },
            Qt::QueuedConnection);
        connect(&thread, &QThread::finished, check, &QObject::deleteLater);
        QTest::qWait(50);
        QVERIFY(received.isEmpty()); // nothing before the thread runs
        sinceStart.start();
        thread.start();
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 1, 2500);
        QCOMPARE(received.first(), (Found{true, 0x4130, 0x3F7C}));
        QVERIFY2(firstAfterMs < CheckDevice::kPollMs / 2,
                 qPrintable(QString::number(firstAfterMs)));

        SimHidBus::instance().clear();
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 2500);
        QCOMPARE(received.last(), (Found{false, 0x4130, 0x3F7C}));
        thread.quit();
        QVERIFY(thread.wait(5000));
    }

    // An owner's own poll before the thread starts (as the window makes it)
    // is the start's poll: the next one comes on the one-second interval, so
    // a loss right after is seen then, not at once.
    void anOwnersFirstPollIsTheStartsPoll()
    {
        SimHidBus::instance().plug(makeDevice(0x3F7C, 0x4130));
        auto* check = new CheckDevice;
        QList<Found> received;
        connect(
            check, &CheckDevice::sigFound, this,
            [&](bool found, uint pid, uint vid) { received << Found{found, pid, vid}; },
            Qt::QueuedConnection);
        check->tick();
        QThread thread;
        check->moveToThread(&thread);
        connect(&thread, &QThread::finished, check, &QObject::deleteLater);
        // A failed check still stops the thread before it goes.
        const auto stopThread = qScopeGuard([&thread] {
            thread.quit();
            thread.wait(5000);
        });
        SimHidBus::instance().clear();
        QElapsedTimer sinceStart;
        sinceStart.start();
        thread.start();
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, 2500);
        QCOMPARE(received, (QList<Found>{{true, 0x4130, 0x3F7C}, {false, 0x4130, 0x3F7C}}));
        QVERIFY2(sinceStart.elapsed() >= CheckDevice::kPollMs * 3 / 4,
                 qPrintable(QString::number(sinceStart.elapsed())));
    }

    // A stop ends every poll, however the starts came: a second start
    // replaced the first one's timer, and a start before the start's poll
    // ran left that poll to come.
    void aStopEndsEveryPoll_data()
    {
        QTest::addColumn<int>("starts");
        QTest::addColumn<bool>("startsFirstPollRan");
        QTest::newRow("started twice") << 2 << true;
        QTest::newRow("started during the start's poll") << 1 << false;
    }
    void aStopEndsEveryPoll()
    {
        QFETCH(int, starts);
        QFETCH(bool, startsFirstPollRan);
        CheckDevice check;
        QSignalSpy found(&check, &CheckDevice::sigFound);
        if (startsFirstPollRan)
            check.tick();
        for (int i = 0; i < starts; ++i)
            check.startTheTimer();
        check.stopTheTimer();
        SimHidBus::instance().plug(makeDevice(0x3F7C, 0x4130));
        QTest::qWait(2300);
        QCOMPARE(found.count(), 0);
    }

    // Stopped before its thread's loop ran, the poller does not poll at all,
    // and a restart polls on the one-second interval.
    void aStopBeforeTheFirstPollHoldsIt()
    {
        SimHidBus::instance().plug(makeDevice(0x3F7C, 0x4130));
        CheckDevice check;
        QSignalSpy found(&check, &CheckDevice::sigFound);
        check.stopTheTimer();
        QTest::qWait(1300);
        QCOMPARE(found.count(), 0);
        check.startTheTimer();
        QTest::qWait(300);
        QCOMPARE(found.count(), 0);
        QVERIFY(found.wait(2500));
        QCOMPARE(foundSignals(found), (QList<Found>{{true, 0x4130, 0x3F7C}}));
    }

    // Once a poll has found the same listing again and had nothing to
    // report, the polls rest: no timer runs while nothing is plugged in or
    // out. Whatever a poll would then report still is, a second after the
    // change (or the request) wakes them, and they rest again after.
    void restingPollsWakeForWhatTheyWouldReport_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QList<Found>>("reports");
        const Found lost{false, 0x4130, 0x3F7C};
        const Found found{true, 0x4130, 0x3F7C};
        QTest::newRow("the mouse unplugged") << "unplug" << QList<Found>{lost};
        QTest::newRow("the mouse plugged anew at once") << "replug" << QList<Found>{lost, found};
        QTest::newRow("a report asked for") << "report again" << QList<Found>{found};
        QTest::newRow("stopped, then unplugged") << "stop, unplug" << QList<Found>{};
    }
    void restingPollsWakeForWhatTheyWouldReport()
    {
        QFETCH(QString, action);
        QFETCH(QList<Found>, reports);
        const Device mouse = makeDevice(0x3F7C, 0x4130);
        SimHidBus::instance().plug(mouse);
        CheckDevice check;
        QSignalSpy found(&check, &CheckDevice::sigFound);
        QVERIFY(found.wait(2500));
        QCOMPARE(foundSignals(found), (QList<Found>{{true, 0x4130, 0x3F7C}}));
        // The listing settles (a new device is listed anew for its first
        // seconds), then the polls rest and stay so.
        QTRY_VERIFY_WITH_TIMEOUT(check.isResting(), 6000);
        QTest::qWait(1300);
        QVERIFY(check.isResting());
        QCOMPARE(found.count(), 0);

        QElapsedTimer sinceChange;
        sinceChange.start();
        if (action == QLatin1String("unplug")) {
            SimHidBus::instance().unplug(mouse);
        } else if (action == QLatin1String("replug")) {
            SimHidBus::instance().unplug(mouse);
            SimHidBus::instance().plug(mouse);
        } else if (action == QLatin1String("report again")) {
            check.reportAgain();
        } else {
            check.stopTheTimer();
            SimHidBus::instance().unplug(mouse);
        }
        if (reports.isEmpty()) {
            QTest::qWait(2500);
            QCOMPARE(found.count(), 0);
            QVERIFY(!check.isResting());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(found.count(), reports.size(), 3500);
        QVERIFY2(sinceChange.elapsed() < 2 * CheckDevice::kPollMs + 500,
                 qPrintable(QString::number(sinceChange.elapsed())));
        QCOMPARE(foundSignals(found), reports);
        // Resting again, the polls still hear the next change.
        QTRY_VERIFY_WITH_TIMEOUT(check.isResting(), 6000);
        SimHidBus::instance().clear();
        if (reports.last().found) {
            QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 2500);
            QCOMPARE(foundSignals(found), (QList<Found>{{false, 0x4130, 0x3F7C}}));
        }
    }

    // A device in its boot loader is reported again at every poll (the
    // window keeps offering its repair): the polls do not rest while it is
    // there.
    void aBootLoaderKeepsThePollsGoing()
    {
        SimHidBus::instance().plug(makeDevice(0x0603, 0x1022, 0x0100));
        CheckDevice check;
        QSignalSpy descriptors(&check, &CheckDevice::sigBlootDescriptor);
        QTRY_VERIFY_WITH_TIMEOUT(descriptors.count() >= 1, 2500);
        QTest::qWait(4500);
        QVERIFY2(descriptors.count() >= 5, qPrintable(QString::number(descriptors.count())));
        QVERIFY(!check.isResting());
    }

private:
    std::unique_ptr<SimBusFixture> m_bus;
};

QTEST_GUILESS_MAIN(TstCheckDevice)
#include "tst_checkdevice.moc"
