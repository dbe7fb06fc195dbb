/*
 * Checks the device table row by row and as a whole. A data function lists the expected row for
 * each product id, and its test looks the id up and compares the fields. Two further tests pin the
 * table's size, some ids it must not hold, and the step from a receiver to its mouse. The expected
 * values are written out here, so a change to the table needs the same change in these lists.
 */
#include "DeviceTable.h"

#include <QtTest>

// QTest stores the family column as a QVariant, so the enum has to be declared to the meta-type
// system before its first use.
Q_DECLARE_METATYPE(DeviceFamily)

class TstDeviceTable : public QObject
{
    Q_OBJECT
private slots:
    void rowOfEveryProductId_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("type");
        QTest::addColumn<DeviceFamily>("family");
        QTest::addColumn<bool>("wireless");
        QTest::addColumn<QString>("mouseId");
        QTest::addColumn<QString>("receiverId");
        const DeviceFamily k860 = DeviceFamily::Kx860;
        struct Pair
        {
            int receiver, mouse, type;
            const char* mouseId;
            const char* receiverId;
        };
        // One pair gives two rows that differ only in id and wireless flag: 0x1804 and 0x4130 both
        // expect type 11 and both id strings. The ids follow no order, as receiver 0x4133 is above
        // its mouse 0x4132.
        const Pair pairs[] = {{0x1804, 0x4130, 11, "VID_3F7C&PID_4130", "VID_3F7C&PID_1804"},
                              {0x180a, 0x4137, 9, "VID_3F7C&PID_4137", "VID_3F7C&PID_180a"},
                              {0x180b, 0x4138, 10, "VID_3F7C&PID_4138", "VID_3F7C&PID_180b"},
                              {0x180c, 0x4139, 7, "VID_3F7C&PID_4139", "VID_3F7C&PID_180c"},
                              {0x180d, 0x413a, 8, "VID_3F7C&PID_413a", "VID_3F7C&PID_180d"},
                              {0x180f, 0x413b, 14, "VID_3F7C&PID_413b", "VID_3F7C&PID_180f"},
                              {0x4133, 0x4132, 12, "VID_3F7C&PID_4132", "VID_3F7C&PID_4133"}};
        for (const Pair& p : pairs) {
            QTest::addRow("%04x", p.receiver) << p.receiver << p.type << k860 << true
                                              << QString(p.mouseId) << QString(p.receiverId);
            QTest::addRow("%04x", p.mouse) << p.mouse << p.type << k860 << false
                                           << QString(p.mouseId) << QString(p.receiverId);
        }
        const struct
        {
            int pid, type;
            DeviceFamily family;
        } wired[] = {{0x4123, 2, DeviceFamily::Kx810}, {0x4122, 3, DeviceFamily::Kx810},
                     {0x4126, 4, DeviceFamily::Kx810}, {0x4124, 5, DeviceFamily::Kx810},
                     {0x4118, 6, DeviceFamily::Kx810}, {0x4162, 18, DeviceFamily::Kx810},
                     {0x4161, 13, DeviceFamily::Kx530}};
        // These mice have no receiver, so both id strings are expected empty; QString compares
        // null and empty as equal.
        for (const auto& w : wired)
            QTest::addRow("%04x", w.pid)
                << w.pid << w.type << w.family << false << QString() << QString();
    }
    void rowOfEveryProductId()
    {
        QFETCH(int, pid);
        const DeviceTableRow* row = DeviceTable::find(USHORT(pid));
        // Ends the test on a null row, before the lines below dereference it.
        QVERIFY(row);
        // QTEST reads the column as the type of its first argument, so column and field types must
        // match exactly.
        QTEST(row->mouseType, "type");
        QTEST(row->family, "family");
        QTEST(row->wireless, "wireless");
        QTEST(row->mouseId, "mouseId");
        QTEST(row->receiverId, "receiverId");
        QCOMPARE(DeviceTable::isReceiver(USHORT(pid)), row->wireless);
    }

    void tableHoldsExactlyTheKnownDevices()
    {
        // Seven pairs of two ids plus seven wired mice: 7 * 2 + 7 = 21.
        QCOMPARE(DeviceTable::rows().size(), 21);
        // The update-mode id, the boot loader and other makers' ids are no devices.
        for (int pid : {0x3000, 0x1022, 0x0000, 0x4131, 0xFFFF})
            QVERIFY2(!DeviceTable::find(USHORT(pid)), qPrintable(QString::number(pid, 16)));
    }

    void receiverToMouse()
    {
        const QList<QPair<int, int>> pairs = {{0x1804, 0x4130}, {0x180a, 0x4137}, {0x180b, 0x4138},
                                              {0x180c, 0x4139}, {0x180d, 0x413a}, {0x180f, 0x413b},
                                              {0x4133, 0x4132}};
        for (const auto& p : pairs)
            QCOMPARE(int(DeviceTable::receiverMouseProductId(USHORT(p.first))), p.second);
        // Zero is the answer for an id that is no receiver, whether that mouse has one (0x4130) or
        // not (0x4122).
        QCOMPARE(int(DeviceTable::receiverMouseProductId(0x4130)), 0);
        QCOMPARE(int(DeviceTable::receiverMouseProductId(0x4122)), 0);
    }
};

QTEST_GUILESS_MAIN(TstDeviceTable)
#include "tst_devicetable.moc"
