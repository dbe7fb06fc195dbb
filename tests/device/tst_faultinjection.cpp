// Device faults injected into every step of every operation, for both
// protocol families, through the device controller with the real managers
// and drivers on the simulated bus.
//
// Each family's mouse starts equal to stored configuration 1 (which holds a
// macro); configuration 2 holds other settings and another macro. An
// operation (open, read again, CPI change, button change, save, load of
// configuration 2, a new screen picture of configuration 1, a macro list,
// the factory reset) runs once without faults: that run says what the user
// asked for. Then it runs again with one fault on one of the commands it
// sends (every kind of fault the simulated mice show, on a spread of the
// commands of the operation, and stale answers where a stale answer cannot
// be a value the mouse holds). The rule checked:
//
//   - the operation either ends as the fault-free run did (files, mouse,
//     what the pages are sent), or the user is told (warning 32);
//   - the stored configurations are then byte for byte as before, or as the
//     fault-free run left them;
//   - after the fault, the user goes on (a change, reading the mouse again
//     as OK on the warning does, answering the "no configuration matches"
//     question by loading configuration 1, another change; after an unplug
//     the mouse comes back and is opened): both changes succeed, no stored
//     macro is ever lost or changed, and the mouse and every stored
//     configuration end as the same steps leave them from the state before
//     the operation or from the one the fault-free operation gave: old or
//     new, whole, never a mix.
//
// The KX530 runs the matrix of the first six beside the two families. The
// files compared are the stored configurations and their pictures; the
// mouse's memory compared includes its picture. Named cases below
// the matrix hold the faults that once left the user stuck.
#include "FamilyRig.h"
#include "JsonHandle.h"
#include "Kx860ValueCodes.h"
#include "Paths.h"
#include "SanitizedRun.h"

#include <QJsonArray>
#include <QtTest>
#include <functional>
#include <memory>

namespace {
using namespace familyrig;

enum Family
{
    Kx860 = 0,
    Kx810 = 1,
    Kx530 = 2,
    FamilyCount
};
enum Phase
{
    Open,
    ReadAgain,
    CpiChange,
    ButtonChange,
    Save,
    Load,
    Picture,
    MacroList,
    FactoryReset,
    PhaseCount
};
const char* const kPhaseNames[] = {"open", "read again", "CPI change", "button change", "save",
                                   "load", "picture",    "macro list", "factory reset"};
const char* const kFamilyNames[] = {"KX860", "KX810", "KX530"};
constexpr int kFamilies = 3;

constexpr USHORT kPid[] = {0x4130, 0x4122, 0x4161};
constexpr int kSampledCommands = 5;   // commands of an operation a fault is put on
// The picture, the macro list and the factory reset: as many, fewer under
// the sanitizers (their writes are alike, and the run's time is counted).
#ifdef QZR07_SANITIZED_RUN
constexpr int kSampledLaterCommands = 2;
#else
constexpr int kSampledLaterCommands = kSampledCommands;
#endif

QJsonValue macrosOf(const QByteArray& file)
{
    return QJsonDocument::fromJson(file).object().value("MacroDataOfGamingMode");
}

// A mouse of one family on the bus, with everything it holds.
struct Mouse : FamilyMouse
{
    explicit Mouse(Family f)
        : FamilyMouse(f == Kx860 ? Attached::Kx860Cable : Attached::Kx810, kPid[f])
    {
    }
    static constexpr quint32 kButtonBlock = 0x600;
    static constexpr quint32 kSettingsBlock = 0x880;

    // What the mouse plays and shows: its buttons, settings, profile, the
    // picture its screen shows and the macro slots its buttons play (as far
    // as their lengths go); a KX810-family mouse's image, the picture while
    // its screen shows it, and the macro blocks its buttons play.
    QByteArray contents() const
    {
        if (!kx860) {
            QByteArray all = kx810->image();
            if (BYTE(kx810->record()[11]) == 7)
                all += kx810->picture();
            return all + playedKx810Macros();
        }
        const QByteArray buttons = kx860->readMemory(kButtonBlock, 44);
        const QByteArray settings = kx860->readMemory(kSettingsBlock, 68);
        QByteArray all = buttons + settings + char(kx860->currentProfile());
        // The screen picture while the screen shows it.
        if (BYTE(settings[0x2D]) == 8)
            all += kx860->readMemory(0x22000, 384);
        // The macro slots a button plays, and the list slots as far as the
        // list count goes: the others play for no button.
        QList<quint32> macroSlots;
        for (int b = 0; b < 11; ++b) {
            if (BYTE(buttons[4 * b]) == 5 && BYTE(buttons[4 * b + 2]) < 11)
                macroSlots << (BYTE(buttons[4 * b + 2]) + 1) * 0x1000;
        }
        const int listCount = qMin(3, int(BYTE(settings[0x1E])));
        for (quint32 k = 0; k < quint32(listCount); ++k)
            macroSlots << (k + 16) * 0x1000;
        for (quint32 address : macroSlots) {
            const QByteArray word = kx860->readMemory(address, 2);
            const int length = qFromLittleEndian<quint16>(word.constData());
            all += length >= 4 && length <= 4096 ? kx860->readMemory(address, length) : word;
        }
        return all;
    }

    QByteArray state() const { return wholeState(); }
    void restore(const QByteArray& state) { restoreWholeState(state); }

    // The macro blocks the KX810-family mouse's buttons play.
    QByteArray playedKx810Macros() const
    {
        const QByteArray record = kx810->record();
        QByteArray all;
        for (int w = 0; w < 16; ++w) {
            const int at = 90 + 4 * w;
            if (BYTE(record[at]) == 0x09)
                all += kx810->macroBlock(BYTE(record[at + 3])) + '|';
        }
        if (record.mid(90, 4) == QByteArray("\x11\x01\x00\x00", 4)) {
            for (int k = 0; k < BYTE(record[9]) && k < 4; ++k)
                all += kx810->macroBlock(208 + 4 * k) + '|';
        }
        return all;
    }

    // The table puts faults on every command an operation sends.
    QList<Command> recorded() const { return commands(); }
};

struct Rig : RigOf<Mouse>
{
    explicit Rig(Family f) : RigOf(Mouse(f), kPid[f]) {}

    void run(Phase phase)
    {
        constexpr Operation kOperations[] = {
            Operation::Open,    Operation::ReadAgain, Operation::CpiChange,
            Operation::ButtonChange, Operation::Save, Operation::Load,
            Operation::Picture, Operation::MacroList, Operation::FactoryReset};
        RigOf::run(kOperations[phase]);
    }
};

// Every case starts from the mouse equal to configuration 1 (with macro A)
// and a configuration 2 with other stages and macro B.
void prepareStart(Rig& rig)
{
    storeConfigurationsOneAndTwo(rig);
    rig.controller->slot_LoadLocalConfigFileAndWriteIntoMouse(1);
}

// A rig at the start of a case: before an operation other than the open,
// the device is opened without faults.
std::unique_ptr<Rig> rigAtStart(Family f, Phase phase)
{
    const Start& start = startOf(f, prepareStart); // prepared first: it has a bus of its own
    auto rig = rigAt<Rig>(start, f, phase != Open);
    // The screen editor has saved its new picture of configuration 1.
    if (phase == Picture && !saveLinesPicture(rig->mouse.type(), 1, true))
        qFatal("the picture was not saved");
    return rig;
}

const Result& faultFree(Family f, Phase phase)
{
    return faultFreeOf(f, phase, rigAtStart, Version::Seen);
}

// Commands of the operation spread over it (first and last included).
QList<Command> sampledCommands(const QList<Command>& all, int count = kSampledCommands)
{
    return spreadOver(distinct(all), count);
}

// The stored configurations without what the QZR07's record carries ahead
// of its settings (profile number, profile word, battery word and bytes the
// mouse never gives): those follow the history of the mirror, not the mouse.
Files settingsOf(const Files& files)
{
    Files settings;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QJsonObject file = QJsonDocument::fromJson(it.value()).object();
        QJsonObject record = file.value("MouseDataOfGamingMode").toObject();
        if (it.key().contains("/kx860/") && !record.isEmpty()) {
            for (int b = 0; b < 16; ++b)
                record.remove(QString::number(b));
            file.insert("MouseDataOfGamingMode", record);
        }
        settings.insert(it.key(), QJsonDocument(file).toJson(QJsonDocument::Compact));
    }
    return settings;
}

// What the mouse and the files hold at the end of a case.
struct Ending
{
    Files files;
    QByteArray mouse;
    bool operator==(const Ending& o) const { return files == o.files && mouse == o.mouse; }
};

struct Recovery
{
    Ending ending;
    QStringList changeWarnings; // read/write warnings the two changes gave
};

void verifyMacrosKept(const Files& before, const Files& now, const char* when,
                      const Files* changedTo)
{
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const QJsonValue was = macrosOf(it.value());
        const QJsonValue is = macrosOf(now.value(it.key()));
        QVERIFY2(
            is == was || (changedTo && is == macrosOf(changedTo->value(it.key()))),
            qPrintable(
                QStringLiteral("the macros of %1 changed %2:\n%3\n%4")
                    .arg(it.key(), when)
                    .arg(QString(QJsonDocument(was.toObject()).toJson(QJsonDocument::Compact)))
                    .arg(QString(QJsonDocument(is.toObject()).toJson(QJsonDocument::Compact)))));
    }
}

// After an operation: an unplugged mouse comes back and is opened; a change;
// OK on the warning (the mouse read again); another change.
Recovery goOn(Rig& rig, const Files& before, const Files* changedTo = nullptr)
{
    DCDataHandle& c = *rig.controller;
    Recovery recovery;
    const auto change = [&](int rate) {
        SignalLog log(&c);
        c.slot_ChangeUsbReportRate(rate);
        answerTheQuestion(c, log);
        if (warns(log, Warning::ReadOrWriteError))
            recovery.changeWarnings << QStringLiteral("report rate %1").arg(rate);
    };
    if (!rig.mouse.plugged->isPlugged()) {
        SimHidBus::instance().plug(rig.mouse.plugged);
        SignalLog reopened(&c);
        rig.open();
        answerTheQuestion(c, reopened);
    }
    change(1);
    verifyMacrosKept(before, rig.files(), "after the next change", changedTo);
    SignalLog again(&c);
    c.slot_GetProfileFromMouse();
    answerTheQuestion(c, again);
    change(2);
    verifyMacrosKept(before, rig.files(), "after reading the mouse again and a change",
                     changedTo);
    recovery.ending = Ending{settingsOf(rig.files()), rig.mouse.contents()};
    return recovery;
}

// Where the same steps lead without faults, from the state before the
// operation (withOperation false) or after it.
const Ending& endingOf(Family f, Phase phase, bool withOperation)
{
    static QMap<int, Ending> endings;
    const int key = f * 100 + phase * 10 + int(withOperation);
    if (!endings.contains(key)) {
        auto rig = rigAtStart(f, phase);
        if (withOperation)
            rig->run(phase);
        endings.insert(key, goOn(*rig, rig->files()).ending);
    }
    return endings[key];
}

QString describe(const Ending& is, const Ending& reference)
{
    QStringList differences;
    for (auto it = reference.files.cbegin(); it != reference.files.cend(); ++it) {
        const QByteArray now = is.files.value(it.key());
        if (now != it.value()) {
            int at = 0;
            while (at < now.size() && at < it.value().size() && now[at] == it.value()[at])
                ++at;
            differences << QStringLiteral("%1 (at %2: %3 | %4)")
                               .arg(it.key())
                               .arg(at)
                               .arg(QString(now.mid(qMax(0, at - 40), 80)),
                                    QString(it.value().mid(qMax(0, at - 40), 80)));
        }
    }
    for (auto it = is.files.cbegin(); it != is.files.cend(); ++it) {
        if (!reference.files.contains(it.key()))
            differences << it.key() + " (new)";
    }
    if (is.mouse != reference.mouse) {
        int at = 0;
        while (at < is.mouse.size() && is.mouse[at] == reference.mouse[at])
            ++at;
        differences << QStringLiteral("the mouse (at %1)").arg(at);
    }
    return "differs in: " + differences.join(", ");
}

} // namespace

class TstFaultInjection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        startQuietRunInMemory();
    }

    void aFaultLeavesEveryStoredConfigurationWholeAndTheUserWarned_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("times");
        QTest::addColumn<int>("busyPolls");
        QTest::addColumn<int>("code");
        QTest::addColumn<qint64>("address");
        for (int f = Kx860; f < kFamilies; ++f) {
            for (int p = Open; p < PhaseCount; ++p) {
                // The picture, the macro list and the factory reset on the
                // two families (the KX530 shares the KX810's manager).
                if (p > Load && f == Kx530)
                    continue;
                for (const Command& c :
                     sampledCommands(faultFree(Family(f), Phase(p)).commands,
                                     p > Load ? kSampledLaterCommands : kSampledCommands)) {
                    for (const FaultKind& k : faultKinds()) {
                        QTest::addRow("%s %s, %s on %s", kFamilyNames[f], kPhaseNames[p],
                                      k.name.constData(), qPrintable(commandText(c)))
                            << f << p << int(k.kind) << k.times << k.busyPolls << c.code
                            << c.address;
                    }
                }
            }
        }
        // Stale answers that cannot be what the mouse holds: the previous
        // answer given again in place of a value of another kind.
        for (int p : {Open, ReadAgain}) {
            // KX860: the settings block, the first macro slot's length word, the
            // report rate and the CPI table the pages are sent.
            for (qint64 address : {0x880, 0x888, 0x896, 0x1000}) {
                QTest::addRow("KX860 %s, stale answer on A4@%llX", kPhaseNames[p],
                              (long long)address)
                    << int(Kx860) << p << int(SimFault::Stale) << 1 << 0 << 0xA4 << address;
            }
            // KX810: the profile and the macro after the one that holds macro A.
            QTest::addRow("KX810 %s, stale answer on 83", kPhaseNames[p])
                << int(Kx810) << p << int(SimFault::Stale) << 1 << 0 << 0x83 << qint64(-1);
            for (qint64 address : {160, 144}) {
                QTest::addRow("KX810 %s, stale answer on 84@%lld", kPhaseNames[p],
                              (long long)address)
                    << int(Kx810) << p << int(SimFault::Stale) << 1 << 0 << 0x84 << address;
            }
        }
    }

    void aFaultLeavesEveryStoredConfigurationWholeAndTheUserWarned()
    {
        QFETCH(int, family);
        QFETCH(int, phase);
        QFETCH(int, kind);
        QFETCH(int, times);
        QFETCH(int, busyPolls);
        QFETCH(int, code);
        QFETCH(qint64, address);
        const Family f = Family(family);
        const Result& expected = faultFree(f, Phase(phase));

        auto rig = rigAtStart(f, Phase(phase));
        const Files before = rig->files();
        SimFault fault(SimFault::Kind(kind), code, times);
        if (address >= 0)
            fault.atAddress(address);
        fault.withBusyPolls(busyPolls);
        rig->mouse.device().addFault(fault);
        SignalLog log(rig->controller.get());
        rig->run(Phase(phase));
        rig->mouse.device().clearFaults();

        const Files after = rig->files();
        const QStringList seen = outcome(log.entries(), Version::Seen);
        QVERIFY2(after == before || after == expected.files,
                 qPrintable("a stored configuration was rewritten with something the user did "
                            "not ask for; " +
                            describe(Ending{after, {}}, Ending{before, {}})));
        const bool asWithoutFault = after == expected.files && seen == expected.seen &&
                                    rig->mouse.state() == expected.mouse;
        if (!asWithoutFault) {
            QVERIFY2(
                seen.contains(QStringLiteral("warning %1").arg(int(Warning::ReadOrWriteError))),
                qPrintable("the user was not warned; seen: " + seen.join(" | ") +
                           "\nwithout the fault: " + expected.seen.join(" | ")));
        }

        // The user goes on, with the fault cleared.
        // A macro list and the factory reset change the stored macros as
        // the user asked.
        const Recovery recovery =
            goOn(*rig, before,
                 phase == MacroList || phase == FactoryReset ? &expected.files : nullptr);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(recovery.changeWarnings.isEmpty(),
                 qPrintable("a change after the fault did not succeed: " +
                            recovery.changeWarnings.join(" | ")));
        const Ending& fromNew = endingOf(f, Phase(phase), true);
        const bool asFromNew = recovery.ending == fromNew;
        const bool asFromOld = phase != Open && recovery.ending == endingOf(f, Phase(phase), false);
        QVERIFY2(
            asFromNew || asFromOld,
            qPrintable(QStringLiteral("the mouse or a stored configuration ends as neither "
                                      "the old state nor the new one went on (%1)")
                           .arg(describe(recovery.ending, fromNew) + "; " +
                                (phase == Open ? QString()
                                               : describe(recovery.ending,
                                                          endingOf(f, Phase(phase), false))))));
    }

    // A profile read that fails part-way at the open keeps the mirror from
    // the mouse and the files: a save then reads the mouse whole first, and
    // while it cannot, writes nothing anywhere.
    void aFailedOpenThenASaveKeepsTheMouse_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("code");
        QTest::addColumn<qint64>("address");
        QTest::newRow("KX860, settings block") << int(Kx860) << 0xA4 << qint64(0x880);
        QTest::newRow("KX860, first macro slot") << int(Kx860) << 0xA4 << qint64(0x1000);
        QTest::newRow("KX810, a macro") << int(Kx810) << 0x84 << qint64(160);
        QTest::newRow("KX530, the profile") << int(Kx530) << 0x83 << qint64(-1);
    }
    void aFailedOpenThenASaveKeepsTheMouse()
    {
        QFETCH(int, family);
        QFETCH(int, code);
        QFETCH(qint64, address);
        QByteArray mouse; // as an open without faults leaves it
        {
            auto opened = rigAtStart(Family(family), Open);
            opened->open();
            mouse = opened->mouse.contents();
        }
        auto rig = rigAtStart(Family(family), Open);
        DCDataHandle& c = *rig->controller;
        const Files files = rig->files();
        const QByteArray untouched = rig->mouse.contents();
        SimFault fault(SimFault::FailRead, code, SimFault::kForever);
        if (address >= 0)
            fault.atAddress(address);
        rig->mouse.device().addFault(fault);
        SignalLog opened(&c);
        rig->open();
        QVERIFY(warns(opened, Warning::ReadOrWriteError));

        rig->mouse.clearCommands();
        SignalLog refused(&c);
        c.slot_SaveProfileToConfig1();
        QVERIFY(warns(refused, Warning::ReadOrWriteError));
        for (const Command& command : rig->mouse.commands())
            QVERIFY2(command.code != 0xA5 && (command.code < 0x03 || command.code > 0x05),
                     qPrintable("written while unread: " + commandText(command)));
        QCOMPARE(rig->files(), files);
        QCOMPARE(rig->mouse.contents(), untouched);

        rig->mouse.device().clearFaults();
        SignalLog saved(&c);
        c.slot_SaveProfileToConfig1();
        QVERIFY(!warns(saved, Warning::ReadOrWriteError));
        QCOMPARE(rig->mouse.contents(), mouse);
        // As the save after an open without faults leaves them.
        QCOMPARE(settingsOf(rig->files()), settingsOf(faultFree(Family(family), Save).files));
    }

    // A profile read that fails at the open leaves the mirror unread: the
    // next change reads the mouse first as the open reads it (matched
    // against the stored configurations, the question when none matches),
    // once, whether it comes through the controller or straight to the
    // manager; while the mouse cannot be read it writes nothing and warns
    // once.
    void aChangeAfterAFailedOpenReadsTheMouseOnce_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<bool>("throughController");
        for (int f : {Kx860, Kx810}) {
            for (bool matches : {true, false}) {
                for (bool through : {true, false}) {
                    QTest::addRow("%s, %s, %s", kFamilyNames[f],
                                  matches ? "configuration 1 matches" : "nothing matches",
                                  through ? "through the controller" : "straight to the manager")
                        << f << matches << through;
                }
            }
        }
    }
    void aChangeAfterAFailedOpenReadsTheMouseOnce()
    {
        QFETCH(int, family);
        QFETCH(bool, matches);
        QFETCH(bool, throughController);
        auto rig = rigAtStart(Family(family), Open);
        DCDataHandle& c = *rig->controller;
        Mouse& mouse = rig->mouse;
        // The settings block (KX860) or the profile (KX810) is not answered.
        mouse.device().addFault(
            family == Kx860
                ? SimFault(SimFault::FailRead, 0xA4, SimFault::kForever).atAddress(0x880)
                : SimFault(SimFault::FailRead, 0x83, SimFault::kForever));
        rig->open();
        const auto change = [&] {
            if (!throughController)
                return bool(c.manager()->SetUsbReportRate(1, 1));
            c.slot_ChangeUsbReportRate(1);
            return true;
        };
        const auto reads = [](const SignalLog& log) {
            return log.matching(QStringLiteral("GA 从鼠标读取数据")).size();
        };

        mouse.clearCommands();
        SignalLog refused(&c);
        QVERIFY(!change() || throughController);
        QCOMPARE(reads(refused), 1);
        QCOMPARE(refused.count(QStringLiteral("warning %1").arg(int(Warning::ReadOrWriteError))),
                 1);
        for (const Command& command : mouse.commands())
            QVERIFY2(command.code != 0xA5 && (command.code < 0x03 || command.code > 0x05),
                     qPrintable("written while unread: " + commandText(command)));

        mouse.device().clearFaults();
        // A report rate of 125 Hz, which no stored configuration holds.
        if (!matches && mouse.kx860)
            mouse.kx860->writeMemory(
                Mouse::kSettingsBlock,
                QByteArray(1, char(Kx860ValueCodes::reportRateIndexToCode(0))));
        if (!matches && mouse.kx810) {
            QByteArray image = mouse.kx810->image();
            image[SimKx810Mouse::kRecordOffset] = 0;
            mouse.kx810->setImage(image);
        }
        const auto storedBefore = rig->files();
        SignalLog log(&c);
        QVERIFY(change());
        QCOMPARE(reads(log), 1);
        QVERIFY(!warns(log, Warning::ReadOrWriteError));
        // Nothing matches: until the user answers the question the change
        // goes into no stored configuration.
        QCOMPARE(log.matching("config "), matches ? QStringList{"config 1"} : QStringList{"config 0"});
        if (!matches)
            QCOMPARE(rig->files(), storedBefore);
        QCOMPARE(log.count(QStringLiteral("warning %1").arg(int(Warning::NoMatchingConfiguration))),
                 matches ? 0 : 1);
        const int rate = mouse.kx860 ? Kx860ValueCodes::reportRateCodeToIndex(BYTE(
                                           mouse.kx860->readMemory(Mouse::kSettingsBlock, 1)[0]))
                                     : BYTE(mouse.kx810->record()[0]);
        QCOMPARE(rate, 1);
        // The pages follow the change through the controller.
        if (throughController)
            QCOMPARE(log.matching("rate ").last(), QStringLiteral("rate 1"));
    }

    // A CPI change on the QZR07 that fails after the stage count went in:
    // the stages are put back; where even that fails, the mouse holds a
    // stage of 0 inside its count, which a read takes, and the user goes on.
    void aHalfFailedCpiChangeThenARead_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("putBack");
        QTest::newRow("table refused, stages put back") << int(SimFault::Refuse) << true;
        QTest::newRow("every write after the count fails") << int(SimFault::FailWrite) << false;
    }
    void aHalfFailedCpiChangeThenARead()
    {
        QFETCH(int, kind);
        QFETCH(bool, putBack);
        auto rig = rigAtStart(Kx860, CpiChange);
        DCDataHandle& c = *rig->controller;
        SimKx860Mouse& mouse = *rig->mouse.kx860;
        {
            SignalLog two(&c);
            c.slot_setCPIListValueOnMouse({400, 800, 0, 0, 0, 0, 0});
            QVERIFY(!warns(two, Warning::ReadOrWriteError));
        }
        const QByteArray twoStages = mouse.readMemory(0x888, 16) + mouse.readMemory(0x898, 1);
        const Files files = rig->files();
        SimFault fault(SimFault::Kind(kind), 0xA5, SimFault::kForever);
        if (putBack)
            fault.atAddress(0x888);
        else
            fault.afterMatches(1); // the stage count goes in
        mouse.addFault(fault);
        SignalLog failed(&c);
        c.slot_setCPIListValueOnMouse({400, 800, 1600, 3200, 6400, 0, 0});
        QVERIFY(warns(failed, Warning::ReadOrWriteError));
        QCOMPARE(rig->files(), files);
        if (putBack)
            QCOMPARE(mouse.readMemory(0x888, 16) + mouse.readMemory(0x898, 1), twoStages);
        else
            QCOMPARE(int(BYTE(mouse.readMemory(0x896, 1)[0])), 4);
        mouse.clearFaults();

        SignalLog read(&c);
        c.slot_GetProfileFromMouse();
        QVERIFY(!warns(read, Warning::ReadOrWriteError));
        // Only the stages put back whole equal a stored configuration.
        QCOMPARE(warns(read, Warning::NoMatchingConfiguration), !putBack);
        answerTheQuestion(c, read);
        SignalLog next(&c);
        c.slot_setCPIListValueOnMouse({400, 800, 1600, 3200, 6400, 0, 0});
        QVERIFY(!warns(next, Warning::ReadOrWriteError));
        QCOMPARE(int(BYTE(mouse.readMemory(0x896, 1)[0])), 4);
        QCOMPARE(mouse.readMemory(0x888, 10), QByteArray::fromHex("0800100020004000"
                                                                  "8000"));
    }

    // The stage count read back before the stage table is answered stale:
    // the table is not written with it, the change fails, the mouse keeps
    // its stages and count, and the next change succeeds.
    void aStaleCountIsNotWritten()
    {
        auto rig = rigAtStart(Kx860, CpiChange);
        DCDataHandle& c = *rig->controller;
        SimKx860Mouse& mouse = *rig->mouse.kx860;
        const QByteArray stages = mouse.readMemory(0x888, 16);
        const Files files = rig->files();
        // The first read of the count word is the stage count's own change;
        // the second is the one the table takes its count from.
        mouse.addFault(SimFault(SimFault::Stale, 0xA4).atAddress(0x894, 4).afterMatches(1));
        SignalLog failed(&c);
        c.slot_setCPIListValueOnMouse({1000, 2000, 3000, 4000, 0, 0, 0});
        QVERIFY(warns(failed, Warning::ReadOrWriteError));
        QCOMPARE(mouse.readMemory(0x888, 16), stages);
        QCOMPARE(rig->files(), files);

        SignalLog next(&c);
        c.slot_setCPIListValueOnMouse({1000, 2000, 3000, 4000, 0, 0, 0});
        QVERIFY(!warns(next, Warning::ReadOrWriteError));
        QCOMPARE(mouse.readMemory(0x888, 16),
                 QByteArray::fromHex("140028003c0050000000000000000300"));
        QCOMPARE(rig->files(), faultFree(Kx860, CpiChange).files);
    }

    // A KX810-family write the mouse refuses: the refused change stays out
    // of the mouse and the files when the next, unrelated change is made;
    // a profile read after it is not failed by the refusal still reported.
    void aKx810RefusalThenAReportRateChange_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("code");
        for (int f : {Kx810, Kx530}) {
            for (int p : {CpiChange, ButtonChange, Load}) {
                QTest::addRow("%s %s", kFamilyNames[f], kPhaseNames[p]) << f << p << 0x03;
            }
        }
        QTest::newRow("KX810 macro write") << int(Kx810) << -1 << 0x04;
    }
    void aKx810RefusalThenAReportRateChange()
    {
        QFETCH(int, family);
        QFETCH(int, phase);
        QFETCH(int, code);
        const Family f = Family(family);
        auto rig = rigAtStart(f, phase < 0 ? CpiChange : Phase(phase));
        DCDataHandle& c = *rig->controller;
        SimKx810Mouse& mouse = *rig->mouse.kx810;
        const QByteArray record = mouse.record();
        const Files files = rig->files();
        mouse.addFault(SimFault(SimFault::Refuse, code));
        SignalLog refused(&c);
        if (phase < 0)
            c.slot_WriteSingleMacro(kChangedButton, writeMacroFile("C", 0x44));
        else
            rig->run(Phase(phase));
        QVERIFY(warns(refused, Warning::ReadOrWriteError));

        SignalLog read(&c);
        c.slot_GetProfileFromMouse();
        QVERIFY(!warns(read, Warning::ReadOrWriteError));
        answerTheQuestion(c, read);
        SignalLog next(&c);
        c.slot_ChangeUsbReportRate(1);
        QVERIFY(!warns(next, Warning::ReadOrWriteError));
        QByteArray expected = record;
        expected[0] = 1; // the report rate
        QCOMPARE(mouse.record().toHex(), expected.toHex());
        // Only the current configuration changed, and only by the report rate.
        for (auto it = files.cbegin(); it != files.cend(); ++it) {
            if (!it.key().endsWith("Config1.json"))
                QCOMPARE(rig->files().value(it.key()), it.value());
        }
    }

    // The KX530's factory reset gives the mouse its factory CPI in its own
    // codes, and the open after it reads it; a mouse that holds the shared
    // record's codes (from an earlier reset) opens too, those stages off.
    void aKx530ResetThenAnOpen()
    {
        Rig rig(Kx530);
        DCDataHandle& c = *rig.controller;
        rig.open();
        SignalLog reset(&c);
        c.slot_ResetConfigToOriginal();
        QVERIFY(!warns(reset, Warning::ReadOrWriteError));
        SignalLog opened(&c);
        rig.open();
        QVERIFY(!warns(opened, Warning::ReadOrWriteError));
        QVERIFY(!warns(opened, Warning::NoMatchingConfiguration));
        QVERIFY2(opened.entries().contains("cpi 800,1200,1800,3000,6200,0,0"),
                 qPrintable(opened.entries().join(" | ")));

        QByteArray image = rig.mouse.kx810->image();
        image[SimKx810Mouse::kRecordOffset + 58 + 2] = char(0x28);
        image[SimKx810Mouse::kRecordOffset + 58 + 3] = char(0x43);
        rig.mouse.kx810->setImage(image);
        SignalLog older(&c);
        rig.open();
        QVERIFY(!warns(older, Warning::ReadOrWriteError));
        answerTheQuestion(c, older);
        SignalLog next(&c);
        c.slot_ChangeUsbReportRate(1);
        QVERIFY(!warns(next, Warning::ReadOrWriteError));
    }
};

QTEST_GUILESS_MAIN(TstFaultInjection)
#include "tst_faultinjection.moc"
