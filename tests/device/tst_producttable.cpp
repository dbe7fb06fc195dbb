// The product table against everything that reads it and against the
// simulated devices, which keep their own copies of their ids: a row missing,
// added or changed in one place and not the other fails here.
#include "CheckDevice.h"
#include "DeviceTable.h"
#include "MouseModels.h"
#include "ProductTable.h"
#include "SimDeviceCatalog.h"
#include "SimKx810Mouse.h"
#include "SimKx860Mouse.h"
#include "SimKx860Receiver.h"

#include <QtTest>

namespace {
QString hex(int pid)
{
    return QString::number(pid, 16);
}

// The simulated device kind that answers a row's product id.
QString simulatedKind(const ProductRow& row)
{
    switch (row.family) {
    case DeviceFamily::Kx860:
        return row.wireless ? QStringLiteral("kx860-receiver") : QStringLiteral("kx860");
    case DeviceFamily::Kx810:
        return QStringLiteral("kx810");
    case DeviceFamily::Kx530:
        return QStringLiteral("kx530");
    }
    return QString();
}

// The mouse type a simulated device of that id has; 0 when none simulates it.
int simulatedMouseType(int pid)
{
    const USHORT id = USHORT(pid);
    if (const USHORT mouse = SimKx860Receiver::mouseProductIdOf(id))
        return SimKx860Mouse::mouseTypeOf(mouse);
    if (SimKx860Mouse::isMouseProductId(id))
        return SimKx860Mouse::mouseTypeOf(id);
    if (SimKx810Mouse::isMouseProductId(id))
        return SimKx810Mouse::mouseTypeOf(id);
    return 0;
}
} // namespace

class TstProductTable : public QObject
{
    Q_OBJECT
private slots:
    void productIdsAreUnique()
    {
        QSet<int> seen;
        for (const ProductRow& row : ProductTable::rows()) {
            QVERIFY2(!seen.contains(row.productId), qPrintable(hex(row.productId)));
            seen.insert(row.productId);
        }
        QCOMPARE(seen.size(), 21);
    }

    // A few rows written out, so that the table itself cannot drift unseen.
    void theProductAndItsNeighbours_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("wireless");
        QTest::addColumn<int>("mouse");
        QTest::addColumn<int>("receiver");
        QTest::newRow("QZR07 on its cable") << 0x4130 << 11 << false << 0x4130 << 0x1804;
        QTest::newRow("QZR07 receiver") << 0x1804 << 11 << true << 0x4130 << 0x1804;
        QTest::newRow("KX560 receiver") << 0x4133 << 12 << true << 0x4132 << 0x4133;
        QTest::newRow("KX810") << 0x4122 << 3 << false << 0x4122 << 0;
        QTest::newRow("KX530") << 0x4161 << 13 << false << 0x4161 << 0;
    }
    void theProductAndItsNeighbours()
    {
        QFETCH(int, pid);
        const ProductRow* row = ProductTable::find(quint16(pid));
        QVERIFY(row);
        QTEST(row->mouseType, "type");
        QTEST(row->wireless, "wireless");
        QTEST(int(row->mouseProductId), "mouse");
        QTEST(int(row->receiverProductId), "receiver");
        QCOMPARE(ProductTable::wiredMouseOf(ProductTable::kProductMouseType)->productId,
                 quint16(0x4130));
    }

    void idsOfNoProduct()
    {
        // The update mode, the boot loader and other ids are no products.
        for (int pid : {0x3000, 0x1022, 0x0000, 0x4131, 0xFFFF}) {
            QVERIFY2(!ProductTable::find(quint16(pid)), qPrintable(hex(pid)));
            QVERIFY2(!DeviceTable::find(USHORT(pid)), qPrintable(hex(pid)));
            QVERIFY2(!isWirelessPid(quint32(pid)), qPrintable(hex(pid)));
        }
        QCOMPARE(ProductTable::deviceIdString(0x413a), QStringLiteral("VID_3F7C&PID_413a"));
    }

    void everyRow_data()
    {
        QTest::addColumn<int>("pid");
        for (const ProductRow& row : ProductTable::rows())
            QTest::newRow(qPrintable(hex(row.productId))) << int(row.productId);
    }

    // The device table opens exactly the rows of the product table.
    void deviceTableReadsTheRow_data() { everyRow_data(); }
    void deviceTableReadsTheRow()
    {
        QFETCH(int, pid);
        const ProductRow& product = *ProductTable::find(quint16(pid));
        const DeviceTableRow* row = DeviceTable::find(USHORT(pid));
        QVERIFY(row);
        QCOMPARE(row->mouseType, product.mouseType);
        QCOMPARE(row->family, product.family);
        QCOMPARE(row->wireless, product.wireless);
        QCOMPARE(DeviceTable::isReceiver(USHORT(pid)), product.wireless);
        QCOMPARE(int(DeviceTable::receiverMouseProductId(USHORT(pid))),
                 product.wireless ? int(product.mouseProductId) : 0);
        if (product.family == DeviceFamily::Kx860) {
            // The driver finds the mouse and its receiver by these strings.
            QVERIFY(row->mouseId.endsWith(hex(product.mouseProductId).rightJustified(4, '0')));
            QVERIFY(row->receiverId.endsWith(hex(product.receiverProductId)));
            QVERIFY(row->mouseId.startsWith(QStringLiteral("VID_3F7C&PID_")));
        } else {
            QVERIFY(row->mouseId.isEmpty() && row->receiverId.isEmpty());
        }
        QCOMPARE(DeviceTable::rows().size(), ProductTable::rows().size());
    }

    void wirelessIdsAreTheReceivers_data() { everyRow_data(); }
    void wirelessIdsAreTheReceivers()
    {
        QFETCH(int, pid);
        const bool wireless = ProductTable::find(quint16(pid))->wireless;
        QCOMPARE(isWirelessPid(quint32(pid)), wireless);
        // Only the low 16 bits count.
        QCOMPARE(isWirelessPid(0x50000u | quint32(pid)), wireless);
    }

    // The model functions and the family agree: a capability is asked of
    // them, so they must describe the same mice as the table's family.
    void familiesAgreeWithTheModelFunctions_data() { everyRow_data(); }
    void familiesAgreeWithTheModelFunctions()
    {
        QFETCH(int, pid);
        const ProductRow& row = *ProductTable::find(quint16(pid));
        QCOMPARE(isTalvoMouse(row.mouseType), row.family == DeviceFamily::Kx860);
        if (isKX810(row.mouseType) || isKX410Series(row.mouseType) || isKW640(row.mouseType))
            QCOMPARE(row.family, DeviceFamily::Kx810);
        if (isKX560Series(row.mouseType) || isKX860Series(row.mouseType))
            QCOMPARE(row.family, DeviceFamily::Kx860);
        // Only KX860-family models have a receiver, and theirs pair both ways.
        QCOMPARE(row.receiverProductId != 0, row.family == DeviceFamily::Kx860);
        if (row.receiverProductId) {
            QCOMPARE(ProductTable::receiverOf(row.mouseType)->productId, row.receiverProductId);
            QCOMPARE(ProductTable::wiredMouseOf(row.mouseType)->productId, row.mouseProductId);
        }
    }

    // Presence polling: the ids it looks for from the start are the update
    // mode, the boot loader and rows of the table; the boot loader's version
    // names exactly the wired-only models.
    void presencePollingReadsTheTable()
    {
        const QList<int> known = CheckDevice().knownIds();
        QCOMPARE(known.mid(0, 2),
                 (QList<int>{CheckDevice::kUpdateModeId, CheckDevice::kBootLoaderId}));
        for (int pid : known.mid(2)) {
            const ProductRow* row = ProductTable::find(quint16(pid));
            QVERIFY2(row, qPrintable(hex(pid)));
            QCOMPARE(row->mouseType, ProductTable::kProductMouseType);
        }
        QCOMPARE(CheckDevice::kVendorId, int(ProductTable::kVendorId));
        for (const ProductRow& row : ProductTable::rows()) {
            const int expected = row.family == DeviceFamily::Kx860 ? 0 : row.mouseType;
            QCOMPARE(CheckDevice::BootloaderVersionToMouseType(row.productId), expected);
        }
        QCOMPARE(CheckDevice::BootloaderVersionToMouseType(0x4131), 0);
    }

    // The firmware transfer finds the mouse by its model key.
    void firmwareDeviceIdsByModelKey_data()
    {
        QTest::addColumn<QString>("modelKey");
        QTest::addColumn<QString>("deviceId");
        QTest::newRow("kx860") << "kx860"
                               << "VID_3F7C&PID_4130";
        QTest::newRow("kx560") << "kx560"
                               << "VID_3F7C&PID_4132";
        QTest::newRow("kx860c") << "kx860c"
                                << "VID_3F7C&PID_4137";
        QTest::newRow("kx860q") << "kx860q"
                                << "VID_3F7C&PID_4138";
        QTest::newRow("kx560q") << "kx560q"
                                << "VID_3F7C&PID_413a";
        QTest::newRow("kx560c") << "kx560c"
                                << "VID_3F7C&PID_4139";
        QTest::newRow("kx860eu") << "kx860eu"
                                 << "VID_3F7C&PID_413b";
        QTest::newRow("capitals") << "KX860"
                                  << "";
        QTest::newRow("a KX810-family key") << "kx810"
                                            << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void firmwareDeviceIdsByModelKey()
    {
        QFETCH(QString, modelKey);
        QTEST(ProductTable::firmwareDeviceId(modelKey), "deviceId");
        QCOMPARE(ProductTable::firmwareUpdateModeDeviceId(), QStringLiteral("VID_3F7C&PID_3000"));
    }

    // Each row is answered by a simulated device of the same type, which a
    // receiver pairs with the row's mouse.
    void simulatedDevicesAnswerEveryRow_data() { everyRow_data(); }
    void simulatedDevicesAnswerEveryRow()
    {
        QFETCH(int, pid);
        const ProductRow& row = *ProductTable::find(quint16(pid));
        bool allKnown = false;
        const auto devices = SimDeviceCatalog::createDevices(
            simulatedKind(row) + QLatin1Char(':') + hex(pid), &allKnown);
        QVERIFY(allKnown);
        QCOMPARE(devices.size(), 1);
        QCOMPARE(devices.first()->vendorId(), USHORT(ProductTable::kVendorId));
        QCOMPARE(devices.first()->productId(), USHORT(pid));
        QCOMPARE(simulatedMouseType(pid), row.mouseType);
        if (row.wireless)
            QCOMPARE(SimKx860Receiver::mouseProductIdOf(USHORT(pid)), USHORT(row.mouseProductId));
    }

    // And no simulated device has an id the table lacks.
    void everySimulatedIdIsARow()
    {
        for (int pid = 0; pid <= 0xFFFF; ++pid) {
            if (simulatedMouseType(pid))
                QVERIFY2(ProductTable::find(quint16(pid)), qPrintable(hex(pid)));
        }
    }
};

QTEST_GUILESS_MAIN(TstProductTable)
#include "tst_producttable.moc"
