// KDE Plasma's pointer speed through KWin's input-device interface, against
// a stand-in of that interface on a private session bus started by the test
// (the stand-in answers from a thread of its own, as KWin would from its
// process): which devices are mice, the acceleration written to each and
// kept in the input settings file, a device that refuses, no service at all.
#include "KWinPointerSpeed.h"
#include "PrivateSessionBus.h"

#include <QDBusConnection>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {
// The trailing slash lets a device's sysName be appended directly, as in
// "/org/kde/KWin/InputDevice/event5". The manager is registered at the same path without the
// slash.
const QString kDevicePath = QStringLiteral("/org/kde/KWin/InputDevice/");

struct DeviceSpec
{
    QString sysName;
    QString name;
    bool pointer = true;
    bool touchpad = false;
    bool supportsAccel = true;
    double accel = 0;
    // The ids appear in decimal in the settings file's group names: 0x046d is 1133 and 0xc539 is
    // 50489, which gives "[Libinput][1133][50489][Gaming Mouse]".
    uint vendor = 0x046d;
    uint product = 0xc539;
    // How the device meets a new acceleration.
    enum Answer { Takes, Ignores, ReadOnly } answer = Takes;
};
} // namespace

// One of KWin's devices as the interface shows it.
class StandInDevice : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWin.InputDevice")
    Q_PROPERTY(bool pointer READ pointer CONSTANT)
    Q_PROPERTY(bool touchpad READ touchpad CONSTANT)
    Q_PROPERTY(bool supportsPointerAcceleration READ supportsPointerAcceleration CONSTANT)
    Q_PROPERTY(double pointerAcceleration READ pointerAcceleration WRITE setPointerAcceleration)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString sysName READ sysName CONSTANT)
    Q_PROPERTY(uint vendor READ vendor CONSTANT)
    Q_PROPERTY(uint product READ product CONSTANT)
public:
    // The acceleration is copied out of the spec because it is the one value that changes; m_spec
    // keeps the starting value.
    explicit StandInDevice(const DeviceSpec& spec) : m_spec(spec), m_accel(spec.accel) {}
    bool pointer() const { return m_spec.pointer; }
    bool touchpad() const { return m_spec.touchpad; }
    bool supportsPointerAcceleration() const { return m_spec.supportsAccel; }
    double pointerAcceleration() const { return m_accel; }
    // For Ignores the value is dropped without any sign of it, so a client learns of the refusal
    // only by reading the property back.
    void setPointerAcceleration(double accel)
    {
        if (m_spec.answer == DeviceSpec::Takes)
            m_accel = accel;
    }
    QString name() const { return m_spec.name; }
    QString sysName() const { return m_spec.sysName; }
    uint vendor() const { return m_spec.vendor; }
    uint product() const { return m_spec.product; }

private:
    DeviceSpec m_spec;
    // Atomic because bus calls reach it on the service's thread while accelOf() reads it from the
    // test's thread.
    std::atomic<double> m_accel;
};

// A device whose acceleration the bus may read but not write.
class ReadOnlyStandInDevice : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWin.InputDevice")
    Q_PROPERTY(bool pointer READ pointer CONSTANT)
    Q_PROPERTY(bool touchpad READ touchpad CONSTANT)
    Q_PROPERTY(bool supportsPointerAcceleration READ supportsPointerAcceleration CONSTANT)
    Q_PROPERTY(double pointerAcceleration READ pointerAcceleration CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(uint vendor READ vendor CONSTANT)
    Q_PROPERTY(uint product READ product CONSTANT)
public:
    // Only the name, the ids and the acceleration come from the spec. The pointer, touchpad and
    // support answers are fixed, so a spec with other flags would still show as a mouse here.
    explicit ReadOnlyStandInDevice(const DeviceSpec& spec) : m_spec(spec) {}
    bool pointer() const { return true; }
    bool touchpad() const { return false; }
    bool supportsPointerAcceleration() const { return true; }
    // The property has no WRITE accessor, so setting it over the bus brings an error reply, unlike
    // StandInDevice, which accepts the call and may drop the value.
    double pointerAcceleration() const { return m_spec.accel; }
    QString name() const { return m_spec.name; }
    uint vendor() const { return m_spec.vendor; }
    uint product() const { return m_spec.product; }

private:
    DeviceSpec m_spec;
};

// Publishes the device names in the order the test gave them, which is what makes one mouse the
// first.
class StandInManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.KWin.InputDeviceManager")
    Q_PROPERTY(QStringList devicesSysNames READ devicesSysNames CONSTANT)
public:
    explicit StandInManager(QStringList names) : m_names(std::move(names)) {}
    QStringList devicesSysNames() const { return m_names; }

private:
    QStringList m_names;
};

// KWin's service on the bus, answering from its own thread.
class StandInKWin
{
public:
    // Builds the objects, hands them to the thread and only then puts them on the bus, so calls
    // are handled there while the test's thread blocks on its own. The connection name is counted
    // up because Qt returns the existing connection when a name is used again.
    StandInKWin(const QString& address, const QList<DeviceSpec>& devices)
        : m_connectionName(QStringLiteral("standin-kwin-%1").arg(++s_count))
    {
        QStringList names;
        for (const DeviceSpec& spec : devices)
            names << spec.sysName;
        // m_objects and m_paths are filled in step: index 0 is the manager, and device n of the
        // list is at n + 1. Registration and accelOf() both rely on the matching indexes.
        m_objects.emplace_back(new StandInManager(names));
        m_paths << QStringLiteral("/org/kde/KWin/InputDevice");
        for (const DeviceSpec& spec : devices) {
            if (spec.answer == DeviceSpec::ReadOnly)
                m_objects.emplace_back(new ReadOnlyStandInDevice(spec));
            else
                m_objects.emplace_back(new StandInDevice(spec));
            m_paths << kDevicePath + spec.sysName;
        }
        m_thread.start();
        // An object can be moved only from the thread it lives in and only without a parent, so
        // this happens here, with ownership staying in m_objects.
        for (auto& object : m_objects)
            object->moveToThread(&m_thread);
        QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
        m_ok = bus.isConnected() && bus.registerService(QStringLiteral("org.kde.KWin"));
        // After the first failure no further object is registered, and ok() stays false. Without
        // the export flag the properties would not be visible on the bus.
        for (int i = 0; i < m_paths.size(); ++i)
            m_ok = m_ok && bus.registerObject(m_paths.at(i), m_objects.at(size_t(i)).get(),
                                              QDBusConnection::ExportAllProperties);
    }
    // The connection goes first so that no new call arrives, then the thread's loop is ended and
    // waited for. Only afterwards are the members destroyed; m_objects is declared after m_thread
    // and so goes before it, when nothing runs in that thread any more.
    ~StandInKWin()
    {
        QDBusConnection::disconnectFromBus(m_connectionName);
        m_thread.quit();
        m_thread.wait();
    }
    bool ok() const { return m_ok; }
    // Reads the object directly instead of through the bus, so the result doesn't depend on the
    // code under test. The name must be one of the constructor's devices: for another, indexOf()
    // gives -1 and at() throws.
    double accelOf(const QString& sysName) const
    {
        const int i = m_paths.indexOf(kDevicePath + sysName);
        return m_objects.at(size_t(i))->property("pointerAcceleration").toDouble();
    }

private:
    static inline int s_count = 0;
    QString m_connectionName;
    QThread m_thread;
    std::vector<std::unique_ptr<QObject>> m_objects;
    QStringList m_paths;
    bool m_ok = false;
};

// Builds a device that counts as a mouse. desk() also starts its other devices from it and then
// switches one flag, so each differs from a mouse in a single point.
DeviceSpec mouse(const QString& sysName, const QString& name, double accel,
                 DeviceSpec::Answer answer = DeviceSpec::Takes)
{
    DeviceSpec spec;
    spec.sysName = sysName;
    spec.name = name;
    spec.accel = accel;
    spec.answer = answer;
    return spec;
}

// A file that can't be opened reads as empty, so a comparison can't tell a missing file from an
// empty one.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The test data tables store their values in QVariant, which needs these types known to Qt's
// meta-type system; the list of DeviceSpec then follows by itself.
Q_DECLARE_METATYPE(DeviceSpec)
Q_DECLARE_METATYPE(std::optional<int>)

class TstKWinPointerSpeed : public QObject
{
    Q_OBJECT
    std::unique_ptr<PrivateSessionBus> m_bus;
    std::unique_ptr<QTemporaryDir> m_config;
    // Holds the latest client's name only, and cleanup() closes just that one. A test that calls
    // client() twice must close the earlier connection itself.
    QString m_clientName;
    int m_clients = 0;

    // The number isn't reset between tests, so no test is handed a connection that still belongs
    // to an earlier test's bus.
    QDBusConnection client()
    {
        m_clientName = QStringLiteral("client-%1").arg(++m_clients);
        return QDBusConnection::connectToBus(m_bus->address(), m_clientName);
    }
    QString inputSettings() const { return m_config->filePath(QStringLiteral("kcminputrc")); }

    // A keyboard, a touchpad, a pointer without acceleration and the mice.
    static QList<DeviceSpec> desk(const QList<DeviceSpec>& mice)
    {
        DeviceSpec keyboard = mouse("event0", "Keyboard", 0);
        keyboard.pointer = false;
        DeviceSpec touchpad = mouse("event1", "Touchpad", 0.8);
        touchpad.touchpad = true;
        DeviceSpec pen = mouse("event2", "Pen", 0.1);
        pen.supportsAccel = false;
        // The other devices come before the mice, so code that simply took the first device would
        // show the keyboard's speed.
        return QList<DeviceSpec>{keyboard, touchpad, pen} + mice;
    }

private slots:
    // Runs before each test function and each data row, so every case gets an empty bus and a
    // folder without a settings file. A failed check here keeps the case from running.
    void init()
    {
        m_bus = std::make_unique<PrivateSessionBus>();
        QVERIFY2(!m_bus->address().isEmpty(), qPrintable(m_bus->error()));
        m_config = std::make_unique<QTemporaryDir>();
    }
    void cleanup()
    {
        // The client leaves before its bus is stopped.
        if (!m_clientName.isEmpty())
            QDBusConnection::disconnectFromBus(m_clientName);
        m_bus.reset();
    }

    // The desktop's speed at start is the first mouse's (the keyboard, the
    // touchpad and the pointer without acceleration are no mice).
    void theMiceAreListedAndTheFirstOnesSpeedShows_data()
    {
        QTest::addColumn<QList<DeviceSpec>>("devices");
        QTest::addColumn<std::optional<int>>("shown");
        // 0.5 shows as 10 + 0.5 * 10 = 15. A wrong pick would be noticed: the touchpad's 0.8 would
        // give 18, the pen's 0.1 would give 11 and the second mouse's -0.2 would give 8.
        QTest::newRow("two mice") << desk({mouse("event5", "Gaming Mouse", 0.5),
                                           mouse("event7", "Other", -0.2)})
                                  << std::optional<int>(15);
        // By the same sum -1.0 would be 0, which is below the scale, so the lowest speed 1 is
        // expected.
        QTest::newRow("the slowest") << desk({mouse("event5", "Gaming Mouse", -1.0)})
                                     << std::optional<int>(1);
        // Opening still succeeds, since the service answers; only the speed is empty.
        QTest::newRow("no mouse: not known") << desk({}) << std::optional<int>();
    }
    void theMiceAreListedAndTheFirstOnesSpeedShows()
    {
        QFETCH(QList<DeviceSpec>, devices);
        QFETCH(std::optional<int>, shown);
        StandInKWin kwin(m_bus->address(), devices);
        QVERIFY(kwin.ok());
        const std::unique_ptr<KWinPointerSpeed> speed = KWinPointerSpeed::open(client(), inputSettings());
        QVERIFY(speed);
        QCOMPARE(speed->pointerSpeed(), shown);
    }

    void theAccelerationIsWrittenToEachMouse()
    {
        StandInKWin kwin(m_bus->address(),
                         desk({mouse("event5", "Gaming Mouse", 0.5),
                               mouse("event7", "TPPS/2 [USB] Stick", -0.2)}));
        QVERIFY(kwin.ok());
        // The desktop's other settings in the file stay as they were.
        QFile file(inputSettings());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The first mouse already has a group with another setting in it and the second has none,
        // so one write covers both changing a value and adding a group.
        file.write("[Mouse]\nX11LibInputXAccelProfileFlat=true\n\n"
                   "[Libinput][1133][50489][Gaming Mouse]\nNaturalScroll=false\n"
                   "PointerAcceleration=0.500\n");
        // Closing writes out the buffered text before the file is used by the code under test.
        file.close();
        const std::unique_ptr<KWinPointerSpeed> speed = KWinPointerSpeed::open(client(), inputSettings());
        QVERIFY(speed);
        QVERIFY(speed->setPointerSpeed(13));
        // Speed 13 becomes (13 - 10) / 10 = 0.3, and both mice get it whatever they held before.
        QCOMPARE(kwin.accelOf("event5"), 0.3);
        QCOMPARE(kwin.accelOf("event7"), 0.3);
        QCOMPARE(kwin.accelOf("event1"), 0.8); // the touchpad keeps its own
        QCOMPARE(speed->pointerSpeed(), std::optional<int>(13));
        // The known group is changed in place and keeps NaturalScroll; the new one follows after a
        // blank line. Brackets in a device name are written as \x5b and \x5d, since a plain one
        // would end the group name early.
        QCOMPARE(readFile(inputSettings()),
                 QByteArray("[Mouse]\nX11LibInputXAccelProfileFlat=true\n\n"
                            "[Libinput][1133][50489][Gaming Mouse]\nNaturalScroll=false\n"
                            "PointerAcceleration=0.300\n\n"
                            "[Libinput][1133][50489][TPPS/2 \\x5bUSB\\x5d Stick]\n"
                            "PointerAcceleration=0.300\n"));
    }

    void aDeviceThatRefuses_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("a read-only property (an error)") << int(DeviceSpec::ReadOnly);
        QTest::newRow("the value passed over (as KWin does)") << int(DeviceSpec::Ignores);
    }
    void aDeviceThatRefuses()
    {
        QFETCH(int, answer);
        const auto refusing = DeviceSpec::Answer(answer);
        {
            // The enclosing block ends this service before the second one claims org.kde.KWin on
            // the same bus; with both alive the second registration would fail.
            StandInKWin kwin(m_bus->address(), desk({mouse("event5", "Refusing", 0.5, refusing),
                                                     mouse("event6", "Taking", 0.5)}));
            QVERIFY(kwin.ok());
            const std::unique_ptr<KWinPointerSpeed> speed =
                KWinPointerSpeed::open(client(), inputSettings());
            QVERIFY(speed);
            // The other mouse takes it; only it is kept in the file.
            QVERIFY(speed->setPointerSpeed(5));
            QCOMPARE(kwin.accelOf("event5"), 0.5);
            // Speed 5 is (5 - 10) / 10 = -0.5. One mouse taking it is enough for setPointerSpeed()
            // to report success.
            QCOMPARE(kwin.accelOf("event6"), -0.5);
            QCOMPARE(readFile(inputSettings()),
                     QByteArray("[Libinput][1133][50489][Taking]\nPointerAcceleration=-0.500\n"));
        }
        // The next client() overwrites m_clientName, so the first connection has to be closed
        // here.
        QDBusConnection::disconnectFromBus(m_clientName);
        // Only a refusing mouse: the change reached nothing.
        StandInKWin kwin(m_bus->address(), desk({mouse("event5", "Refusing", 0.5, refusing)}));
        QVERIFY(kwin.ok());
        const std::unique_ptr<KWinPointerSpeed> speed = KWinPointerSpeed::open(client(), inputSettings());
        QVERIFY(speed);
        QVERIFY(!speed->setPointerSpeed(18));
        QCOMPARE(kwin.accelOf("event5"), 0.5);
        // The speed shown is the 15 the device still holds, not the 18 that was asked for.
        QCOMPARE(speed->pointerSpeed(), std::optional<int>(15));
    }

    void noServiceAtAll()
    {
        // The bus runs, but nobody owns KWin's name on it, so open() gives null.
        QVERIFY(!KWinPointerSpeed::open(client(), inputSettings()));
        // No bus either (the tests' session bus address).
        const QString none = QStringLiteral("no-bus");
        QVERIFY(!KWinPointerSpeed::open(
            QDBusConnection::connectToBus(QStringLiteral("unix:path=/dev/null"), none),
            inputSettings()));
        // Qt keeps a connection under its name even when connecting failed, and cleanup() doesn't
        // know this one.
        QDBusConnection::disconnectFromBus(none);
        // Neither failed attempt may leave a settings file behind.
        QVERIFY(!QFile::exists(inputSettings()));
    }
};

QTEST_GUILESS_MAIN(TstKWinPointerSpeed)
#include "tst_kwinpointerspeed.moc"
