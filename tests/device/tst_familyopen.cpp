// Opening each family's simulated mouse through the device table with the
// real managers and drivers.
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "SignalLog.h"
#include "SimBusFixture.h"
#include "SimHidBus.h"
#include "SimKx810Mouse.h"
#include "SimKx860Mouse.h"
#include "SimKx860Receiver.h"
#include "SimLookalikeDevice.h"
#include "USBDriver860.h"
#include "WarningType.h"

#include <QtTest>
#include <memory>

namespace {
// A Qt message handler is a plain function that can hold no state of its own, so the lines it
// keeps live here. They outlast a data row, and the test that reads them empties the list first.
QStringList s_logged;
void keepLog(QtMsgType, const QMessageLogContext&, const QString& text)
{
    s_logged << text;
}
} // namespace

class TstFamilyOpen : public QObject
{
    Q_OBJECT
private slots:
    // QtTest runs this before each data row, not just once per test function, so a model set by
    // one row's open can't leak into the next.
    void init() { CurrentMouseType = 0; }
    void cleanup() { CurrentMouseType = 0; }

    void opensThroughTheTable_data()
    {
        QTest::addColumn<int>("pid");
        // Compared as a whole string with the first logged result; the last number is 1 in the two
        // receiver rows and 0 in the others.
        QTest::addColumn<QString>("result");
        QTest::newRow("QZR07 on its cable") << 0x4130 << "result 1 11 0";
        QTest::newRow("QZR07 receiver") << 0x1804 << "result 1 11 1";
        QTest::newRow("KX860Q receiver") << 0x180b << "result 1 10 1";
        QTest::newRow("KX560 on its cable") << 0x4132 << "result 1 12 0";
        QTest::newRow("KX810 family") << 0x4122 << "result 1 3 0";
        QTest::newRow("KX530") << 0x4161 << "result 1 13 0";
    }
    void opensThroughTheTable()
    {
        QFETCH(int, pid);
        // Declared before the controller, so it is destroyed after it: the controller goes while
        // the bus still stands.
        SimBusFixture bus;
        const USHORT id = USHORT(pid);
        // The id picks the simulated device. An id that neither KX860 helper claims falls through
        // to the KX810 simulation.
        if (SimKx860Mouse::isMouseProductId(id)) {
            SimHidBus::instance().plug(std::make_shared<SimKx860Mouse>(id));
        } else if (SimKx860Receiver::mouseProductIdOf(id)) {
            // Only the receiver is plugged; the mouse behind it is not on the bus itself, so the
            // open has to go through the receiver.
            auto mouse = std::make_shared<SimKx860Mouse>(SimKx860Receiver::mouseProductIdOf(id));
            SimHidBus::instance().plug(std::make_shared<SimKx860Receiver>(id, mouse));
        } else {
            SimHidBus::instance().plug(std::make_shared<SimKx810Mouse>(id));
        }
        DCDataHandle controller;
        SignalLog log(&controller);
        controller.slot_OpenDevice(id, 0x3F7C);
        // With no result logged, value(0) gives an empty string and the row fails instead of
        // reading past the list.
        QTEST(log.matching("result").value(0), "result");
        QVERIFY(!log.matching("warning").contains("warning 32"));
        QCOMPARE(log.count("show"), log.count("end"));
        QCOMPARE(controller.hasReceiver(), controller.isWireless());
        QCOMPARE(controller.openProductId(), id);

        // The program's model is the one the manager was made for; the
        // manager and its driver read only theirs: with the program's model
        // gone they still take the mouse's profile as their model's.
        const int type = controller.manager()->mouseType();
        // A type of 0 would make the clearing below change nothing, and the read after it would
        // prove nothing.
        QVERIFY(type != 0);
        QCOMPARE(CurrentMouseType.load(), type);
        CurrentMouseType = 0;
        // A fresh log, so the check below sees what the second read emits and not the open's
        // entries.
        SignalLog again(&controller);
        controller.slot_GetProfileFromMouse();
        QVERIFY(!again.matching("warning").contains("warning 32"));
        QCOMPARE(controller.manager()->mouseType(), type);
    }

    // A device found by a mouse's ids that lacks what the family's driver
    // speaks is named as such: its notice (not "no mouse", nor "not
    // responding") and one log line with its collections and what it
    // lacks. Both families, both kinds of look-alike.
    void aDeviceWithoutTheProtocolsCollectionsIsNamed_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("kind");
        // A part of the logged line, matched with contains, which is why some rows stop inside an
        // open bracket.
        QTest::addColumn<QString>("lacks");
        using K = SimLookalikeDevice::Kind;
        QTest::newRow("QZR07 ids, no vendor collection")
            << 0x4130 << int(K::NoVendorCollection) << "the vendor collection (usage ff00:000e";
        QTest::newRow("QZR07 ids, 65-byte reports")
            << 0x4130 << int(K::WrongReportSizes)
            << "the device's has output reports of 65 bytes, not 32";
        QTest::newRow("KX810 ids, no vendor collection")
            << 0x4122 << int(K::NoVendorCollection) << "the command collection (usage ff00:0001";
        QTest::newRow("KX810 ids, 65-byte reports")
            << 0x4122 << int(K::WrongReportSizes)
            << "the device's has feature reports of 65 bytes, not 6";
    }
    void aDeviceWithoutTheProtocolsCollectionsIsNamed()
    {
        QFETCH(int, pid);
        QFETCH(int, kind);
        QFETCH(QString, lacks);
        SimBusFixture bus;
        SimHidBus::instance().plug(std::make_shared<SimLookalikeDevice>(
            0x3F7C, USHORT(pid), SimLookalikeDevice::Kind(kind), pid == 0x4122));
        DCDataHandle controller;
        SignalLog log(&controller);
        // Without this the second row would still hold the first row's line and count 2 where 1 is
        // expected.
        s_logged.clear();
        QLoggingCategory::setFilterRules(QStringLiteral("default.debug=true"));
        const QtMessageHandler before = qInstallMessageHandler(keepLog);
        controller.slot_OpenDevice(USHORT(pid), 0x3F7C);
        // Put back before the checks: a failing QCOMPARE or QVERIFY returns at once and would
        // leave keepLog installed for later tests.
        qInstallMessageHandler(before);
        QLoggingCategory::setFilterRules(QString());
        // The whole list is compared, so an extra warning beside the expected one fails too.
        QCOMPARE(log.matching("warning"),
                 QStringList{QStringLiteral("warning %1").arg(int(Warning::DeviceNotUsable))});
        QVERIFY(log.matching("result").value(0).startsWith(QStringLiteral("result 0")));
        const QStringList lines =
            s_logged.filter(QStringLiteral("is not a device this program can use"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(lacks), qPrintable(lines[0]));
        QVERIFY2(lines[0].contains(QStringLiteral("usage 0001:0002 input 5")),
                 qPrintable(lines[0]));
    }

    void aSecondOpenReplacesTheFirstDevice()
    {
        SimBusFixture bus;
        auto mouse = std::make_shared<SimKx860Mouse>(0x4130);
        SimHidBus::instance().plug(mouse);
        // Both devices share one mouse and stay plugged together, so the first is replaced because
        // of the second open and not because it vanished from the bus.
        SimHidBus::instance().plug(std::make_shared<SimKx860Receiver>(0x1804, mouse));
        DCDataHandle controller;
        controller.slot_OpenDevice(0x4130, 0x3F7C);
        // A QPointer turns null when its object is destroyed, so it shows the manager's end
        // without owning it.
        QPointer<USBDriverManger> first = controller.manager();
        QVERIFY(first);
        QVERIFY(!controller.hasReceiver());
        controller.slot_OpenDevice(0x1804, 0x3F7C);
        QVERIFY(!first); // the first manager and its driver are gone
        QVERIFY(controller.manager());
        QVERIFY(controller.hasReceiver());
        QVERIFY(controller.isWireless());
    }
};

QTEST_GUILESS_MAIN(TstFamilyOpen)
#include "tst_familyopen.moc"
