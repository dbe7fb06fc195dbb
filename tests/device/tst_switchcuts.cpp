// What a QZR07 holds after a configuration switch, a screen picture or a
// macro list that did not go in whole, through the device controller with
// the real manager and driver on the simulated bus.
//
// Configuration 1 (which the mouse starts equal to) holds macro A and a
// picture of horizontal lines; configuration 2 other stages, macro B and a
// picture of vertical lines. A switch to configuration 2 is cut at each
// exchange it sends (the cable pulled, or the mouse behind its receiver no
// longer answering). The rules checked:
//
//   - the cut switch warns and rewrites no stored configuration;
//   - at the reopen the mouse is taken for configuration n only when it
//     holds everything a load of n writes (record, macro slots, list slots,
//     picture); otherwise the window asks, and Keep stores what the mouse
//     holds, all of it, so that the next open matches it without a question;
//   - behind the receiver, once the mouse answers again the notice goes and
//     the switch is finished: the mouse then holds configuration 2 whole,
//     which the window marks and shows.
#include "FamilyRig.h"
#include "GearHandle.h"

#include <QtTest>

namespace {
using namespace familyrig;

constexpr USHORT kCablePid = 0x4130;
constexpr USHORT kReceiverPid = 0x1804;
constexpr int kType = 11;
constexpr quint32 kPictureAddress = 0x22000;
constexpr int kPictureBytes = 384;

void savePicture(int n, bool horizontal)
{
    QVERIFY(saveLinesPicture(kType, n, horizontal));
}

struct Mouse : FamilyMouse
{
    explicit Mouse(int receiver)
        : FamilyMouse(receiver ? Attached::Kx860Receiver : Attached::Kx860Cable,
                      receiver ? kReceiverPid : kCablePid)
    {
    }
    QByteArray state() const { return kx860State(); }
    void restore(const QByteArray& state) { restoreKx860(state); }
    QList<Command> recorded() const { return commands(); }
    QByteArray picture() const { return kx860->readMemory(kPictureAddress, kPictureBytes); }

    // Everything a load writes: buttons, settings, the macro slots as far as
    // their lengths go, and the picture.
    QByteArray contents() const
    {
        QByteArray all = kx860->readMemory(0x600, 44) + kx860->readMemory(0x880, 68);
        QList<quint32> macroSlots;
        for (quint32 i = 0; i < 11; ++i)
            macroSlots << (i + 1) * 0x1000;
        for (quint32 k = 0; k < 3; ++k)
            macroSlots << (k + 16) * 0x1000;
        for (quint32 address : macroSlots) {
            const QByteArray word = kx860->readMemory(address, 2);
            const int length = qFromLittleEndian<quint16>(word.constData());
            all += length >= 4 && length <= 4096 ? kx860->readMemory(address, length) : word;
        }
        return all + picture();
    }
};

struct Rig : RigOf<Mouse>
{
    explicit Rig(int receiver) : RigOf(Mouse(receiver), receiver ? kReceiverPid : kCablePid) {}
};

void prepareStart(Rig& rig)
{
    DCDataHandle& c = *rig.controller;
    rig.open();
    c.slot_SaveProfileToConfig1();
    c.slot_WriteSingleMacro(kMacroButton, writeMacroFile("A", 0x41));
    savePicture(1, true);
    c.slot_WriteImageToMouse(QStringLiteral("1"));
    c.slot_LoadLocalConfigFileAndWriteIntoMouse(2);
    c.slot_setCPIListValueOnMouse({400, 800, 1600, 3200, 0, 0, 0});
    c.slot_WriteSingleMacro(kOtherMacroButton, writeMacroFile("B", 0x43));
    savePicture(2, false);
    c.slot_WriteImageToMouse(QStringLiteral("2"));
    c.slot_LoadLocalConfigFileAndWriteIntoMouse(1);
}

std::unique_ptr<Rig> rigAtStart(int receiver)
{
    return rigAt<Rig>(startOf(receiver, prepareStart), receiver, true);
}

// What the pages were shown after the last mark of configuration n: the
// stages, the report rate, the lighting, the buttons, or that one is unread.
QStringList pageEntriesAfterMark(const SignalLog& log, int n)
{
    const QStringList entries = log.entries();
    QStringList pages;
    for (const QString& e : entries.mid(entries.lastIndexOf(QStringLiteral("config %1").arg(n)))) {
        for (const char* kind : {"cpi ", "rate ", "light ", "button ", "value ", "unread "}) {
            if (e.startsWith(QLatin1String(kind)))
                pages << e;
        }
    }
    return pages;
}

// What the mouse holds equal to configuration n (1: the start; 2: after a
// switch without faults), and the commands of that switch.
struct Reference
{
    QByteArray config1;
    QByteArray config2;
    Files files;
    QList<Command> switchCommands;
    QList<Command> switchSent; // every command of that switch, in order
    QStringList switchPages;   // what it showed on the pages after its mark
};
const Reference& reference(int receiver)
{
    static QMap<int, Reference> references;
    if (!references.contains(receiver)) {
        auto rig = rigAtStart(receiver);
        Reference r;
        r.config1 = rig->mouse.contents();
        r.files = rig->files();
        SignalLog log(rig->controller.get());
        rig->controller->slot_LoadLocalConfigFileAndWriteIntoMouse(2);
        r.config2 = rig->mouse.contents();
        r.switchSent = rig->mouse.commands();
        r.switchPages = pageEntriesAfterMark(log, 2);
        r.switchCommands = distinct(r.switchSent);
        // The two configurations differ in their picture as in the rest.
        if (warns(log, Warning::ReadOrWriteError) || r.config1.right(kPictureBytes) ==
                                                         r.config2.right(kPictureBytes))
            qFatal("the switch without faults went wrong");
        references.insert(receiver, r);
    }
    return references[receiver];
}

// A fault of a kind on one command of the switch.
SimFault faultOn(SimFault::Kind kind, const Command& at, int times)
{
    SimFault fault(kind, at.code, times);
    if (at.address >= 0)
        fault.atAddress(at.address);
    return fault;
}

// The rows of a table over a switch: up to six of its commands, spread over
// it, each named "<what> <command>", with its index in the switch.
void addSpreadSwitchRows(int receiver, const char* what)
{
    QTest::addColumn<int>("index");
    const QList<Command>& all = reference(receiver).switchCommands;
    for (const Command& command : spreadOver(all, 6))
        QTest::addRow("%s %s", what, qPrintable(commandText(command))) << all.indexOf(command);
}

// The configuration the open marked current ("config n"); 0 when it asked.
int matchedConfiguration(const SignalLog& log)
{
    const QStringList marked = log.matching("config ");
    return marked.isEmpty() ? 0 : marked.last().mid(7).toInt();
}
} // namespace

class TstSwitchCuts : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { startQuietRunInMemory(); }

    void theSwitchesOfTheStartDifferInEverythingALoadWrites()
    {
        const Reference& r = reference(0);
        QVERIFY(r.config1 != r.config2);
        // A picture, two macro slots and the record: the switch writes them all.
        QVERIFY(r.switchCommands.contains(Command{0xA5, kPictureAddress}));
    }

    void aCutSwitchIsNeverTakenForDone_data()
    {
        QTest::addColumn<int>("index");
        const QList<Command>& commands = reference(0).switchCommands;
        for (int i = 0; i < commands.size(); ++i)
            QTest::addRow("cut at %s", qPrintable(commandText(commands[i]))) << i;
    }
    void aCutSwitchIsNeverTakenForDone()
    {
        QFETCH(int, index);
        const Reference& r = reference(0);
        const Command at = r.switchCommands.at(index);
        auto rig = rigAtStart(0);
        DCDataHandle& c = *rig->controller;
        rig->mouse.device().addFault(faultOn(SimFault::Unplug, at, 1));
        SignalLog cutLog(&c);
        c.slot_LoadLocalConfigFileAndWriteIntoMouse(2);
        rig->mouse.device().clearFaults();
        QVERIFY2(warns(cutLog, Warning::ReadOrWriteError), "a cut switch went by in silence");
        QCOMPARE(rig->files(), r.files);

        SimHidBus::instance().plug(rig->mouse.plugged);
        SignalLog reopened(&c);
        rig->open();
        QVERIFY(!warns(reopened, Warning::ReadOrWriteError));
        const int matched = matchedConfiguration(reopened);
        const QByteArray held = rig->mouse.contents();
        if (matched == 1)
            QVERIFY2(held == r.config1, "taken for configuration 1, which it does not hold whole");
        else if (matched == 2)
            QVERIFY2(held == r.config2, "taken for configuration 2, which it does not hold whole");
        else
            QVERIFY2(warns(reopened, Warning::NoMatchingConfiguration), "neither matched nor asked");
        if (matched != 0)
            return;

        // Keep: configuration 1 becomes what the mouse holds, all of it.
        SignalLog kept(&c);
        c.slot_SaveProfileToConfig1();
        QVERIFY(!warns(kept, Warning::ReadOrWriteError));
        QCOMPARE(rig->mouse.contents(), held);
        SignalLog again(&c);
        rig->open();
        QVERIFY2(!warns(again, Warning::NoMatchingConfiguration),
                 "what Keep stored is not what the mouse holds");
        QCOMPARE(matchedConfiguration(again), 1);
        // The stage switches too: a stage the mouse has off is off.
        const QJsonObject gear = GearHandle().loadGearFile(kType, 1);
        const QStringList cpi = again.matching("cpi ").last().mid(4).split(',');
        for (int i = 0; i < cpi.size(); ++i)
            QVERIFY2(GearHandle::holdsGearEnable(gear, i, cpi[i] != "0"),
                     qPrintable(QStringLiteral("stage %1 switched wrongly").arg(i)));
        // The stored configuration 2 is untouched by all of it.
        QCOMPARE(rig->files().value("MouseFile/kx860/AFile/Config2.json"),
                 r.files.value("MouseFile/kx860/AFile/Config2.json"));
    }

    // Behind the receiver, the mouse stops answering part-way through the
    // switch and answers again: the notice goes by itself and the switch is
    // finished, which the window marks and shows.
    void aSwitchCutBehindTheReceiverIsFinishedOnceTheMouseAnswers_data()
    {
        addSpreadSwitchRows(1, "silent from");
    }
    void aSwitchCutBehindTheReceiverIsFinishedOnceTheMouseAnswers()
    {
        QFETCH(int, index);
        const Reference& r = reference(1);
        const Command at = r.switchCommands.at(index);
        auto rig = rigAtStart(1);
        DCDataHandle& c = *rig->controller;
        // The command gets no answer; then the mouse is silent to every one.
        rig->mouse.device().addFault(faultOn(SimFault::NoAnswer, at, SimFault::kForever));
        SignalLog log(&c);
        c.slot_LoadLocalConfigFileAndWriteIntoMouse(2);
        rig->mouse.device().addFault(
            SimFault(SimFault::NoAnswer, SimFault::kAnyCommand, SimFault::kForever));
        c.slot_GetBatteryPower();
        QVERIFY(warns(log, Warning::ReadOrWriteError));
        QCOMPARE(log.count("removeReload"), 0);
        QCOMPARE(rig->files(), r.files);

        rig->mouse.device().clearFaults();
        SignalLog answered(&c);
        c.slot_GetBatteryPower();
        QCOMPARE(answered.count("removeReload"), 1);
        QVERIFY(!warns(answered, Warning::ReadOrWriteError));
        QCOMPARE(rig->mouse.contents(), r.config2);
        // Marked current again where the switch had to be finished (a cut in
        // the reads after it leaves the mark the click gave).
        if (at.code == 0xA5)
            QCOMPARE(matchedConfiguration(answered), 2);
        QVERIFY2(answered.entries().contains("cpi 400,800,1600,3200,0,0,0"),
                 qPrintable(answered.entries().join(" | ")));
        QCOMPARE(rig->files(), r.files);
    }

    // Behind the receiver the mouse stops answering and is changed meanwhile
    // (on its cable at another computer): once it answers again it is read
    // and matched again, and the window asks, rather than showing its old
    // buttons under configuration 1's mark; unchanged, it is configuration 1
    // again.
    void aMouseChangedWhileSilentIsReadAgain_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::newRow("changed meanwhile") << true;
        QTest::newRow("as it was") << false;
    }
    void aMouseChangedWhileSilentIsReadAgain()
    {
        QFETCH(bool, changed);
        auto rig = rigAtStart(1);
        DCDataHandle& c = *rig->controller;
        rig->mouse.device().addFault(
            SimFault(SimFault::NoAnswer, SimFault::kAnyCommand, SimFault::kForever));
        SignalLog silent(&c);
        c.slot_GetBatteryPower();
        QVERIFY(warns(silent, Warning::ReadOrWriteError));
        if (changed) // button 6 disabled
            rig->mouse.kx860->writeMemory(0x608, QByteArray::fromHex("07000000"));
        rig->mouse.device().clearFaults();
        SignalLog answered(&c);
        c.slot_GetBatteryPower();
        QCOMPARE(answered.count("removeReload"), 1);
        QCOMPARE(warns(answered, Warning::NoMatchingConfiguration), changed);
        QCOMPARE(matchedConfiguration(answered), changed ? 0 : 1);
    }

    // A switch the mouse on its cable refuses part-way: the window keeps
    // marking and showing configuration 1, also when the next change is
    // refused as well; the change after that writes configuration 2 in again
    // whole, and the window then marks and shows it (or, where nothing of
    // the switch went in, neither).
    void aRefusedSwitchIsShownOnlyOnceItIsFinished_data()
    {
        addSpreadSwitchRows(0, "refused from");
    }
    void aRefusedSwitchIsShownOnlyOnceItIsFinished()
    {
        QFETCH(int, index);
        const Reference& r = reference(0);
        const Command at = r.switchCommands.at(index);
        auto rig = rigAtStart(0);
        DCDataHandle& c = *rig->controller;
        const QString stagesOfTwo = QStringLiteral("cpi 400,800,1600,3200,0,0,0");
        const QString macroButtonOfTwo = QStringLiteral("button %1 0").arg(kOtherMacroButton);

        rig->mouse.device().addFault(faultOn(SimFault::Refuse, at, SimFault::kForever));
        SignalLog refused(&c);
        c.slot_LoadLocalConfigFileAndWriteIntoMouse(2);
        QVERIFY(warns(refused, Warning::ReadOrWriteError));
        // Marked only where all of it went in (a read refused after it).
        if (matchedConfiguration(refused) == 2) {
            QCOMPARE(rig->mouse.contents(), r.config2);
            return;
        }
        QVERIFY2(!refused.entries().contains(stagesOfTwo) &&
                     !refused.entries().contains(macroButtonOfTwo),
                 qPrintable(refused.entries().join(" | ")));

        // The next change is refused too: the page goes back to what it
        // showed, configuration 1's values, not to the unfinished switch's.
        SignalLog refusedChange(&c);
        c.slot_ChangeUsbReportRate(1);
        QVERIFY(warns(refusedChange, Warning::ReadOrWriteError));
        QVERIFY2(refusedChange.matching("config ").isEmpty() &&
                     !refusedChange.entries().contains(stagesOfTwo) &&
                     !refusedChange.entries().contains(macroButtonOfTwo),
                 qPrintable(refusedChange.entries().join(" | ")));

        rig->mouse.device().clearFaults();
        SignalLog finishing(&c);
        c.slot_ChangeUsbReportRate(1);
        QVERIFY(!warns(finishing, Warning::ReadOrWriteError));
        // Configuration 2 in all but the settings, which hold the new rate.
        const auto besideSettings = [](const QByteArray& contents) {
            return contents.left(44) + contents.mid(44 + 68);
        };
        const bool holdsTwo = besideSettings(rig->mouse.contents()) == besideSettings(r.config2);
        QCOMPARE(matchedConfiguration(finishing) == 2, holdsTwo);
        QCOMPARE(finishing.entries().contains(stagesOfTwo), holdsTwo);
    }

    // A switch refused part-way, then a stage edited on the page, which
    // still shows configuration 1's stages: the edit finishes the switch and
    // goes onto configuration 2's stages, in the mouse and in its file;
    // configuration 1's stages, which the page sent along, are not written
    // over them.
    void aStageEditThatFinishesASwitchChangesOnlyThatStage_data()
    {
        QTest::addColumn<int>("receiver");
        QTest::newRow("cable") << 0;
        QTest::newRow("receiver") << 1;
    }
    void aStageEditThatFinishesASwitchChangesOnlyThatStage()
    {
        QFETCH(int, receiver);
        const Reference& r = reference(receiver);
        auto rig = rigAtStart(receiver);
        DCDataHandle& c = *rig->controller;
        SignalLog shown(&c);
        c.slot_GetProfileFromMouse();
        QList<DWORD> page;
        for (const QString& stage : shown.matching("cpi ").last().mid(4).split(','))
            page << DWORD(stage.toUInt());
        QCOMPARE(page.size(), 7);

        const Command at = r.switchCommands.at(r.switchCommands.size() / 2);
        rig->mouse.device().addFault(faultOn(SimFault::Refuse, at, SimFault::kForever));
        SignalLog refused(&c);
        c.slot_LoadLocalConfigFileAndWriteIntoMouse(2);
        QVERIFY(warns(refused, Warning::ReadOrWriteError));
        QVERIFY(matchedConfiguration(refused) != 2);
        rig->mouse.device().clearFaults();

        page[1] = 1100;
        SignalLog finishing(&c);
        c.slot_setCPIListValueOnMouse(page);
        QVERIFY(!warns(finishing, Warning::ReadOrWriteError));
        QCOMPARE(matchedConfiguration(finishing), 2);
        QVERIFY2(finishing.entries().contains("cpi 400,1100,1600,3200,0,0,0"),
                 qPrintable(finishing.entries().join(" | ")));
        SignalLog again(&c);
        c.slot_GetProfileFromMouse();
        QCOMPARE(again.matching("cpi ").last(), QStringLiteral("cpi 400,1100,1600,3200,0,0,0"));
        QCOMPARE(matchedConfiguration(again), 2);
    }

    // A switch that went in whole, then one of the reads that fill the pages
    // fails: each page is shown configuration 2's value or unread, never
    // configuration 1's under configuration 2's mark.
    void aPageReadFailingAfterASwitchShowsThePageUnread_data()
    {
        QTest::addColumn<int>("receiver");
        QTest::addColumn<int>("index");
        for (int receiver : {0, 1}) {
            // The switch's reads after its last write fill the pages.
            const QList<Command>& sent = reference(receiver).switchSent;
            int lastWrite = -1;
            for (int i = 0; i < sent.size(); ++i) {
                if (sent[i].code == 0xA5)
                    lastWrite = i;
            }
            QList<Command> named;
            for (int i = lastWrite + 1; i < sent.size(); ++i) {
                if (named.contains(sent[i]))
                    continue;
                named << sent[i];
                QTest::addRow("%s, %s fails", receiver ? "receiver" : "cable",
                              qPrintable(commandText(sent[i])))
                    << receiver << i;
            }
        }
    }
    void aPageReadFailingAfterASwitchShowsThePageUnread()
    {
        QFETCH(int, receiver);
        QFETCH(int, index);
        const Reference& r = reference(receiver);
        const Command at = r.switchSent.at(index);
        auto rig = rigAtStart(receiver);
        DCDataHandle& c = *rig->controller;
        // The fault passes the command as often as the switch sent it before.
        rig->mouse.device().addFault(faultOn(SimFault::FailRead, at, SimFault::kForever)
                                         .afterMatches(r.switchSent.mid(0, index).count(at)));
        SignalLog log(&c);
        c.slot_LoadLocalConfigFileAndWriteIntoMouse(2);
        rig->mouse.device().clearFaults();
        QCOMPARE(matchedConfiguration(log), 2);
        // Each page shows what the switch without faults showed, or that it
        // is unread (and the user is told); a page shown nothing after the
        // mark would still show configuration 1's.
        const QStringList pages = pageEntriesAfterMark(log, 2);
        const QString shown = pages.join(" | ");
        for (const QString& page : pages) {
            QVERIFY2(r.switchPages.contains(page) || page.startsWith("unread "), qPrintable(shown));
            if (page.startsWith("unread "))
                QVERIFY2(warns(log, Warning::ReadOrWriteError), "shown unread without a word");
        }
        for (const QString kind : {"cpi", "rate", "light"}) {
            bool told = false;
            for (const QString& page : pages)
                told = told || page.startsWith(kind + ' ') || page == "unread " + kind;
            QVERIFY2(told, qPrintable("the " + kind + " page keeps configuration 1's: " + shown));
        }
        for (const QString& page : r.switchPages) {
            if (page.startsWith("button ") || page.startsWith("value "))
                QVERIFY2(pages.contains(page), qPrintable(page + " is not shown: " + shown));
        }
    }

    // Keep on the question of a mouse that holds none of the configurations:
    // a read of what configuration 1 takes from the mouse besides the mirror
    // (the uploaded picture) that fails is said. The stage switches come
    // from the mirror, read whole just before: Keep reads no stage again,
    // and a stage read the mouse would refuse does not touch it.
    void aReadThatFailsOnKeepIsSaid_data()
    {
        QTest::addColumn<qint64>("address");
        QTest::addColumn<bool>("read");
        QTest::newRow("the stages") << qint64(0x888) << false;
        QTest::newRow("the picture") << qint64(kPictureAddress) << true;
    }
    void aReadThatFailsOnKeepIsSaid()
    {
        QFETCH(qint64, address);
        QFETCH(bool, read);
        auto rig = rigAtStart(0);
        DCDataHandle& c = *rig->controller;
        rig->mouse.kx860->writeMemory(0x88C, QByteArray("\x21\x00", 2)); // changed elsewhere
        SignalLog opened(&c);
        rig->open();
        QVERIFY(warns(opened, Warning::NoMatchingConfiguration));
        // Refused at each of the exchange's four attempts: the read fails,
        // the next one of the address does not.
        rig->mouse.device().addFault(SimFault(SimFault::Refuse, 0xA4, 4).atAddress(address));
        rig->mouse.clearCommands();
        SignalLog kept(&c);
        c.slot_SaveProfileToConfig1();
        rig->mouse.device().clearFaults();
        QCOMPARE(warns(kept, Warning::ReadOrWriteError), read);
        if (!read) {
            QVERIFY(!rig->mouse.commands().contains(Command{0xA4, address}));
            QCOMPARE(kept.matching("config ").last(), QStringLiteral("config 1"));
        }
    }

    // A picture the mouse refuses, or a cable pulled part-way through it:
    // the user is warned, and the picture the editor saved goes in whole
    // with the next change (or the reopen asks).
    void aPictureThatDidNotGoInWarnsAndIsSentAgain_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("times");
        QTest::addColumn<qint64>("address");
        QTest::newRow("refused at its start")
            << int(SimFault::Refuse) << SimFault::kForever << qint64(kPictureAddress);
        QTest::newRow("refused after 3 pieces")
            << int(SimFault::Refuse) << SimFault::kForever << qint64(kPictureAddress + 72);
        QTest::newRow("cable pulled after 3 pieces")
            << int(SimFault::Unplug) << 1 << qint64(kPictureAddress + 72);
    }
    void aPictureThatDidNotGoInWarnsAndIsSentAgain()
    {
        QFETCH(int, kind);
        QFETCH(int, times);
        QFETCH(qint64, address);
        auto rig = rigAtStart(0);
        DCDataHandle& c = *rig->controller;
        savePicture(1, false); // the editor saves the new drawing, then sends it
        rig->mouse.device().addFault(SimFault(SimFault::Kind(kind), 0xA5, times).atAddress(address));
        SignalLog log(&c);
        c.slot_WriteImageToMouse(QStringLiteral("1"));
        rig->mouse.device().clearFaults();
        QVERIFY2(warns(log, Warning::ReadOrWriteError), "a picture not taken went by in silence");

        if (!rig->mouse.plugged->isPlugged()) {
            SimHidBus::instance().plug(rig->mouse.plugged);
            SignalLog reopened(&c);
            rig->open();
            // Neither the old picture's configuration nor the new one's whole.
            QVERIFY(warns(reopened, Warning::NoMatchingConfiguration));
            return;
        }
        SignalLog next(&c);
        c.slot_ChangeUsbReportRate(1);
        QVERIFY(!warns(next, Warning::ReadOrWriteError));
        QCOMPARE(rig->mouse.picture(), reference(0).config2.right(kPictureBytes));
        SignalLog reopened(&c);
        rig->open();
        QCOMPARE(matchedConfiguration(reopened), 1);
    }

    // A macro list that went in part-way warns, is not stored as written,
    // and the next change puts the list the configuration holds back.
    void aMacroListCutPartWayWarnsAndIsPutBack()
    {
        auto rig = rigAtStart(0);
        DCDataHandle& c = *rig->controller;
        const QString first = writeMacroFile("L1", 0x44);
        const QString second = writeMacroFile("L2", 0x45);
        const Files files = rig->files();
        const QByteArray held = rig->mouse.contents();
        // The second list slot is refused.
        rig->mouse.device().addFault(
            SimFault(SimFault::Refuse, 0xA5, SimFault::kForever).atAddress(0x11000, 0x1000));
        SignalLog log(&c);
        c.slot_WriteListMacro({first, second});
        rig->mouse.device().clearFaults();
        QVERIFY2(warns(log, Warning::ReadOrWriteError), "a list not written went by in silence");
        QVERIFY(!warns(log, Warning::MacroListWritten));
        QCOMPARE(rig->files(), files);
        // The buttons go back on the page with the other values.
        QVERIFY2(!log.matching("button ").isEmpty(), qPrintable(log.entries().join(" | ")));

        SignalLog next(&c);
        c.slot_ChangeUsbReportRate(1);
        QVERIFY(!warns(next, Warning::ReadOrWriteError));
        SignalLog reopened(&c);
        rig->open();
        QCOMPARE(matchedConfiguration(reopened), 1);
        // Buttons and settings as before the list (its count 0 again), but
        // for the report rate (the settings' first byte); the list slots
        // past the count play for no button.
        const QByteArray now = rig->mouse.contents();
        QCOMPARE(now.left(44), held.left(44));
        QCOMPARE(now.mid(45, 67), held.mid(45, 67));
    }
};

QTEST_GUILESS_MAIN(TstSwitchCuts)
#include "tst_switchcuts.moc"
