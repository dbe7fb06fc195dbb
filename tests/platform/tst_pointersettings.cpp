// Pointer speed and wheel lines: the libinput speed conversion, the values
// the program keeps itself, and the desktop combination of both.
#include "DesktopPointerSettings.h"
#include "ProgramPointerSettings.h"
#include "TestAppDir.h"
#include "XInputPointerSpeed.h"

#include <QtTest>

class TstPointerSettings : public QObject
{
    Q_OBJECT
private slots:
    void accelSpeedBothWays_data()
    {
        QTest::addColumn<int>("speed");
        QTest::addColumn<float>("accel");
        QTest::newRow("slowest") << 1 << -0.9f;
        QTest::newRow("normal") << 10 << 0.0f;
        QTest::newRow("15") << 15 << 0.5f;
        QTest::newRow("fastest") << 20 << 1.0f;
    }
    void accelSpeedBothWays()
    {
        QFETCH(int, speed);
        QFETCH(float, accel);
        QCOMPARE(XInputPointerSpeed::accelSpeedOfPointerSpeed(speed), accel);
        QCOMPARE(XInputPointerSpeed::pointerSpeedOfAccelSpeed(accel), speed);
    }

    void accelSpeedOutOfRange()
    {
        QCOMPARE(XInputPointerSpeed::accelSpeedOfPointerSpeed(0), -1.0f);
        QCOMPARE(XInputPointerSpeed::accelSpeedOfPointerSpeed(35), 1.0f);
        // -1 is slower than speed 1 reaches; it reads as the slowest speed.
        QCOMPARE(XInputPointerSpeed::pointerSpeedOfAccelSpeed(-1.0), 1);
        QCOMPARE(XInputPointerSpeed::pointerSpeedOfAccelSpeed(-7.0), 1);
        QCOMPARE(XInputPointerSpeed::pointerSpeedOfAccelSpeed(3.0), 20);
        QCOMPARE(XInputPointerSpeed::pointerSpeedOfAccelSpeed(0.26), 13);
    }

    void noDisplayNoDesktopSpeed()
    {
        const QByteArray display = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        QVERIFY(!XInputPointerSpeed::open());
        if (!display.isEmpty())
            qputenv("DISPLAY", display);
    }

    void programKeepsItsValuesAcrossRuns()
    {
        TestAppDir dir;
        {
            ProgramPointerSettings fresh;
            QCOMPARE(fresh.pointerSpeed(), 10);
            QCOMPARE(fresh.wheelScrollLines(), 3);
            fresh.setPointerSpeed(17);
            fresh.setWheelScrollLines(-1);
        }
        ProgramPointerSettings later;
        QCOMPARE(later.pointerSpeed(), 17);
        QCOMPARE(later.wheelScrollLines(), -1);
        later.setWheelScrollLines(44);
        QCOMPARE(later.wheelScrollLines(), 30);
        later.setPointerSpeed(0);
        QCOMPARE(later.pointerSpeed(), 1);
    }

    void aDamagedFileGivesTheDefaults()
    {
        TestAppDir dir;
        dir.writeFile("system/PointerSettings.ini",
                      "[General]\nPointerSpeed=fast\nWheelScrollLines=900\n");
        ProgramPointerSettings settings;
        QCOMPARE(settings.pointerSpeed(), 10);
        QCOMPARE(settings.wheelScrollLines(), 30);
    }

    void desktopWithoutDevicesUsesTheKeptValues()
    {
        TestAppDir dir;
        DesktopPointerSettings desktop(std::make_unique<ProgramPointerSettings>(), nullptr);
        QVERIFY(!desktop.reachesDesktopSpeed());
        desktop.setPointerSpeed(4);
        desktop.setWheelScrollLines(12);
        QCOMPARE(desktop.pointerSpeed(), 4);
        QCOMPARE(desktop.wheelScrollLines(), 12);
        QCOMPARE(ProgramPointerSettings().pointerSpeed(), 4);
    }
};

QTEST_GUILESS_MAIN(TstPointerSettings)
#include "tst_pointersettings.moc"
