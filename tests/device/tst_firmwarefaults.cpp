// The firmware update's fault table: a cut (the cable pulled, a refused
// write, a missing, wrong or short acknowledgement) at every step of an
// update (the switch into the boot loader, the first, a middle and the last
// packet, the run command, the mouse coming back), each plain, with an end
// of the program asked for and with a second start during it. Afterwards
// the mouse is plugged in again, as a user would, and exactly one of these
// holds: the mouse was updated, said so and opens with its new version; or
// the update failed, said so, and the mouse is found in update mode (its
// boot loader, which the program offers to update again) or in its normal
// mode. One confirmation never makes two transfers, and while the mouse is
// mid-update the controller says an update runs and by when its step ends,
// so that a waiting exit never cuts it.
#include "DCDataHandle.h"
#include "DeviceClock.h"
#include "FwUpdate.h"
#include "SignalLog.h"
#include "SimBusFixture.h"
#include "SimHidBus.h"
#include "SimKx860BootLoader.h"
#include "SimKx860UpdatableMouse.h"
#include "WarningType.h"

#include <QtTest>
#include <memory>

namespace {
constexpr USHORT kMousePid = 0x4130;
constexpr int kImageSize = 200; // packets: sync 1, first piece 3, data 5, 7, 9, run 11
constexpr int kSwitch = 0xA8;
constexpr int kVersionRead = 0xA3;

enum class Variant
{
    Plain,
    EndAsked,    // an end of the program asked for mid-update
    SecondStart, // the update asked for once more mid-update
};

QByteArray imageOf(int size)
{
    QByteArray image(size, 0);
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 11 + 3) & 0xFF);
    return image;
}

int countCommand(const QList<SimKx860BootLoader::Packet>& packets, quint32 command)
{
    int n = 0;
    for (const auto& packet : packets)
        n += packet.command == command ? 1 : 0;
    return n;
}
} // namespace

class TstFirmwareFaults : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("QZR07_SIM_BOOTLOADER_PACKET_MS", "0"); }
    void cleanup() { DeviceClock::setSleepObserver({}); }

    void aCutLeavesAnUpdatedMouseOrOneOfferedAgain_data()
    {
        QTest::addColumn<QString>("device"); // "mouse" or "boot loader"
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("packet"); // -1: any
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("variant");
        struct Cut
        {
            const char* name;
            const char* device;
            SimFault::Kind kind;
            int command;
            int packet;
            int times;
        };
        const int resends = FwUpdate::kMaxResendsPerPiece + 1;
        const Cut cuts[] = {
            {"switch: cable pulled", "mouse", SimFault::Unplug, kSwitch, -1, 1},
            {"switch: write refused", "mouse", SimFault::FailWrite, kSwitch, -1, 1},
            {"switch: ignored", "mouse", SimFault::NoAnswer, kSwitch, -1, 1},
            {"first packet: cable pulled", "boot loader", SimFault::Unplug, 0xA0, 3, 1},
            {"first packet: write refused", "boot loader", SimFault::FailWrite, 0xA0, 3, 1},
            {"first packet: no acknowledgement", "boot loader", SimFault::NoAnswer, 0xA0, 3, 1},
            {"first packet: wrong checksum", "boot loader", SimFault::BadChecksum, 0xA0, 3, 1},
            {"first packet: short acknowledgement", "boot loader", SimFault::ShortReply, 0xA0, 3,
             1},
            {"middle packet: cable pulled", "boot loader", SimFault::Unplug, 0, 7, 1},
            {"middle packet: write refused", "boot loader", SimFault::FailWrite, 0, 7, 1},
            {"middle packet: no acknowledgement", "boot loader", SimFault::NoAnswer, 0, 7, 1},
            {"middle packet: wrong checksum once", "boot loader", SimFault::BadChecksum, 0, 7, 1},
            {"middle packet: wrong checksum always", "boot loader", SimFault::BadChecksum, 0, -1,
             resends},
            {"middle packet: short acknowledgements", "boot loader", SimFault::ShortReply, 0, -1,
             resends},
            {"last packet: cable pulled", "boot loader", SimFault::Unplug, 0, 9, 1},
            {"last packet: no acknowledgement", "boot loader", SimFault::NoAnswer, 0, 9, 1},
            {"last packet: short acknowledgement", "boot loader", SimFault::ShortReply, 0, 9, 1},
            {"run command: cable pulled", "boot loader", SimFault::Unplug, 0xAB, -1, 1},
            {"run command: write refused", "boot loader", SimFault::FailWrite, 0xAB, -1, 1},
            {"coming back: cable pulled", "mouse", SimFault::Unplug, kVersionRead, -1, 1},
            {"coming back: no answer", "mouse", SimFault::NoAnswer, kVersionRead, -1,
             SimFault::kForever},
        };
        const std::pair<Variant, const char*> variants[] = {
            {Variant::Plain, "plain"},
            {Variant::EndAsked, "end asked"},
            {Variant::SecondStart, "second start"},
        };
        for (const Cut& cut : cuts)
            for (const auto& variant : variants)
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(cut.name, variant.second)))
                    << QString::fromLatin1(cut.device) << int(cut.kind) << cut.command
                    << cut.packet << cut.times << int(variant.first);
    }
    void aCutLeavesAnUpdatedMouseOrOneOfferedAgain()
    {
        QFETCH(QString, device);
        QFETCH(int, kind);
        QFETCH(int, command);
        QFETCH(int, packet);
        QFETCH(int, times);
        QFETCH(int, variant);

        SimBusFixture bus;
        auto mouse = SimBusFixture::plug(std::make_shared<SimKx860UpdatableMouse>(kMousePid));
        const auto bootLoader = mouse->bootLoader();
        const DWORD versionBefore = mouse->firmwareVersion();
        bus.appDir.writeFile("Update/Nuc123.bin", imageOf(kImageSize));
        const QString path = bus.appDir.filePath("Update/Nuc123.bin");

        DCDataHandle controller;
        controller.slot_OpenDevice(kMousePid, 0x3F7C);
        SignalLog log(&controller);
        QSignalSpy reportAgain(&controller, &DCDataHandle::sig_ReportPresenceAgain);

        SimFault fault(SimFault::Kind(kind), command, times);
        if (packet >= 0)
            fault.atAddress(packet);
        // The version read while the mouse comes back: the one before the
        // switch passes.
        if (command == kVersionRead)
            fault.afterMatches(1);
        if (device == QLatin1String("mouse"))
            mouse->addFault(fault);
        else
            bootLoader->addFault(fault);

        // Mid-update (once the mouse has left its normal mode), at each of
        // the update's own sleeps.
        bool midUpdateSeen = false;
        bool busyAtEveryStep = true;
        const std::shared_ptr<FirmwareUpdateState> update = controller.firmwareUpdateState();
        DeviceClock::setSleepObserver([&](int) {
            if (mouse->switchReportCount() == 0)
                return;
            midUpdateSeen = true;
            if (!update->isBusy() ||
                update->stepDeadlineMs() < deviceNowMs())
                busyAtEveryStep = false;
            if (Variant(variant) == Variant::SecondStart)
                controller.slot_UpdateFirmwareTalvo(path, "kx860");
        });
        update->announceRequest(); // as the window does
        QVERIFY(update->isBusy());
        controller.slot_UpdateFirmwareTalvo(path, "kx860");
        DeviceClock::setSleepObserver({});
        QVERIFY(!update->isBusy());
        if (Variant(variant) == Variant::EndAsked && midUpdateSeen)
            QVERIFY2(busyAtEveryStep, "an exit waiting meanwhile would have cut the update");

        // One confirmation, one transfer at most.
        QVERIFY(mouse->switchReportCount() <= 1);
        QVERIFY(countCommand(bootLoader->receivedPackets(), 0xA4) <= 1);
        const QStringList results = log.matching("warning").filter(QRegularExpression(
            QStringLiteral("^warning (%1|%2)$")
                .arg(Warning::FirmwareUpdateDone)
                .arg(Warning::FirmwareUpdateFailed)));
        QCOMPARE(results.size(), 1);
        const bool saidUpdated = results.first().endsWith(QString::number(Warning::FirmwareUpdateDone));
        // After a failure the connection opened before the update is let go
        // (it may lead nowhere now), and the poller is asked to report the
        // mouse again, so that it is opened anew; after a success the
        // warning's OK opens it.
        QCOMPARE(controller.manager() == nullptr, !saidUpdated);
        QCOMPARE(reportAgain.count(), saidUpdated ? 0 : 1);

        // The cut is over; the user plugs the cable in again where it was
        // pulled.
        mouse->clearFaults();
        bootLoader->clearFaults();
        SimHidBus& simBus = SimHidBus::instance();
        const bool bootLoaderOn = simBus.devices().contains(bootLoader);
        const bool mouseOn = simBus.devices().contains(mouse);
        if (!bootLoaderOn && !mouseOn) {
            if (bootLoader->isWaitingForImage() && mouse->switchReportCount() > 0)
                simBus.plug(bootLoader);
            else
                simBus.plug(mouse);
        }

        if (simBus.devices().contains(bootLoader)) {
            // In update mode: the failure was said, and the program offers
            // the update again (an arrival of the boot loader).
            QVERIFY(!saidUpdated);
            QVERIFY(bootLoader->isWaitingForImage());
            return;
        }
        QVERIFY(simBus.devices().contains(mouse));
        // The same controller, as the window's next open uses it.
        controller.slot_OpenDevice(kMousePid, 0x3F7C);
        QVERIFY(controller.manager());
        SignalLog reopened(&controller);
        controller.GetProfileFromMouse();
        QVERIFY2(!reopened.entries().contains(
                     QStringLiteral("warning %1").arg(Warning::ReadOrWriteError)),
                 qPrintable(reopened.entries().join(" | ")));
        const bool updated = DWORD(controller.firmwareVersion()) > versionBefore;
        if (saidUpdated)
            QVERIFY2(updated, "said updated, yet the mouse has its old firmware");
        // An image that went in whole comes back as the new firmware; a
        // mouse back on its old one was never flashed.
        QCOMPARE(updated, bootLoader->flashedImage() == imageOf(kImageSize) &&
                              !bootLoader->isWaitingForImage());
    }
};

QTEST_GUILESS_MAIN(TstFirmwareFaults)
#include "tst_firmwarefaults.moc"
