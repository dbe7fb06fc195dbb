#include "DeviceClock.h"
#include "FwUpdate.h"
#include "HidLink.h"
#include "HidSystem.h"
#include "SimBusFixture.h"
#include "SimHidBus.h"
#include "SimKx860BootLoader.h"
#include "SimKx860UpdatableMouse.h"

#include <QtEndian>
#include <QtTest>

namespace {
const QString kNormalId = QStringLiteral("VID_3F7C&PID_4130");
const QString kBootId = QStringLiteral("VID_3F7C&PID_3000");
// A firmware version read (before the switch, and once the mouse is back):
// one poll, 10 ms after the command.
constexpr qint64 kVersionReadMs = 10;
constexpr int kQzr07Version = 31; // the simulated QZR07's factory build

using Packet = SimKx860BootLoader::Packet;

// What one update did, as its signals told.
struct UpdateRun
{
    QList<uint> percents;
    QList<bool> results;
    qint64 resultAtMs = -1;
};

UpdateRun runUpdate(const QString& path, const QString& normalId = kNormalId,
                    const QString& bootId = kBootId)
{
    UpdateRun run;
    FwUpdate update;
    update.SetDeviceIds(normalId, bootId);
    QObject::connect(&update, &FwUpdate::sigPercent, [&run](uint p) { run.percents << p; });
    QObject::connect(&update, &FwUpdate::sigUpdateResult, [&run](bool ok) {
        run.results << ok;
        run.resultAtMs = deviceNowMs();
    });
    update.slotUpdate(path);
    return run;
}

// A recognisable image: no two neighbouring pieces alike.
QByteArray imageOf(int size)
{
    QByteArray image(size, 0);
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 7 + i / 251) & 0xFF);
    return image;
}

QList<quint32> commandsOf(const QList<Packet>& packets)
{
    QList<quint32> commands;
    for (const Packet& p : packets)
        commands << p.command;
    return commands;
}

QList<quint32> numbersOf(const QList<Packet>& packets)
{
    QList<quint32> numbers;
    for (const Packet& p : packets)
        numbers << p.number;
    return numbers;
}

QList<uint> withFinalSteps(QList<uint> percents)
{
    return percents << 80 << 85 << 90 << 95 << 100;
}

// The firmware version the mouse on its cable reports (command 0xA3).
DWORD mouseFirmwareVersion()
{
    std::unique_ptr<HidHandle> handle = HidLink::OpenHidDevice(0xFF00, 0x0E, kNormalId);
    if (!handle)
        return 0;
    BYTE command[32] = {0xBA, 0xFF, 0xA3};
    BYTE reply[32] = {0xBA};
    if (!handle->writeOutputReport(command, 32) ||
        !HidLink::GetInputReport(handle.get(), reply, 32))
        return 0;
    return reply[0] == 1 ? qFromLittleEndian<quint32>(reply + 1) : 0;
}

bool isOnBus(const std::shared_ptr<SimHidDevice>& device)
{
    return SimHidBus::instance().devices().contains(device);
}
} // namespace

class TstFwUpdate : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<SimBusFixture> m_bus;
    std::shared_ptr<SimKx860UpdatableMouse> m_mouse;
    std::shared_ptr<SimKx860BootLoader> m_bootLoader;

    QString writeImage(const QByteArray& image, const QString& name = QStringLiteral("Nuc123.bin"))
    {
        m_bus->appDir.writeFile(name, image);
        return m_bus->appDir.filePath(name);
    }

private slots:
    // The boot loader's packets take no time here: the times below are the
    // transfer's own.
    void initTestCase() { qputenv("QZR07_SIM_BOOTLOADER_PACKET_MS", "0"); }
    void init()
    {
        m_bus = std::make_unique<SimBusFixture>();
        m_mouse = std::make_shared<SimKx860UpdatableMouse>();
        m_bootLoader = m_mouse->bootLoader();
        SimHidBus::instance().plug(m_mouse);
    }
    void cleanup()
    {
        m_bootLoader.reset();
        m_mouse.reset();
        m_bus.reset();
    }

    // Only a mouse back in its normal mode with a higher version is updated.
    void theMouseMustComeBackWithANewerFirmware_data()
    {
        QTest::addColumn<int>("versionAfterRun"); // 0: one more; -1: the mouse stays away
        QTest::addColumn<bool>("updated");
        QTest::newRow("next build") << 0 << true;
        QTest::newRow("same version") << kQzr07Version << false;
        QTest::newRow("older version") << kQzr07Version - 1 << false;
        QTest::newRow("not back") << -1 << false;
    }
    void theMouseMustComeBackWithANewerFirmware()
    {
        QFETCH(int, versionAfterRun);
        QFETCH(bool, updated);
        if (versionAfterRun > 0)
            m_bootLoader->setFirmwareVersionAfterRun(DWORD(versionAfterRun));
        if (versionAfterRun < 0) // the mouse answers nothing once it is back
            m_mouse->addFault(SimFault(SimFault::NoAnswer, 0xA3, SimFault::kForever).afterMatches(1));
        const UpdateRun run = runUpdate(writeImage(imageOf(100)));
        QCOMPARE(run.results, QList<bool>{updated});
        QVERIFY(m_bootLoader->isImageWhole());
        m_mouse->clearFaults();
        QCOMPARE(mouseFirmwareVersion() > DWORD(kQzr07Version), updated || versionAfterRun < 0);
    }

    void hundredByteImageGoesInThreePacketsAndTheMouseReturns()
    {
        const QByteArray image = imageOf(100);
        const QString path = writeImage(image);
        const UpdateRun run = runUpdate(path);

        QCOMPARE(run.results, QList<bool>{true});
        QCOMPARE(run.percents, withFinalSteps({38}));
        // 3 s to settle, the first 2 s try finds the boot loader, 2 s after
        // the run command and five 100 ms steps.
        QCOMPARE(run.resultAtMs, qint64(3000 + 2000 + 2000 + 500) + 2 * kVersionReadMs);

        const QList<Packet> packets = m_bootLoader->receivedPackets();
        QCOMPARE(commandsOf(packets), (QList<quint32>{0xA4, 0xA0, 0x00, 0xAB}));
        QCOMPARE(numbersOf(packets), (QList<quint32>{1, 3, 5, 7}));
        QCOMPARE(qFromLittleEndian<quint32>(packets[0].payload.constData()), quint32(1));
        QCOMPARE(qFromLittleEndian<quint32>(packets[1].payload.constData()), quint32(0));
        QCOMPARE(qFromLittleEndian<quint32>(packets[1].payload.constData() + 4), quint32(100));
        QCOMPARE(packets[1].payload.mid(8), image.left(48));
        QCOMPARE(packets[2].payload.left(52), image.mid(48));
        // Past the 52 bytes the report still holds what the first packet had.
        QCOMPARE(packets[2].payload.mid(52), packets[1].payload.mid(52));

        QCOMPARE(m_bootLoader->flashedImage(), image);
        QCOMPARE(m_bootLoader->protocolErrors(), QStringList());
        QCOMPARE(m_mouse->switchReportCount(), 1);
        QVERIFY(!isOnBus(m_bootLoader));
        QVERIFY(isOnBus(m_mouse));
        // The next build: one more than the version it shipped with.
        QCOMPARE(mouseFirmwareVersion(), SimKx860Mouse::factoryFirmwareVersion(0x4130) + 1);
        QVERIFY(QFile::exists(path)); // the file is the caller's to keep
    }

    void imageSizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("dataPackets");
        QTest::addColumn<QList<uint>>("transferPercents");
        QTest::newRow("48 bytes: the first packet holds all") << 48 << 0 << QList<uint>{};
        QTest::newRow("49 bytes") << 49 << 1 << QList<uint>{77};
        QTest::newRow("104 bytes: one full piece") << 104 << 1 << QList<uint>{36};
        QTest::newRow("105 bytes") << 105 << 2 << QList<uint>{36, 79};
        QTest::newRow("1 byte") << 1 << 0 << QList<uint>{};
    }
    void imageSizes()
    {
        QFETCH(int, size);
        QFETCH(int, dataPackets);
        QFETCH(QList<uint>, transferPercents);
        const QByteArray image = imageOf(size);
        const UpdateRun run = runUpdate(writeImage(image));
        QCOMPARE(run.results, QList<bool>{true});
        QCOMPARE(run.percents, withFinalSteps(transferPercents));
        QCOMPARE(m_bootLoader->receivedPackets().size(), 2 + dataPackets + 1);
        QCOMPARE(m_bootLoader->flashedImage(), image);
        QCOMPARE(m_bootLoader->protocolErrors(), QStringList());
    }

    void largestImageFillsTheApplicationFlash()
    {
        const QByteArray image = imageOf(FwUpdate::kMaxImageSize);
        const UpdateRun run = runUpdate(writeImage(image));
        QCOMPARE(run.results, QList<bool>{true});
        // 48 bytes in the first packet, then 2340 pieces of up to 56 bytes.
        QCOMPARE(m_bootLoader->receivedPackets().size(), 2 + 2340 + 1);
        QCOMPARE(m_bootLoader->receivedPackets().last().number, quint32(2 * (2 + 2340) + 1));
        QCOMPARE(m_bootLoader->flashedImage(), image);
        QCOMPARE(m_bootLoader->protocolErrors(), QStringList());
        QCOMPARE(run.percents.size(), 2340 + 5);
        QCOMPARE(run.percents[2339], uint(79));
    }

    void badAcknowledgementResendsTheSamePiece_data()
    {
        QTest::addColumn<int>("fault");
        QTest::newRow("checksum differs") << int(SimFault::BadChecksum);
        QTest::newRow("reply too short") << int(SimFault::ShortReply);
    }
    void badAcknowledgementResendsTheSamePiece()
    {
        QFETCH(int, fault);
        m_bootLoader->addFault(
            SimFault(SimFault::Kind(fault), SimKx860BootLoader::CommandData).atAddress(5));
        const QByteArray image = imageOf(100);
        const UpdateRun run = runUpdate(writeImage(image));

        QCOMPARE(run.results, QList<bool>{true});
        const QList<Packet> packets = m_bootLoader->receivedPackets();
        QCOMPARE(commandsOf(packets), (QList<quint32>{0xA4, 0xA0, 0x00, 0xFF, 0x00, 0xAB}));
        QCOMPARE(numbersOf(packets), (QList<quint32>{1, 3, 5, 7, 9, 11}));
        QCOMPARE(packets[3].payload, packets[2].payload);
        QCOMPARE(packets[4].payload, packets[2].payload);
        QCOMPARE(run.percents, withFinalSteps({38, 38}));
        QCOMPARE(m_bootLoader->flashedImage(), image);
        QCOMPARE(m_bootLoader->protocolErrors(), QStringList());
    }

    void resendsOfOnePieceAreBounded()
    {
        m_bootLoader->addFault(
            SimFault(SimFault::BadChecksum, SimKx860BootLoader::CommandData, SimFault::kForever));
        const UpdateRun run = runUpdate(writeImage(imageOf(100)));

        QCOMPARE(run.results, QList<bool>{false});
        QList<quint32> expected{0xA4, 0xA0};
        for (int i = 0; i < FwUpdate::kMaxResendsPerPiece; ++i)
            expected << 0x00 << 0xFF;
        expected << 0x00;
        QCOMPARE(commandsOf(m_bootLoader->receivedPackets()), expected);
        QVERIFY(!run.percents.contains(80));
        QVERIFY(isOnBus(m_bootLoader)); // the mouse stays in update mode
        QVERIFY(!isOnBus(m_mouse));
    }

    void failedResendOrFirstPacketEndsTheTransfer_data()
    {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("packets");
        QTest::newRow("sync") << int(SimKx860BootLoader::CommandSyncPacketNumber) << 1;
        QTest::newRow("first packet") << int(SimKx860BootLoader::CommandUpdateApplication) << 2;
        QTest::newRow("resend") << int(SimKx860BootLoader::CommandResend) << 4;
    }
    void failedResendOrFirstPacketEndsTheTransfer()
    {
        QFETCH(int, command);
        QFETCH(int, packets);
        m_bootLoader->addFault(SimFault(SimFault::BadChecksum, SimKx860BootLoader::CommandData));
        m_bootLoader->addFault(SimFault(SimFault::BadChecksum, command));
        const UpdateRun run = runUpdate(writeImage(imageOf(100)));
        QCOMPARE(run.results, QList<bool>{false});
        QCOMPARE(m_bootLoader->receivedPackets().size(), packets);
    }

    void acknowledgementWithAnotherNumberIsSkipped()
    {
        m_bootLoader->addFault(SimFault(SimFault::WrongNumber).atAddress(5));
        const QByteArray image = imageOf(100);
        const UpdateRun run = runUpdate(writeImage(image));
        QCOMPARE(run.results, QList<bool>{true});
        QCOMPARE(commandsOf(m_bootLoader->receivedPackets()),
                 (QList<quint32>{0xA4, 0xA0, 0x00, 0xAB}));
        QCOMPARE(m_bootLoader->flashedImage(), image);
    }

    void missingAcknowledgementFailsAfterTwentySeconds_data()
    {
        QTest::addColumn<int>("packet");
        QTest::addColumn<bool>("wrongNumberFirst");
        QTest::addColumn<int>("writeMs"); // each packet's write takes that long
        QTest::newRow("sync") << 1 << false << 0;
        QTest::newRow("first packet") << 3 << false << 0;
        QTest::newRow("data packet") << 5 << false << 0;
        QTest::newRow("only a wrong number comes") << 5 << true << 0;
        // The twenty seconds count from before the write, as the deadline
        // the update publishes (the exit that waits for it trusts it).
        QTest::newRow("sync, its write taking 3 s") << 1 << false << 3000;
    }
    void missingAcknowledgementFailsAfterTwentySeconds()
    {
        QFETCH(int, packet);
        QFETCH(bool, wrongNumberFirst);
        QFETCH(int, writeMs);
        m_bootLoader->setPacketDelayMs(writeMs);
        if (wrongNumberFirst)
            m_bootLoader->addFault(SimFault(SimFault::WrongNumber).atAddress(packet));
        m_bootLoader->addFault(SimFault(SimFault::NoAnswer).atAddress(packet));
        const UpdateRun run = runUpdate(writeImage(imageOf(100)));
        QCOMPARE(run.results, QList<bool>{false});
        // The boot loader is open 5 s after the switch; acknowledgements that
        // come take no time.
        QCOMPARE(run.resultAtMs,
                 kVersionReadMs + qint64(5000 + FwUpdate::kAcknowledgementTimeoutMs));
        QCOMPARE(int(m_bootLoader->receivedPackets().last().number), packet);
    }

    void updateModeNotReached_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<qint64>("failsAtMs");
        QTest::addColumn<int>("switchReports");
        // 3 s to settle and five tries 2 s apart.
        QTest::newRow("mouse ignores the switch report") << "ignores" << 13000 + kVersionReadMs << 1;
        QTest::newRow("mouse leaves, no boot loader") << "leaves" << 13000 + kVersionReadMs << 1;
        QTest::newRow("switch report not written") << "write fails" << kVersionReadMs << 0;
        QTest::newRow("no mouse") << "no mouse" << qint64(0) << 0;
        QTest::newRow("no device ids") << "no ids" << qint64(0) << 0;
    }
    void updateModeNotReached()
    {
        QFETCH(QString, situation);
        QFETCH(qint64, failsAtMs);
        QFETCH(int, switchReports);
        const int switchCommand = SimKx860UpdatableMouse::kSwitchCommand;
        if (situation == "ignores")
            m_mouse->addFault(SimFault(SimFault::NoAnswer, switchCommand));
        else if (situation == "leaves")
            m_mouse->addFault(SimFault(SimFault::Unplug, switchCommand));
        else if (situation == "write fails")
            m_mouse->addFault(SimFault(SimFault::FailWrite, switchCommand));
        else if (situation == "no mouse")
            SimHidBus::instance().unplug(m_mouse);
        const bool noIds = situation == "no ids";

        const UpdateRun run = runUpdate(writeImage(imageOf(100)), noIds ? QString() : kNormalId,
                                        noIds ? QString() : kBootId);
        QCOMPARE(run.results, QList<bool>{false});
        QCOMPARE(run.resultAtMs, failsAtMs);
        QCOMPARE(m_mouse->switchReportCount(), switchReports);
        QVERIFY(m_bootLoader->receivedPackets().isEmpty());
    }

    void plainMouseWithoutBootLoaderFailsAtThirteenSeconds()
    {
        SimHidBus::instance().clear();
        SimHidBus::instance().plug(std::make_shared<SimKx860Mouse>());
        const UpdateRun run = runUpdate(writeImage(imageOf(100)));
        QCOMPARE(run.results, QList<bool>{false});
        QCOMPARE(run.resultAtMs, 13000 + kVersionReadMs);
    }

    void bootLoaderFoundOnALaterTry()
    {
        // The mouse leaves at once; its boot loader shows up only after 8 s.
        m_mouse->addFault(SimFault(SimFault::Unplug, SimKx860UpdatableMouse::kSwitchCommand));
        auto bootLoader = m_bootLoader;
        auto arrived = std::make_shared<bool>(false);
        DeviceClock::setSleepObserver([bootLoader, arrived](int) {
            if (!*arrived && deviceNowMs() >= 8000) {
                *arrived = true;
                SimHidBus::instance().plug(bootLoader);
            }
        });
        const UpdateRun run = runUpdate(writeImage(imageOf(100)));
        DeviceClock::setSleepObserver(nullptr);
        QCOMPARE(run.results, QList<bool>{true});
        // Tries at 5, 7 and 9 s; the third opens it.
        QCOMPARE(run.resultAtMs, qint64(9000 + 2000 + 500) + 2 * kVersionReadMs);
    }

    void mouseAlreadyInUpdateModeGetsNoSwitchReport()
    {
        SimHidBus::instance().unplug(m_mouse);
        SimHidBus::instance().plug(m_bootLoader);
        const QByteArray image = imageOf(100);
        const UpdateRun run = runUpdate(writeImage(image));
        QCOMPARE(run.results, QList<bool>{true});
        QCOMPARE(m_mouse->switchReportCount(), 0);
        QCOMPARE(run.resultAtMs, qint64(2000 + 500) + kVersionReadMs); // only the mouse back is read // no waiting for the switch
        QCOMPARE(m_bootLoader->flashedImage(), image);
        QVERIFY(isOnBus(m_mouse));
    }

    void firmwareFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("sent");
        QTest::newRow("bin") << "Nuc123.bin" << 100 << true;
        QTest::newRow("hex") << "Nuc123.hex" << 100 << false;
        QTest::newRow("hexa") << "Nuc123.hexa" << 100 << false;
        QTest::newRow("HEX in capitals") << "Nuc123.HEX" << 100 << true;
        QTest::newRow("hex before the last dot") << "Nuc123.hex.bin" << 100 << true;
        QTest::newRow("no extension") << "Nuc123" << 100 << true;
        QTest::newRow("hex in a folder name") << "fw.hexfiles/Nuc123" << 100 << true;
        QTest::newRow("empty") << "Nuc123.bin" << 0 << false;
        QTest::newRow("one byte over 128 KiB")
            << "Nuc123.bin" << FwUpdate::kMaxImageSize + 1 << false;
        QTest::newRow("missing") << "" << 0 << false;
    }
    void firmwareFiles()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(bool, sent);
        const QString path = name.isEmpty() ? m_bus->appDir.filePath(QStringLiteral("absent.bin"))
                                            : writeImage(imageOf(size), name);
        const UpdateRun run = runUpdate(path);
        QCOMPARE(run.results, QList<bool>{sent});
        QCOMPARE(m_bootLoader->receivedPackets().isEmpty(), !sent);
        // A refused file is refused before the switch: the mouse stays in its
        // normal mode.
        if (!sent) {
            QVERIFY(!isOnBus(m_bootLoader));
            QVERIFY(isOnBus(m_mouse));
            QCOMPARE(run.percents, QList<uint>{});
        }
    }

    void readImageFileSaysWhy_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("error");
        QTest::newRow("whole flash")
            << "a.bin" << FwUpdate::kMaxImageSize << int(FwUpdate::ImageError::None);
        QTest::newRow("hex") << "a.hex" << 10 << int(FwUpdate::ImageError::HexFile);
        QTest::newRow("too large")
            << "a.bin" << FwUpdate::kMaxImageSize + 1 << int(FwUpdate::ImageError::TooLarge);
        QTest::newRow("empty") << "a.bin" << 0 << int(FwUpdate::ImageError::Empty);
        QTest::newRow("missing") << "" << 0 << int(FwUpdate::ImageError::CannotOpen);
    }
    void readImageFileSaysWhy()
    {
        QFETCH(QString, name);
        QFETCH(int, size);
        QFETCH(int, error);
        const QString path = name.isEmpty() ? m_bus->appDir.filePath(QStringLiteral("absent.bin"))
                                            : writeImage(imageOf(size), name);
        QByteArray image("untouched");
        QCOMPARE(int(FwUpdate::readImageFile(path, &image)), error);
        QCOMPARE(image, error == int(FwUpdate::ImageError::None) ? imageOf(size)
                                                                 : QByteArray("untouched"));
    }

    void runCommandNotWrittenIsNoSuccess()
    {
        m_bootLoader->addFault(
            SimFault(SimFault::FailWrite, SimKx860BootLoader::CommandRunApplication));
        const QByteArray image = imageOf(100);
        const UpdateRun run = runUpdate(writeImage(image));
        QCOMPARE(run.results, QList<bool>{false});
        QCOMPARE(run.percents, QList<uint>{38});
        QCOMPARE(m_bootLoader->flashedImage(), image);
        QVERIFY(isOnBus(m_bootLoader));
    }

    void bootLoaderLeavingMidTransferFailsAtOnce()
    {
        m_bootLoader->addFault(SimFault(SimFault::Unplug).atAddress(5));
        const UpdateRun run = runUpdate(writeImage(imageOf(200)));
        QCOMPARE(run.results, QList<bool>{false});
        QCOMPARE(run.resultAtMs, 5000 + kVersionReadMs);
    }

    void checksumIsTheByteSumOfTheReportAfterItsId()
    {
        QByteArray report(FwUpdate::kReportLength, char(0xFF));
        report[0] = char(0x55); // the report id does not count
        QCOMPARE(FwUpdate::reportChecksum(report), quint16(64 * 0xFF));
        QCOMPARE(FwUpdate::reportChecksum(QByteArray(FwUpdate::kReportLength, 0)), quint16(0));
        QCOMPARE(FwUpdate::transferPercent(48, 100), uint(38));
        QCOMPARE(FwUpdate::transferPercent(131016, 131072), uint(79));
    }
};

QTEST_GUILESS_MAIN(TstFwUpdate)
#include "tst_fwupdate.moc"
