// A kind of simulated device is a class that carries its kind's name and one
// row of the catalogue: the kind added here, a test's own, is made from a
// QZR07_SIM_DEVICES list, found by the control file's lines and kept in the
// state file, with no other change anywhere. (The catalogue's own kinds are
// checked by each family's tests.)
#include "SimControl.h"
#include "SimControlWatcher.h"
#include "SimDeviceCatalog.h"
#include "SimHidBus.h"
#include "SimSessionFixture.h"
#include "SimStateFile.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {
// A gadget that keeps one number, has a power switch and takes the word
// "shiny".
class SimTestGadget : public SimHidDevice
{
public:
    static constexpr USHORT kDefaultProductId = 0x7e57;

    explicit SimTestGadget(USHORT productId)
        : SimHidDevice(0x3F7C, productId, 1, QStringLiteral("Test gadget"),
                       {SimCollection(0xFF00, 1, 33, 33, 0)})
    {
    }

    QString kindName() const override { return QStringLiteral("test-gadget"); }
    bool takeEntryWord(const QString& word) override
    {
        if (word != QLatin1String("shiny"))
            return false;
        shiny = true;
        return true;
    }
    bool switchPower(bool on) override
    {
        switchedOn = on;
        return true;
    }
    QJsonObject memoryState() const override { return {{QStringLiteral("counter"), counter}}; }
    bool restoreMemoryState(const QJsonObject& state, QString* why) override
    {
        qint64 value = 0;
        if (!SimStateFile::readInteger(state, QStringLiteral("counter"), 0, 1000, &value, why))
            return false;
        counter = int(value);
        return true;
    }

    int counter = 0;
    bool shiny = false;
    bool switchedOn = true;
};

std::shared_ptr<SimHidDevice> makeTestGadget(USHORT productId, SimKx860InputLayout,
                                             const QList<std::shared_ptr<SimHidDevice>>&)
{
    if (productId != 0 && productId != SimTestGadget::kDefaultProductId && productId != 0xbeef)
        return nullptr;
    return std::make_shared<SimTestGadget>(productId ? productId
                                                     : SimTestGadget::kDefaultProductId);
}

// The row.
const SimDeviceKind kTestGadgetKind{"test-gadget", makeTestGadget};

void appendLine(const QString& path, const QByteArray& line)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Append));
    QVERIFY(file.write(line + '\n') == line.size() + 1);
}

QJsonArray stateEntries(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value("devices").toArray();
}
} // namespace

class TstSimKinds : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { SimDeviceCatalog::addKind(kTestGadgetKind); }

    // The list makes it from its row, with its product id and its words; a
    // word it does not take or an id it has not refuses the entry.
    void theListMakesTheKind_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("productId"); // 0: none made
        QTest::addColumn<bool>("shiny");
        QTest::newRow("default") << "test-gadget" << true << 0x7e57 << false;
        QTest::newRow("product id and word") << "test-gadget:beef:shiny" << true << 0xbeef << true;
        QTest::newRow("unknown word") << "test-gadget:dull" << false << 0 << false;
        QTest::newRow("unknown product id") << "test-gadget:1234" << false << 0 << false;
        // A catalogue kind's word is no word of another kind.
        QTest::newRow("another kind's word") << "test-gadget:unpaired" << false << 0 << false;
    }
    void theListMakesTheKind()
    {
        QFETCH(QString, list);
        QFETCH(bool, known);
        QFETCH(int, productId);
        QFETCH(bool, shiny);
        QVERIFY(SimDeviceCatalog::names().contains(QStringLiteral("test-gadget")));
        bool allKnown = false;
        const auto devices = SimDeviceCatalog::createDevices(list, &allKnown);
        QCOMPARE(allKnown, known);
        QCOMPARE(devices.size(), productId ? 1 : 0);
        if (!productId)
            return;
        const auto gadget = std::dynamic_pointer_cast<SimTestGadget>(devices.first());
        QVERIFY(gadget);
        QCOMPARE(int(gadget->productId()), productId);
        QCOMPARE(gadget->shiny, shiny);
        QCOMPARE(SimDeviceCatalog::nameOf(*gadget), QStringLiteral("test-gadget"));
        QCOMPARE(SimDeviceCatalog::keyOf(*gadget),
                 QStringLiteral("test-gadget:%1").arg(productId, 4, 16, QLatin1Char('0')));
        QVERIFY(SimDeviceCatalog::matches(*gadget, QStringLiteral("test-gadget")));
        QVERIFY(!SimDeviceCatalog::matches(*gadget, QStringLiteral("test-gadget:4130")));
        // The catalogue adds a name once.
        SimDeviceCatalog::addKind(kTestGadgetKind);
        QCOMPARE(SimDeviceCatalog::names().count(QStringLiteral("test-gadget")), 1);
    }

    // The control file's lines reach it by its name: unplug and plug bring
    // the same device back, plug makes one the list did not have, off and on
    // reach its power switch; it has no pairing buttons.
    void theControlFileFindsTheKind()
    {
        // The test's own watcher reads the file (the bus starts none), one
        // look at a time.
        SimSessionFixture session(QStringLiteral("kx860 test-gadget"));
        session.start();
        const auto gadget = session.device<SimTestGadget>();
        QVERIFY(gadget && session.isOnBus(gadget));
        SimControlWatcher watcher(session.controlPath());

        appendLine(session.controlPath(), "unplug test-gadget");
        QCOMPARE(watcher.poll(), 1);
        QVERIFY(!session.isOnBus(gadget));
        appendLine(session.controlPath(), "plug test-gadget:7e57");
        QCOMPARE(watcher.poll(), 1);
        QVERIFY(session.isOnBus(gadget));

        appendLine(session.controlPath(), "off test-gadget");
        QCOMPARE(watcher.poll(), 1);
        QVERIFY(!gadget->switchedOn);
        appendLine(session.controlPath(), "on test-gadget");
        QCOMPARE(watcher.poll(), 1);
        QVERIFY(gadget->switchedOn);
        QString message;
        QVERIFY(!SimControl::execute(QStringLiteral("pair test-gadget"), &message));
        QCOMPARE(message, QStringLiteral("no mouse test-gadget"));

        appendLine(session.controlPath(), "plug test-gadget:beef:shiny");
        QCOMPARE(watcher.poll(), 1);
        const auto second = session.device<SimTestGadget>(1);
        QVERIFY(second && session.isOnBus(second));
        QCOMPARE(second->productId(), USHORT(0xbeef));
        QVERIFY(second->shiny);
        // The kx860 beside it is reached as ever.
        QVERIFY(SimControl::execute(QStringLiteral("off kx860")));
    }

    // The state file keeps its memory under its name and product id, and a
    // second start finds it as the first left it.
    void theStateFileFindsTheKind()
    {
        SimSessionFixture session(QStringLiteral("test-gadget kx860 test-gadget:beef"));
        session.start();
        session.device<SimTestGadget>(0)->counter = 17;
        session.device<SimTestGadget>(1)->counter = 23;
        session.end();

        QStringList keys;
        for (const QJsonValue& entry : stateEntries(session.statePath()))
            keys << entry.toObject().value("device").toString();
        QCOMPARE(keys, (QStringList{"test-gadget:7e57", "kx860:4130", "test-gadget:beef"}));

        session.start();
        QCOMPARE(session.device<SimTestGadget>(0)->counter, 17);
        QCOMPARE(session.device<SimTestGadget>(1)->counter, 23);
    }
};

QTEST_GUILESS_MAIN(TstSimKinds)
#include "tst_simkinds.moc"
