// Device faults injected into every step of every operation, for both
// protocol families, through the device controller with the real managers
// and drivers on the simulated bus.
//
// Each family's mouse starts equal to stored configuration 1 (which holds a
// macro); configuration 2 holds other settings and another macro. An
// operation (open, read again, CPI change, button change, save, load of
// configuration 2) runs once without faults: that run says what the user
// asked for. Then it runs again with one fault on one of the commands it
// sends (every kind of fault the simulated mice show, on a spread of the
// commands of the operation, and stale answers where a stale answer cannot
// be a value the mouse holds). The rule checked:
//
//   - the operation either ends as the fault-free run did (files, mouse,
//     what the pages are sent), or the user is told (warning 32);
//   - the stored configurations are then byte for byte as before, or as the
//     fault-free run left them;
//   - after the fault, the user goes on (a change, reading the mouse again,
//     answering the "no configuration matches" question by loading
//     configuration 1, another change; after an unplug the mouse comes back
//     and is opened): no stored macro is ever lost or changed.
#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "DeviceClock.h"
#include "HidSystem.h"
#include "JsonHandle.h"
#include "Paths.h"
#include "SignalLog.h"
#include "SimHidBus.h"
#include "SimKx810Mouse.h"
#include "SimKx860Mouse.h"
#include "TestAppDir.h"
#include "WarningType.h"

#include <QDirIterator>
#include <QJsonArray>
#include <QtEndian>
#include <QtTest>
#include <functional>
#include <memory>

namespace {
enum Family
{
    Kx860 = 0,
    Kx810 = 1
};
enum Phase
{
    Open,
    ReadAgain,
    CpiChange,
    ButtonChange,
    Save,
    Load
};
const char* const kPhaseNames[] = {"open",          "read again", "CPI change",
                                   "button change", "save",       "load"};
const char* const kFamilyNames[] = {"KX860", "KX810"};

constexpr USHORT kVendor = 0x3F7C;
constexpr USHORT kPid[] = {0x4130, 0x4122};
constexpr int kMacroButton = 7;       // holds macro A in configuration 1
constexpr int kOtherMacroButton = 6;  // holds macro B in configuration 2
constexpr int kChangedButton = 8;     // the button change gives it key B
constexpr int kKeyChange = 29;        // MouseButtonChangeToKey
constexpr int kSampledCommands = 5;   // commands of an operation a fault is put on
constexpr int kKx810FirstMacro = 140; // KX810 macro addresses 140, 144, ..., 232
constexpr int kKx810LastMacro = 232;

using Files = QMap<QString, QByteArray>; // Config*.json by path under the app dir

void quiet(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        fprintf(stderr, "%s\n", qPrintable(text));
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Files configurationFiles(const QString& root)
{
    Files files;
    QDirIterator it(root, {"Config*.json"}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(root).relativeFilePath(path), readFile(path));
    }
    return files;
}

void copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + '/' + QDir(from).relativeFilePath(path);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(path, target);
    }
}

QJsonValue macrosOf(const QByteArray& file)
{
    return QJsonDocument::fromJson(file).object().value("MacroDataOfGamingMode");
}

// What the user sees of an operation: warnings and page values, in order.
QStringList outcome(const QStringList& entries)
{
    QStringList seen;
    for (const QString& e : entries) {
        if (!e.startsWith("GA ") && e != "show" && e != "end")
            seen << e;
    }
    return seen;
}

QString writeMacroFile(const QString& name, int vk)
{
    QDir().mkpath(MacroFilesDir());
    const QString path = MacroFilesDir() + '/' + name + ".json";
    QJsonArray nodes;
    for (int state : {0, 1})
        nodes.append(QJsonObject{{"ValueType", 3},
                                 {"MouseValue", 0},
                                 {"KeyValue", vk},
                                 {"TimeLapse", 20 + 10 * state},
                                 {"CoordinateX", 0},
                                 {"CoordinateY", 0},
                                 {"State", state},
                                 {"Text", ""}});
    JsonHandle().writeJsonFile(path, QJsonObject{{"Name", name},
                                                 {"MacroType", 0},
                                                 {"RepeatTimes", 2},
                                                 {"IgnoreDelayTime", 0},
                                                 {"Macro", nodes}});
    return path;
}

// One command an operation sent: its code and, where the mouse matches
// faults on it, the address it touches (-1: none).
struct Command
{
    int code = 0;
    qint64 address = -1;
    bool operator==(const Command& o) const { return code == o.code && address == o.address; }
};

// A mouse of one family on the bus, with everything it holds.
struct Mouse
{
    Family family;
    std::shared_ptr<SimKx860Mouse> kx860;
    std::shared_ptr<SimKx810Mouse> kx810;

    explicit Mouse(Family f) : family(f)
    {
        if (f == Kx860)
            kx860 = std::make_shared<SimKx860Mouse>(kPid[f]);
        else
            kx810 = std::make_shared<SimKx810Mouse>(kPid[f]);
    }
    std::shared_ptr<SimHidDevice> device() const
    {
        return kx860 ? std::shared_ptr<SimHidDevice>(kx860) : std::shared_ptr<SimHidDevice>(kx810);
    }
    int type() const { return kx860 ? kx860->mouseType() : kx810->mouseType(); }

    QByteArray state() const
    {
        if (kx860)
            return kx860->memory() + char(kx860->currentProfile());
        QByteArray all = kx810->image() + kx810->picture();
        for (int a = kKx810FirstMacro; a <= kKx810LastMacro; a += 4)
            all += kx810->macroBlock(a) + '|';
        return all;
    }
    void restore(const QByteArray& state)
    {
        if (kx860) {
            kx860->writeMemory(0, state.left(SimKx860Mouse::kMemorySize));
            kx860->setCurrentProfile(BYTE(state.at(SimKx860Mouse::kMemorySize)));
            return;
        }
        int at = 0;
        kx810->setImage(state.mid(at, SimKx810Mouse::kImageSize));
        at += SimKx810Mouse::kImageSize;
        kx810->setPicture(state.mid(at, SimKx810Mouse::kImageSize));
        at += SimKx810Mouse::kImageSize;
        for (int a = kKx810FirstMacro; a <= kKx810LastMacro; a += 4) {
            const int end = state.indexOf('|', at);
            const QByteArray block = state.mid(at, end - at);
            if (!block.isEmpty())
                kx810->setMacroBlock(a, block);
            at = end + 1;
        }
    }

    QList<Command> commands() const
    {
        QList<Command> list;
        if (kx860) {
            for (const QByteArray& c : kx860->receivedCommands()) {
                Command command{BYTE(c[0])};
                if (command.code == 0xA4 || command.code == 0xA5)
                    command.address = qFromLittleEndian<quint32>(c.constData() + 2);
                list << command;
            }
        } else {
            for (const QByteArray& c : kx810->receivedCommands()) {
                Command command{BYTE(c[0])};
                if (command.code == 0x84 || command.code == 0x04)
                    command.address = BYTE(c[1]);
                list << command;
            }
        }
        return list;
    }
    void clearCommands()
    {
        if (kx860)
            kx860->clearReceivedCommands();
        else
            kx810->clearReceivedCommands();
    }
};

// One family's rig for one case: an application directory of its own, the
// mouse in virtual time and the device controller.
struct Rig
{
    TestAppDir appDir;
    VirtualClockScope clock;
    Mouse mouse;
    std::unique_ptr<DCDataHandle> controller;

    explicit Rig(Family f) : mouse(f)
    {
        HidSystem::setMode(HidBackendMode::Sim);
        SimHidBus::instance().clear();
        CurrentMouseType = 0;
        CurrentConfigObject.clear();
        SimHidBus::instance().plug(mouse.device());
        controller = std::make_unique<DCDataHandle>();
    }
    ~Rig()
    {
        controller.reset();
        SimHidBus::instance().clear();
        CurrentMouseType = 0;
    }
    void open() { controller->slot_OpenDevice(kPid[mouse.family], kVendor); }
    Files files() const { return configurationFiles(appDir.path()); }

    void run(Phase phase)
    {
        DCDataHandle& c = *controller;
        switch (phase) {
        case Open:
            open();
            break;
        case ReadAgain:
            c.slot_GetProfileFromMouse();
            break;
        case CpiChange:
            c.slot_setCPIListValueOnMouse({1000, 2000, 3000, 4000, 0, 0, 0});
            break;
        case ButtonChange:
            c.slot_ChangeButtonToKey(kChangedButton, 0x42, 0, kKeyChange);
            break;
        case Save:
            c.slot_SaveProfileToConfig1();
            break;
        case Load:
            c.slot_LoadLocalConfigFileAndWriteIntoMouse(2);
            break;
        }
    }
};

// The stored configurations and the mouse every case starts from.
struct Start
{
    std::unique_ptr<QTemporaryDir> files;
    QByteArray mouse;
};

Start prepareStart(Family f)
{
    Rig rig(f);
    DCDataHandle& c = *rig.controller;
    rig.open();
    c.slot_SaveProfileToConfig1();
    c.slot_WriteSingleMacro(kMacroButton, writeMacroFile("A", 0x41));
    c.slot_LoadLocalConfigFileAndWriteIntoMouse(2);
    c.slot_setCPIListValueOnMouse({400, 800, 1600, 3200, 0, 0, 0});
    c.slot_WriteSingleMacro(kOtherMacroButton, writeMacroFile("B", 0x43));
    c.slot_LoadLocalConfigFileAndWriteIntoMouse(1);
    Start start;
    start.files = std::make_unique<QTemporaryDir>();
    copyTree(rig.appDir.path(), start.files->path());
    start.mouse = rig.mouse.state();
    return start;
}

const Start& startOf(Family f)
{
    static std::unique_ptr<Start> starts[2];
    if (!starts[f])
        starts[f] = std::make_unique<Start>(prepareStart(f));
    return *starts[f];
}

// A rig at the start of a case: before an operation other than the open,
// the device is opened without faults.
std::unique_ptr<Rig> rigAtStart(Family f, Phase phase)
{
    const Start& start = startOf(f); // prepared first: it has a bus of its own
    auto rig = std::make_unique<Rig>(f);
    copyTree(start.files->path(), rig->appDir.path());
    rig->mouse.restore(start.mouse);
    if (phase != Open)
        rig->open();
    rig->mouse.clearCommands();
    return rig;
}

// What an operation does without faults.
struct Result
{
    Files files;
    QByteArray mouse;
    QStringList seen;
    QList<Command> commands;
};

const Result& faultFree(Family f, Phase phase)
{
    static QMap<int, Result> results;
    const int key = f * 10 + phase;
    if (!results.contains(key)) {
        auto rig = rigAtStart(f, phase);
        SignalLog log(rig->controller.get());
        rig->run(phase);
        results.insert(key, Result{rig->files(), rig->mouse.state(), outcome(log.entries()),
                                   rig->mouse.commands()});
    }
    return results[key];
}

// Commands of the operation spread over it (first and last included).
QList<Command> sampledCommands(const QList<Command>& all)
{
    QList<Command> distinct;
    for (const Command& c : all) {
        if (!distinct.contains(c))
            distinct << c;
    }
    if (distinct.size() <= kSampledCommands)
        return distinct;
    QList<Command> sample;
    for (int i = 0; i < kSampledCommands; ++i)
        sample << distinct.at(i * (distinct.size() - 1) / (kSampledCommands - 1));
    return sample;
}

struct FaultKind
{
    const char* name;
    SimFault::Kind kind;
    int times;
    int busyPolls;
};
const FaultKind kFaultKinds[] = {
    {"busy briefly", SimFault::Busy, 1, 2},
    {"busy", SimFault::Busy, SimFault::kForever, 10000},
    {"refused", SimFault::Refuse, SimFault::kForever, 0},
    {"bad status", SimFault::NoAnswer, SimFault::kForever, 0},
    {"failed read", SimFault::FailRead, SimFault::kForever, 0},
    {"failed write", SimFault::FailWrite, SimFault::kForever, 0},
    {"unplugged", SimFault::Unplug, 1, 0},
};

QString commandText(const Command& c)
{
    return c.address < 0 ? QString::asprintf("%02X", c.code)
                         : QString::asprintf("%02X@%llX", c.code, (long long)c.address);
}
} // namespace

class TstFaultInjection : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qInstallMessageHandler(quiet);
        // Hundreds of cases, each saving files that are synced to disk on
        // every rewrite: a memory file system, where there is one, keeps the
        // run to seconds.
        if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
            qputenv("TMPDIR", "/dev/shm");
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
        for (int f : {Kx860, Kx810}) {
            for (int p = Open; p <= Load; ++p) {
                for (const Command& c : sampledCommands(faultFree(Family(f), Phase(p)).commands)) {
                    for (const FaultKind& k : kFaultKinds) {
                        QTest::addRow("%s %s, %s on %s", kFamilyNames[f], kPhaseNames[p], k.name,
                                      qPrintable(commandText(c)))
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
        rig->mouse.device()->addFault(fault);
        SignalLog log(rig->controller.get());
        rig->run(Phase(phase));
        rig->mouse.device()->clearFaults();

        const Files after = rig->files();
        const QStringList seen = outcome(log.entries());
        QVERIFY2(after == before || after == expected.files,
                 "a stored configuration was rewritten with something the user did not ask for");
        const bool asWithoutFault = after == expected.files && seen == expected.seen &&
                                    rig->mouse.state() == expected.mouse;
        if (!asWithoutFault) {
            QVERIFY2(
                seen.contains(QStringLiteral("warning %1").arg(int(Warning::ReadOrWriteError))),
                qPrintable("the user was not warned; seen: " + seen.join(" | ") +
                           "\nwithout the fault: " + expected.seen.join(" | ")));
        }

        // The user goes on. A mouse that no stored configuration equals
        // asks the user first; the answer here is to load configuration 1.
        DCDataHandle& c = *rig->controller;
        const auto answerTheQuestion = [&c](const SignalLog& l) {
            if (l.entries().contains(
                    QStringLiteral("warning %1").arg(int(Warning::NoMatchingConfiguration))))
                c.slot_LoadLocalConfigFileAndWriteIntoMouse(1);
        };
        if (!rig->mouse.device()->isPlugged()) {
            SimHidBus::instance().plug(rig->mouse.device());
            SignalLog reopened(&c);
            rig->open();
            answerTheQuestion(reopened);
        }
        c.slot_ChangeUsbReportRate(1);
        verifyMacrosKept(before, rig->files(), "after the next change");
        SignalLog again(&c);
        c.slot_GetProfileFromMouse();
        answerTheQuestion(again);
        c.slot_ChangeUsbReportRate(2);
        verifyMacrosKept(before, rig->files(), "after reading the mouse again and a change");
    }

private:
    static void verifyMacrosKept(const Files& before, const Files& now, const char* when)
    {
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const QJsonValue was = macrosOf(it.value());
            const QJsonValue is = macrosOf(now.value(it.key()));
            QVERIFY2(
                is == was,
                qPrintable(
                    QStringLiteral("the macros of %1 changed %2:\n%3\n%4")
                        .arg(it.key(), when)
                        .arg(QString(QJsonDocument(was.toObject()).toJson(QJsonDocument::Compact)))
                        .arg(
                            QString(QJsonDocument(is.toObject()).toJson(QJsonDocument::Compact)))));
        }
    }
};

QTEST_GUILESS_MAIN(TstFaultInjection)
#include "tst_faultinjection.moc"
