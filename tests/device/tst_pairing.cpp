/*
 * Checks how the device controller pairs a receiver with a mouse, using simulated devices that
 * record the commands they get. Each test builds a bench that plugs in one device, opens it and
 * drops what opening logged, so only the test's own effects are compared. Starting sends two
 * commands and starts a timer; each tick then reads the work mode until the receiver is paired, a
 * read fails or the ticks run out. Tests call the tick slot directly, except one that lets the
 * real timer run. Signals are compared as text, in their exact order.
 */
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "SignalLog.h"
#include "SimBusFixture.h"
#include "SimHidBus.h"
#include "SimKx860Mouse.h"
#include "SimKx860Receiver.h"

#include <QtTest>
#include <memory>

namespace {
// A QZR07 behind its receiver on the simulated bus, opened by a controller.
struct ReceiverBench : SimBusFixture
{
    // The receiver is created even for the wired case, where it is never plugged in, so the
    // command helpers work on either bench.
    explicit ReceiverBench(bool wireless = true)
    {
        mouse = std::make_shared<SimKx860Mouse>(0x4130);
        receiver = std::make_shared<SimKx860Receiver>(0x1804, mouse);
        // The two pointers have different types and neither converts to the other, so both are
        // cast to the common base for the conditional to compile.
        SimHidBus::instance().plug(wireless ? std::shared_ptr<SimHidDevice>(receiver)
                                            : std::shared_ptr<SimHidDevice>(mouse));
        controller.slot_OpenDevice(wireless ? 0x1804 : 0x4130, 0x3F7C);
        log.clear();
        // The receiver's list is not cleared; its length after opening marks where the test's own
        // commands begin.
        receiverCommandsBefore = receiver->receiverCommands().size();
    }
    ~ReceiverBench() { CurrentMouseType = 0; }
    QList<QByteArray> newReceiverCommands() const
    {
        return receiver->receiverCommands().mid(receiverCommandsBefore);
    }
    int workModeQueries() const
    {
        int n = 0;
        // The cast to BYTE matters: where char is signed, a stored 0xA7 is negative and would
        // never equal 0xA7.
        for (const QByteArray& c : newReceiverCommands())
            n += BYTE(c[0]) == 0xA7;
        return n;
    }

    std::shared_ptr<SimKx860Mouse> mouse;
    std::shared_ptr<SimKx860Receiver> receiver;
    DCDataHandle controller;
    // Members are initialised in this order, so the log has to stay below the controller it
    // listens to.
    SignalLog log{&controller};
    int receiverCommandsBefore = 0;
};

// Takes ints because values such as 0xA0 in a braced list of char would be a narrowing error where
// char is signed.
QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray b;
    for (int v : list)
        b += char(v);
    return b;
}
} // namespace

class TstPairing : public QObject
{
    Q_OBJECT
private slots:
    void pairingStarts()
    {
        ReceiverBench bench;
        QVERIFY(bench.controller.hasReceiver());
        bench.controller.slot_startCode();
        QCOMPARE(bench.log.entries(), (QStringList{"startTimer 100", "startCode 1"}));
        const QList<QByteArray> sent = bench.newReceiverCommands();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).left(3), bytes({0xA0, 0x81, 0x00}));
        QCOMPARE(sent.at(1).left(2), bytes({0xA1, 0x8F}));
        // The address is 15 bits wide: bytes 4 and 5 are always zero.
        QCOMPARE(sent.at(1).mid(4, 2), bytes({0, 0}));
        QVERIFY(bench.receiver->radioAddress() <= 0x7FFF);
        QVERIFY(bench.receiver->isPairing());
        // Ends the pairing, so no timer is left running when the bench is destroyed.
        bench.controller.slot_stopCode();
    }

    void acknowledgementPolls_data()
    {
        QTest::addColumn<int>("busyPolls");
        QTest::addColumn<bool>("acknowledged");
        QTest::newRow("first read") << 0 << true;
        QTest::newRow("fifth read") << 4 << true;
        QTest::newRow("none in five") << 5 << false;
    }
    void acknowledgementPolls()
    {
        QFETCH(int, busyPolls);
        QFETCH(bool, acknowledged);
        ReceiverBench bench;
        bench.receiver->addFault(SimFault(SimFault::Busy, 0xA0).withBusyPolls(busyPolls));
        BYTE command[] = {0xA0, 0x81};
        const int sleepsBefore = DeviceClock::sleepCount();
        QCOMPARE(bool(bench.controller.SendCommandDONGLE(command, 2)), acknowledged);
        // One sleep goes with each read, and there are at most five reads. With 4 busy polls the
        // fifth read succeeds after 5 sleeps; with 5 busy polls the command gives up, also after
        // 5.
        QCOMPARE(DeviceClock::sleepCount() - sleepsBefore, qMin(busyPolls + 1, 5));
    }

    // commandsSent tells how far the start got: 0 when the first write fails, 1 when the first
    // command is not acknowledged, 2 when only the address command fails.
    void startFailures_data()
    {
        QTest::addColumn<int>("faultKind");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("commandsSent");
        QTest::newRow("start refused") << int(SimFault::Refuse) << 0xA0 << 1;
        QTest::newRow("start not answered") << int(SimFault::NoAnswer) << 0xA0 << 1;
        QTest::newRow("start not sent") << int(SimFault::FailWrite) << 0xA0 << 0;
        QTest::newRow("address not answered") << int(SimFault::NoAnswer) << 0xA1 << 2;
        QTest::newRow("every read fails") << int(SimFault::FailRead) << SimFault::kAnyCommand << 1;
    }
    void startFailures()
    {
        QFETCH(int, faultKind);
        QFETCH(int, command);
        ReceiverBench bench;
        bench.receiver->addFault(SimFault(SimFault::Kind(faultKind), command, SimFault::kForever));
        bench.controller.slot_startCode();
        // A failed start logs no "startTimer", so no ticks follow it.
        QCOMPARE(bench.log.entries(), QStringList{"startCode 0"});
        QTEST(int(bench.newReceiverCommands().size()), "commandsSent");
    }

    void aFailedReadAfterAnAcknowledgementIsNoAcknowledgement()
    {
        ReceiverBench bench;
        BYTE command[] = {0xA1, 0x81};
        QVERIFY(bench.controller.SendCommandDONGLE(command, 2));
        // Five failed reads use up all the polls of one command. The acknowledgement of the
        // command before must not be taken for this one's.
        bench.receiver->addFault(SimFault(SimFault::FailRead, SimFault::kAnyCommand, 5));
        QVERIFY(!bench.controller.SendCommandDONGLE(command, 2));
        int mode = -1;
        bench.receiver->addFault(SimFault(SimFault::FailRead, SimFault::kAnyCommand, 5));
        QVERIFY(!bench.controller.readWorkModel(&mode));
        // A failed read leaves the caller's value untouched.
        QCOMPARE(mode, -1);
    }

    void pairingEndsWhenTheReceiverIsPaired()
    {
        ReceiverBench bench;
        bench.receiver->setWorkModeQueriesUntilPaired(3);
        // Starts with another mouse's id, so the check at the end shows that pairing replaced it
        // with 0x4130.
        bench.receiver->setPairedMouseProductId(0x4137);
        bench.controller.slot_startCode();
        bench.log.clear();
        for (int tick = 0; tick < 3; ++tick)
            bench.controller.slot_codetimerout();
        QCOMPARE(bench.log.entries(),
                 (QStringList{"stopTimer", "GA 对码成功_kx860", "finishCode 1"}));
        QCOMPARE(bench.workModeQueries(), 3);
        QCOMPARE(int(bench.receiver->pairedMouseProductId()), 0x4130);
    }

    void theTwoHundredthTickEndsPairing()
    {
        ReceiverBench bench;
        bench.receiver->setWorkModeQueriesUntilPaired(-1);
        bench.controller.slot_startCode();
        bench.log.clear();
        for (int tick = 0; tick < 199; ++tick)
            bench.controller.slot_codetimerout();
        // Ticks 1 to 199 each query the work mode and report nothing while the receiver is
        // unpaired.
        QVERIFY(bench.log.entries().isEmpty());
        bench.controller.slot_codetimerout();
        QCOMPARE(bench.log.entries(),
                 (QStringList{"stopTimer", "GA 对码失败_kx860", "finishCode 0"}));
        QCOMPARE(bench.workModeQueries(), 199); // none in the last tick
        QCOMPARE(bench.controller.pairingTicks(), 200);
        // A new start counts from zero again.
        bench.controller.slot_startCode();
        QCOMPARE(bench.controller.pairingTicks(), 0);
        bench.controller.slot_stopCode();
    }

    void aWorkModeReadThatFailsEndsPairing()
    {
        ReceiverBench bench;
        bench.receiver->setWorkModeQueriesUntilPaired(-1);
        bench.controller.slot_startCode();
        // One good tick first, so the failure hits a pairing under way; it ends there without
        // waiting for the tick limit.
        bench.controller.slot_codetimerout();
        bench.log.clear();
        bench.receiver->addFault(SimFault(SimFault::NoAnswer, 0xA7));
        bench.controller.slot_codetimerout();
        QCOMPARE(bench.log.entries(),
                 (QStringList{"stopTimer", "GA 对码失败_kx860", "finishCode 0"}));
    }

    void thePairingTimerTicksOnItsOwn()
    {
        ReceiverBench bench;
        bench.receiver->setWorkModeQueriesUntilPaired(2);
        QSignalSpy finished(&bench.controller, &DCDataHandle::sig_finishCode);
        bench.controller.slot_startCode();
        // Waiting runs the event loop, which the timer needs; two ticks of 100 ms fit well within
        // the 2 seconds.
        QVERIFY(finished.wait(2000));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        QCOMPARE(bench.controller.pairingTicks(), 2);
        QTest::qWait(250); // the timer was stopped: no further tick
        QCOMPARE(bench.controller.pairingTicks(), 2);
    }

    void stoppingWhileIdle()
    {
        ReceiverBench bench;
        bench.controller.slot_stopCode();
        // Stopping always signals the timer stop, even with no pairing under way, but reports no
        // "finishCode".
        QCOMPARE(bench.log.entries(), QStringList{"stopTimer"});
        QVERIFY(bench.newReceiverCommands().isEmpty());
    }

    void noPairingWithoutAReceiver()
    {
        ReceiverBench bench(false);
        QVERIFY(!bench.controller.hasReceiver());
        bench.controller.slot_startCode();
        QCOMPARE(bench.log.entries(), QStringList{"startCode 0"});
        BYTE command[] = {0xA0, 0x81};
        QVERIFY(!bench.controller.SendCommandDONGLE(command, 2));
        // A controller that never opened a device has to answer the same way as one with a wired
        // mouse.
        DCDataHandle none;
        SignalLog noneLog(&none);
        none.slot_startCode();
        QCOMPARE(noneLog.entries(), QStringList{"startCode 0"});
    }

    void receiverMatch_data()
    {
        QTest::addColumn<int>("pairedWith");
        QTest::addColumn<bool>("opened");
        QTest::newRow("its own mouse") << 0x4130 << true;
        QTest::newRow("no mouse yet") << 0 << true;
        QTest::newRow("another mouse") << 0x4137 << false;
    }
    void receiverMatch()
    {
        QFETCH(int, pairedWith);
        QFETCH(bool, opened);
        ReceiverBench bench;
        // The bench has already opened the receiver once; the changed id takes effect when it is
        // opened again below.
        bench.receiver->setPairedMouseProductId(USHORT(pairedWith));
        bench.log.clear();
        const int before = bench.receiver->receiverCommands().size();
        bench.controller.slot_OpenDevice(0x1804, 0x3F7C);
        const QList<QByteArray> sent = bench.receiver->receiverCommands().mid(before);
        if (opened) {
            QCOMPARE(bench.log.matching("result"), QStringList{"result 1 11 1"});
            QVERIFY(bench.log.matching("warning 44").isEmpty());
            QVERIFY(sent.isEmpty());
        } else {
            QVERIFY(bench.log.matching("result").isEmpty());
            QCOMPARE(bench.log.matching("warning"), QStringList{"warning 44"});
            QCOMPARE(bench.log.matching("GA 接收器"), QStringList{"GA 接收器与鼠标不匹配"});
            QCOMPARE(sent.size(), 2);
            QCOMPARE(sent.at(0).left(2), bytes({0xA0, 0x81}));
            QCOMPARE(sent.at(1).left(2), bytes({0xA1, 0x81}));
            // The mismatched receiver is not kept open: the product id is back to 0.
            QCOMPARE(bench.controller.openProductId(), USHORT(0));
        }
        // Logged in all three cases, since the device itself opens before the mismatch is acted
        // on.
        QCOMPARE(bench.log.matching("GA 打开设备成功"), QStringList{"GA 打开设备成功_无线kx860"});
    }
};

QTEST_GUILESS_MAIN(TstPairing)
#include "tst_pairing.moc"
