#pragma once
// The rig of the device tests that run one operation per family through the
// device controller on the simulated bus: a mouse of a family (cable or
// through its receiver), an application directory and virtual time of its
// own, the stored configurations and mouse every case starts from, and what
// an operation does without faults.
//
// A test gives its own Mouse (derived from FamilyMouse: what its state
// holds and which commands its table puts faults on) and its own Rig
// (derived from RigOf<Mouse>: how it runs each of its operations).
#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "DeviceClock.h"
#include "JsonHandle.h"
#include "MouseModels.h"
#include "Paths.h"
#include "HidSystem.h"
#include "SignalLog.h"
#include "SimHidBus.h"
#include "SimKx810Mouse.h"
#include "SimKx860Mouse.h"
#include "SimKx860Receiver.h"
#include "TestAppDir.h"
#include "WarningType.h"

#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QtEndian>
#include <map>
#include <memory>

namespace familyrig {

constexpr USHORT kVendor = 0x3F7C;

// Only critical messages reach the terminal: a run of hundreds of cases
// would drown a failure in warnings.
inline void quiet(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        fprintf(stderr, "%s\n", qPrintable(text));
}

// The start of a test of hundreds of cases: quiet, and each case saving
// files that are synced to disk on every rewrite in a memory file system,
// where there is one, which keeps the run to seconds.
inline void startQuietRunInMemory()
{
    qInstallMessageHandler(quiet);
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
}

using Files = QMap<QString, QByteArray>; // Config*.json and pictures by path under the app dir

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline Files configurationFiles(const QString& root)
{
    Files files;
    QDirIterator it(root, {"Config*.json", "drawImage.BMP"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The factory configuration is written from the program's own data
        // when first needed: no configuration of the user's.
        if (path.contains(QLatin1String("/OriginalFile/")))
            continue;
        files.insert(QDir(root).relativeFilePath(path), readFile(path));
    }
    return files;
}

inline void copyTree(const QString& from, const QString& to)
{
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString target = to + '/' + QDir(from).relativeFilePath(path);
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(path, target);
    }
}

// A macro file of two key events (press and release of vk), repeated twice.
inline QString writeMacroFile(const QString& name, int vk)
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

// A screen picture as the screen editor saves it for configuration n, of
// the model's screen size: lines every fourth row (horizontal) or column.
inline bool saveLinesPicture(int mouseType, int n, bool horizontal)
{
    const QSize size = isKX810(mouseType) ? QSize(128, 32) : QSize(64, 48);
    QImage image(size, QImage::Format_Mono);
    image.setColor(0, qRgb(0, 0, 0));
    image.setColor(1, qRgb(255, 255, 255));
    image.fill(0);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            if ((horizontal ? y : x) % 4 == 0)
                image.setPixel(x, y, 1);
        }
    }
    return image.save(currentPicturePath(mouseType, QString::number(n)), "BMP");
}

inline bool warns(const SignalLog& log, int warning)
{
    return log.entries().contains(QStringLiteral("warning %1").arg(warning));
}

// Whether the firmware version the pages are sent counts as something the
// user sees of an operation.
enum class Version
{
    Seen,
    NotSeen
};

// What the user sees of an operation: warnings and page values, in order.
inline QStringList outcome(const QStringList& entries, Version version)
{
    QStringList seen;
    for (const QString& e : entries) {
        if (e.startsWith("GA ") || e == "show" || e == "end")
            continue;
        if (version == Version::NotSeen && e.startsWith("version "))
            continue;
        seen << e;
    }
    return seen;
}

// A mouse that no stored configuration equals asks the user first; the
// answer here is to load configuration 1.
inline void answerTheQuestion(DCDataHandle& c, const SignalLog& log)
{
    if (warns(log, Warning::NoMatchingConfiguration))
        c.slot_LoadLocalConfigFileAndWriteIntoMouse(1);
}

// One command an operation sent: its code and, where the mouse matches
// faults on it, the address it touches (-1: none).
struct Command
{
    int code = 0;
    qint64 address = -1;
    bool operator==(const Command& o) const { return code == o.code && address == o.address; }
};

inline QString commandText(const Command& c)
{
    return c.address < 0 ? QString::asprintf("%02X", c.code)
                         : QString::asprintf("%02X@%llX", c.code, (long long)c.address);
}

// Each command once, in the order first sent.
inline QList<Command> distinct(const QList<Command>& all)
{
    QList<Command> list;
    for (const Command& c : all) {
        if (!list.contains(c))
            list << c;
    }
    return list;
}

// At most count commands spread over the list (first and last included).
inline QList<Command> spreadOver(const QList<Command>& all, int count)
{
    if (all.size() <= count)
        return all;
    QList<Command> sample;
    for (int i = 0; i < count; ++i)
        sample << all.at(i * (all.size() - 1) / (count - 1));
    return sample;
}

// How a mouse of a family is on the bus.
enum class Attached
{
    Kx860Cable,
    Kx860Receiver, // the mouse behind its receiver, which is what is plugged
    Kx810
};

// A mouse of one family on the bus.
struct FamilyMouse
{
    std::shared_ptr<SimKx860Mouse> kx860;
    std::shared_ptr<SimKx810Mouse> kx810;
    std::shared_ptr<SimHidDevice> plugged; // the mouse, or its receiver

    // pid: the product id the program opens (a receiver's for Kx860Receiver).
    FamilyMouse(Attached attached, USHORT pid)
    {
        switch (attached) {
        case Attached::Kx860Cable:
            kx860 = std::make_shared<SimKx860Mouse>(pid);
            plugged = kx860;
            break;
        case Attached::Kx860Receiver:
            kx860 = std::make_shared<SimKx860Mouse>(SimKx860Receiver::mouseProductIdOf(pid));
            plugged = std::make_shared<SimKx860Receiver>(pid, kx860);
            break;
        case Attached::Kx810:
            kx810 = std::make_shared<SimKx810Mouse>(pid);
            plugged = kx810;
            break;
        }
    }
    // The device that takes the faults: the mouse (through its receiver too).
    SimHidDevice& device() const
    {
        return kx860 ? static_cast<SimHidDevice&>(*kx860) : static_cast<SimHidDevice&>(*kx810);
    }
    int type() const { return kx860 ? kx860->mouseType() : kx810->mouseType(); }

    // A QZR07-family mouse's memory and profile.
    QByteArray kx860State() const { return kx860->memory() + char(kx860->currentProfile()); }
    void restoreKx860(const QByteArray& state)
    {
        kx860->writeMemory(0, state.left(SimKx860Mouse::kMemorySize));
        kx860->setCurrentProfile(BYTE(state.at(SimKx860Mouse::kMemorySize)));
    }

    // Everything the mouse holds: a QZR07-family mouse's memory and profile;
    // a KX810-family mouse's image, picture and macro blocks.
    static constexpr int kKx810FirstMacro = 140; // KX810 macro addresses 140, 144, ..., 232
    static constexpr int kKx810LastMacro = 232;
    QByteArray wholeState() const
    {
        if (kx860)
            return kx860State();
        QByteArray all = kx810->image() + kx810->picture();
        for (int a = kKx810FirstMacro; a <= kKx810LastMacro; a += 4)
            all += kx810->macroBlock(a) + '|';
        return all;
    }
    void restoreWholeState(const QByteArray& state)
    {
        if (kx860) {
            restoreKx860(state);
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

    // Every command the mouse received, in order.
    QList<Command> commands() const
    {
        QList<Command> list;
        const QList<QByteArray> received =
            kx860 ? kx860->receivedCommands() : kx810->receivedCommands();
        for (const QByteArray& c : received) {
            Command command{BYTE(c[0])};
            if (kx860 && (command.code == 0xA4 || command.code == 0xA5))
                command.address = qFromLittleEndian<quint32>(c.constData() + 2);
            if (kx810 && (command.code == 0x84 || command.code == 0x04))
                command.address = BYTE(c[1]);
            list << command;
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

// A kind of fault a fault table puts on an exchange, for how long.
struct FaultKind
{
    QByteArray name;
    SimFault::Kind kind;
    int times;
    int busyPolls;
};
// Every kind of fault that fits any exchange (SimFault::kinds()), for as long
// as the operation runs (a mouse that leaves the bus does so once; busy for
// longer than the driver waits), and busy also for a poll or two.
inline QList<FaultKind> faultKinds()
{
    QList<FaultKind> list;
    for (const SimFault::KindInfo& k : SimFault::kinds()) {
        if (!k.anyExchange)
            continue;
        const bool busy = k.kind == SimFault::Busy;
        if (busy)
            list.append({QByteArray(k.name) + " briefly", k.kind, 1, 2});
        const bool leaves = k.transportError == HidError::DeviceGone;
        list.append({k.name, k.kind, leaves ? 1 : SimFault::kForever, busy ? 10000 : 0});
    }
    return list;
}

// The operations a case runs on the mouse.
enum class Operation
{
    Open,
    ReadAgain,
    CpiChange,
    ButtonChange,
    LightChange,
    Save,
    Load,
    // The screen editor's new picture of configuration 1 sent (the editor
    // saves it first: saveLinesPicture).
    Picture,
    // Macros L1 and L2 as the left button's list (their files made first).
    MacroList,
    FactoryReset
};
constexpr int kChangedButton = 8; // the button change gives it key B
constexpr int kKeyChange = 29;    // MouseButtonChangeToKey

// The stored configurations the fault tables start from: configuration 1
// is the mouse as opened, with macro A on kMacroButton; configuration 2
// holds other stages and macro B on kOtherMacroButton, and the mouse is
// left on it.
constexpr int kMacroButton = 7;
constexpr int kOtherMacroButton = 6;
template <class R>
void storeConfigurationsOneAndTwo(R& rig)
{
    DCDataHandle& c = *rig.controller;
    rig.open();
    c.slot_SaveProfileToConfig1();
    c.slot_WriteSingleMacro(kMacroButton, writeMacroFile("A", 0x41));
    c.slot_LoadLocalConfigFileAndWriteIntoMouse(2);
    c.slot_setCPIListValueOnMouse({400, 800, 1600, 3200, 0, 0, 0});
    c.slot_WriteSingleMacro(kOtherMacroButton, writeMacroFile("B", 0x43));
}

// One family's rig for one case: an application directory of its own, the
// mouse in virtual time and the device controller. M is the test's mouse.
template <class M>
struct RigOf
{
    TestAppDir appDir;
    VirtualClockScope clock;
    M mouse;
    USHORT openedPid;
    std::unique_ptr<DCDataHandle> controller;

    RigOf(M m, USHORT pid) : mouse(std::move(m)), openedPid(pid)
    {
        HidSystem::setMode(HidBackendMode::Sim);
        SimHidBus::instance().clear();
        CurrentMouseType = 0;
        CurrentConfigObject.clear();
        SimHidBus::instance().plug(mouse.plugged);
        controller = std::make_unique<DCDataHandle>();
    }
    ~RigOf()
    {
        controller.reset();
        SimHidBus::instance().clear();
        CurrentMouseType = 0;
    }
    void open() { controller->slot_OpenDevice(openedPid, kVendor); }
    Files files() const { return configurationFiles(appDir.path()); }

    void run(Operation operation)
    {
        DCDataHandle& c = *controller;
        switch (operation) {
        case Operation::Open:
            open();
            break;
        case Operation::ReadAgain:
            c.slot_GetProfileFromMouse();
            break;
        case Operation::CpiChange:
            c.slot_setCPIListValueOnMouse({1000, 2000, 3000, 4000, 0, 0, 0});
            break;
        case Operation::ButtonChange:
            c.slot_ChangeButtonToKey(kChangedButton, 0x42, 0, kKeyChange);
            break;
        case Operation::LightChange:
            c.slot_setMouseLightMode(false, 2);
            break;
        case Operation::Save:
            c.slot_SaveProfileToConfig1();
            break;
        case Operation::Load:
            c.slot_LoadLocalConfigFileAndWriteIntoMouse(2);
            break;
        case Operation::Picture:
            c.slot_WriteImageToMouse(QStringLiteral("1"));
            break;
        case Operation::MacroList:
            c.slot_WriteListMacro({writeMacroFile("L1", 0x44), writeMacroFile("L2", 0x45)});
            break;
        case Operation::FactoryReset:
            c.slot_ResetConfigToOriginal();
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

// The start of a family's cases, made once: prepare leaves the rig's files
// and mouse as every case begins.
template <class R, class F>
const Start& startOf(F f, void (*prepare)(R&))
{
    static std::map<int, std::unique_ptr<Start>> starts;
    std::unique_ptr<Start>& start = starts[int(f)];
    if (!start) {
        R rig(f);
        prepare(rig);
        start = std::make_unique<Start>();
        start->files = std::make_unique<QTemporaryDir>();
        copyTree(rig.appDir.path(), start->files->path());
        start->mouse = rig.mouse.state();
    }
    return *start;
}

// A rig at the start of a case, opened without faults where asked.
template <class R, class F>
std::unique_ptr<R> rigAt(const Start& start, F f, bool opened)
{
    auto rig = std::make_unique<R>(f);
    copyTree(start.files->path(), rig->appDir.path());
    rig->mouse.restore(start.mouse);
    if (opened)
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
    QList<Command> commands; // as the test's mouse records them
};

// An operation's result without faults, once per family and operation:
// the rig comes from rigAtStart, the commands from the mouse's recorded().
template <class R, class F, class P>
const Result& faultFreeOf(F f, P phase, std::unique_ptr<R> (*rigAtStart)(F, P), Version version)
{
    static QMap<int, Result> results;
    const int key = int(f) * 10 + int(phase);
    if (!results.contains(key)) {
        auto rig = rigAtStart(f, phase);
        SignalLog log(rig->controller.get());
        rig->run(phase);
        results.insert(key, Result{rig->files(), rig->mouse.state(),
                                   outcome(log.entries(), version), rig->mouse.recorded()});
    }
    return results[key];
}

} // namespace familyrig
