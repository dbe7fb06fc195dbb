// Device faults injected into every exchange of Keep (what the mouse holds
// stored as configuration 1, the first-start question's answer and the first
// save of a new mouse), through the device controller with the real managers
// and drivers on the simulated bus: the QZR07 on its cable (the test runs on
// both input layouts) and through its receiver, and the KX810.
//
// Keep starts from three states: configuration 2 on the mouse; a mouse no
// stored configuration equals (changed elsewhere: another report rate, and
// its screen showing an uploaded picture of its own, which Keep reads); a
// new mouse, no configuration stored yet. Keep runs once without faults: that
// run says what the user asked for. Then it runs again with one fault on one
// exchange (every kind of fault that fits any exchange, on every exchange
// Keep makes). The rule checked:
//
//   - every file of the configurations (the records and macros, the stage
//     rows, the pictures) ends as before or as the fault-free Keep left it:
//     all old or all new;
//   - a Keep that did not end as without the fault told the user, once; no
//     Keep gives more than one warning;
//   - the configuration marked is one the files back: configuration 1 once
//     kept, else the one marked before (none where the mouse held none);
//   - with the fault cleared, opening the mouse again finds configuration 1
//     where Keep stored it (the mouse and configuration 1 agree), and the
//     next change succeeds.
#include "FamilyRig.h"
#include "Kx860ValueCodes.h"
#include "SanitizedRun.h"

#include <QtTest>
#include <memory>

namespace {
using namespace familyrig;

enum MouseKind
{
    Qzr07Cable,
    Qzr07Receiver,
    Kx810,
    MouseKinds
};
const char* const kMouseNames[] = {"QZR07 cable", "QZR07 receiver", "KX810"};
constexpr USHORT kPid[] = {0x4130, 0x1804, 0x4122};

enum StartKind
{
    ConfigurationTwo, // configuration 2 on the mouse
    NoneMatches,      // changed elsewhere; its screen shows a picture of its own
    FirstStart,       // no configuration stored yet
    StartKinds
};
const char* const kStartNames[] = {"configuration 2 on the mouse", "none matches",
                                   "first start"};

// Exchanges of a Keep a fault is put on: every one, fewer under the
// sanitizers (their writes are alike, and the run's time is counted).
#ifdef QZR07_SANITIZED_RUN
constexpr int kSampledExchanges = 4;
#else
constexpr int kSampledExchanges = 1000;
#endif

// A setup: a mouse kind and a start, as one number.
int setupOf(int mouse, int start)
{
    return mouse * StartKinds + start;
}
int mouseOf(int setup)
{
    return setup / StartKinds;
}
int startKindOf(int setup)
{
    return setup % StartKinds;
}

struct Mouse : FamilyMouse
{
    explicit Mouse(int setup) : FamilyMouse(attachedOf(mouseOf(setup)), kPid[mouseOf(setup)]) {}
    static Attached attachedOf(int mouse)
    {
        return mouse == Qzr07Cable      ? Attached::Kx860Cable
               : mouse == Qzr07Receiver ? Attached::Kx860Receiver
                                        : Attached::Kx810;
    }
    QByteArray state() const { return wholeState(); }
    void restore(const QByteArray& state) { restoreWholeState(state); }
    // Changed elsewhere: a report rate no configuration holds, and the
    // screen showing an uploaded picture of the mouse's own.
    void changeElsewhere()
    {
        if (kx860) {
            kx860->writeMemory(0x880, QByteArray(1, char(Kx860ValueCodes::reportRateIndexToCode(0))));
            kx860->writeMemory(0x880 + 0x2D, QByteArray(1, char(8)));
            QByteArray picture(384, '\0');
            for (int i = 0; i < picture.size(); ++i)
                picture[i] = char(i % 8 == 0 ? 0xF0 : 0x0F);
            kx860->writeMemory(0x22000, picture);
            return;
        }
        QByteArray image = kx810->image();
        image[SimKx810Mouse::kRecordOffset] = 0;
        image[SimKx810Mouse::kRecordOffset + 11] = 7;
        kx810->setImage(image);
        QByteArray half(SimKx810Mouse::kImageSize / 2, '\0');
        for (int i = 0; i < half.size(); ++i)
            half[i] = char(i % 16 < 4 ? 0xFF : 0x00);
        kx810->setPicture(half + half);
    }
    QList<Command> recorded() const { return commands(); }
};

struct Rig : RigOf<Mouse>
{
    explicit Rig(int s) : RigOf(Mouse(s), kPid[mouseOf(s)]), setup(s) {}
    void run(int) { controller->slot_SaveProfileToConfig1(); }
    int setup;
};

void prepareStart(Rig& rig)
{
    if (startKindOf(rig.setup) == FirstStart)
        return; // the mouse as it comes, nothing stored
    storeConfigurationsOneAndTwo(rig);
    if (startKindOf(rig.setup) == NoneMatches) {
        rig.controller->slot_LoadLocalConfigFileAndWriteIntoMouse(1);
        rig.mouse.changeElsewhere();
    }
}

std::unique_ptr<Rig> rigAtStart(int setup, int)
{
    const Start& start = familyrig::startOf(setup, prepareStart);
    return rigAt<Rig>(start, setup, true);
}

const Result& faultFree(int setup)
{
    return faultFreeOf(setup, 0, rigAtStart, Version::Seen);
}

// Every file of the configurations: records and macros, stage rows, pictures.
Files allFiles(const Rig& rig)
{
    Files files = rig.files();
    QDirIterator it(rig.appDir.path(), {"CpiSetting.json"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(rig.appDir.path()).relativeFilePath(path), readFile(path));
    }
    return files;
}

// Every file as Keep leaves it without faults, once per setup.
const Files& filesKeptWithoutFault(int setup)
{
    static QMap<int, Files> kept;
    if (!kept.contains(setup)) {
        auto rig = rigAtStart(setup, 0);
        rig->run(0);
        kept.insert(setup, allFiles(*rig));
    }
    return kept[setup];
}

int warningsIn(const SignalLog& log)
{
    int count = 0;
    for (const QString& e : log.entries()) {
        if (e.startsWith(QLatin1String("warning ")) &&
            e != QStringLiteral("warning %1").arg(int(Warning::NoMatchingConfiguration)))
            ++count;
    }
    return count;
}

QString lastMark(const SignalLog& log)
{
    const QStringList marks = log.matching("config ");
    return marks.isEmpty() ? QString() : marks.last();
}

} // namespace

class TstFaultInjectionKeep : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { startQuietRunInMemory(); }

    // Without faults: Keep stores configuration 1 as the mouse holds it,
    // marks it, and the next open finds it.
    void keepMakesTheMouseConfigurationOne_data()
    {
        QTest::addColumn<int>("setup");
        for (int m = 0; m < MouseKinds; ++m) {
            for (int s = 0; s < StartKinds; ++s)
                QTest::addRow("%s, %s", kMouseNames[m], kStartNames[s]) << setupOf(m, s);
        }
    }
    void keepMakesTheMouseConfigurationOne()
    {
        QFETCH(int, setup);
        auto rig = rigAtStart(setup, 0);
        DCDataHandle& c = *rig->controller;
        SignalLog kept(&c);
        rig->run(0);
        QCOMPARE(warningsIn(kept), 0);
        QCOMPARE(lastMark(kept), QStringLiteral("config 1"));
        QCOMPARE(c.matchingConfiguration(), 1);
        SignalLog opened(&c);
        rig->open();
        QVERIFY2(!warns(opened, Warning::NoMatchingConfiguration),
                 qPrintable(opened.entries().join(" | ")));
        QCOMPARE(lastMark(opened), QStringLiteral("config 1"));
    }

    // While the mouse holds none of the stored configurations (the question
    // unanswered), a change cut part-way is written in again by the next
    // one: the mouse still holds none of them, and none is marked.
    void aRewriteWhileNoneMatchesMarksNone_data()
    {
        QTest::addColumn<int>("mouse");
        for (int m = 0; m < MouseKinds; ++m)
            QTest::addRow("%s", kMouseNames[m]) << m;
    }
    void aRewriteWhileNoneMatchesMarksNone()
    {
        QFETCH(int, mouse);
        auto rig = rigAtStart(setupOf(mouse, NoneMatches), 0);
        DCDataHandle& c = *rig->controller;
        QCOMPARE(c.matchingConfiguration(), 0);
        const Files files = allFiles(*rig);
        // The change begins to write, then fails.
        rig->mouse.device().addFault(
            rig->mouse.kx860 ? SimFault(SimFault::FailWrite, 0xA5, SimFault::kForever).afterMatches(1)
                             : SimFault(SimFault::Refuse, 0x03, SimFault::kForever));
        SignalLog cut(&c);
        c.slot_setCPIListValueOnMouse({400, 800, 1600, 3200, 6400, 0, 0});
        QVERIFY(warns(cut, Warning::ReadOrWriteError));
        QCOMPARE(c.manager()->mirrorState(), USBDriverManger::MirrorState::Unwritten);
        rig->mouse.device().clearFaults();
        SignalLog next(&c);
        c.slot_ChangeUsbReportRate(2);
        QVERIFY(!warns(next, Warning::ReadOrWriteError));
        QCOMPARE(c.manager()->mirrorState(), USBDriverManger::MirrorState::InStep);
        QVERIFY2(!next.matching("config ").contains(QStringLiteral("config 1")),
                 qPrintable(next.entries().join(" | ")));
        QCOMPARE(next.matching("config "), QStringList{"config 0"});
        QCOMPARE(c.matchingConfiguration(), 0);
        QCOMPARE(allFiles(*rig), files);
    }

    void aFaultInKeepKeepsAllOrNothing_data()
    {
        QTest::addColumn<int>("setup");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("busyPolls");
        QTest::addColumn<int>("code");
        QTest::addColumn<qint64>("address");
        for (int m = 0; m < MouseKinds; ++m) {
            for (int s = 0; s < StartKinds; ++s) {
                const int setup = setupOf(m, s);
                const QList<Command> exchanges =
                    spreadOver(distinct(faultFree(setup).commands), kSampledExchanges);
                for (const Command& command : exchanges) {
                    for (const FaultKind& k : faultKinds()) {
                        QTest::addRow("%s, %s, %s on %s", kMouseNames[m], kStartNames[s],
                                      k.name.constData(), qPrintable(commandText(command)))
                            << setup << int(k.kind) << k.times << k.busyPolls << command.code
                            << command.address;
                    }
                }
            }
        }
    }
    void aFaultInKeepKeepsAllOrNothing()
    {
        QFETCH(int, setup);
        QFETCH(int, kind);
        QFETCH(int, times);
        QFETCH(int, busyPolls);
        QFETCH(int, code);
        QFETCH(qint64, address);

        const Files& keptFiles = filesKeptWithoutFault(setup);

        auto rig = rigAtStart(setup, 0);
        DCDataHandle& c = *rig->controller;
        const Files before = allFiles(*rig);
        const int markedBefore = c.matchingConfiguration();
        SimFault fault(SimFault::Kind(kind), code, times);
        if (address >= 0)
            fault.atAddress(address);
        fault.withBusyPolls(busyPolls);
        rig->mouse.device().addFault(fault);
        SignalLog log(&c);
        rig->run(0);
        rig->mouse.device().clearFaults();

        const Files after = allFiles(*rig);
        const bool kept = after == keptFiles;
        QVERIFY2(kept || after == before,
                 qPrintable("the files are neither all old nor all new: " +
                            QStringList(after.keys()).join(", ")));
        if (before != keptFiles) {
            QVERIFY2(kept || warns(log, Warning::ReadOrWriteError) ||
                         warns(log, Warning::ScreenPictureNotSaved),
                     qPrintable("nothing kept, and the user was not told: " +
                                log.entries().join(" | ")));
        }
        QVERIFY2(warningsIn(log) <= 1,
                 qPrintable("more than one warning: " + log.entries().join(" | ")));
        // Only a configuration the files back is marked.
        const int marked = c.matchingConfiguration();
        QCOMPARE(lastMark(log), QStringLiteral("config %1").arg(marked));
        if (kept && warningsIn(log) == 0)
            QCOMPARE(marked, 1);
        else if (!kept)
            QCOMPARE(marked, markedBefore);

        // With the fault cleared: the mouse opened again (an unplugged one
        // comes back first) agrees with configuration 1 where it was kept,
        // and the next change succeeds.
        if (!rig->mouse.plugged->isPlugged())
            SimHidBus::instance().plug(rig->mouse.plugged);
        SignalLog reopened(&c);
        rig->open();
        QVERIFY(!warns(reopened, Warning::ReadOrWriteError));
        if (kept && warningsIn(log) == 0) {
            QVERIFY2(!warns(reopened, Warning::NoMatchingConfiguration),
                     "Keep said it kept configuration 1, which the mouse does not hold");
            QCOMPARE(lastMark(reopened), QStringLiteral("config 1"));
        }
        answerTheQuestion(c, reopened);
        SignalLog next(&c);
        c.slot_ChangeUsbReportRate(1);
        QVERIFY2(!warns(next, Warning::ReadOrWriteError), qPrintable(next.entries().join(" | ")));
    }
};

QTEST_GUILESS_MAIN(TstFaultInjectionKeep)
#include "tst_faultinjection_keep.moc"
