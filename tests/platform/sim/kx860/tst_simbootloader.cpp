/*
 * Drives the simulated KX860 boot loader, and the mouse that turns into it, through the HID layer
 * the driver uses, and checks both what comes back over the wire and the state of the simulated
 * objects. A session opens with a sync packet (0xA4), announces address and length together with
 * the first image bytes (0xA0), continues with data packets (0x00) and ends with the run command
 * (0xAB). Host packets carry odd numbers and the acknowledgement carries the number plus one, so
 * the next packet is two higher. The bus is a process-wide singleton, so a fixture is built before
 * each test and dropped after it. The last two tests check, without any device, how the hidraw
 * code treats reports that have no report id.
 */
#include "DeviceClock.h"
#include "HidLink.h"
#include "HidSystem.h"
#include "HidrawBackend.h"
#include "HidrawConnection.h"
#include "SimBusFixture.h"
#include "SimControl.h"
#include "SimDeviceCatalog.h"
#include "SimHidBus.h"
#include "SimKx860BootLoader.h"
#include "SimKx860UpdatableMouse.h"

#include <QtEndian>
#include <QtTest>
#include <cstring>

namespace {
const QString kBootId = QStringLiteral("VID_3F7C&PID_3000");

// One in-system-programming packet as the host builds it.
QByteArray packet(quint32 command, quint32 number, const QByteArray& payload = QByteArray())
{
    // Byte 0 stays zero as the place of the report id. The command fills bytes 1 to 4, the packet
    // number bytes 5 to 8, and the payload starts at byte 9.
    QByteArray r(SimKx860BootLoader::kReportLength, 0);
    qToLittleEndian<quint32>(command, r.data() + 1);
    qToLittleEndian<quint32>(number, r.data() + 5);
    // As many bytes are replaced as are put in, so the report keeps its length. A payload longer
    // than 56 bytes is cut, a shorter one leaves zeros behind it.
    r.replace(9, qMin(payload.size(), 56), payload.left(56));
    return r;
}

// Four payload bytes, lowest first: 0x20001 becomes 01 00 02 00.
QByteArray le32(quint32 value)
{
    QByteArray b(4, 0);
    qToLittleEndian<quint32>(value, b.data());
    return b;
}

// Talks to the boot loader as the firmware transfer does.
class IspWire
{
public:
    // The id string alone names the device here. When no boot loader is on the bus, isOpen()
    // tells, and it has to be true before anything is sent.
    IspWire() : m_handle(HidLink::OpenHidDevice(0, 0, kBootId)) {}
    bool isOpen() const { return bool(m_handle); }
    bool send(const QByteArray& report)
    {
        return m_handle->writeOutputReport(reinterpret_cast<const BYTE*>(report.constData()),
                                           int(report.size()));
    }
    // The next acknowledgement; empty when none comes within 100 ms.
    QByteArray acknowledgement()
    {
        BYTE buffer[SimKx860BootLoader::kReportLength] = {};
        int received = 0;
        // The received count sets the length of the result, so a report that arrives one byte
        // short shows as 64 bytes instead of being padded to the full buffer.
        if (!m_handle->readInputReport(buffer, SimKx860BootLoader::kReportLength, 100, &received))
            return QByteArray();
        return QByteArray(reinterpret_cast<char*>(buffer), received);
    }
    // A failed write and a missing acknowledgement both give an empty array. Tests that must tell
    // them apart call send() and acknowledgement() themselves.
    QByteArray exchange(const QByteArray& report)
    {
        return send(report) ? acknowledgement() : QByteArray();
    }

private:
    std::unique_ptr<HidHandle> m_handle;
};

// Reads bytes 5 to 8, the same place the packet number has in a sent packet, so the
// acknowledgement must hold at least 9 bytes.
quint32 ackNumber(const QByteArray& ack)
{
    return qFromLittleEndian<quint32>(ack.constData() + 5);
}
// Reads bytes 1 and 2, lowest first, so the acknowledgement must hold at least 3 bytes.
quint16 ackChecksum(const QByteArray& ack)
{
    return qFromLittleEndian<quint16>(ack.constData() + 1);
}
} // namespace

// Tests of the wire protocol plug a bare boot loader through plugBootLoaderAlone(). Tests of the
// switch between mouse and boot loader plug a catalogue entry and keep their own local pointers,
// so for them m_mouse and m_bootLoader stay null.
class TstSimBootLoader : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<SimBusFixture> m_bus;
    std::shared_ptr<SimKx860UpdatableMouse> m_mouse;
    std::shared_ptr<SimKx860BootLoader> m_bootLoader;

    // Puts the boot loader on the bus without the switch report. The mouse it belongs to is kept
    // in m_mouse but is not plugged itself.
    void plugBootLoaderAlone()
    {
        m_mouse = std::make_shared<SimKx860UpdatableMouse>();
        m_bootLoader = m_mouse->bootLoader();
        SimHidBus::instance().plug(m_bootLoader);
    }

private slots:
    void init() { m_bus = std::make_unique<SimBusFixture>(); }
    // The devices are let go while the fixture still stands; the fixture goes last.
    void cleanup()
    {
        m_bootLoader.reset();
        m_mouse.reset();
        m_bus.reset();
    }

    // The hexadecimal suffix picks the model named in the product string. 1804 is a receiver's id,
    // for which the catalogue has no boot loader, so the entry is refused and the bus stays empty.
    void catalogNamesTheBootLoader_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("allKnown");
        QTest::addColumn<QString>("productString");
        QTest::newRow("QZR07") << "kx860-bootloader" << true << "KX860 ISP Boot Loader";
        QTest::newRow("KX860EU") << "kx860-bootloader:413b" << true << "KX860EU ISP Boot Loader";
        QTest::newRow("KX560") << "kx860-bootloader:4132" << true << "KX560 ISP Boot Loader";
        QTest::newRow("receiver id") << "kx860-bootloader:1804" << false << "";
    }
    void catalogNamesTheBootLoader()
    {
        QFETCH(QString, list);
        QFETCH(bool, allKnown);
        QFETCH(QString, productString);
        QCOMPARE(SimHidBus::instance().plugFromList(list), allKnown);
        const auto devices = SimHidBus::instance().devices();
        QCOMPARE(devices.size(), allKnown ? 1 : 0);
        if (allKnown) {
            // The product id is the boot loader's own whatever model the suffix names; the product
            // string alone tells the models apart.
            QCOMPARE(devices[0]->productId(), SimKx860BootLoader::kProductId);
            QCOMPARE(devices[0]->productString(), productString);
        }
        QVERIFY(SimDeviceCatalog::names().contains(QStringLiteral("kx860-bootloader")));
    }

    // The rows fix the precedence: a delay set on the device beats the environment, the
    // environment beats the default, and text that is not a number counts as no setting. A set
    // delay of 0 is a real value, which is why -1 stands for "not set".
    void eachPacketTakesTheBootLoadersTime_data()
    {
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<int>("setMs"); // -1: not set on the device
        QTest::addColumn<int>("perPacketMs");
        QTest::newRow("default") << QByteArray() << -1 << SimKx860BootLoader::kDefaultPacketDelayMs;
        QTest::newRow("from the environment") << QByteArray("9") << -1 << 9;
        QTest::newRow("environment not a number")
            << QByteArray("soon") << -1 << SimKx860BootLoader::kDefaultPacketDelayMs;
        QTest::newRow("set by a test") << QByteArray("9") << 0 << 0;
    }
    void eachPacketTakesTheBootLoadersTime()
    {
        QFETCH(QByteArray, environment);
        QFETCH(int, setMs);
        QFETCH(int, perPacketMs);
        // The variable has to be in place before the boot loader is created, because the delay is
        // taken from it by the time plugBootLoaderAlone() returns.
        if (environment.isEmpty())
            qunsetenv("QZR07_SIM_BOOTLOADER_PACKET_MS");
        else
            qputenv("QZR07_SIM_BOOTLOADER_PACKET_MS", environment);
        plugBootLoaderAlone();
        // Removed at once so that later tests do not inherit it. The row with "9" still expects 9
        // ms below, so the boot loader must have kept the value.
        qunsetenv("QZR07_SIM_BOOTLOADER_PACKET_MS");
        if (setMs >= 0)
            m_bootLoader->setPacketDelayMs(setMs);
        QCOMPARE(m_bootLoader->packetDelayMs(), perPacketMs);
        IspWire wire;
        const qint64 start = deviceNowMs();
        // Sends packets 1, 3 and 5 and expects acknowledgements 2, 4 and 6. A sync packet repeats
        // its own number as payload.
        for (quint32 number = 1; number <= 5; number += 2)
            QCOMPARE(ackNumber(wire.exchange(packet(0xA4, number, le32(number)))), number + 1);
        // Three packets at 9 ms make exactly 27 ms. The comparison has no tolerance, so it holds
        // only while deviceNowMs() advances by the simulated delays and by nothing else.
        QCOMPARE(deviceNowMs() - start, qint64(3 * perPacketMs));
    }

    void aMouseInItsBootLoaderIsUnpluggedAndSwitchedLikeAnyDevice()
    {
        // A mouse switched into its boot loader: the control file's lines
        // that name the mouse reach the boot loader, which comes back as it
        // was (update mode) until an image is run.
        SimHidBus& bus = SimHidBus::instance();
        bus.plugFromList(QStringLiteral("kx860"));
        // value(0) gives a null pointer on an empty list, so a failed plug ends in the QVERIFY
        // below and not in an index out of range.
        auto mouse = std::dynamic_pointer_cast<SimKx860UpdatableMouse>(bus.devices().value(0));
        QVERIFY(mouse);
        const auto bootLoader = mouse->bootLoader();
        std::unique_ptr<HidHandle> normal =
            HidLink::OpenHidDevice(0xFF00, 0x0E, QStringLiteral("VID_3F7C&PID_4130"));
        BYTE switchReport[32] = {0xBA, 0xA8};
        QVERIFY(normal->writeOutputReport(switchReport, 32));
        // The boot loader has taken the mouse's place: it is the one device left, and it is the
        // same object the mouse handed out before the switch.
        QCOMPARE(bus.devices(), (QList<std::shared_ptr<SimHidDevice>>{bootLoader}));

        QString message;
        QVERIFY(SimControl::execute(QStringLiteral("unplug kx860"), &message));
        QVERIFY2(bus.devices().isEmpty(), qPrintable(message));
        // Nothing by that name is plugged any more, so a second unplug is an error and not a
        // silent success.
        QVERIFY(!SimControl::execute(QStringLiteral("unplug kx860")));
        QVERIFY(SimControl::execute(QStringLiteral("plug kx860"), &message));
        QCOMPARE(bus.devices(), (QList<std::shared_ptr<SimHidDevice>>{bootLoader}));
        QVERIFY(SimControl::execute(QStringLiteral("off kx860")));
        QVERIFY(bus.devices().isEmpty());
        QVERIFY(SimControl::execute(QStringLiteral("on kx860")));
        QCOMPARE(bus.devices(), (QList<std::shared_ptr<SimHidDevice>>{bootLoader}));
        // The boot loader also answers to its own name, yet plugging by the mouse's name brings it
        // back.
        QVERIFY(SimControl::execute(QStringLiteral("unplug kx860-bootloader")));
        QVERIFY(SimControl::execute(QStringLiteral("plug kx860")));
        QCOMPARE(bus.devices(), (QList<std::shared_ptr<SimHidDevice>>{bootLoader}));

        // A whole image run: the mouse is back, and its cable brings the mouse.
        IspWire wire;
        const QByteArray image(10, char(0x5A));
        // The shortest complete update: sync, then one packet with address 0, length 10 and the 10
        // image bytes. Eight payload bytes go to address and length, which leaves room for 48
        // image bytes in this packet.
        wire.exchange(packet(0xA4, 1, le32(1)));
        wire.exchange(packet(0xA0, 3, le32(0) + le32(10) + image));
        // Sent without waiting for an answer, as the run command is not acknowledged.
        QVERIFY(wire.send(packet(0xAB, 5)));
        QCOMPARE(bus.devices(), (QList<std::shared_ptr<SimHidDevice>>{mouse}));
        QVERIFY(!bootLoader->isWaitingForImage());
        QVERIFY(SimControl::execute(QStringLiteral("unplug kx860")));
        QVERIFY(SimControl::execute(QStringLiteral("plug kx860")));
        QCOMPARE(bus.devices().size(), 1);
        // This checks the type and not the identity of the device, unlike the comparison with
        // mouse above.
        QVERIFY(std::dynamic_pointer_cast<SimKx860UpdatableMouse>(bus.devices().first()));
    }

    void switchReportBringsTheBootLoaderAndRunBringsTheMouseBack()
    {
        SimHidBus::instance().plugFromList(QStringLiteral("kx860"));
        auto mouse =
            std::dynamic_pointer_cast<SimKx860UpdatableMouse>(SimHidBus::instance().devices()[0]);
        QVERIFY(mouse);
        auto bootLoader = mouse->bootLoader();
        // Set before the run, since the version takes effect when the mouse comes back. The end of
        // the test reads it over the wire.
        bootLoader->setFirmwareVersionAfterRun(0x11223344);

        // The driver's own commands still work; only [0xBA, 0xA8] switches.
        std::unique_ptr<HidHandle> normal =
            HidLink::OpenHidDevice(0xFF00, 0x0E, QStringLiteral("VID_3F7C&PID_4130"));
        BYTE version[32] = {0xBA, 0xFF, 0xA3};
        QVERIFY(normal->writeOutputReport(version, 32));
        // The version request must leave the mouse on the bus. This guards against a switch
        // triggered by the 0xBA report id alone.
        QVERIFY(HidLink::FindHidDevice(QStringLiteral("VID_3F7C&PID_4130")));
        BYTE switchReport[32] = {0xBA, 0xA8};
        QVERIFY(normal->writeOutputReport(switchReport, 32));
        QVERIFY(!HidLink::FindHidDevice(QStringLiteral("VID_3F7C&PID_4130")));
        QVERIFY(HidLink::FindHidDevice(kBootId));

        IspWire wire;
        QVERIFY(wire.isOpen());
        QCOMPARE(ackNumber(wire.exchange(packet(0xA4, 1, le32(1)))), quint32(2));
        QCOMPARE(ackNumber(wire.exchange(packet(0xA0, 3, le32(0) + le32(4) + "abcd"))), quint32(4));
        QVERIFY(bootLoader->isImageWhole());
        QVERIFY(wire.send(packet(0xAB, 5)));
        QVERIFY(wire.acknowledgement().isEmpty()); // the run command is not acknowledged
        QVERIFY(!HidLink::FindHidDevice(kBootId));
        // The boot loader has left the bus by now, but the local pointer keeps the object alive
        // for reading the flashed image.
        QCOMPARE(bootLoader->flashedImage(), QByteArray("abcd"));

        std::unique_ptr<HidHandle> back =
            HidLink::OpenHidDevice(0xFF00, 0x0E, QStringLiteral("VID_3F7C&PID_4130"));
        QVERIFY(back);
        QVERIFY(back->writeOutputReport(version, 32));
        // Byte 0 names the report to fetch. In the reply the version starts at byte 1, lowest byte
        // first, so 0x11223344 arrives as 44 33 22 11.
        BYTE reply[32] = {0xBA};
        QVERIFY(HidLink::GetInputReport(back.get(), reply, 32));
        QCOMPARE(qFromLittleEndian<quint32>(reply + 1), quint32(0x11223344));
    }

    void acknowledgementCarriesChecksumAndNextNumber()
    {
        plugBootLoaderAlone();
        IspWire wire;
        // The 4 number bytes and 52 filler bytes fill the 56 byte payload completely, so the
        // checksum has to cover the packet to its last byte.
        const QByteArray sync = packet(0xA4, 41, le32(41) + QByteArray(52, char(0xEE)));
        const QByteArray ack = wire.exchange(sync);
        QCOMPARE(ack.size(), 65);
        QCOMPARE(BYTE(ack[0]), BYTE(0)); // no report id
        QCOMPARE(ackNumber(ack), quint32(42));
        QCOMPARE(ackChecksum(ack), SimKx860BootLoader::checksumOf(sync));
        // The same sum worked out by hand, so that an error in checksumOf() cannot hide behind
        // itself: 164 + 41 + 41 + 12376 = 12622. The number counts twice, once in the header and
        // once in the payload.
        QCOMPARE(ackChecksum(ack), quint16(0xA4 + 41 + 41 + 52 * 0xEE));
        QCOMPARE(m_bootLoader->protocolErrors(), QStringList());
    }

    // For the boot loader the address of a fault is a packet number, so the four faults strike
    // packets 1, 3, 5 and 7 and packet 9 is answered normally.
    void faultsShapeTheAcknowledgement()
    {
        plugBootLoaderAlone();
        m_bootLoader->addFault(SimFault(SimFault::BadChecksum).atAddress(1));
        m_bootLoader->addFault(SimFault(SimFault::ShortReply).atAddress(3));
        m_bootLoader->addFault(SimFault(SimFault::WrongNumber).atAddress(5));
        m_bootLoader->addFault(SimFault(SimFault::NoAnswer).atAddress(7));
        IspWire wire;
        const QByteArray sync = packet(0xA4, 1, le32(1));
        QCOMPARE(ackChecksum(wire.exchange(sync)),
                 quint16(SimKx860BootLoader::checksumOf(sync) + 1));
        // One byte short of the full 65. The 200 announced bytes leave room for the data packets
        // that follow: 48 come with this packet and up to 56 with each of the next three.
        QCOMPARE(wire.exchange(packet(0xA0, 3, le32(0) + le32(200))).size(), 64);
        QVERIFY(wire.send(packet(0x00, 5)));
        QCOMPARE(ackNumber(wire.acknowledgement()), quint32(4)); // a stale one first
        QCOMPARE(ackNumber(wire.acknowledgement()), quint32(6));
        QVERIFY(wire.exchange(packet(0x00, 7)).isEmpty());
        QCOMPARE(ackNumber(wire.exchange(packet(0x00, 9))), quint32(10));
    }

    // The last packet of each row is the one in breach; those before it are correct and must leave
    // no entry.
    void protocolBreachesAreRecorded_data()
    {
        QTest::addColumn<QList<QByteArray>>("packets");
        QTest::addColumn<QString>("error");
        QTest::newRow("data before the sync")
            << QList<QByteArray>{packet(0xA0, 1, le32(0) + le32(8))} << "packet 1 before the sync";
        QTest::newRow("number skipped")
            << QList<QByteArray>{packet(0xA4, 1, le32(1)), packet(0xA0, 5, le32(0) + le32(8))}
            << "packet 5 where 3 was due";
        QTest::newRow("sync payload differs") << QList<QByteArray>{packet(0xA4, 1, le32(7))}
                                              << "sync payload 7 differs from packet number 1";
        // 0x20001 is 131073, one byte more than 128 KiB.
        QTest::newRow("image larger than the flash")
            << QList<QByteArray>{packet(0xA4, 1, le32(1)), packet(0xA0, 3, le32(0) + le32(0x20001))}
            << "update of 131073 bytes at 0x0 refused";
        // The 8 announced bytes already fit into packet 3, so packet 5 has nothing left to bring.
        QTest::newRow("data past the announced length")
            << QList<QByteArray>{packet(0xA4, 1, le32(1)), packet(0xA0, 3, le32(0) + le32(8)),
                                 packet(0x00, 5)}
            << "data packet 5 beyond the announced image";
        // Packet 3 brings 48 of the 100 announced bytes, so 52 are still missing when the run
        // command comes.
        QTest::newRow("run before the image is whole")
            << QList<QByteArray>{packet(0xA4, 1, le32(1)), packet(0xA0, 3, le32(0) + le32(100)),
                                 packet(0xAB, 5)}
            << "run before the image is whole";
    }
    void protocolBreachesAreRecorded()
    {
        QFETCH(QList<QByteArray>, packets);
        QFETCH(QString, error);
        plugBootLoaderAlone();
        IspWire wire;
        for (const QByteArray& p : packets)
            QVERIFY(wire.send(p));
        // Compares the whole list, so a breach that is recorded twice or causes a second error
        // also fails.
        QCOMPARE(m_bootLoader->protocolErrors(), QStringList{error});
        QVERIFY(m_bootLoader->isPlugged()); // it stays in update mode
    }

    // The image is 58 bytes: 48 in the announcing packet and 10 in packet 5. Command 0xFF puts the
    // last piece back to erased flash (0xFF bytes) and does not write its own payload. It uses up
    // a packet number like any other, so the piece is sent again as number 9.
    void resendTakesTheLastPieceBack()
    {
        plugBootLoaderAlone();
        IspWire wire;
        const QByteArray first = QByteArray(48, 'a');
        const QByteArray second = QByteArray(10, 'b');
        wire.exchange(packet(0xA4, 1, le32(1)));
        wire.exchange(packet(0xA0, 3, le32(0) + le32(58) + first));
        wire.exchange(packet(0x00, 5, second));
        QCOMPARE(m_bootLoader->flashedImage(), first + second);
        wire.exchange(packet(0xFF, 7, second));
        QCOMPARE(m_bootLoader->flashedImage(), first + QByteArray(10, char(0xFF)));
        QVERIFY(!m_bootLoader->isImageWhole());
        wire.exchange(packet(0x00, 9, second));
        QVERIFY(m_bootLoader->isImageWhole());
        QCOMPARE(m_bootLoader->flashedImage(), first + second);
        QCOMPARE(m_bootLoader->protocolErrors(), QStringList());
    }

    void hidrawRestoresTheLeadingZeroOfUnnumberedReports()
    {
        QByteArray data(64, char(0x5A));
        BYTE buffer[65];
        // Filled with a value other than zero, so the zero found at the front must have been
        // written by the call.
        std::memset(buffer, 0xCC, sizeof buffer);
        QCOMPARE(HidrawConnection::withReportIdRestored(
                     reinterpret_cast<const BYTE*>(data.constData()), 64, buffer, 65),
                 65);
        QCOMPARE(buffer[0], BYTE(0));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(buffer + 1), 64), data);
        // A short report stays short, so the transfer can tell.
        QCOMPARE(HidrawConnection::withReportIdRestored(
                     reinterpret_cast<const BYTE*>(data.constData()), 20, buffer, 65),
                 21);
        // More than the buffer holds is cut to it.
        QCOMPARE(HidrawConnection::withReportIdRestored(
                     reinterpret_cast<const BYTE*>(data.constData()), 64, buffer, 33),
                 33);
    }

    // A descriptor that was read decides: id 0 means unnumbered, whatever the product. Without one
    // the product id decides, and of the two tried here 0x3000 counts as unnumbered.
    void hidrawKnowsWhichReportsAreUnnumbered_data()
    {
        QTest::addColumn<int>("productId");
        QTest::addColumn<bool>("lengthsKnown");
        QTest::addColumn<QList<BYTE>>("inputIds");
        QTest::addColumn<bool>("numbered");
        QTest::newRow("boot loader, descriptor read") << 0x3000 << true << QList<BYTE>{0} << false;
        QTest::newRow("boot loader, no descriptor") << 0x3000 << false << QList<BYTE>{} << false;
        QTest::newRow("mouse, descriptor read") << 0x4130 << true << QList<BYTE>{0xBA} << true;
        QTest::newRow("mouse, no descriptor") << 0x4130 << false << QList<BYTE>{} << true;
        QTest::newRow("other device without ids") << 0x4130 << true << QList<BYTE>{0} << false;
    }
    void hidrawKnowsWhichReportsAreUnnumbered()
    {
        QFETCH(int, productId);
        QFETCH(bool, lengthsKnown);
        QFETCH(QList<BYTE>, inputIds);
        QFETCH(bool, numbered);
        HidDeviceInfo info;
        info.vendorId = 0x3F7C;
        info.productId = USHORT(productId);
        info.reportLengthsKnown = lengthsKnown;
        info.inputReportIds = inputIds;
        QCOMPARE(HidrawBackend::hasNumberedInputReports(info), numbered);
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TstSimBootLoader)
#include "tst_simbootloader.moc"
