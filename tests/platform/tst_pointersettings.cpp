// Pointer speed and wheel lines: the libinput speed conversion, the values
// the program keeps itself, the desktop combination of both, and which
// desktop path the session gets.
#include "DesktopPointerSettings.h"
#include "PointerAccelScale.h"
#include "ProgramPointerSettings.h"
#include "TestAppDir.h"
#include "TestUserConfigDir.h"
#include "XInputPointerSpeed.h"

#include <QtTest>

#include <cmath>

namespace {
struct FakeSpeed : DesktopPointerSpeed
{
    const char* pathName() const override { return "fake"; }
    std::optional<int> pointerSpeed() const override { return holds; }
    bool setPointerSpeed(int speed) override
    {
        set << speed;
        return takes;
    }
    std::optional<int> holds = 17;
    bool takes = true;
    QList<int> set;
};

struct FakeWheel : DesktopWheelLines
{
    const char* pathName() const override { return "fake"; }
    bool takesOneScreen() const override { return false; }
    std::optional<int> wheelScrollLines() const override { return 5; }
    bool setWheelScrollLines(int lines) override
    {
        set << lines;
        return true;
    }
    QList<int> set;
};
} // namespace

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
        QCOMPARE(float(PointerAccelScale::accelOfPointerSpeed(speed)), accel);
        QCOMPARE(PointerAccelScale::pointerSpeedOfAccel(accel), speed);
    }

    void accelSpeedOutOfRange()
    {
        QCOMPARE(PointerAccelScale::accelOfPointerSpeed(0), -1.0);
        QCOMPARE(PointerAccelScale::accelOfPointerSpeed(35), 1.0);
        // -1 is slower than speed 1 reaches; it reads as the slowest speed.
        QCOMPARE(PointerAccelScale::pointerSpeedOfAccel(-1.0), 1);
        QCOMPARE(PointerAccelScale::pointerSpeedOfAccel(-7.0), 1);
        QCOMPARE(PointerAccelScale::pointerSpeedOfAccel(3.0), 20);
        QCOMPARE(PointerAccelScale::pointerSpeedOfAccel(0.26), 13);
        // A damaged value (NaN) reads as the normal speed.
        QCOMPARE(PointerAccelScale::pointerSpeedOfAccel(std::nan("")), 10);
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
        const PointerCapabilities can = desktop.capabilities();
        QVERIFY(!can.speed && !can.wheelLines && !can.wheelOneScreen);
        // Kept, but reported as reaching nothing.
        QVERIFY(!desktop.setPointerSpeed(4));
        QVERIFY(!desktop.setWheelScrollLines(12));
        QCOMPARE(desktop.pointerSpeed(), 4);
        QCOMPARE(desktop.wheelScrollLines(), 12);
        QCOMPARE(ProgramPointerSettings().pointerSpeed(), 4);
    }

    // The desktop's values are the page's at start; every change is kept by
    // the program too, and says whether the desktop took it.
    void desktopPathsServeAndTheProgramKeeps()
    {
        TestAppDir dir;
        ProgramPointerSettings().setPointerSpeed(4);
        ProgramPointerSettings().setWheelScrollLines(9);
        auto speed = std::make_unique<FakeSpeed>();
        auto wheel = std::make_unique<FakeWheel>();
        FakeSpeed* speedPath = speed.get();
        FakeWheel* wheelPath = wheel.get();
        DesktopPointerSettings desktop(std::make_unique<ProgramPointerSettings>(), std::move(speed),
                                       std::move(wheel));
        const PointerCapabilities can = desktop.capabilities();
        QVERIFY(can.speed && can.wheelLines && !can.wheelOneScreen);
        // What the desktop holds (set in its own settings), not what was kept.
        QCOMPARE(desktop.pointerSpeed(), 17);
        QCOMPARE(desktop.wheelScrollLines(), 5);

        QVERIFY(desktop.setPointerSpeed(25));
        QCOMPARE(speedPath->set, QList<int>{20});
        QVERIFY(desktop.setWheelScrollLines(8));
        QCOMPARE(ProgramPointerSettings().pointerSpeed(), 20);
        QCOMPARE(ProgramPointerSettings().wheelScrollLines(), 8);
        // A desktop without one screen per notch is not asked for it.
        QVERIFY(!desktop.setWheelScrollLines(SystemPointerSettings::kWheelOneScreen));
        QCOMPARE(wheelPath->set, QList<int>{8});
        QCOMPARE(ProgramPointerSettings().wheelScrollLines(), SystemPointerSettings::kWheelOneScreen);
        // A desktop that did not take the value: reported, still kept.
        speedPath->takes = false;
        QVERIFY(!desktop.setPointerSpeed(3));
        QCOMPARE(ProgramPointerSettings().pointerSpeed(), 3);
        // A desktop without a device to read from: the kept value shows.
        speedPath->holds.reset();
        QCOMPARE(desktop.pointerSpeed(), 3);
    }

    // Which path the session gets; outside a known desktop (as here, with
    // no display and no session bus) nothing reaches the desktop.
    void theSessionChoosesThePaths_data()
    {
        QTest::addColumn<QByteArray>("desktop");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("wheelLines");
        QTest::newRow("none") << QByteArray() << QByteArray() << false;
        QTest::newRow("other compositor") << QByteArray("sway") << QByteArray("wayland") << false;
        QTest::newRow("GNOME, no schema") << QByteArray("ubuntu:GNOME") << QByteArray("wayland")
                                          << false;
        QTest::newRow("Plasma, Wayland, no bus") << QByteArray("KDE") << QByteArray("wayland")
                                                 << true;
        QTest::newRow("Plasma, X11, no display") << QByteArray("kde") << QByteArray("x11") << true;
    }
    void theSessionChoosesThePaths()
    {
        QFETCH(QByteArray, desktop);
        QFETCH(QByteArray, type);
        QFETCH(bool, wheelLines);
        TestAppDir dir;
        TestUserConfigDir config;
        qputenv("XDG_CURRENT_DESKTOP", desktop);
        qputenv("XDG_SESSION_TYPE", type);
        // No GNOME schema, whatever the machine has, and no settings store
        // that outlives the test.
        qputenv("GSETTINGS_SCHEMA_DIR", config.path().toLocal8Bit());
        qputenv("XDG_DATA_DIRS", config.path().toLocal8Bit());
        qputenv("XDG_DATA_HOME", config.path().toLocal8Bit());
        qputenv("GSETTINGS_BACKEND", "memory");
        const std::unique_ptr<SystemPointerSettings> settings = createSystemPointerSettings();
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("XDG_SESSION_TYPE");
        const PointerCapabilities can = settings->capabilities();
        QVERIFY(!can.speed);
        QCOMPARE(can.wheelLines, wheelLines);
        QVERIFY(!can.wheelOneScreen);
        if (wheelLines) {
            QVERIFY(settings->setWheelScrollLines(6));
            QFile globals(config.path() + "/kdeglobals");
            QVERIFY(globals.open(QIODevice::ReadOnly));
            QCOMPARE(globals.readAll(), QByteArray("[KDE]\nWheelScrollLines=6\n"));
            QCOMPARE(settings->wheelScrollLines(), 6);
        }
    }
};

QTEST_GUILESS_MAIN(TstPointerSettings)
#include "tst_pointersettings.moc"
