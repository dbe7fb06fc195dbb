// A mouse, or its receiver, that stops answering at one step of an open, of
// a change or of a pairing, as the kernel holds a request such a device does
// not answer (5 s, then the request fails): the operation ends within its
// deadline with the warning it owes, and once the device answers again the
// user's next action succeeds. Through the device controller with the real
// managers and drivers on the simulated bus, in virtual time. Also: a close
// while the device thread waits on a stalled request ends that thread at
// once (in real time).
#include "ControllerOnThread.h"
#include "FamilyRig.h"
#include "HidCancel.h"
#include "Kx860Transport.h"
#include "ReceiverPairing.h"
#include "SimBusFixture.h"
#include "ThreadCalls.h"

#include <QElapsedTimer>
#include <QtTest>
#include <memory>

namespace {
using namespace familyrig;

enum Attachment
{
    Cable,    // a QZR07 on its cable
    Receiver, // a QZR07 through its receiver
    Kx810,    // the KX810
};
const char* const kAttachmentNames[] = {"QZR07 cable", "QZR07 receiver", "KX810"};
constexpr USHORT kPid[] = {0x4130, 0x1804, 0x4122};
constexpr Attached kAttached[] = {Attached::Kx860Cable, Attached::Kx860Receiver, Attached::Kx810};

enum Step
{
    Open,
    ReportRate, // a change: the report rate
    Cpi,        // a change of several writes: the CPI stages
    PairingStart,
    PairingTick,
};
const char* const kStepNames[] = {"open", "report rate", "CPI stages", "pairing start",
                                  "pairing tick"};

// The most a stalled operation may take beyond its fault-free time: one
// exchange's deadline and the one request the kernel holds past it.
constexpr qint64 kStallBoundMs = Kx860Transport::kLongestExchangeMs;

struct Rig : RigOf<FamilyMouse>
{
    Rig(Attachment a) : RigOf(FamilyMouse(kAttached[a], kPid[a]), kPid[a]), attachment(a) {}

    SimKx860Receiver* receiver() const
    {
        return dynamic_cast<SimKx860Receiver*>(mouse.plugged.get());
    }
    // Where a step's stalls go: the receiver for its own commands, else the
    // mouse (through the receiver too).
    SimHidDevice& stalled(Step step) const
    {
        return step == PairingStart || step == PairingTick ? *mouse.plugged : mouse.device();
    }
    QList<Command> commands(Step step) const
    {
        if (step != PairingStart && step != PairingTick)
            return mouse.commands();
        QList<Command> list;
        for (const QByteArray& c : receiver()->receiverCommands())
            list << Command{BYTE(c[0])};
        return list;
    }
    void clearCommands() { mouse.clearCommands(); }

    void prepare(Step step)
    {
        if (step == Open)
            return;
        {
            SignalLog log(controller.get());
            open();
            answerTheQuestion(*controller, log);
        }
        if (step == PairingTick)
            controller->slot_startCode();
        clearCommands();
        if (receiver())
            receiverCommandsBefore = receiver()->receiverCommands().size();
    }
    void runStep(Step step)
    {
        DCDataHandle& c = *controller;
        switch (step) {
        case Open:
            open();
            break;
        case ReportRate:
            c.slot_ChangeUsbReportRate(2);
            break;
        case Cpi:
            c.slot_setCPIListValueOnMouse({1000, 2000, 3000, 4000, 0, 0, 0});
            break;
        case PairingStart:
            c.slot_startCode();
            break;
        case PairingTick:
            c.slot_codetimerout();
            break;
        }
    }
    // The step's own commands (a receiver's since the preparation).
    QList<Command> stepCommands(Step step) const
    {
        const QList<Command> all = commands(step);
        return step == PairingStart || step == PairingTick ? all.mid(receiverCommandsBefore) : all;
    }

    Attachment attachment;
    int receiverCommandsBefore = 0;
};

// What the user is owed when the step fails.
bool warned(Step step, const SignalLog& log)
{
    switch (step) {
    case PairingStart:
        return log.count("startCode 0") == 1;
    case PairingTick:
        return log.count("finishCode 0") == 1;
    default:
        return warns(log, Warning::ReadOrWriteError);
    }
}

QByteArray mouseState(const FamilyMouse& mouse)
{
    return mouse.kx860 ? mouse.kx860State() : mouse.kx810->image() + mouse.kx810->picture();
}

// The step without faults: its commands, its time and where it leaves the
// mouse and the stored configurations.
struct FaultFree
{
    QList<Command> commands;
    qint64 ms = 0;
    QByteArray mouse;
    Files files;
};
const FaultFree& faultFree(Attachment a, Step step)
{
    static QMap<int, FaultFree> runs;
    const int key = a * 10 + step;
    if (!runs.contains(key)) {
        Rig rig(a);
        rig.prepare(step);
        const qint64 start = deviceNowMs();
        rig.runStep(step);
        runs.insert(key, FaultFree{distinct(rig.stepCommands(step)), deviceNowMs() - start,
                                   mouseState(rig.mouse), rig.files()});
    }
    return runs[key];
}

bool applies(Attachment a, Step step)
{
    return a == Receiver || (step != PairingStart && step != PairingTick);
}
} // namespace

class TstStalls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!qEnvironmentVariableIsSet("STALLS_VERBOSE"))
            startQuietRunInMemory();
    }

    void aStallEndsWithinTheDeadlineAndTheNextActionSucceeds_data()
    {
        QTest::addColumn<int>("attachment");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::addColumn<qint64>("address");
        for (int a = Cable; a <= Kx810; ++a) {
            for (int s = Open; s <= PairingTick; ++s) {
                if (!applies(Attachment(a), Step(s)))
                    continue;
                for (const Command& c : spreadOver(faultFree(Attachment(a), Step(s)).commands, 3)) {
                    for (const SimFault::Kind kind : {SimFault::StallRead, SimFault::StallWrite}) {
                        QTest::addRow("%s %s, %s on %s", kAttachmentNames[a], kStepNames[s],
                                      kind == SimFault::StallRead ? "stalled read"
                                                                  : "stalled write",
                                      qPrintable(commandText(c)))
                            << a << s << int(kind) << c.code << c.address;
                    }
                }
            }
        }
    }
    void aStallEndsWithinTheDeadlineAndTheNextActionSucceeds()
    {
        QFETCH(int, attachment);
        QFETCH(int, step);
        QFETCH(int, kind);
        QFETCH(int, code);
        QFETCH(qint64, address);
        const Step s = Step(step);
        Rig rig{Attachment(attachment)};
        rig.prepare(s);
        // The receiver's reads know no command: they stall from the step's
        // command on, whichever the read is for.
        const bool receiverRead =
            (s == PairingStart || s == PairingTick) && kind == SimFault::StallRead;
        SimFault fault(SimFault::Kind(kind), receiverRead ? SimFault::kAnyCommand : code,
                       SimFault::kForever);
        if (address >= 0)
            fault.atAddress(address);
        if (receiverRead) {
            const QList<Command> commands = faultFree(Attachment(attachment), s).commands;
            fault.afterMatches(qMax(0, int(commands.indexOf(Command{code}))));
        }
        rig.stalled(s).addFault(fault);

        SignalLog log(rig.controller.get());
        const qint64 start = deviceNowMs();
        rig.runStep(s);
        const qint64 took = deviceNowMs() - start;
        QVERIFY2(took <= faultFree(Attachment(attachment), s).ms + kStallBoundMs,
                 qPrintable(QStringLiteral("the step took %1 ms of device time").arg(took)));
        // Told, or left as without the fault (a stalled read of what the
        // open only shows, the firmware version; a read after the change
        // went in).
        const FaultFree& without = faultFree(Attachment(attachment), s);
        const bool asWithout =
            mouseState(rig.mouse) == without.mouse && rig.files() == without.files;
        QVERIFY2(warned(s, log) || asWithout,
                 qPrintable("not warned; seen: " + log.entries().join(" | ")));

        // The device answers again: the user's next action succeeds.
        rig.stalled(s).clearFaults();
        SignalLog next(rig.controller.get());
        switch (s) {
        case Open:
        case ReportRate:
        case Cpi:
            rig.controller->slot_GetProfileFromMouse();
            answerTheQuestion(*rig.controller, next);
            rig.controller->slot_ChangeUsbReportRate(1);
            QVERIFY2(!warns(next, Warning::ReadOrWriteError),
                     qPrintable(next.entries().join(" | ")));
            break;
        case PairingStart:
        case PairingTick:
            rig.controller->slot_stopCode();
            next.clear();
            rig.controller->slot_startCode();
            QCOMPARE(next.count("startCode 1"), 1);
            rig.controller->slot_stopCode();
            break;
        }
    }

    // A mouse that answers no request at all: the open ends within one
    // exchange's time and one held request, not once per command.
    void anOpenOfAMouseThatNeverAnswersEndsWithinItsBound_data()
    {
        QTest::addColumn<int>("attachment");
        for (int a = Cable; a <= Kx810; ++a)
            QTest::newRow(kAttachmentNames[a]) << a;
    }
    void anOpenOfAMouseThatNeverAnswersEndsWithinItsBound()
    {
        QFETCH(int, attachment);
        Rig rig{Attachment(attachment)};
        rig.mouse.plugged->stall();
        SignalLog log(rig.controller.get());
        const qint64 start = deviceNowMs();
        rig.open();
        QVERIFY(deviceNowMs() - start <= kStallBoundMs);
        QVERIFY2(warns(log, Warning::ReadOrWriteError), qPrintable(log.entries().join(" | ")));
        rig.mouse.plugged->clearFaults();
        SignalLog again(rig.controller.get());
        rig.open();
        QVERIFY(!warns(again, Warning::ReadOrWriteError));
        QCOMPARE(again.matching("result").value(0).left(8), QStringLiteral("result 1"));
    }

    // A pairing that the receiver keeps answering "not yet" ends after its
    // time, also where each tick takes longer than the timer's 100 ms.
    void aPairingEndsAfterItsTimeNotItsTicks()
    {
        Rig rig{Receiver};
        rig.prepare(PairingTick);
        SignalLog log(rig.controller.get());
        int ticks = 0;
        while (log.count("finishCode 0") == 0 && ticks < ReceiverPairing::kTickLimit) {
            DeviceClock::advance(400); // a slow receiver, a busy device thread
            rig.controller->slot_codetimerout();
            ++ticks;
        }
        QCOMPARE(log.count("finishCode 0"), 1);
        QVERIFY(ticks <= ReceiverPairing::kPairingTimeMs / 400 + 1);
    }

    // A close while the device thread waits on a request the mouse does not
    // answer: cancelled, the thread ends at once, not once the kernel's time
    // (here the stall's, in real time) is up.
    void aCancelEndsAStalledOpenAtOnce()
    {
        SimBusFixture bus(SimBusFixture::Time::Real);
        auto mouse = std::make_shared<SimKx860Mouse>(0x4130);
        mouse->addFault(SimFault(SimFault::StallRead, SimFault::kAnyCommand, SimFault::kForever)
                            .withStallMs(20000));
        SimHidBus::instance().plug(mouse);
        auto* controller = new DCDataHandle;
        QThread thread;
        controller->moveToThread(&thread);
        QObject::connect(&thread, &QThread::finished, controller, &QObject::deleteLater);
        thread.start();
        ThreadCalls::runQueued(controller,
                               [controller] { controller->slot_OpenDevice(0x4130, 0x3F7C); });
        QTRY_VERIFY(mouse->inputPollCount() > 0); // the open waits on its first read
        QElapsedTimer closing;
        closing.start();
        thread.quit();
        HidCancel::cancelTransfersOf(&thread);
        QVERIFY(thread.wait(2000));
        HidCancel::forget(&thread);
        QVERIFY2(closing.elapsed() < 2000, qPrintable(QString::number(closing.elapsed())));
    }
};

QTEST_GUILESS_MAIN(TstStalls)
#include "tst_stalls.moc"
