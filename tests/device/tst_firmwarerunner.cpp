// The firmware update as the device controller runs it: attempt limit,
// receiver refusal, device ids per model key, results and their warnings.
#include "AnalyticsEventNames.h"
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "FirmwareFile.h"
#include "SignalLog.h"
#include "SimBusFixture.h"
#include "SimHidBus.h"
#include "SimKx860BootLoader.h"
#include "SimKx860Receiver.h"
#include "SimKx860UpdatableMouse.h"

#include <QtTest>
#include <memory>

namespace {
// Fills the image with a fixed pattern, so a test can rebuild the expected bytes instead of
// keeping a copy. Byte i is (i * 13 + 5) & 0xFF: 5, 18, 31 and so on, and since 13 is odd the
// pattern repeats only after 256 bytes. A size of 0 gives an empty array.
QByteArray imageOf(int size)
{
    QByteArray image(size, 0);
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 13 + 5) & 0xFF);
    return image;
}

// Polling pauses and resumes, in order, as "stop" and "start".
QStringList timerSignals(DCDataHandle& controller, QObject* context, QStringList* into)
{
    // The connections end with context. Callers declare it after the controller, so it is
    // destroyed first and nothing the controller emits during its own destruction is written to
    // the list.
    QObject::connect(&controller, &DCDataHandle::sig_StopCheckDeviceTimer, context,
                     [into] { *into << "stop"; });
    QObject::connect(&controller, &DCDataHandle::sig_StartCheckDeviceTimer, context,
                     [into] { *into << "start"; });
    // Closing the dialog goes into the same list, because its place among the polling signals
    // differs: before "start" after a success, after it when the receiver is refused.
    QObject::connect(&controller, &DCDataHandle::sig_CloseUpdateMouseDialog, context,
                     [into] { *into << "close"; });
    // This is a copy taken before any signal has arrived; callers read the list they passed in.
    return *into;
}
} // namespace

class TstFirmwareRunner : public QObject
{
    Q_OBJECT
private slots:
    // CurrentMouseType is global and outlives the controller a test creates, so it is put back to
    // 0 before and after every test function and data row.
    void init() { CurrentMouseType = 0; }
    void cleanup() { CurrentMouseType = 0; }

    void aWiredMouseIsUpdated()
    {
        SimBusFixture bus;
        const TestAppDir& app = bus.appDir;
        auto mouse = std::make_shared<SimKx860UpdatableMouse>(0x4130);
        SimHidBus::instance().plug(mouse);
        const auto bootLoader = mouse->bootLoader(); // kept, to read what was flashed
        app.writeFile("Update/fw.bin", imageOf(100));

        DCDataHandle controller;
        controller.slot_OpenDevice(0x4130, 0x3F7C);
        // Attached only after the device is opened, so the lists compared below hold nothing that
        // opening emitted.
        SignalLog log(&controller);
        QObject context;
        QStringList steps;
        timerSignals(controller, &context, &steps);
        QList<int> percents;
        connect(&controller, &DCDataHandle::sig_ProcessVaule, &context,
                [&percents](int p) { percents << p; });

        controller.slot_UpdateFirmwareTalvo(app.filePath("Update/fw.bin"), "kx860");

        // Warning 13 opens a request that was let through; the second warning is the outcome, 8
        // for a success and 7 for a failure.
        QCOMPARE(log.matching("warning"), (QStringList{"warning 13", "warning 8"}));
        QCOMPARE(steps, (QStringList{"stop", "close", "start"}));
        QCOMPARE(log.matching("GA"), QStringList{"GA 固件更新结果_" + GA_SUCCESS + "_kx860"});
        // Compares length as well as content, so a padded or cut last block of the 100 bytes would
        // fail here.
        QCOMPARE(bootLoader->flashedImage(), imageOf(100));
        QVERIFY(!percents.isEmpty());
        QCOMPARE(percents.last(), 100);
        QVERIFY(!controller.isUpdatingFirmware());
    }

    // An image that cannot be flashed (missing, empty, too large) is refused
    // before the mouse is switched: it stays in its normal mode, and the
    // user is told the update failed.
    void anImageThatCannotBeFlashedLeavesTheMouseAsItWas_data()
    {
        QTest::addColumn<int>("size"); // -1: no file
        QTest::newRow("missing") << -1;
        QTest::newRow("empty") << 0;
        // One byte over the limit, so that a size check that is off by one would let it through.
        QTest::newRow("too large") << int(kFirmwareImageMaxBytes) + 1;
    }
    void anImageThatCannotBeFlashedLeavesTheMouseAsItWas()
    {
        QFETCH(int, size);
        SimBusFixture bus;
        const TestAppDir& app = bus.appDir;
        auto mouse = std::make_shared<SimKx860UpdatableMouse>(0x4130);
        SimHidBus::instance().plug(mouse);
        // Size 0 still writes a file, which separates an empty image from a missing one. With -1
        // the path is passed on all the same and leads nowhere.
        if (size >= 0)
            app.writeFile("Update/fw.bin", imageOf(size));
        DCDataHandle controller;
        controller.slot_OpenDevice(0x4130, 0x3F7C);
        SignalLog log(&controller);
        controller.slot_UpdateFirmwareTalvo(app.filePath("Update/fw.bin"), "kx860");
        QCOMPARE(log.matching("warning"), (QStringList{"warning 13", "warning 7"}));
        // Refusing after the switch would be too late, so the count has to be 0 and not merely the
        // result a failure.
        QCOMPARE(mouse->switchReportCount(), 0);
        QVERIFY(SimHidBus::instance().devices().contains(mouse));
    }

    // A key has to match exactly, and the mouse on the bus has to carry the id that key stands
    // for: "kx560" looks for 4132, so with 4130 plugged in the update ends in warning 7.
    void theModelKeyChoosesTheDeviceIds_data()
    {
        QTest::addColumn<QString>("modelKey");
        QTest::addColumn<int>("mousePid");
        QTest::addColumn<int>("warning");
        QTest::newRow("kx860 on 4130") << "kx860" << 0x4130 << 8;
        QTest::newRow("kx860eu on 413b") << "kx860eu" << 0x413b << 8;
        QTest::newRow("kx560 on 4132") << "kx560" << 0x4132 << 8;
        QTest::newRow("capitals match no row") << "KX860" << 0x4130 << 7;
        QTest::newRow("another model's key") << "kx560" << 0x4130 << 7;
    }
    void theModelKeyChoosesTheDeviceIds()
    {
        QFETCH(QString, modelKey);
        QFETCH(int, mousePid);
        QFETCH(int, warning);
        SimBusFixture bus;
        const TestAppDir& app = bus.appDir;
        SimHidBus::instance().plug(std::make_shared<SimKx860UpdatableMouse>(USHORT(mousePid)));
        app.writeFile("fw.bin", imageOf(48));
        DCDataHandle controller;
        controller.slot_OpenDevice(USHORT(mousePid), 0x3F7C);
        SignalLog log(&controller);
        controller.slot_UpdateFirmwareTalvo(app.filePath("fw.bin"), modelKey);
        // Index 1 is the outcome, after warning 13. value() gives an empty string when there is no
        // second warning, so the comparison fails instead of the access.
        QCOMPARE(log.matching("warning").value(1), QStringLiteral("warning %1").arg(warning));
    }

    void aFailedTransferWarnsAndResumesPolling()
    {
        SimBusFixture bus;
        const TestAppDir& app = bus.appDir;
        DCDataHandle controller; // no mouse at all
        SignalLog log(&controller);
        QObject context;
        QStringList steps;
        timerSignals(controller, &context, &steps);
        controller.slot_UpdateFirmwareTalvo(app.filePath("missing.bin"), "kx860");
        QCOMPARE(log.matching("warning"), (QStringList{"warning 13", "warning 7"}));
        // There is no "close" after a failure, but polling must resume all the same, or device
        // changes would go unnoticed from then on.
        QCOMPARE(steps, (QStringList{"stop", "start"}));
        QCOMPARE(log.matching("GA"), QStringList{"GA 固件更新结果_" + GA_FAILURE + "_kx860"});
    }

    void theThirtySixthRequestIsRefused()
    {
        SimBusFixture bus;
        const TestAppDir& app = bus.appDir;
        DCDataHandle controller;
        SignalLog log(&controller);
        // Requests are counted, not successes: a missing file fails each time and still uses up an
        // attempt.
        for (int i = 0; i < DCDataHandle::kMaxUpdateAttempts; ++i)
            controller.slot_UpdateFirmwareTalvo(app.filePath("missing.bin"), "kx860");
        QCOMPARE(log.count("warning 13"), 35); // the 35th still runs
        log.clear();
        QObject context;
        QStringList steps;
        timerSignals(controller, &context, &steps);
        controller.slot_UpdateFirmwareTalvo(app.filePath("missing.bin"), "kx860");
        QCOMPARE(log.matching("warning"), QStringList{"warning 14"});
        // The limit is checked before polling is paused, so there is nothing to resume.
        QCOMPARE(steps, QStringList());
        QVERIFY(!controller.isUpdatingFirmware());
    }

    void noUpdateThroughTheReceiver()
    {
        SimBusFixture bus;
        const TestAppDir& app = bus.appDir;
        auto mouse = std::make_shared<SimKx860UpdatableMouse>(0x4130);
        // Only the receiver is plugged in; the mouse is reachable through it and is not on the bus
        // itself.
        SimHidBus::instance().plug(std::make_shared<SimKx860Receiver>(0x1804, mouse));
        app.writeFile("fw.bin", imageOf(100));
        DCDataHandle controller;
        controller.slot_OpenDevice(0x1804, 0x3F7C);
        QVERIFY(controller.isWireless());
        SignalLog log(&controller);
        QObject context;
        QStringList steps;
        timerSignals(controller, &context, &steps);
        controller.slot_UpdateFirmwareTalvo(app.filePath("fw.bin"), "kx860");
        QCOMPARE(log.matching("warning"), QStringList{"warning 40"});
        // Unlike the attempt limit, this refusal comes after polling was paused, so "start" has to
        // follow before the dialog is closed.
        QCOMPARE(steps, (QStringList{"stop", "start", "close"}));
        QCOMPARE(mouse->switchReportCount(), 0);
    }

    // The receiver went away; the mouse is then plugged in on its cable in
    // update mode, and the update it is offered is not refused as one
    // through the receiver opened before.
    void aReceiverGoneIsNoLongerInTheWay()
    {
        SimBusFixture bus;
        const TestAppDir& app = bus.appDir;
        auto mouse = std::make_shared<SimKx860UpdatableMouse>(0x4130);
        const auto receiver = std::make_shared<SimKx860Receiver>(0x1804, mouse);
        SimHidBus::instance().plug(receiver);
        app.writeFile("fw.bin", imageOf(100));
        DCDataHandle controller;
        controller.slot_OpenDevice(0x1804, 0x3F7C);
        QVERIFY(controller.isWireless());
        SimHidBus::instance().unplug(receiver);
        controller.destroyUselessThings(); // the loss, as the window reports it
        QVERIFY(!controller.isWireless());
        SimHidBus::instance().plug(mouse);
        SignalLog log(&controller);
        controller.slot_UpdateFirmwareTalvo(app.filePath("fw.bin"), "kx860");
        QVERIFY(!log.matching("warning").contains("warning 40"));
        // One switch report shows that the update got past the receiver check and as far as the
        // mouse, which the missing warning 40 alone would not prove.
        QCOMPARE(mouse->switchReportCount(), 1);
    }
};

QTEST_GUILESS_MAIN(TstFirmwareRunner)
#include "tst_firmwarerunner.moc"
