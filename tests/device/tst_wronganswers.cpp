// A mouse that answers wrongly: for every family and operation (the open, a
// CPI change, a button change, a lighting change, a save and a load; on one
// mouse of each family also a new screen picture, a macro list and the
// factory reset), each
// kind of wrong answer (random bytes, a truncated or over-long report, the
// answer to another command, a valid header with a random payload, all
// zeros, all ones) at each exchange of the operation, from a fixed seed.
// Through the device controller with the real managers and drivers on the
// simulated bus. The rule checked:
//
//   - nothing the program could not itself write reaches the mouse or a
//     stored configuration: both hold only values the family's read check
//     takes, and a stored configuration is as before or as the operation
//     without the fault left it;
//   - an operation that did not end as it does without the fault told the
//     user (warning 32);
//   - with the device answering properly again, the next change succeeds.
//
// Named cases below the table hold the faults that once got through.
#include "FamilyRig.h"
#include "HidLink.h"
#include "JsonHandle.h"
#include "Kx810CpiCodes.h"
#include "Kx810ReadCheck.h"
#include "Kx860ReadCheck.h"
#include "Kx860Transport.h"
#include "Paths.h"
#include "SanitizedRun.h"

#include <QtTest>
#include <cstring>
#include <memory>


namespace {
using namespace familyrig;

enum Family
{
    Qzr07Cable,
    Qzr07Receiver,
    Kx810,
    Kw640,
    Kx530,
    FamilyCount
};
const char* const kFamilyNames[] = {"QZR07 cable", "QZR07 receiver", "KX810", "KW640", "KX530"};
constexpr USHORT kOpenedPid[] = {0x4130, 0x1804, 0x4122, 0x4162, 0x4161};

enum Phase
{
    Open,
    CpiChange,
    ButtonChange,
    LightChange,
    Save,
    Load,
    Picture,
    MacroList,
    FactoryReset,
    PhaseCount
};
const char* const kPhaseNames[] = {"open", "CPI change",    "button change",
                                   "lighting change", "save", "load",
                                   "picture", "macro list", "factory reset"};

const char* const kAnswerNames[] = {"random bytes", "truncated",  "over-long", "another answer",
                                    "random payload", "all zeros", "all ones"};

// Exchanges of an operation a wrong answer is put on, spread over it: a few
// thousand cases in all, far fewer under the sanitizers.
#ifdef QZR07_SANITIZED_RUN
constexpr int kSampledExchanges = 2;
constexpr int kSampledPictureListResetExchanges = 2;
#else
constexpr int kSampledExchanges = 40;
// The screen picture, the macro list and the factory reset, on one mouse of
// each family: fewer, as their writes are alike.
constexpr int kSampledPictureListResetExchanges = 8;
#endif
constexpr quint32 kSeed = 3600;
// Answers made of random bytes are tried with several seeds.
#ifdef QZR07_SANITIZED_RUN
constexpr int kRandomRounds = 1;
#else
constexpr int kRandomRounds = 3;
#endif
bool isRandom(SimFault::Answer answer)
{
    using A = SimFault::Answer;
    return answer == A::RandomBytes || answer == A::Truncated || answer == A::OverLong ||
           answer == A::RandomPayload;
}

// The CPI of a KX810-family record's codes, as the model's manager reads
// them (the KX530's manager has a table of its own).
Kx810ReadCheck::CpiOfCodes cpiOfType(int type)
{
    const Kx810CpiCodes::Scale scale =
        type == 13 ? Kx810CpiCodes::TableB : Kx810CpiCodes::scaleOf(type);
    return [scale](BYTE low, BYTE high) { return Kx810CpiCodes::codesToCpi(scale, low, high); };
}

// The last push of a kind ("cpi ", "rate ") the pages were sent.
QString lastPush(const SignalLog& log, const QString& kind)
{
    QString last;
    for (const QString& e : log.entries()) {
        if (e.startsWith(kind))
            last = e;
    }
    return last;
}

// One family's mouse on the bus.
struct Mouse : FamilyMouse
{
    explicit Mouse(Family f) : FamilyMouse(attachedOf(f), kOpenedPid[f]) {}
    static Attached attachedOf(Family f)
    {
        return f == Qzr07Cable      ? Attached::Kx860Cable
               : f == Qzr07Receiver ? Attached::Kx860Receiver
                                    : Attached::Kx810;
    }

    QByteArray state() const { return kx860 ? kx860State() : kx810->image(); }
    void restore(const QByteArray& state)
    {
        if (kx860)
            restoreKx860(state);
        else
            kx810->setImage(state);
    }
    // Whether what the mouse holds is something the program could write.
    bool holdsOnlyPossibleValues(QString* why) const
    {
        if (kx860) {
            for (quint32 copy : {0u, 1u}) {
                MouseData_Talvo record{};
                const QByteArray buttons = kx860->readMemory(0x200 + copy * 0x400, 44);
                const QByteArray settings = kx860->readMemory(0x480 + copy * 0x400, 68);
                std::memcpy(record.buttonCodes, buttons.constData(), 44);
                std::memcpy(&record.settings, settings.constData(), 68);
                if (!Kx860ReadCheck::isRecord(record, type())) {
                    *why = QStringLiteral("copy %1 of the mouse: %2 %3")
                               .arg(copy)
                               .arg(QString(buttons.toHex()), QString(settings.toHex()));
                    return false;
                }
            }
            return true;
        }
        MouseData_Vortane record{};
        std::memcpy(record.bytes, kx810->record().constData(), sizeof record.bytes);
        const bool possible = Kx810ReadCheck::isRecord(record, type(), cpiOfType(type()));
        if (!possible)
            *why = "the mouse's record: " + QString(kx810->record().toHex());
        return possible;
    }
    // The table puts wrong answers on each exchange once: only commands
    // that are answered (the KX810's long writes are answered through the
    // status command).
    QList<Command> recorded() const
    {
        QList<Command> answered;
        for (const Command& c : commands()) {
            if (!kx810 || c.code >= 0x80)
                answered << c;
        }
        return distinct(answered);
    }
};

// Whether every stored configuration holds only what the program writes.
bool filesHoldOnlyPossibleValues(int type, bool kx860, QString* why)
{
    for (int n = 1; n <= 5; ++n) {
        if (!QFile::exists(currentConfigJsonFilePath(type, n)))
            continue;
        if (kx860) {
            MouseData_Talvo record{};
            JsonHandle().getMouseData_Talvo(record, type, n);
            if (!Kx860ReadCheck::isRecord(record, type)) {
                *why = QStringLiteral("configuration %1").arg(n);
                return false;
            }
        } else {
            const MouseData_Vortane record = JsonHandle().getMouseData_Vortane(type, n);
            const bool possible = Kx810ReadCheck::isRecord(record, type, cpiOfType(type));
            if (!possible) {
                *why = QStringLiteral("configuration %1").arg(n);
                return false;
            }
        }
    }
    return true;
}

struct Rig : RigOf<Mouse>
{
    explicit Rig(Family f) : RigOf(Mouse(f), kOpenedPid[f]) {}

    void run(Phase phase)
    {
        constexpr Operation kOperations[] = {
            Operation::Open,    Operation::CpiChange, Operation::ButtonChange,
            Operation::LightChange, Operation::Save, Operation::Load,
            Operation::Picture, Operation::MacroList, Operation::FactoryReset};
        static_assert(sizeof kOperations / sizeof *kOperations == PhaseCount,
                      "an operation a phase");
        RigOf::run(kOperations[phase]);
    }
};

// Every case starts from a mouse kept as configuration 1 and a
// configuration 2 with other stages.
void prepareStart(Rig& rig)
{
    DCDataHandle& c = *rig.controller;
    rig.open();
    c.slot_SaveProfileToConfig1();
    c.slot_LoadLocalConfigFileAndWriteIntoMouse(2);
    c.slot_setCPIListValueOnMouse({400, 800, 1600, 3200, 0, 0, 0});
    c.slot_LoadLocalConfigFileAndWriteIntoMouse(1);
}

std::unique_ptr<Rig> rigAtStart(Family f, Phase phase)
{
    auto rig = rigAt<Rig>(startOf(f, prepareStart), f, phase != Open);
    // The screen editor has saved its new picture of configuration 1.
    if (phase == Picture && !saveLinesPicture(rig->mouse.type(), 1, true))
        qFatal("the picture was not saved");
    return rig;
}

const Result& faultFree(Family f, Phase phase)
{
    return faultFreeOf(f, phase, rigAtStart, Version::NotSeen);
}

SimFault wrongAnswer(SimFault::Answer answer, int code, qint64 address, quint32 seed,
                     int times = 1)
{
    SimFault fault(SimFault::WrongAnswer, code, times);
    if (address >= 0)
        fault.atAddress(address);
    fault.withAnswer(answer, seed);
    return fault;
}

// Settings addresses of the QZR07's copy 1 and its commands.
constexpr qint64 kCountWord = 0x894;
constexpr qint64 kStageTable = 0x888;
constexpr qint64 kLightWord = 0x898;
constexpr qint64 kLiftOff = 0x884;
constexpr int kRead = 0xA4;
constexpr int kWrite = 0xA5;
} // namespace

class TstWrongAnswers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        startQuietRunInMemory();
    }

    void nothingImpossibleReachesTheMouseOrAFile_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("phase");
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("code");
        QTest::addColumn<qint64>("address");
        QTest::addColumn<quint32>("seed");
        quint32 seed = kSeed;
        for (int f = 0; f < FamilyCount; ++f) {
            for (int p = 0; p < PhaseCount; ++p) {
                const bool pictureListReset = p > Load;
                if (pictureListReset && f != Qzr07Cable && f != Kx810)
                    continue;
                for (const Command& e :
                     spreadOver(faultFree(Family(f), Phase(p)).commands,
                                pictureListReset ? kSampledPictureListResetExchanges
                                                 : kSampledExchanges)) {
                    for (int a = 0; a < SimFault::kAnswerKinds; ++a) {
                        const int rounds = isRandom(SimFault::Answer(a)) ? kRandomRounds : 1;
                        for (int r = 0; r < rounds; ++r) {
                            QTest::addRow("%s %s, %s (%d) on %s", kFamilyNames[f], kPhaseNames[p],
                                          kAnswerNames[a], r, qPrintable(commandText(e)))
                                << f << p << a << e.code << e.address << seed++;
                        }
                    }
                }
            }
        }
    }
    void nothingImpossibleReachesTheMouseOrAFile()
    {
        QFETCH(int, family);
        QFETCH(int, phase);
        QFETCH(int, answer);
        QFETCH(int, code);
        QFETCH(qint64, address);
        QFETCH(quint32, seed);
        const Family f = Family(family);
        const Result& expected = faultFree(f, Phase(phase));
        auto rig = rigAtStart(f, Phase(phase));
        DCDataHandle& c = *rig->controller;
        const Files before = rig->files();
        rig->mouse.device().addFault(wrongAnswer(SimFault::Answer(answer), code, address, seed));
        SignalLog log(&c);
        rig->run(Phase(phase));
        rig->mouse.device().clearFaults();

        QString why;
        QVERIFY2(rig->mouse.holdsOnlyPossibleValues(&why), qPrintable(why));
        const Files after = rig->files();
        QVERIFY2(after == before || after == expected.files,
                 "a stored configuration holds what the user did not ask for");
        QVERIFY2(filesHoldOnlyPossibleValues(rig->mouse.type(), bool(rig->mouse.kx860), &why),
                 qPrintable(why));
        const QStringList seen = outcome(log.entries(), Version::NotSeen);
        // A wrong answer that is a value the mouse can hold cannot be told
        // from its own; it may be shown, but it reaches neither the mouse
        // nor a file.
        const bool keptAsWithoutFault =
            after == expected.files && rig->mouse.state() == expected.mouse;
        if (!keptAsWithoutFault)
            QVERIFY2(warns(log, Warning::ReadOrWriteError),
                     qPrintable("the user was not warned; seen: " + seen.join(" | ")));

        // The device answers properly again: the next change succeeds.
        SignalLog next(&c);
        c.slot_ChangeUsbReportRate(1);
        answerTheQuestion(c, next);
        QVERIFY2(!warns(next, Warning::ReadOrWriteError),
                 qPrintable("the change after the fault failed: " + next.entries().join(" | ")));
        QVERIFY2(rig->mouse.holdsOnlyPossibleValues(&why), qPrintable(why));
    }

    // A light word answered with another command's bytes, or with a status
    // alone padded with zeros: the byte a change rewrites is not written
    // back with them (no stage 101, no light switched off in silence).
    void aGarbledReadIsNotWrittenBack_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("phase");
        QTest::addColumn<qint64>("address");
        QTest::newRow("light word, another answer, lighting change")
            << int(SimFault::Answer::OtherCommand) << int(LightChange) << kLightWord;
        QTest::newRow("light word, a status alone, lighting change")
            << int(SimFault::Answer::Truncated) << int(LightChange) << kLightWord;
        QTest::newRow("light word, random payload, CPI change")
            << int(SimFault::Answer::RandomPayload) << int(CpiChange) << kLightWord;
        QTest::newRow("stage count, all ones, CPI change")
            << int(SimFault::Answer::AllOnes) << int(CpiChange) << kCountWord;
    }
    void aGarbledReadIsNotWrittenBack()
    {
        QFETCH(int, answer);
        QFETCH(int, phase);
        QFETCH(qint64, address);
        auto rig = rigAtStart(Qzr07Cable, Phase(phase));
        SimKx860Mouse& mouse = *rig->mouse.kx860;
        const QByteArray light = mouse.readMemory(kLightWord, 4);
        // Every answer to the word's read is wrong, so that no retry of the
        // exchange reads it whole.
        mouse.addFault(wrongAnswer(SimFault::Answer(answer), kRead, address, 7,
                                   SimFault::kForever));
        SignalLog log(rig->controller.get());
        rig->run(Phase(phase));
        mouse.clearFaults();
        QVERIFY(warns(log, Warning::ReadOrWriteError));
        QCOMPARE(mouse.readMemory(kLightWord, 4).toHex(), light.toHex());
        QString why;
        QVERIFY2(rig->mouse.holdsOnlyPossibleValues(&why), qPrintable(why));
        SignalLog next(rig->controller.get());
        rig->run(Phase(phase));
        QVERIFY(!warns(next, Warning::ReadOrWriteError));
    }

    // A macro body read wrongly at the open (one byte of the block a button
    // plays answered otherwise than the mouse holds it): no stored
    // configuration equals what was read, and Keep on the question stores
    // it as configuration 1. Afterwards the mouse and configuration 1 agree
    // (the next open, reading properly, finds configuration 1), or Keep
    // said it failed and stored nothing.
    void aMacroReadWronglyAtTheOpenThenKeep_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("position"); // 0 first body byte, 1 middle, 2 last
        for (int f : {Qzr07Cable, Qzr07Receiver, Kx810}) {
            for (int position : {0, 1, 2})
                QTest::addRow("%s, byte %d", kFamilyNames[f], position) << f << position;
        }
    }
    void aMacroReadWronglyAtTheOpenThenKeep()
    {
        QFETCH(int, family);
        QFETCH(int, position);
        auto rig = rigAtStart(Family(family), Open);
        DCDataHandle& c = *rig->controller;
        Mouse& mouse = rig->mouse;
        rig->open();
        c.slot_WriteSingleMacro(7, writeMacroFile("A", 0x41)); // configuration 1 plays it
        // The block the button plays, and where it lies.
        qint64 slot = -1;
        QByteArray truth;
        if (mouse.kx860) {
            for (int i = 0; i < 11 && slot < 0; ++i) {
                if (!mouse.kx860->buttonMacroSlot(i).isEmpty()) {
                    slot = i;
                    truth = mouse.kx860->buttonMacroSlot(i);
                }
            }
        } else {
            const QByteArray record = mouse.kx810->record();
            for (int w = 0; w < 16 && slot < 0; ++w) {
                if (BYTE(record[90 + 4 * w]) == 0x09) {
                    slot = BYTE(record[90 + 4 * w + 3]);
                    truth = mouse.kx810->macroBlock(int(slot));
                }
            }
        }
        QVERIFY2(slot >= 0 && truth.size() > 3, "no macro on the mouse");
        const auto setBlock = [&](const QByteArray& block) {
            if (mouse.kx860)
                mouse.kx860->setButtonMacroSlot(int(slot), block);
            else
                mouse.kx810->setMacroBlock(int(slot), block);
        };
        // The bytes the macro uses: a KX810-family block runs to its (0, 0)
        // end event, a QZR07 slot as far as its length word says.
        int used = truth.size();
        if (mouse.kx810) {
            used = 2;
            while (used + 1 < truth.size() && (truth.at(used) != 0 || truth.at(used + 1) != 0))
                used += 2;
        }
        QVERIFY(used > 3);
        const int at = position == 0 ? 2 : position == 1 ? 2 + (used - 2) / 2 : used - 1;
        QByteArray wrong = truth;
        wrong[at] = char(BYTE(wrong[at]) ^ 0x01);

        // The open reads the wrong byte; the mouse holds its own.
        setBlock(wrong);
        SignalLog opened(&c);
        rig->open();
        setBlock(truth);
        QVERIFY2(warns(opened, Warning::NoMatchingConfiguration) ||
                     warns(opened, Warning::ReadOrWriteError),
                 qPrintable(opened.entries().join(" | ")));

        const auto files = rig->files();
        SignalLog kept(&c);
        c.slot_SaveProfileToConfig1();
        if (warns(kept, Warning::ReadOrWriteError)) {
            QCOMPARE(rig->files(), files);
            QVERIFY(kept.matching("config ").isEmpty() ||
                    kept.matching("config ").last() != QStringLiteral("config 1") ||
                    c.matchingConfiguration() == 1);
            return;
        }
        QCOMPARE(kept.matching("config ").last(), QStringLiteral("config 1"));
        SignalLog reopened(&c);
        rig->open();
        QVERIFY2(!warns(reopened, Warning::NoMatchingConfiguration),
                 "after Keep the mouse holds other macros than configuration 1");
        QVERIFY(!warns(reopened, Warning::ReadOrWriteError));
        QCOMPARE(reopened.matching("config ").last(), QStringLiteral("config 1"));
    }

    // A report shorter than its exchange needs fails the exchange: the
    // bytes it lacks are not read as zeros.
    void aShortReportFailsItsExchange()
    {
        Rig rig(Qzr07Cable);
        SimKx860Mouse& mouse = *rig.mouse.kx860;
        rig.open();
        auto handle = HidLink::OpenHidDevice(0xFF00, 0x0E, QStringLiteral("VID_3F7C&PID_4130"));
        QVERIFY(handle);
        BYTE command[32] = {0xBA, 0xFF, 0xA3, 0x00};
        QVERIFY(handle->writeOutputReport(command, 32));
        mouse.addFault(SimFault(SimFault::WrongAnswer, 0xA3)
                           .withAnswer(SimFault::Answer::Truncated, 1));
        BYTE in[32] = {0xBA};
        int delivered = -1;
        QVERIFY(HidLink::GetInputReport(handle.get(), in, 32, &delivered));
        QVERIFY(delivered >= 0 && delivered < 32);
        for (int i = delivered; i < 32; ++i)
            QCOMPARE(int(in[i]), 0);
        handle.reset();

        // Through the exchange: the firmware version answered with its status
        // alone fails, and answered whole succeeds.
        rig.controller.reset();
        Kx860Transport transport;
        QVERIFY(transport.open(0xFF00, 0x0E, QStringLiteral("VID_3F7C&PID_4130")));
        mouse.addFault(SimFault(SimFault::WrongAnswer, 0xA3, SimFault::kForever)
                           .withAnswer(SimFault::Answer::Truncated, 0));
        BYTE buffer[32] = {0xA3, 0x00};
        QVERIFY(!transport.exchange(buffer, 2, 5, true));
        mouse.clearFaults();
        BYTE again[32] = {0xA3, 0x00};
        QVERIFY(transport.exchange(again, 2, 5, true));
        QCOMPARE(int(again[1]), 31); // the simulated QZR07's firmware
    }

    // A garbled profile read on the KW640 (whose profile is not held to the
    // model check) is a failed read; the mouse then takes the next change
    // and a load of configuration 1.
    void aKw640GarbledProfileLeavesItWritable()
    {
        auto rig = rigAtStart(Kw640, CpiChange);
        DCDataHandle& c = *rig->controller;
        SimKx810Mouse& mouse = *rig->mouse.kx810;
        mouse.addFault(wrongAnswer(SimFault::Answer::RandomPayload, 0x83, -1, 11));
        SignalLog read(&c);
        c.slot_GetProfileFromMouse();
        QVERIFY(warns(read, Warning::ReadOrWriteError));
        SignalLog change(&c);
        c.slot_ChangeUsbReportRate(1);
        answerTheQuestion(c, change);
        QVERIFY(!warns(change, Warning::ReadOrWriteError));
        QCOMPARE(int(BYTE(mouse.record()[0])), 1);
        SignalLog load(&c);
        c.slot_LoadLocalConfigFileAndWriteIntoMouse(1);
        QVERIFY(!warns(load, Warning::ReadOrWriteError));
        SignalLog again(&c);
        c.slot_ChangeUsbReportRate(2);
        QVERIFY(!warns(again, Warning::ReadOrWriteError));
        QCOMPARE(int(BYTE(mouse.record()[0])), 2);
    }

    // The first start of a KW640: its settings kept as configuration 1, the
    // next open finds them stored and asks nothing.
    void aKw640KeptThenOpenedAsksNothing()
    {
        Rig rig(Kw640);
        DCDataHandle& c = *rig.controller;
        SignalLog first(&c);
        rig.open();
        QVERIFY(warns(first, Warning::NoMatchingConfiguration));
        c.slot_SaveProfileToConfig1();
        SignalLog second(&c);
        rig.open();
        QVERIFY2(!warns(second, Warning::NoMatchingConfiguration),
                 qPrintable(second.entries().join(" | ")));
        QVERIFY(!warns(second, Warning::ReadOrWriteError));
    }

    // A KX810 macro write whose confirmation is lost: the next change writes
    // that macro block again as the mirror holds it, then its own profile.
    void aFailedKx810MacroWriteIsRetriedAsItsBlock()
    {
        auto rig = rigAtStart(Kx810, ButtonChange);
        DCDataHandle& c = *rig->controller;
        SimKx810Mouse& mouse = *rig->mouse.kx810;
        constexpr int kButton = 8;
        const int address = 140 + 4 * 3; // button 8's macro address
        const QByteArray block = mouse.macroBlock(address);
        QDir().mkpath(MacroFilesDir());
        const QString path = MacroFilesDir() + "/C.json";
        JsonHandle().writeJsonFile(
            path, QJsonObject{{"Name", "C"},
                              {"MacroType", 0},
                              {"RepeatTimes", 1},
                              {"IgnoreDelayTime", 0},
                              {"Macro", QJsonArray{QJsonObject{{"ValueType", 3},
                                                               {"MouseValue", 0},
                                                               {"KeyValue", 0x44},
                                                               {"TimeLapse", 20},
                                                               {"CoordinateX", 0},
                                                               {"CoordinateY", 0},
                                                               {"State", 0},
                                                               {"Text", ""}}}}});
        mouse.addFault(SimFault(SimFault::FailRead, 0x82, SimFault::kForever));
        SignalLog failed(&c);
        c.slot_WriteSingleMacro(kButton, path);
        QVERIFY(warns(failed, Warning::ReadOrWriteError));
        QVERIFY(mouse.macroBlock(address) != block); // it went in all the same
        mouse.clearFaults();
        mouse.clearReceivedCommands();
        SignalLog next(&c);
        c.slot_ChangeUsbReportRate(1);
        QVERIFY(!warns(next, Warning::ReadOrWriteError));
        // The mirror's block: the slot's macro as read, no events.
        QCOMPARE(mouse.macroBlock(address).mid(2).toHex(), block.mid(2).toHex());
        const QList<QByteArray> commands = mouse.receivedCommands();
        QVERIFY(!commands.isEmpty());
        QCOMPARE(int(BYTE(commands.first()[0])), 0x04);
        QCOMPARE(int(BYTE(commands.first()[1])), address);
    }

    // After each kind of fault, the change that first brings the mirror in
    // step leaves the pages showing what the mouse then holds.
    void thePagesFollowTheChangeThatBroughtTheMirrorInStep_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("code");
        QTest::newRow("KX810, a failed read") << int(Kx810) << int(SimFault::FailRead) << 0x83;
        QTest::newRow("KX810, a refused write") << int(Kx810) << int(SimFault::Refuse) << 0x03;
        QTest::newRow("QZR07, a failed read") << int(Qzr07Cable) << int(SimFault::FailRead) << kRead;
        QTest::newRow("QZR07, a failed write")
            << int(Qzr07Cable) << int(SimFault::FailWrite) << kWrite;
    }
    void thePagesFollowTheChangeThatBroughtTheMirrorInStep()
    {
        QFETCH(int, family);
        QFETCH(int, kind);
        QFETCH(int, code);
        const Family f = Family(family);
        auto rig = rigAtStart(f, CpiChange);
        DCDataHandle& c = *rig->controller;
        SimFault fault(SimFault::Kind(kind), code, SimFault::kForever);
        if (code == kRead)
            fault.atAddress(0x880, 68);
        rig->mouse.device().addFault(fault);
        SignalLog failed(&c);
        if (code == 0x83 || code == kRead)
            c.slot_GetProfileFromMouse();
        else
            c.slot_setCPIListValueOnMouse({1000, 2000, 3000, 4000, 0, 0, 0});
        QVERIFY(warns(failed, Warning::ReadOrWriteError));
        rig->mouse.device().clearFaults();

        SignalLog log(&c);
        if (f == Kx810) {
            c.slot_ChangeUsbReportRate(1);
            QCOMPARE(lastPush(log, "rate "), QStringLiteral("rate 1"));
            QCOMPARE(int(BYTE(rig->mouse.kx810->record()[0])), 1);
        } else {
            c.slot_setCPIListValueOnMouse({600, 1200, 2400, 0, 0, 0, 0});
            QCOMPARE(lastPush(log, "cpi "), QStringLiteral("cpi 600,1200,2400,0,0,0,0"));
            QCOMPARE(rig->mouse.kx860->readMemory(kStageTable, 6).toHex(),
                     QByteArray("0c0018003000"));
        }
        QVERIFY(!warns(log, Warning::ReadOrWriteError));
    }

    // Right after a failed open the lift-off height goes to the mouse only
    // after a good read.
    void theLiftOffWaitsForAGoodRead()
    {
        auto rig = rigAtStart(Qzr07Cable, Open);
        DCDataHandle& c = *rig->controller;
        SimKx860Mouse& mouse = *rig->mouse.kx860;
        mouse.addFault(SimFault(SimFault::FailRead, kRead, SimFault::kForever).atAddress(0x880, 68));
        rig->open();
        mouse.clearFaults();
        mouse.clearReceivedCommands();
        c.slotSetMouseSilentHeigh(3);
        const QList<QByteArray> commands = mouse.receivedCommands();
        int firstRead = -1, liftOffWrite = -1;
        for (int i = 0; i < commands.size(); ++i) {
            const int code = BYTE(commands[i][0]);
            const qint64 at = qFromLittleEndian<quint32>(commands[i].constData() + 2);
            if (code == kRead && firstRead < 0)
                firstRead = i;
            if (code == kWrite && at == kLiftOff)
                liftOffWrite = i;
        }
        QVERIFY(firstRead >= 0);
        QVERIFY(liftOffWrite > firstRead);
        QCOMPARE(qFromLittleEndian<quint32>(mouse.readMemory(kLiftOff, 4).constData()), 3u);
    }

    // A CPI change whose stage count cannot be written: the restore tries
    // the count, the table and the current stage, each whatever the others
    // did.
    void theCpiRestoreTriesEveryWrite()
    {
        auto rig = rigAtStart(Qzr07Cable, CpiChange);
        SimKx860Mouse& mouse = *rig->mouse.kx860;
        const QByteArray stages = mouse.readMemory(kStageTable, 16);
        // The change's count write fails, then the restore's; the table's
        // write, which covers the count word too, goes through.
        // Each exchange sends its command up to four times.
        mouse.addFault(SimFault(SimFault::FailWrite, kWrite, 8).atAddress(kCountWord, 4));
        SignalLog log(rig->controller.get());
        rig->run(CpiChange);
        QVERIFY(warns(log, Warning::ReadOrWriteError));
        int tableWrites = 0;
        for (const QByteArray& command : mouse.receivedCommands()) {
            if (BYTE(command[0]) == kWrite &&
                qFromLittleEndian<quint32>(command.constData() + 2) == quint32(kStageTable))
                ++tableWrites;
        }
        QCOMPARE(tableWrites, 1); // the restore's; the change itself got no further
        QCOMPARE(mouse.readMemory(kStageTable, 16).toHex(), stages.toHex());
    }
};

QTEST_GUILESS_MAIN(TstWrongAnswers)
#include "tst_wronganswers.moc"
