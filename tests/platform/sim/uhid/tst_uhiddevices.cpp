// The simulated devices as qzr07-sim-uhid presents them to the kernel: the
// report descriptor of every kind of device in the catalogue describes
// exactly the collections, report ids and lengths the simulated bus lists,
// and each request the kernel hands on reaches the collection that holds
// its report id. (The kernel's side runs in the virtual-machine test.)
#include "CollectionSummary.h"
#include "HidReportDescriptor.h"
#include "SimDeviceCatalog.h"
#include "UhidDescriptor.h"
#include "UhidDevice.h"

#include <QTemporaryDir>
#include <QtTest>
#include <linux/uhid.h>

namespace {
std::shared_ptr<SimHidDevice> deviceOf(const QString& entry)
{
    bool known = false;
    const auto devices = SimDeviceCatalog::createDevices(entry, &known);
    return known && devices.size() == 1 ? devices.first() : nullptr;
}

} // namespace

class TstUhidDevices : public QObject
{
    Q_OBJECT
private slots:
    void catalogueEntries_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("collections"); // as the kernel will see them
        const QString pointer = "0001:0002 in 8 [1] out 0 [] feature 0 []";
        QTest::newRow("QZR07, numbered") << "kx860" << QStringList{
            pointer, "ff00:000e in 32 [ba] out 32 [ba] feature 0 []"};
        QTest::newRow("QZR07, unnumbered") << "kx860:unnumbered" << QStringList{
            "0001:0002 in 8 [0] out 0 [] feature 0 []",
            "ff00:000e in 32 [0] out 32 [0] feature 0 []"};
        QTest::newRow("receiver") << "kx860-receiver" << QStringList{
            pointer, "ff00:000e in 32 [ba] out 32 [ba] feature 0 []"};
        QTest::newRow("boot loader") << "kx860-bootloader" << QStringList{
            "ff00:0001 in 65 [0] out 65 [0] feature 0 []"};
        const QStringList kx810{"0001:0002 in 8 [0] out 0 [] feature 0 []",
                                "ff00:0001 in 0 [] out 0 [] feature 6 [4 5]",
                                "ff00:0001 in 0 [] out 0 [] feature 1032 [6]"};
        QTest::newRow("KX810") << "kx810" << kx810;
        QTest::newRow("KX530") << "kx530" << kx810;
    }
    void catalogueEntries()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, collections);
        const auto device = deviceOf(entry);
        QVERIFY(device);
        const QByteArray descriptor = UhidDescriptor::forDevice(*device);
        QVERIFY(descriptor.size() > 0 && descriptor.size() <= HID_MAX_DESCRIPTOR_SIZE);
        // What the kernel (and the hidraw backend) read from the descriptor
        // is what the simulated bus lists.
        QCOMPARE(summary(HidReportDescriptor::topLevelCollections(descriptor)), collections);
        QCOMPARE(summary(device->collections()), collections);
    }

    // The pointer collection written for a device declared by its
    // collections is an ordinary mouse: buttons, X, Y and the wheel.
    void theWrittenPointerCollectionIsAMouse()
    {
        const auto device = deviceOf("kx810");
        QVERIFY(device);
        QVERIFY(device->reportDescriptor().isEmpty());
        const QByteArray d = UhidDescriptor::forDevice(*device);
        QVERIFY(d.startsWith(QByteArray::fromHex("05010902a101")));  // Generic Desktop, Mouse
        QVERIFY(d.contains(QByteArray::fromHex("0509190129081500250175019508")));
        QVERIFY(d.contains(QByteArray::fromHex("09300931")));         // X, Y
        QVERIFY(d.contains(QByteArray::fromHex("0938")));             // Wheel
        QVERIFY(d.contains(QByteArray::fromHex("85060903150026ff007508960704b102"))); // id 6, 1031 bytes
    }

    void requestsReachTheCollectionOfTheirReportId_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("reportId");
        QTest::addColumn<int>("collection");
        QTest::newRow("QZR07 output ba") << "kx860" << int(UHID_OUTPUT_REPORT) << 0xBA << 1;
        QTest::newRow("QZR07 input ba") << "kx860" << int(UHID_INPUT_REPORT) << 0xBA << 1;
        QTest::newRow("QZR07 pointer input") << "kx860" << int(UHID_INPUT_REPORT) << 1 << 0;
        QTest::newRow("QZR07 feature: none") << "kx860" << int(UHID_FEATURE_REPORT) << 0xBA << -1;
        QTest::newRow("QZR07 input of no id") << "kx860" << int(UHID_INPUT_REPORT) << 7 << -1;
        // Unnumbered: the first byte is data ([0xBA, target, ...]); of the
        // two unnumbered input reports the vendor one is asked for.
        QTest::newRow("unnumbered output") << "kx860:unnumbered" << int(UHID_OUTPUT_REPORT) << 0xBA << 1;
        QTest::newRow("unnumbered input") << "kx860:unnumbered" << int(UHID_INPUT_REPORT) << 0 << 1;
        QTest::newRow("boot loader output") << "kx860-bootloader" << int(UHID_OUTPUT_REPORT) << 0 << 0;
        QTest::newRow("KX810 short 5") << "kx810" << int(UHID_FEATURE_REPORT) << 5 << 1;
        QTest::newRow("KX810 short 4") << "kx810" << int(UHID_FEATURE_REPORT) << 4 << 1;
        QTest::newRow("KX810 long 6") << "kx810" << int(UHID_FEATURE_REPORT) << 6 << 2;
        QTest::newRow("KX810 feature 9") << "kx810" << int(UHID_FEATURE_REPORT) << 9 << -1;
        QTest::newRow("KX810 output") << "kx810" << int(UHID_OUTPUT_REPORT) << 5 << -1;
    }
    void requestsReachTheCollectionOfTheirReportId()
    {
        QFETCH(QString, entry);
        QFETCH(int, type);
        QFETCH(int, reportId);
        QFETCH(int, collection);
        const auto device = deviceOf(entry);
        QVERIFY(device);
        QCOMPARE(UhidDevice::collectionFor(*device, type, reportId), collection);
    }

    void aNodeThatCannotBeOpenedSaysWhy()
    {
        QTemporaryDir dir;
        const auto device = deviceOf("kx860");
        QVERIFY(device);
        UhidDevice node(device, dir.filePath("no-uhid"));
        QVERIFY(!node.isOpen());
        QVERIFY2(node.error().contains("no-uhid"), qPrintable(node.error()));
        QVERIFY(!node.service());
    }
};

QTEST_GUILESS_MAIN(TstUhidDevices)
#include "tst_uhiddevices.moc"
