/*
 * Checks where the program looks for its folders, the widths and byte order of its fixed-size
 * types, and the clock that device pauses run on. The folder rules are tested as plain functions
 * of their input, so no installation is needed. App folder and virtual time are switched by scope
 * objects, and the tests that expect the normal state rely on those scopes having ended.
 */
#include "AppDir.h"
#include "DeviceClock.h"
#include "TestAppDir.h"
#include "WinTypes.h"

#include <QElapsedTimer>
#include <QtTest>

class TstPlatformBasics : public QObject
{
    Q_OBJECT
private slots:
    void appDirFollowsTheEnvironmentSetting()
    {
        {
            // The block ends the override before the second half, which expects the fallback.
            TestAppDir dir;
            QCOMPARE(AppDirPath(), QDir(dir.path()).absolutePath());
        }
        // Without the setting it is the executable's folder, which holds the
        // program folder's and the read-only data's too when not installed.
        QCOMPARE(AppDirPath(), QCoreApplication::applicationDirPath());
        QVERIFY(!RunsInstalled());
        QCOMPARE(ProgramDirPath(), AppDirPath());
        QCOMPARE(ReadOnlyDataPath(), AppDirPath());
    }

    void installedUserFolderFollowsTheDataHome_data()
    {
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<QString>("folder");
        QTest::newRow("unset") << QString() << "/home/u/.local/share/ironmantis-qzr07";
        // The trailing slash must not be doubled in the result.
        QTest::newRow("absolute") << "/srv/data/" << "/srv/data/ironmantis-qzr07";
        // The base directory rules ignore a relative setting.
        QTest::newRow("relative") << "data" << "/home/u/.local/share/ironmantis-qzr07";
    }

    void installedUserFolderFollowsTheDataHome()
    {
        QFETCH(QString, dataHome);
        QFETCH(QString, folder);
        QCOMPARE(UserDataFolder(dataHome, QStringLiteral("/home/u")), folder);
    }

    void installedProgramFolderIsKnownByItsPath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("installed");
        QTest::newRow("system") << "/usr/libexec/ironmantis-qzr07" << true;
        // Whatever stands before usr/libexec is accepted, and so is a closing slash.
        QTest::newRow("staged") << "/tmp/stage/usr/libexec/ironmantis-qzr07/" << true;
        QTest::newRow("build") << "/work/checkout/build/app" << false;
        // The last folder's whole name has to match, not just the end of the text.
        QTest::newRow("a look-alike name") << "/usr/libexec/xironmantis-qzr07" << false;
        QTest::newRow("a folder below") << "/usr/libexec/ironmantis-qzr07/x" << false;
    }

    void installedProgramFolderIsKnownByItsPath()
    {
        QFETCH(QString, folder);
        QFETCH(bool, installed);
        QCOMPARE(IsInstalledProgramFolder(folder), installed);
    }

    void fixedWidthNamesHaveTheirWidths()
    {
        QCOMPARE(sizeof(DWORD), size_t(4));
        QCOMPARE(sizeof(COLORREF), size_t(4));
        QCOMPARE(sizeof(USHORT), size_t(2));
        // Red is the lowest byte: 0x12 + (0x34 << 8) + (0x56 << 16) = 0x563412.
        QCOMPARE(makeColorRef(0x12, 0x34, 0x56), COLORREF(0x563412));
        QCOMPARE(colorRefGreen(0x563412), BYTE(0x34));
    }

    void virtualSleepsAdvanceTimeAtOnceAndAreCounted()
    {
        VirtualClockScope clock;
        QElapsedTimer wall;
        wall.start();
        deviceSleep(5000);
        deviceSleep(250);
        deviceSleep(-3); // counted, takes no time
        // Over five seconds of pauses pass in virtual time only, so hardly any real time may go
        // by.
        QVERIFY(wall.elapsed() < 1000);
        QCOMPARE(deviceNowMs(), qint64(5250));
        QCOMPARE(DeviceClock::sleepCount(), 3);
        QCOMPARE(DeviceClock::totalSleptMs(), qint64(5250));
        // Moves the time without counting as a sleep: 5250 + 750 = 6000, and the count stays 3.
        DeviceClock::advance(750);
        QCOMPARE(deviceNowMs(), qint64(6000));
        QCOMPARE(DeviceClock::sleepCount(), 3);
    }

    void observerSeesEveryVirtualSleep()
    {
        VirtualClockScope clock;
        QList<qint64> seenAt;
        // The observer runs after the time has moved, so it sees 10 and then 30, not 0 and 10.
        DeviceClock::setSleepObserver([&](int) { seenAt << deviceNowMs(); });
        deviceSleep(10);
        deviceSleep(20);
        QCOMPARE(seenAt, (QList<qint64>{10, 30}));
    }

    // A real pause wakes a little early and waits out the rest on the
    // clock: it never ends before its length, whatever the earlier pauses
    // taught it about the machine's lateness.
    void realClockSleepsAtLeastTheirLength()
    {
        QVERIFY(!DeviceClock::isVirtual());
        const qint64 before = deviceNowMs();
        // The count isn't assumed to start at zero, so only the difference is compared.
        const int sleepsBefore = DeviceClock::sleepCount();
        for (int ms : {30, 1, 10, 2, 10, 5, 10, 1}) {
            QElapsedTimer clock;
            clock.start();
            deviceSleep(ms);
            // Measured in nanoseconds, so that a short pause ending a fraction of a millisecond
            // early is noticed.
            QVERIFY2(clock.nsecsElapsed() >= qint64(ms) * 1000000,
                     qPrintable(QStringLiteral("%1 ms took %2 ns").arg(ms).arg(clock.nsecsElapsed())));
        }
        // 69 is the sum of the eight lengths above.
        QVERIFY(deviceNowMs() - before >= 69);
        QCOMPARE(DeviceClock::sleepCount() - sleepsBefore, 8);
    }
};

QTEST_GUILESS_MAIN(TstPlatformBasics)
#include "tst_platformbasics.moc"
