// The firmware update's state: its life from the request to its one end.
#include "FirmwareUpdateState.h"
#include "ThreadCalls.h"

#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(FirmwareUpdateState::Result)

class TstFirmwareUpdateState : public QObject
{
    Q_OBJECT
private slots:
    void anUpdateEndsOnceWithItsResult_data()
    {
        QTest::addColumn<int>("reported"); // -1: no transfer reported
        QTest::addColumn<FirmwareUpdateState::Result>("result");
        QTest::newRow("done") << 1 << FirmwareUpdateState::Result::Done;
        QTest::newRow("failed") << 0 << FirmwareUpdateState::Result::Failed;
        QTest::newRow("refused before a transfer") << -1 << FirmwareUpdateState::Result::NotRun;
    }
    void anUpdateEndsOnceWithItsResult()
    {
        QFETCH(int, reported);
        QFETCH(FirmwareUpdateState::Result, result);
        FirmwareUpdateState update;
        QSignalSpy ended(&update, &FirmwareUpdateState::ended);
        update.announceRequest();
        QVERIFY(update.isBusy());
        QVERIFY(!update.isRunning());
        QVERIFY(update.begin());
        QVERIFY(update.isRunning());
        update.expectStepWithin(100);
        QVERIFY(update.stepDeadlineMs() != 0);
        if (reported >= 0)
            update.noteResult(reported == 1);
        // A request made from inside the update is no second one.
        update.announceRequest();
        QVERIFY(!update.begin());
        QVERIFY(update.isRunning());
        update.end();
        update.end(); // the request's own end, after the transfer's
        QVERIFY(!update.isBusy());
        QCOMPARE(update.stepDeadlineMs(), qint64(0));
        QCOMPARE(ended.count(), 1);
        QCOMPARE(ended.first().first().value<FirmwareUpdateState::Result>(), result);
        // The next update starts afresh.
        QVERIFY(update.begin());
        update.end();
        QCOMPARE(ended.count(), 2);
        QCOMPARE(ended.last().first().value<FirmwareUpdateState::Result>(),
                 FirmwareUpdateState::Result::NotRun);
    }

    // Announced from the device thread, heard on the window's thread once.
    void theEndReachesAListenerOnAnotherThread()
    {
        FirmwareUpdateState update;
        QSignalSpy ended(&update, &FirmwareUpdateState::ended);
        QThread device;
        QObject worker;
        worker.moveToThread(&device);
        device.start();
        // Returns once the call has run there: the spy, which records on the
        // announcing thread, is read after it.
        ThreadCalls::runBlocking(&worker, [&update] {
            update.begin();
            update.noteResult(true);
            update.end();
        });
        QTRY_COMPARE(ended.count(), 1);
        device.quit();
        device.wait();
        QCoreApplication::processEvents();
        QCOMPARE(ended.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TstFirmwareUpdateState)
#include "tst_firmwareupdatestate.moc"
