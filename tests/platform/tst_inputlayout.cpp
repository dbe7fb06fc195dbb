// GetInputReport keeps its contract (byte 0 is the device's first data byte,
// the status) on both input layouts of a KX860-family collection, decided by
// the collection's report descriptor; any other layout is logged once.
#include "DeviceClock.h"
#include "HidLink.h"
#include "HidSystem.h"
#include "HidTrace.h"
#include "SimDeviceCatalog.h"
#include "SimHidBus.h"
#include "SimKx860Mouse.h"
#include "SimKx860Receiver.h"
#include "TestAppDir.h"

#include <QtTest>

// Makes the enum known to Qt's meta-type system, which addColumn and QFETCH use to carry the
// layout through the test rows. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(SimKx860InputLayout)

namespace {
// The simulated mouse and OtherIdDevice both answer to this id. init() empties the bus before each
// test, so a test opens the one it plugged in itself.
const QString kMouseId = QStringLiteral("VID_3F7C&PID_4130");

// A device whose vendor collection numbers its input reports with an id the
// transport does not ask for: it answers [0x01, status, value].
class OtherIdDevice : public SimHidDevice
{
public:
    // The input reports use id 0x01 while the output reports use 0xBA. This mismatch makes the
    // layout neither numbered nor unnumbered for a caller that asks for 0xBA.
    OtherIdDevice()
        : SimHidDevice(0x3F7C, 0x4130, 0x0100, QStringLiteral("Other"),
                       {SimCollection{0xFF00, 0x000E, 32, 32, 0, {}, {0x01}, {0xBA}}})
    {
    }

protected:
    // Every command is accepted unread, so exchange() gets past its write and reads the fixed
    // reply below.
    HidError onOutputReport(int, const QByteArray&) override { return HidError::None; }
    HidError onGetInputReport(int, QByteArray& report) override
    {
        // The report id stays in byte 0, followed by status 1 and value 7. The test expects these
        // bytes back unshifted, as 01 01 07.
        report = QByteArray(32, 0);
        report[0] = 0x01;
        report[1] = 0x01;
        report[2] = 0x07;
        return HidError::None;
    }
};

// Counts the warnings that mention a text.
class WarningCount
{
public:
    // A Qt message handler is a plain function without an object, so the text and the count are
    // static. Use one instance at a time: a second one would reset both.
    explicit WarningCount(const QString& text)
    {
        s_text = text;
        s_count = 0;
        // While the object lives, messages end in collect(), which passes nothing on to the
        // previous handler.
        m_previous = qInstallMessageHandler(&WarningCount::collect);
    }
    // A failed QCOMPARE returns early from the test function, and the previous handler still comes
    // back through this destructor.
    ~WarningCount() { qInstallMessageHandler(m_previous); }
    int count() const { return s_count; }

private:
    static void collect(QtMsgType type, const QMessageLogContext&, const QString& message)
    {
        if (type == QtWarningMsg && message.contains(s_text))
            ++s_count;
    }
    static QString s_text;
    static int s_count;
    QtMessageHandler m_previous;
};
QString WarningCount::s_text;
int WarningCount::s_count = 0;

// One command through the vendor collection, and the delivered reply.
QByteArray exchange(HidHandle* handle, BYTE target, const QByteArray& command)
{
    // Example: target 0xFF with command a2 00 gives ba ff a2 00 and then 28 zero bytes.
    QByteArray out(32, 0);
    out[0] = char(0xBA);
    out[1] = char(target);
    // As many bytes are replaced as are inserted, so the report stays 32 bytes long for commands
    // of up to 30 bytes.
    out.replace(2, command.size(), command);
    if (!handle->writeOutputReport(reinterpret_cast<const BYTE*>(out.constData()), 32))
        return QByteArray();
    // Byte 0 names the report id asked for. In the two known layouts the device's status has taken
    // its place when the call returns.
    BYTE in[32] = {0xBA};
    if (!HidLink::GetInputReport(handle, in, 32))
        return QByteArray();
    // The length is given because a reply may hold zero bytes, which would end a plain C string
    // early.
    return QByteArray(reinterpret_cast<const char*>(in), 32);
}

// An unreadable file gives an empty array, so the search in the trace fails the test in the normal
// way.
QByteArray traceBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TstInputLayout : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this before every test function and again before every data row, so no device
    // is left over from the row before.
    void init()
    {
        HidSystem::setMode(HidBackendMode::Sim);
        SimHidBus::instance().clear();
    }

    // Rows shared by the mouse and the receiver tests. The same answer travels as ba 01 01 when
    // numbered and as 01 01 e2 when unnumbered, yet the caller must see the status first in both.
    void layouts_data()
    {
        QTest::addColumn<SimKx860InputLayout>("layout");
        QTest::addColumn<QList<BYTE>>("ids");
        QTest::addColumn<QByteArray>("travelled"); // the report in the trace, as it starts
        QTest::newRow("numbered") << SimKx860InputLayout::Numbered << QList<BYTE>{0xBA}
                                  << QByteArray("ba0101");
        QTest::newRow("unnumbered")
            << SimKx860InputLayout::Unnumbered << QList<BYTE>{0} << QByteArray("0101e2");
    }

    // Qt Test finds the rows by the _data suffix, so each test that shares them needs its own
    // forwarding function.
    void theMouseAnswersWithItsStatusFirst_data() { layouts_data(); }
    void theMouseAnswersWithItsStatusFirst()
    {
        QFETCH(SimKx860InputLayout, layout);
        QFETCH(QList<BYTE>, ids);
        QFETCH(QByteArray, travelled);
        TestAppDir dir;
        auto mouse = std::make_shared<SimKx860Mouse>(0x4130, layout);
        SimHidBus::instance().plug(mouse);

        // The collection list says what the descriptor gives.
        const QList<HidDeviceInfo> entries = HidSystem::enumerate();
        // The mouse shows two collections. The second, entries[1], is the vendor collection that
        // the commands go through.
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[1].usagePage, USHORT(0xFF00));
        QCOMPARE(entries[1].inputReportIds, ids);
        QCOMPARE(entries[1].outputReportIds, ids);
        QCOMPARE(entries[1].inputReportLength, USHORT(32));
        // The first collection changes along with the vendor one: id 1 on the numbered mouse, 0 on
        // the unnumbered one.
        QCOMPARE(entries[0].inputReportIds, QList<BYTE>{BYTE(ids.first() == 0 ? 0 : 1)});

        const QString trace = dir.filePath("trace");
        // The trace file is set before the open, and unset again before its content is read below.
        HidTrace::setFile(trace);
        auto handle = HidLink::OpenHidDevice(0xFF00, 0x0E, kMouseId);
        QVERIFY(handle);
        const QByteArray reply = exchange(handle.get(), 0xFF, QByteArray::fromHex("a200"));
        HidTrace::setFile(QString());
        QCOMPARE(reply.left(3), QByteArray::fromHex("0101e2")); // done, profile 1, filler
        // The trace must hold the bytes as they travelled. For the numbered row that is ba 01 01,
        // although the reply checked above starts with 01 01 e2.
        QVERIFY2(traceBytes(trace).contains(" in " + travelled), traceBytes(trace).constData());

        // A memory read: the data sit after the status and three filler bytes.
        mouse->writeMemory(0x100, QByteArray::fromHex("a1b2c3"));
        // The command asks for 3 bytes at 0x100, with the address low byte first (00 01 00 00),
        // which is where writeMemory() put them.
        const QByteArray read = exchange(handle.get(), 0xFF, QByteArray::fromHex("a40300010000"));
        QCOMPARE(read.left(1), QByteArray::fromHex("01"));
        QCOMPARE(read.mid(4, 3), QByteArray::fromHex("a1b2c3"));
    }

    void theReceiverAnswersWithItsStatusFirst_data() { layouts_data(); }
    void theReceiverAnswersWithItsStatusFirst()
    {
        QFETCH(SimKx860InputLayout, layout);
        QFETCH(QList<BYTE>, ids);
        // The mouse behind it has the other layout: the receiver's counts.
        const auto other = layout == SimKx860InputLayout::Numbered ? SimKx860InputLayout::Unnumbered
                                                                   : SimKx860InputLayout::Numbered;
        auto mouse = std::make_shared<SimKx860Mouse>(0x4130, other);
        // Only the receiver is plugged in. The mouse is reached through it, with target 0xA5 in
        // the command below.
        SimHidBus::instance().plug(std::make_shared<SimKx860Receiver>(0x1804, mouse, layout));
        auto handle = HidLink::OpenHidDevice(0xFF00, 0x0E, QStringLiteral("VID_3F7C&PID_1804"));
        QVERIFY(handle);
        QCOMPARE(handle->info().inputReportIds, ids);
        // Taking the mouse's layout by mistake would fail in both rows: ba 01 if a numbered report
        // were left unshifted, 01 e2 if an unnumbered one were shifted.
        QCOMPARE(exchange(handle.get(), 0xA5, QByteArray::fromHex("a200")).left(2),
                 QByteArray::fromHex("0101"));
        // Its own command (pairing mode), acknowledged with status 1.
        QCOMPARE(exchange(handle.get(), 0xA0, QByteArray::fromHex("81")).left(1),
                 QByteArray::fromHex("01"));
    }

    void anyOtherLayoutIsDeliveredAsReadAndLoggedOnce()
    {
        SimHidBus::instance().plug(std::make_shared<OtherIdDevice>());
        auto handle = HidLink::OpenHidDevice(0xFF00, 0x0E, kMouseId);
        QVERIFY(handle);
        QCOMPARE(HidLink::inputLayout(handle->info(), 0xBA), HidLink::InputLayout::Other);
        // Installed after the open and the direct inputLayout() call, so the count covers the
        // three exchanges alone.
        WarningCount warnings(QStringLiteral("Report ids: input [01] output [ba]"));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(exchange(handle.get(), 0xFF, QByteArray::fromHex("a200")).left(3),
                     QByteArray::fromHex("010107"));
        QCOMPARE(warnings.count(), 1);
    }

    void theLayoutComesFromTheDescriptorAlone_data()
    {
        QTest::addColumn<QList<BYTE>>("ids");
        QTest::addColumn<bool>("known");
        // Kept as int, so that HidLink::InputLayout needs no meta-type declaration of its own.
        QTest::addColumn<int>("layout");
        QTest::newRow("the asked id")
            << QList<BYTE>{0xBA} << true << int(HidLink::InputLayout::Numbered);
        // The asked id only has to be in the list, at any place. A list without it, such as [01],
        // gives Other.
        QTest::newRow("the asked id among others")
            << QList<BYTE>{0x01, 0xBA} << true << int(HidLink::InputLayout::Numbered);
        QTest::newRow("unnumbered")
            << QList<BYTE>{0} << true << int(HidLink::InputLayout::Unnumbered);
        QTest::newRow("another id")
            << QList<BYTE>{0x01} << true << int(HidLink::InputLayout::Other);
        QTest::newRow("no input report")
            << QList<BYTE>{} << true << int(HidLink::InputLayout::Other);
        QTest::newRow("no descriptor")
            << QList<BYTE>{} << false << int(HidLink::InputLayout::Other);
    }
    void theLayoutComesFromTheDescriptorAlone()
    {
        QFETCH(QList<BYTE>, ids);
        QFETCH(bool, known);
        QFETCH(int, layout);
        // Only the ids and the known flag are set; the other fields keep their defaults and so
        // cannot explain a difference between rows.
        HidDeviceInfo info;
        info.inputReportIds = ids;
        info.reportLengthsKnown = known;
        QCOMPARE(int(HidLink::inputLayout(info, 0xBA)), layout);
    }

    void theSimulatedDevicesListChoosesTheLayout_data()
    {
        // In a list, a colon joins the fields of one device. The product id and the layout word
        // may come in either order, and the word's case does not matter.
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("layouts"); // per KX860 device created, in order
        QTest::addColumn<bool>("allKnown");
        QTest::newRow("default") << "kx860" << QStringList{"numbered"} << true;
        QTest::newRow("unnumbered mouse")
            << "kx860:unnumbered" << QStringList{"unnumbered"} << true;
        QTest::newRow("with a product id") << "kx860:4137:unnumbered, kx860-receiver:180f"
                                           << QStringList{"unnumbered", "numbered"} << true;
        QTest::newRow("layout before the id")
            << "kx860-receiver:UNNUMBERED:180f" << QStringList{"unnumbered"} << true;
        QTest::newRow("a layout word alone") << "unnumbered" << QStringList{} << true;
        // A field that is not understood drops the device altogether instead of creating it with
        // the default layout, and clears the flag.
        QTest::newRow("unknown field") << "kx860:sideways" << QStringList{} << false;
    }
    void theSimulatedDevicesListChoosesTheLayout()
    {
        QFETCH(QString, list);
        QFETCH(QStringList, layouts);
        QFETCH(bool, allKnown);
        // Starts as false, so the rows that expect true pass only if createDevices() sets it.
        bool known = false;
        QStringList found;
        for (const auto& device : SimDeviceCatalog::createDevices(list, &known)) {
            if (auto mouse = std::dynamic_pointer_cast<SimKx860Mouse>(device))
                found << SimKx860Layout::word(mouse->inputLayout());
            if (auto receiver = std::dynamic_pointer_cast<SimKx860Receiver>(device))
                found << SimKx860Layout::word(receiver->inputLayout());
        }
        QCOMPARE(found, layouts);
        QCOMPARE(known, allKnown);
    }

    // A layout word alone sets the layout of devices that name none, and the
    // bus still plugs in the default mouse for it.
    void aLayoutWordAloneSetsTheDefault()
    {
        // The environment belongs to the whole process, so the old value is kept and put back at
        // the end.
        const QByteArray previous = qgetenv("QZR07_SIM_DEVICES");
        qputenv("QZR07_SIM_DEVICES", "unnumbered");
        QCOMPARE(SimKx860Layout::defaultLayout(), SimKx860InputLayout::Unnumbered);
        QCOMPARE(SimKx860Mouse().inputLayout(), SimKx860InputLayout::Unnumbered);
        QVERIFY(SimDeviceCatalog::namesNoDevice("unnumbered"));
        QVERIFY(!SimDeviceCatalog::namesNoDevice("unnumbered kx860"));
        QVERIFY(!SimDeviceCatalog::namesNoDevice(""));
        // A layout tied to a device does not become the default; the lone word "numbered" does.
        qputenv("QZR07_SIM_DEVICES", "kx860:unnumbered numbered");
        QCOMPARE(SimKx860Layout::defaultLayout(), SimKx860InputLayout::Numbered);
        // qgetenv gives a null array for a variable that is not set. Such a variable is removed
        // again rather than left behind with an empty value.
        if (previous.isNull())
            qunsetenv("QZR07_SIM_DEVICES");
        else
            qputenv("QZR07_SIM_DEVICES", previous);
    }
};

QTEST_GUILESS_MAIN(TstInputLayout)
#include "tst_inputlayout.moc"
