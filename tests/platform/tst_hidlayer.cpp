/*
 * Tests the HID layer from report descriptor parsing up to opening, reading, writing, tracing and
 * cancelling, for the most part against simulated devices on one shared bus. A typical test plugs
 * a device into SimHidBus, finds it through HidSystem or HidLink, opens a handle and moves reports
 * over it. The backend mode, the bus and the trace file are shared by the tests, so init() sets
 * them back before each one. Where device time is measured, a VirtualClockScope stands first, so
 * that waits cost no real time. The hidraw tests build their sysfs and device folders in temporary
 * directories and need no hardware.
 */
#include "DeviceClock.h"
#include "HidAction.h"
#include "HidCancel.h"
#include "HidLink.h"
#include "HidListingCache.h"
#include "HidReportDescriptor.h"
#include "HidSystem.h"
#include "HidTrace.h"
#include "HidrawBackend.h"
#include "HidrawChangeSource.h"
#include "SimBusChangeSource.h"
#include "SimDeviceCatalog.h"
#include "SimHidBus.h"
#include "SimKx810Mouse.h"
#include "SimKx860Mouse.h"
#include "SimKx860Receiver.h"
#include "SimLookalikeDevice.h"
#include "TestAppDir.h"

#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <atomic>

#include <fcntl.h>
#include <unistd.h>

namespace {
// A device of its own kind: one vendor collection with a 9-byte interrupt-in
// report, so that the interrupt read and the queue can be seen.
class EchoDevice : public SimHidDevice
{
public:
    // Input and output reports are 9 bytes, the feature report with id 5 is 6 bytes; these lengths
    // count the report id byte. The buffers in interruptReadWaitsInDeviceTime() are sized to
    // match.
    EchoDevice()
        : SimHidDevice(0x0603, 0x1022, 0x4122, QStringLiteral("Echo"),
                       {SimCollection{0xFF00, 0x0001, 9, 9, 6, {5}}})
    {
    }

protected:
    HidError onOutputReport(int collection, const QByteArray& report) override
    {
        // The bytes written come back unchanged as the next input report, so a test fills the
        // queue simply by writing.
        queueInputReportLocked(collection, report);
        return HidError::None;
    }
    HidError onGetFeature(int, QByteArray& report) override
    {
        // Six bytes: the report id 5, then 1 to 5. The value at index 5 is therefore 5, which the
        // caller can tell from the zero it had there before.
        report = QByteArray::fromHex("050102030405");
        return HidError::None;
    }
};

// Items such as the report size (75 08) hold until they are set again, so the output and feature
// items of the second collection are still 8 bits wide. Counts of two bytes are little-endian: 96
// 07 04 is 0x0407, or 1031. With the report id byte added, the parsed lengths become 4 + 1 = 5, 31
// + 1 = 32 and 1031 + 1 = 1032.
QByteArray pieceOfDescriptor()
{
    // Two top-level collections: a mouse (one 4-byte input report without an
    // id) and a vendor collection with report id 0xBA (31 bytes in and out)
    // and two feature reports (id 5: 5 bytes, id 6: 1031 bytes).
    return QByteArray::fromHex("05010902a101"     // usage page 1, usage 2, collection
                               "750895048102"     // 8 bits x 4, input
                               "c0"               // end collection
                               "0600ff090ea101"   // usage page ff00, usage 0e, collection
                               "85ba7508951f8102" // report id ba, 8 x 31, input
                               "951f9102"         // 8 x 31, output
                               "85059505b102"     // report id 5, 8 x 5, feature
                               "8506960704b102"   // report id 6, 8 x 1031, feature
                               "c0");
}

// A backend whose fingerprint the test sets, counting its listings.
class CountingBackend : public HidBackend
{
public:
    QString name() const override { return QStringLiteral("count"); }
    QList<HidDeviceInfo> enumerate() override
    {
        // The product id carries the number of the listing, so a test sees from the result alone
        // whether it got a kept list or a new one.
        ++listings;
        HidDeviceInfo info;
        info.productId = USHORT(listings);
        return {info};
    }
    QByteArray fingerprint() override { return print; }
    std::unique_ptr<HidConnection> connect(const HidDeviceInfo&, HidAccess, HidError*) override
    {
        return nullptr;
    }

    // Any other text stands for a change of devices; an empty one means that the backend cannot
    // tell.
    QByteArray print = "a";
    int listings = 0;
};

// Puts a mouse on the shared bus and hands back the same object, so that the test can later unplug
// it, give it faults or ask what it saw. The bus must have been cleared first for the mouse to be
// the only device; init() does that.
std::shared_ptr<SimKx860Mouse> plugMouse(USHORT pid = 0x4130)
{
    auto mouse = std::make_shared<SimKx860Mouse>(pid);
    SimHidBus::instance().plug(mouse);
    return mouse;
}
} // namespace

// QtTest runs each private slot as a test, except init() and the slots ending in _data, which
// supply the rows for the test of the same name.
class TstHidLayer : public QObject
{
    Q_OBJECT
private slots:
    // QtTest calls this before each test and each data row. A failed check returns from its test
    // at once, skipping any tidying at the end, so the state is set back here and not left to the
    // test before. A test that needs another backend mode sets it after this.
    void init()
    {
        HidSystem::setMode(HidBackendMode::Sim);
        SimHidBus::instance().clear();
        HidTrace::setFile(QString());
    }

    void reportDescriptorGivesEachTopLevelCollection()
    {
        const QList<HidTopLevelCollection> c =
            HidReportDescriptor::topLevelCollections(pieceOfDescriptor());
        QCOMPARE(c.size(), 2);
        QCOMPARE(c[0].usagePage, USHORT(1));
        QCOMPARE(c[0].usage, USHORT(2));
        QCOMPARE(c[0].inputReportLength, USHORT(5)); // 4 bytes and the report id byte
        QCOMPARE(c[0].outputReportLength, USHORT(0));
        // A collection without a report id item is listed with the single id 0, and its reports
        // still count one byte for it.
        QCOMPARE(c[0].inputReportIds, QList<BYTE>{0});
        QCOMPARE(c[1].usagePage, USHORT(0xFF00));
        QCOMPARE(c[1].usage, USHORT(0x0E));
        QCOMPARE(c[1].inputReportLength, USHORT(32));
        QCOMPARE(c[1].outputReportLength, USHORT(32));
        // The longest of the feature reports decides: id 6 gives 1031 + 1, while id 5 would give
        // only 5 + 1.
        QCOMPARE(c[1].featureReportLength, USHORT(1032));
        QCOMPARE(c[1].featureReportIds, (QList<BYTE>{5, 6}));
        QCOMPARE(c[1].inputReportIds, QList<BYTE>{0xBA});
    }

    void truncatedDescriptorKeepsWhatWasComplete()
    {
        const QByteArray whole = pieceOfDescriptor();
        // The last four bytes are 04 b1 02 c0, so the cut falls inside the count 96 07 04 of the
        // second collection. That collection never reaches its end item and is dropped; the mouse
        // collection before it stays.
        QCOMPARE(HidReportDescriptor::topLevelCollections(whole.left(whole.size() - 4)).size(), 1);
        QVERIFY(HidReportDescriptor::topLevelCollections(QByteArray()).isEmpty());
        // In a HID short item the low two bits of the prefix give the data size, and 3 means four
        // bytes. The prefix 0x27 announces four bytes here and none follow, so the parser must
        // stop without reading past the end.
        QVERIFY(HidReportDescriptor::topLevelCollections(QByteArray("\x27", 1)).isEmpty());
    }

    void backendModeFromSetting_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("mode");
        QTest::newRow("empty") << "" << int(HidBackendMode::Real);
        QTest::newRow("real") << "real" << int(HidBackendMode::Real);
        QTest::newRow("sim") << "sim" << int(HidBackendMode::Sim);
        // Both the case and the blanks around the word are ignored.
        QTest::newRow("auto, any case") << " AUTO " << int(HidBackendMode::Auto);
        // An unknown word falls back to the real backend, even when it begins with a known one.
        QTest::newRow("unknown") << "simulated" << int(HidBackendMode::Real);
    }
    void backendModeFromSetting()
    {
        QFETCH(QString, value);
        QFETCH(int, mode);
        QCOMPARE(int(HidSystem::modeFromSetting(value)), mode);
    }

    void realBackendEnumeratesWithoutDevices()
    {
        // No mouse is attached here; whatever hidraw has, the list is
        // well formed and names no simulated device.
        HidSystem::setMode(HidBackendMode::Real);
        // There has to be a simulated device for Real mode to leave out; with an empty bus the
        // check below would prove nothing.
        plugMouse();
        for (const HidDeviceInfo& info : HidSystem::enumerate()) {
            QVERIFY(!info.simulated);
            QCOMPARE(hidPathBackend(info.path), QStringLiteral("hidraw"));
        }
        // A node that cannot be read gives an empty descriptor, and opening its path gives no
        // handle, even though the path itself is well formed.
        QVERIFY(HidrawBackend::readReportDescriptor(QStringLiteral("/dev/hidraw999")).isEmpty());
        QVERIFY(!HidSystem::open(QStringLiteral("hidraw:/dev/hidraw999&VID_3F7C&PID_4130&COL01"),
                                 HidAccess::ReadWrite));
    }

    void autoModeAddsSimulatedDevicesWithoutARealOne()
    {
        HidSystem::setMode(HidBackendMode::Auto);
        plugMouse();
        // The expected result depends on the machine running the test, so the hidraw backend is
        // asked directly first. One supported real device is enough to keep the simulated ones out
        // of the list in Auto mode.
        bool realSupported = false;
        for (const HidDeviceInfo& info : HidrawBackend().enumerate())
            realSupported |= HidSystem::isSupportedDevice(info);
        bool sawSimulated = false;
        for (const HidDeviceInfo& info : HidSystem::enumerate())
            sawSimulated |= info.simulated;
        // Exactly one of the two may hold: with a supported mouse attached no simulated entry
        // appears, without one the plugged mouse does.
        QCOMPARE(sawSimulated, !realSupported);
    }

    void simulatedDevicesListFromSetting_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("allKnown");
        // The product ids expected on the bus, in hexadecimal and in the order of the list.
        QTest::addColumn<QString>("pids");
        QTest::newRow("default mouse") << "kx860" << true << "4130";
        QTest::newRow("mouse and receiver") << "kx860, kx860-receiver" << true << "4130 1804";
        QTest::newRow("other model") << "kx860:413b kx860-receiver:180f" << true << "413b 180f";
        // A bad entry makes the result false but does not undo the good ones: the mouse before it
        // stays plugged.
        QTest::newRow("unknown name") << "kx860,kx999" << false << "4130";
        // An id is checked against the kind of device it is given to, so a receiver's id makes no
        // mouse and the bus stays empty.
        QTest::newRow("receiver id as mouse") << "kx860:1804" << false << "";
        QTest::newRow("bad hex") << "kx860-receiver:zz" << false << "";
    }
    void simulatedDevicesListFromSetting()
    {
        QFETCH(QString, list);
        QFETCH(bool, allKnown);
        QFETCH(QString, pids);
        QCOMPARE(SimHidBus::instance().plugFromList(list), allKnown);
        QStringList seen;
        for (const auto& device : SimHidBus::instance().devices())
            seen << QString::number(device->productId(), 16);
        // QString::number() writes lower-case digits without a prefix, so the rows must spell
        // their ids in the same way.
        QCOMPARE(seen.join(' '), pids);
    }

    void receiverReachesTheMouseOnTheCableOfTheSameList()
    {
        SimHidBus::instance().plugFromList(QStringLiteral("kx860 kx860-receiver"));
        const auto devices = SimHidBus::instance().devices();
        // The devices stand on the bus in the order of the list, so index 0 is the mouse and index
        // 1 the receiver. Each cast gives null if the device is of another type.
        auto mouse = std::dynamic_pointer_cast<SimKx860Mouse>(devices[0]);
        auto receiver = std::dynamic_pointer_cast<SimKx860Receiver>(devices[1]);
        QVERIFY(mouse && receiver);
        // Shared pointers are compared, so this asks for the very same mouse object and not merely
        // one of the same model.
        QCOMPARE(receiver->mouse(), mouse);
        // Alone, a receiver brings a mouse of its own that is not on the bus.
        SimHidBus::instance().clear();
        SimHidBus::instance().plugFromList(QStringLiteral("kx860-receiver:180a"));
        receiver = std::dynamic_pointer_cast<SimKx860Receiver>(SimHidBus::instance().devices()[0]);
        // The receiver's id settles which mouse it brings: 180a comes with a mouse of id 4137.
        QCOMPARE(receiver->mouse()->productId(), USHORT(0x4137));
        QCOMPARE(SimHidBus::instance().devices().size(), 1);
        QVERIFY(SimDeviceCatalog::names().contains(QStringLiteral("kx860-receiver")));
    }

    // "ready" makes a mouse finish its writes without a busy poll; the
    // receiver's word reaches its mouse.
    void readyWordDropsTheBusyPoll_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("busyPolls");
        QTest::newRow("kx860") << "kx860" << 1;
        QTest::newRow("kx860 ready") << "kx860:ready" << 0;
        // The words after a name are split by colons, and an id, a layout and "ready" can be
        // combined.
        QTest::newRow("kx860 ready with id and layout") << "kx860:413b:unnumbered:ready" << 0;
        QTest::newRow("receiver ready") << "kx860-receiver:ready" << 0;
        QTest::newRow("kx810") << "kx810" << 1;
        QTest::newRow("kx810 ready") << "kx810:READY" << 0;
    }
    void readyWordDropsTheBusyPoll()
    {
        QFETCH(QString, list);
        QFETCH(int, busyPolls);
        bool known = false;
        // The catalog only makes the devices; plugging them is up to the caller, and this test has
        // no need of it.
        const auto devices = SimDeviceCatalog::createDevices(list, &known);
        QVERIFY(known);
        // A receiver's own mouse is reached through the receiver and is not an entry of its own,
        // so one name gives one device.
        QCOMPARE(devices.size(), 1);
        std::shared_ptr<SimKx860Mouse> kx860 = std::dynamic_pointer_cast<SimKx860Mouse>(devices[0]);
        // The number of busy polls belongs to the mouse, so for a receiver the mouse behind it is
        // asked.
        if (const auto receiver = std::dynamic_pointer_cast<SimKx860Receiver>(devices[0]))
            kx860 = receiver->mouse();
        const auto kx810 = std::dynamic_pointer_cast<SimKx810Mouse>(devices[0]);
        QVERIFY(kx860 || kx810);
        QCOMPARE(kx860 ? kx860->busyPollsPerWrite() : kx810->busyPollsPerWrite(), busyPolls);
    }

    void everyCollectionIsAnEntryWithIdsInItsPath()
    {
        plugMouse();
        const QList<HidDeviceInfo> list = HidSystem::enumerate();
        // One mouse gives two entries, one for each top-level collection, in the order of its
        // collections; other tests rely on index 1 being the vendor collection.
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[1].usagePage, USHORT(0xFF00));
        QCOMPARE(list[1].usage, USHORT(0x0E));
        QCOMPARE(list[1].inputReportLength, USHORT(32));
        QCOMPARE(list[1].outputReportLength, USHORT(32));
        // Ids are matched without regard to case, here in lower case and below in upper case.
        QVERIFY(hidPathContainsId(list[0].path, QStringLiteral("vid_3f7c&pid_4130")));
        QVERIFY(hidPathContainsId(list[1].path, QStringLiteral("VID_3F7C&PID_4130")));
        // A path has to single out one collection, since HidSystem::open() is given nothing else
        // to choose by.
        QVERIFY(list[0].path != list[1].path);
        // An empty id matches no path, so an id that was not set cannot select some arbitrary
        // device.
        QVERIFY(!hidPathContainsId(list[1].path, QString()));
    }

    void openHidDeviceFindsTheCollectionByUsage()
    {
        plugMouse();
        const QString id = QStringLiteral("VID_3F7C&PID_4130");
        auto handle = HidLink::OpenHidDevice(0xFF00, 0x0E, id);
        QVERIFY(handle);
        QCOMPARE(handle->info().collectionIndex, 1);
        // The usage page, the usage and the id must all match: this call has only the usage wrong,
        // the next one only the id.
        QVERIFY(!HidLink::OpenHidDevice(0xFF00, 0x0F, id));
        QVERIFY(!HidLink::OpenHidDevice(0xFF00, 0x0E, QStringLiteral("VID_3F7C&PID_1804")));
        QVERIFY(HidLink::OpenHidDevice(0, 0, id)); // any collection
        QVERIFY(HidLink::FindHidDevice(id));
        QVERIFY(!HidLink::FindHidDevice(QStringLiteral("VID_3F7C&PID_3000")));
        QVERIFY(HidLink::load());
    }

    void handleChecksAccessAndReportLength()
    {
        plugMouse();
        const QString path = HidSystem::enumerate()[1].path;
        // Byte 0 is the report id, the next two bytes are the command, and the rest of the 32
        // bytes are zero.
        BYTE report[32] = {0xBA, 0xFF, 0xA2};
        auto probe = HidSystem::open(path, HidAccess::Probe);
        QVERIFY(probe);
        QCOMPARE(probe->info().productId, USHORT(0x4130));
        // A probe handle can tell about its device but makes no transfers, so the write fails as
        // on a handle that is not open.
        QVERIFY(!probe->writeOutputReport(report, 32));
        QCOMPARE(probe->lastError(), HidError::NotOpen);
        auto reader = HidSystem::open(path, HidAccess::Read);
        QVERIFY(!reader->writeOutputReport(report, 32));
        auto handle = HidSystem::open(path, HidAccess::ReadWrite);
        // The length must equal the collection's output report length of 32, id byte included; one
        // byte less is refused before the good write that follows.
        QVERIFY(!handle->writeOutputReport(report, 31));
        QCOMPARE(handle->lastError(), HidError::BadLength);
        QVERIFY(handle->writeOutputReport(report, 32));
        // The buffer goes in with the report id in byte 0 and comes back with the answer, which
        // begins with 1. Whoever reads again into the same buffer has to set the id anew first.
        BYTE in[32] = {0xBA};
        QVERIFY(HidLink::GetInputReport(handle.get(), in, 32));
        QCOMPARE(in[0], BYTE(1));
        QVERIFY(!HidLink::GetInputReport(nullptr, in, 32));
        // A well-formed path to a bus number that nobody holds and a path that names no backend
        // both give a null handle.
        QVERIFY(!HidSystem::open(QStringLiteral("sim:99&VID_3F7C&PID_4130&COL02"),
                                 HidAccess::ReadWrite));
        QVERIFY(!HidSystem::open(QStringLiteral("nowhere"), HidAccess::ReadWrite));
    }

    // The poller's listing once a second is kept while the fingerprint
    // stands, made anew when it changes, while a change is young and when
    // the backend gives none.
    void listingIsKeptOnlyWhileItsFingerprintStands()
    {
        CountingBackend backend;
        // The argument is how long a changed fingerprint counts as young. With 0 a list can be
        // reused at the very next call; the second cache below has a value so large that both of
        // its calls list anew.
        HidListingCache settled(0);
        quint64 first = 0;
        quint64 id = 0;
        QCOMPARE(settled.listOf(backend, &first).first().productId, USHORT(1));
        QCOMPARE(settled.listOf(backend, &id).first().productId, USHORT(1));
        QCOMPARE(backend.listings, 1);
        // The first list's id is not zero, so a caller that starts from 0 does not mistake it for
        // a list already scanned.
        QVERIFY(first != 0);
        QCOMPARE(id, first); // the same list: the caller may skip its scan
        backend.print = "b"; // a device came or went
        QCOMPARE(settled.listOf(backend, &id).first().productId, USHORT(2));
        QVERIFY(id != first);
        QCOMPARE(settled.listOf(backend).first().productId, USHORT(2));
        backend.print.clear(); // cannot tell: always listed
        const quint64 before = id;
        settled.listOf(backend, &id);
        QVERIFY(id != before);
        settled.listOf(backend);
        // The count in full: one listing for "a", one for "b", and one for each of the two calls
        // with an empty fingerprint, which makes 4. The repeated calls for "a" and "b" added none.
        QCOMPARE(backend.listings, 4);

        CountingBackend young;
        HidListingCache slow(3600 * 1000);
        slow.listOf(young);
        slow.listOf(young);
        QCOMPARE(young.listings, 2);
    }

    // The simulated bus: another device in the place of one that left is
    // seen at the next listing, however soon.
    void simulatedListingFollowsEveryPlugging()
    {
        auto mouse = plugMouse();
        const QList<HidDeviceInfo> first = HidSystem::enumerate();
        QVERIFY(!first.isEmpty());
        SimHidBus::instance().unplug(mouse);
        QVERIFY(HidSystem::enumerate().isEmpty());
        // The object is the same one as before, so its ids and collections are equal and only the
        // bus number in the path shows that it was plugged in anew.
        SimHidBus::instance().plug(mouse); // again: a new bus number
        const QList<HidDeviceInfo> again = HidSystem::enumerate();
        QCOMPARE(again.size(), first.size());
        QVERIFY(again.first().path != first.first().path);
    }

    // A hidraw node's ids and names, from a sysfs tree laid out as the
    // kernel's: a USB mouse (its USB device names product and release), a
    // device made through uhid (no USB device: its HID name), one on
    // another bus, and nodes that have gone or name no ids (left out).
    void hidrawNodesAreDescribedFromSysfs_data()
    {
        QTest::addColumn<QString>("layout"); // "usb", "uhid", "bluetooth", "gone", "bad id"
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("product");
        QTest::addColumn<int>("version");
        // The release is read as hexadecimal digits: the text 0131 becomes 0x0131.
        QTest::newRow("USB mouse") << "usb" << true << "KX860 Gaming Mouse" << 0x0131;
        QTest::newRow("made through uhid") << "uhid" << true << "Sim Mouse (uhid)" << 0;
        QTest::newRow("bluetooth") << "bluetooth" << true << "Sim Mouse (uhid)" << 0;
        QTest::newRow("gone") << "gone" << false << "" << 0;
        QTest::newRow("no ids") << "bad id" << false << "" << 0;
    }
    void hidrawNodesAreDescribedFromSysfs()
    {
        QFETCH(QString, layout);
        QFETCH(bool, listed);
        QFETCH(QString, product);
        QFETCH(int, version);
        QTemporaryDir sys;
        const QString root = sys.path();
        // The file closes when the lambda returns, so its text is on disk before describeNode()
        // reads it.
        const auto write = [](const QString& path, const QByteArray& text) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        const QString usb = root + "/devices/pci0/usb1/1-1";
        // The HID device folder lies inside a USB interface folder, which lies inside the USB
        // device folder. The product and release files are found by going up from here. All
        // layouts share this tree; those other than "usb" just lack the files at the USB level.
        const QString hid = usb + "/1-1:1.0/0003:3F7C:4130.000A";
        QVERIFY(QDir().mkpath(hid + "/hidraw/hidraw0"));
        QVERIFY(QDir().mkpath(root + "/class/hidraw"));
        const QByteArray bus = layout == QLatin1String("bluetooth") ? "0005" : "0003";
        // HID_ID holds bus, vendor and product in hexadecimal, parted by colons. The "bad id"
        // layout leaves the product out, so the line has two fields and the node is not listed.
        write(hid + "/uevent",
              "DRIVER=hid-generic\nHID_ID=" + bus +
                  (layout == QLatin1String("bad id") ? ":3F7C\n" : ":00003F7C:00004130\n") +
                  "HID_NAME=Sim Mouse (uhid)\nHID_UNIQ=\n");
        if (layout == QLatin1String("usb")) {
            write(usb + "/idVendor", "3f7c\n");
            write(usb + "/bcdDevice", "0131\n");
            write(usb + "/product", "KX860 Gaming Mouse\n");
        }
        // QFile::link() takes the target first and the new link second. The class folder holds a
        // link to the node, as in sysfs, and the node's own "device" link leads back to the folder
        // with the uevent file.
        QVERIFY(QFile::link(hid + "/hidraw/hidraw0", root + "/class/hidraw/hidraw0"));
        QVERIFY(QFile::link(hid, hid + "/hidraw/hidraw0/device"));
        // The link in the class folder stays but now leads nowhere, like a node whose device left
        // after the folder was read.
        if (layout == QLatin1String("gone"))
            QVERIFY(QDir(root + "/devices").removeRecursively());

        HidDeviceInfo info;
        QCOMPARE(HidrawBackend::describeNode(root + "/class/hidraw", "hidraw0", &info), listed);
        // This node was never made. The call is given the same info as the one before, so the
        // checks below also need a failed call to leave the fields as they were.
        QCOMPARE(HidrawBackend::describeNode(root + "/class/hidraw", "hidraw1", &info), false);
        if (!listed)
            return;
        QCOMPARE(info.vendorId, USHORT(0x3F7C));
        QCOMPARE(info.productId, USHORT(0x4130));
        QCOMPARE(info.productString, product);
        QCOMPARE(int(info.versionNumber), version);
    }

    // The hidraw fingerprint: each node and the device its link leads to.
    void hidrawFingerprintFollowsTheNodesAndTheirDevices()
    {
        QTemporaryDir sys;
        const QByteArray folder = QFile::encodeName(sys.path());
        // A folder that is missing has a fingerprint of its own and not an empty one, which the
        // listing cache would take as "cannot tell" and answer by listing each time.
        QCOMPARE(HidrawBackend::nodesFingerprint(folder + "/missing"), QByteArray("-"));
        const QByteArray empty = HidrawBackend::nodesFingerprint(folder);
        auto link = [&](const char* target, const char* node) {
            // The targets do not exist, and symlink() does not mind. The fingerprint must
            // therefore come from the text of the link and not from following it.
            QVERIFY(symlink(target, (folder + '/' + node).constData()) == 0);
        };
        link("../../devices/usb1/0003:3F7C:4130.0001/hidraw/hidraw0", "hidraw0");
        link("../../devices/usb1/0003:3F7C:4130.0002/hidraw/hidraw1", "hidraw1");
        const QByteArray two = HidrawBackend::nodesFingerprint(folder);
        QVERIFY(two != empty);
        // Without a change the result has to be the same byte for byte, or a kept list would never
        // be used again.
        QCOMPARE(HidrawBackend::nodesFingerprint(folder), two);
        // The mouse plugged in anew takes the same node name: another device.
        QVERIFY(unlink((folder + "/hidraw1").constData()) == 0);
        // Only the last part of the HID device name differs, 0002 before and 0003 now. A
        // fingerprint made of node names alone would miss the change.
        link("../../devices/usb1/0003:3F7C:4130.0003/hidraw/hidraw1", "hidraw1");
        const QByteArray replaced = HidrawBackend::nodesFingerprint(folder);
        QVERIFY(replaced != two);
        QVERIFY(unlink((folder + "/hidraw1").constData()) == 0);
        QVERIFY(HidrawBackend::nodesFingerprint(folder) != replaced);
    }

    // The hidraw nodes coming and going in the device folder are told; the
    // folder's other files are not. A folder that goes tells that the
    // watch can tell no more; a link in the folder's place is not watched.
    void hidrawNodesComingAndGoingAreTold_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<bool>("told");
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("a node made") << "make hidraw3" << true;
        QTest::newRow("a node removed") << "remove hidraw0" << true;
        // The file is made under a name that does not count, so the news has to come from the
        // renaming itself.
        QTest::newRow("a node made under another name, renamed") << "rename" << true;
        QTest::newRow("another file made") << "make ttyS9" << false;
        QTest::newRow("another file removed") << "remove event0" << false;
    }
    void hidrawNodesComingAndGoingAreTold()
    {
        QFETCH(QString, step);
        QFETCH(bool, told);
        QTemporaryDir dev;
        const QString folder = dev.path();
        // Plain files stand in for device nodes, so what counts to the watch here is the name and
        // not the kind of file.
        auto make = [&](const QString& name) {
            QFile file(folder + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
        };
        // Both files exist before the watch starts, so that the removals have something to remove
        // and the watch can show that it tells nothing about older files.
        make(QStringLiteral("hidraw0"));
        make(QStringLiteral("event0"));
        const auto source = HidrawChangeSource::watch(QFile::encodeName(folder));
        QVERIFY(source);
        QVERIFY(!source->takeChanges()); // what was there before the watch
        // The step is a verb and a file name: "make " is 5 characters long and "remove " is 7,
        // which are the offsets cut off below. The empty step of the first row does nothing.
        if (step.startsWith(QLatin1String("make ")))
            make(step.mid(5));
        else if (step.startsWith(QLatin1String("remove ")))
            QVERIFY(QFile::remove(folder + QLatin1Char('/') + step.mid(7)));
        else if (step == QLatin1String("rename")) {
            make(QStringLiteral(".tmp-node"));
            QVERIFY(QFile::rename(folder + QStringLiteral("/.tmp-node"),
                                  folder + QStringLiteral("/hidraw4")));
        }
        QCOMPARE(source->takeChanges(), told);
        QVERIFY(!source->takeChanges()); // taken: nothing waits any more
        QVERIFY(source->watching());
    }

    void aHidrawWatchEndsWithItsFolder()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.path() + QStringLiteral("/dev"));
        QVERIFY(QDir().mkdir(QFile::decodeName(folder)));
        // The link leads to a folder that exists, so the refusal below is due to the link and not
        // to a missing target.
        QVERIFY(symlink(folder.constData(), (folder + "-link").constData()) == 0);
        QVERIFY(!HidrawChangeSource::watch(folder + "-link"));
        QVERIFY(!HidrawChangeSource::watch(folder + "-missing"));
        const auto source = HidrawChangeSource::watch(folder);
        QVERIFY(source);
        QVERIFY(QDir().rmdir(QFile::decodeName(folder)));
        // No node came or went, yet a change is told, so that the caller looks again; after that,
        // watching() shows that no more news will come from this source.
        QVERIFY(source->takeChanges());
        QVERIFY(!source->watching());
    }

    // Every plugging in or out on the simulated bus is told to each of its
    // watches; a watch let go is told nothing more, though its descriptor's
    // number is taken again at once by another file.
    void simulatedPluggingsAreToldToEachWatch()
    {
        auto first = SimBusChangeSource::watch();
        const auto second = SimBusChangeSource::watch();
        QVERIFY(first && second);
        QVERIFY(!first->takeChanges());
        auto mouse = plugMouse();
        QVERIFY(first->takeChanges());
        QVERIFY(!first->takeChanges());
        SimHidBus::instance().unplug(mouse);
        QVERIFY(first->takeChanges());
        QVERIFY(second->takeChanges()); // both pluggings, in one read
        QVERIFY(!second->takeChanges());

        // The number is kept because reset() closes the descriptor. A new descriptor gets the
        // lowest free number, so one end of the pipe made next is likely to take it over.
        const int number = first->descriptor();
        first.reset();
        int pipeEnds[2];
        // Non-blocking, so that reading the empty pipe returns -1 at once instead of hanging the
        // test.
        QVERIFY(pipe2(pipeEnds, O_NONBLOCK) == 0);
        // Closes both ends also when a check below fails and returns early.
        const auto closePipe = qScopeGuard([&] {
            close(pipeEnds[0]);
            close(pipeEnds[1]);
        });
        SimHidBus::instance().plug(mouse);
        QVERIFY(second->takeChanges());
        char byte;
        // The check has a meaning only if the pipe did take the old number. A notice still sent to
        // that number would then turn up as a byte in the pipe.
        if (pipeEnds[0] == number || pipeEnds[1] == number)
            QCOMPARE(read(pipeEnds[0], &byte, 1), ssize_t(-1)); // nothing written into it
    }

    void unpluggedDeviceFailsItsOpenHandles()
    {
        // The test keeps the mouse object alive, so the failures below come from the unplugging
        // and not from the object being destroyed.
        auto mouse = plugMouse();
        auto handle = HidLink::OpenHidDevice(0xFF00, 0x0E, QStringLiteral("VID_3F7C&PID_4130"));
        SimHidBus::instance().unplug(mouse);
        BYTE report[32] = {0xBA, 0xFF, 0xA2};
        QVERIFY(!handle->writeOutputReport(report, 32));
        QCOMPARE(handle->lastError(), HidError::DeviceGone);
        QVERIFY(HidSystem::enumerate().isEmpty());
        QVERIFY(!HidLink::OpenHidDevice(0xFF00, 0x0E, QStringLiteral("VID_3F7C&PID_4130")));
    }

    void interruptReadWaitsInDeviceTime()
    {
        VirtualClockScope clock;
        SimHidBus::instance().plug(std::make_shared<EchoDevice>());
        auto handle = HidLink::OpenHidDevice(0, 0, QStringLiteral("VID_0603&PID_1022"));
        QVERIFY(handle);
        BYTE buffer[9] = {};
        int received = -1;
        // Nothing is queued yet, so the read waits out its 500 ms on the virtual clock, reports
        // Timeout and sets the received count to 0.
        QVERIFY(!handle->readInputReport(buffer, 9, 500, &received));
        QCOMPARE(handle->lastError(), HidError::Timeout);
        QCOMPARE(received, 0);
        // The wait may end a little late, by less than 10 ms, but never early.
        QVERIFY(deviceNowMs() >= 500 && deviceNowMs() < 510);
        const BYTE sent[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        QVERIFY(handle->writeOutputReport(sent, 9));
        BYTE big[65] = {};
        // Unlike a write, a read accepts a buffer longer than the report. A timeout of 0 is
        // enough, since the echo was queued during the write.
        QVERIFY(handle->readInputReport(big, 65, 0, &received)); // one report, even when more fits
        QCOMPARE(received, 9);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(big), 9),
                 QByteArray(reinterpret_cast<const char*>(sent), 9));
        BYTE feature[6] = {5};
        QVERIFY(handle->getFeatureReport(feature, 6));
        QCOMPARE(feature[5], BYTE(5));
        QVERIFY(!handle->setFeatureReport(feature, 6)); // the echo device takes none
    }

    void traceWritesOneLinePerEvent()
    {
        TestAppDir dir;
        VirtualClockScope clock;
        const QString tracePath = dir.filePath(QStringLiteral("hid.trace"));
        HidTrace::setFile(tracePath);
        auto mouse = plugMouse();
        {
            // The inner block closes the handle while the trace is still on; otherwise the "close"
            // line would be missing.
            auto handle = HidLink::OpenHidDevice(0xFF00, 0x0E, QStringLiteral("VID_3F7C&PID_4130"));
            deviceSleep(7);
            BYTE report[32] = {0xBA, 0xFF, 0xA2};
            handle->writeOutputReport(report, 32);
            BYTE in[32] = {0xBA};
            handle->getInputReport(in, 32);
            // One read has succeeded by now; the fault makes the next one fail, which gives the
            // "in!" line.
            mouse->addFault(SimFault(SimFault::FailRead));
            handle->getInputReport(in, 32);
        }
        HidLink::OpenHidDevice(0xFF00, 0x0E, QStringLiteral("VID_3F7C&PID_9999"));
        // The trace is switched off before its file is read back.
        HidTrace::setFile(QString());

        const QStringList lines = QString::fromLatin1(dir.readFile(QStringLiteral("hid.trace")))
                                      .split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 5);
        QCOMPARE(lines[0], QStringLiteral("0 > 3f7c:4130 open"));
        // A report of 32 bytes is 64 hexadecimal digits; ba, ff and a2 take 6 of them, which
        // leaves 58 zeros.
        QCOMPARE(lines[1], QStringLiteral("7 > 3f7c:4130 out ba") + QStringLiteral("ffa2") +
                               QString(58, '0'));
        // The report as it travelled: after its report id 0xBA when numbered.
        const QString travelled = mouse->inputLayout() == SimKx860InputLayout::Numbered
                                      ? QStringLiteral("ba0101e2[0-9a-f]{56}")
                                      : QStringLiteral("0101e2e3[0-9a-f]{56}");
        // Both layouts come to the same length: 4 bytes spelled out and 56 more digits make 32
        // bytes. The tail is left open, as only the start of the answer matters here.
        const QRegularExpression inLine(QStringLiteral("^7 < 3f7c:4130 in %1$").arg(travelled));
        QVERIFY2(inLine.match(lines[2]).hasMatch(), qPrintable(lines[2]));
        QVERIFY2(lines[3].startsWith(QStringLiteral("7 < 3f7c:4130 in! ")), qPrintable(lines[3]));
        QCOMPARE(lines[4], QStringLiteral("7 > 3f7c:4130 close"));
        // The open that found nothing is not traced, the failed access is.
        QVERIFY(!lines.join('\n').contains(QStringLiteral("9999")));
    }

    // A stall holds its transfer for its time of device time, then fails
    // it, as the kernel does with a request the device leaves unanswered;
    // the transfers after it are answered again. Both kinds, on the
    // command they are put on only.
    void aStallHoldsTheTransferForItsTimeThenFailsIt_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("stalled read") << int(SimFault::StallRead);
        QTest::newRow("stalled write") << int(SimFault::StallWrite);
    }
    void aStallHoldsTheTransferForItsTimeThenFailsIt()
    {
        QFETCH(int, kind);
        VirtualClockScope clock;
        auto mouse = plugMouse();
        // The fault is tied to command 0xA3, the third byte of a report, and its stall is set to
        // 1234 ms so that the time seen below can come from nothing else.
        mouse->addFault(SimFault(SimFault::Kind(kind), 0xA3).withStallMs(1234));
        auto handle = HidLink::OpenHidDevice(0xFF00, 0x0E, QStringLiteral("VID_3F7C&PID_4130"));
        BYTE other[32] = {0xBA, 0xFF, 0xA2};
        QVERIFY(handle->writeOutputReport(other, 32));
        BYTE reply[32] = {0xBA};
        QVERIFY(HidLink::GetInputReport(handle.get(), reply, 32));
        // The command without a fault was written and answered with no device time passing, so
        // whatever the clock shows later is the stall alone.
        QCOMPARE(deviceNowMs(), qint64(0));
        BYTE version[32] = {0xBA, 0xFF, 0xA3};
        // A stalled write fails in the write itself. With a stalled read the write still succeeds
        // and the read for its answer fails.
        if (kind == SimFault::StallWrite) {
            QVERIFY(!handle->writeOutputReport(version, 32));
        } else {
            QVERIFY(handle->writeOutputReport(version, 32));
            reply[0] = 0xBA;
            QVERIFY(!HidLink::GetInputReport(handle.get(), reply, 32));
        }
        QCOMPARE(handle->lastError(), HidError::Timeout);
        QCOMPARE(deviceNowMs(), qint64(1234));
        // Spent: the command is answered again.
        QVERIFY(handle->writeOutputReport(version, 32));
        reply[0] = 0xBA;
        QVERIFY(HidLink::GetInputReport(handle.get(), reply, 32));
        QCOMPARE(reply[0], BYTE(1));
    }

    // A thread that is cancelled leaves a stall at once, and makes no
    // transfer more; another thread is not touched.
    void aCancelledThreadLeavesAStallAtOnce()
    {
        auto mouse = plugMouse();
        // No virtual clock here: the stall runs in real time, so that the cancelling has something
        // to cut short.
        mouse->stall();
        auto handle = HidLink::OpenHidDevice(0xFF00, 0x0E, QStringLiteral("VID_3F7C&PID_4130"));
        std::atomic<int> error{-1};
        QThread* thread = QThread::create([&] {
            BYTE reply[32] = {0xBA};
            HidLink::GetInputReport(handle.get(), reply, 32);
            // The error is copied inside the thread, right after its transfer, before the main
            // thread uses the handle again.
            error = int(handle->lastError());
        });
        thread->start();
        // Waits until the thread's read has reached the mouse. Cancelling sooner could stop the
        // thread before its transfer began and would not show that a stall is left.
        QTRY_VERIFY(mouse->inputPollCount() > 0);
        QElapsedTimer waited;
        waited.start();
        HidCancel::cancelTransfersOf(thread);
        QVERIFY(thread->wait(2000));
        QVERIFY(waited.elapsed() < 2000); // the stall is the kernel's 5 s
        QCOMPARE(error.load(), int(HidError::Cancelled));
        // Forgotten before the delete, while the pointer still names this thread; a later thread
        // object may be given the same address.
        HidCancel::forget(thread);
        delete thread;
        QVERIFY(!HidCancel::isCancelled());
        // With the stall gone, the same handle works from this thread, so cancelling the other
        // thread's transfer did not spoil it.
        mouse->clearFaults();
        BYTE report[32] = {0xBA, 0xFF, 0xA2};
        QVERIFY(handle->writeOutputReport(report, 32));
    }

    // Within one action, a device found silent stays so until the outermost
    // action ends; without one, nothing is remembered.
    void anActionRemembersASilentDeviceUntilItEnds()
    {
        // No action is running at this point, so the note has nowhere to stay.
        HidAction::noteSilentDevice();
        QVERIFY(!HidAction::deviceSilent());
        {
            const HidAction outer;
            QVERIFY(!HidAction::deviceSilent());
            {
                const HidAction inner;
                // The note is made in the inner action but outlives it; only the end of the outer
                // one clears it.
                HidAction::noteSilentDevice();
            }
            QVERIFY(HidAction::deviceSilent());
        }
        QVERIFY(!HidAction::deviceSilent());
        const HidAction next;
        QVERIFY(!HidAction::deviceSilent());
    }

    // The catalog's "stalled" word and its look-alike devices, as a user or
    // a test presents them (to the bus or, through uhid, to a kernel).
    void theCatalogMakesStalledAndLookalikeDevices()
    {
        VirtualClockScope clock;
        bool known = false;
        const auto devices = SimDeviceCatalog::createDevices(
            QStringLiteral("kx860:stalled lookalike lookalike-wrongsize:4122"), &known);
        QVERIFY(known);
        QCOMPARE(devices.size(), 3);
        // Only the stalled mouse goes onto the bus. The two look-alikes are examined as objects,
        // without being opened.
        SimHidBus::instance().plug(devices[0]);
        auto handle = HidLink::OpenHidDevice(0xFF00, 0x0E, QStringLiteral("VID_3F7C&PID_4130"));
        BYTE report[32] = {0xBA, 0xFF, 0xA2};
        QVERIFY(handle->writeOutputReport(report, 32)); // taken, never answered
        BYTE reply[32] = {0xBA};
        QVERIFY(!HidLink::GetInputReport(handle.get(), reply, 32));
        // The write took no device time, so the clock shows exactly one full request timeout,
        // spent on the read.
        QCOMPARE(deviceNowMs(), qint64(SimFault::kKernelRequestTimeoutMs));

        const auto* noVendor = dynamic_cast<SimLookalikeDevice*>(devices[1].get());
        QVERIFY(noVendor);
        QCOMPARE(noVendor->productId(), USHORT(0x4130));
        // Usage pages from 0xFF00 up are vendor-defined, so this device has the mouse's product id
        // but no collection that a search for page 0xFF00 could find.
        for (const HidTopLevelCollection& c : noVendor->collections())
            QVERIFY(c.usagePage < 0xFF00);
        const auto* wrongSize = dynamic_cast<SimLookalikeDevice*>(devices[2].get());
        QVERIFY(wrongSize);
        QCOMPARE(wrongSize->productId(), USHORT(0x4122));
        QCOMPARE(wrongSize->collections().last().featureReportLength,
                 USHORT(SimLookalikeDevice::kWrongLength));
        // The name comes back without the id that was given after the colon.
        QCOMPARE(SimDeviceCatalog::nameOf(*wrongSize), QStringLiteral("lookalike-wrongsize"));
        // Only a mouse's ids are looked like.
        QVERIFY(SimDeviceCatalog::createDevices(QStringLiteral("lookalike:1234"), &known).isEmpty());
        QVERIFY(!known);
    }

    void failedOpenOfAPathIsTraced()
    {
        TestAppDir dir;
        HidTrace::setFile(dir.filePath(QStringLiteral("t")));
        QVERIFY(!HidSystem::open(QStringLiteral("sim:42&VID_3F7C&PID_4130&COL02"),
                                 HidAccess::ReadWrite));
        HidTrace::setFile(QString());
        const QString text = QString::fromLatin1(dir.readFile(QStringLiteral("t")));
        // The ids in the line come from the path, as there is no device to ask. No virtual clock
        // is set here, so the time at the start of the line is left unchecked.
        QVERIFY2(text.endsWith(QStringLiteral(" > 3f7c:4130 open!\n")), qPrintable(text));
    }
};

// Makes a main() with a QCoreApplication, so the tests run without a display. The moc include
// after it is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstHidLayer)
#include "tst_hidlayer.moc"
