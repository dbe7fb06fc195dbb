// Macros of the KX860 family: macro files to device blocks, a macro on a
// button, the left button's macro list, clearing, and what a failed
// conversion leaves behind.
#include "Kx860ButtonCode.h"
#include "Kx860MacroEncoder.h"
#include "Kx860ManagerFixture.h"
#include "Refusals.h"
#include "Kx860ValueCodes.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
QByteArray blockBytes(const MacroData_Talvo& block)
{
    return QByteArray(reinterpret_cast<const char*>(block.bytes), block.macroSize());
}

// Takes both steps at once: the nodes become a standard macro, then a device block. A failure
// gives an empty answer, and ok reports it separately.
QByteArray encode(const QList<MacroNode>& nodes, int macroType = 0, int repeat = 1,
                  bool ignoreDelays = false, bool* ok = nullptr)
{
    MacroData_Talvo block;
    const bool done = Kx860MacroEncoder::StandardToHardware(
        Kx860MacroEncoder::nodesToStandard(nodes, ignoreDelays, macroType, repeat), block);
    if (ok)
        *ok = done;
    return done ? blockBytes(block) : QByteArray();
}

// n key events: A pressed and released in turn, 1 ms apart.
QList<MacroNode> keyEvents(int n)
{
    QList<MacroNode> nodes;
    for (int i = 0; i < n; ++i)
        nodes << Kx860ManagerFixture::keyNode('A', i % 2, 1);
    return nodes;
}

using K = Kx860ManagerFixture;
} // namespace

class TstKx860Macros : public QObject
{
    Q_OBJECT
private slots:
    // Block layout: a 16-bit size that counts itself, a 16-bit repeat word, then events of 3
    // bytes; words are little-endian. An event is a word of delay x 2, plus 1 for a press, and a
    // code byte. A down with delay 20 gives 20 x 2 + 1 = 41 = 0x29, then 04; A up with delay 30
    // gives 60 = 0x3c. Two events make 4 + 2 x 3 = 10, the leading 0a 00.
    void macroFilesGiveTheseBlocks_data()
    {
        QTest::addColumn<QList<MacroNode>>("nodes");
        QTest::addColumn<int>("macroType");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<bool>("ignoreDelays");
        QTest::addColumn<QByteArray>("block");
        const QList<MacroNode> aDownUp = {K::keyNode('A', 0, 20), K::keyNode('A', 1, 30)};
        QTest::newRow("A down, A up, 3 times") << aDownUp << 0 << 3 << false
                                               << QByteArray::fromHex("0a000300290004"
                                                                      "3c0004");
        QTest::newRow("delays ignored") << aDownUp << 0 << 3 << true
                                        << QByteArray::fromHex("0a000300010004"
                                                               "000004");
        // Macro types 2 and 4 put the marks 0xfffe and 0xffff in place of the repeat count; the 3
        // passed in has no effect.
        QTest::newRow("until pressed again") << aDownUp << 2 << 3 << false
                                             << QByteArray::fromHex("0a00feff290004"
                                                                    "3c0004");
        QTest::newRow("while held") << aDownUp << 4 << 3 << false
                                    << QByteArray::fromHex("0a00ffff290004"
                                                           "3c0004");
        // A move takes two 3-byte units: delay word and f7, then the distances as two 12-bit
        // numbers, y negated. The first byte holds the top 4 bits of both, x above y, and the low
        // bytes follow. Here x = -3 = 0xffd and -y = -5 = 0xffb give ff fd fb; in the next row 300
        // = 0x12c and 2 = 0x002 give 10 2c 02.
        QTest::newRow("pointer move")
            << QList<MacroNode>{K::pointerNode(-3, 5, 10)} << 0 << 1 << false
            << QByteArray::fromHex("0a000100"
                                   "1400f7"
                                   "fffdfb");
        QTest::newRow("pointer move after a key")
            << QList<MacroNode>{K::keyNode(1, 0, 5), K::pointerNode(300, -2, 7)} << 0 << 1 << false
            << QByteArray::fromHex("0d000100"
                                   "0b00f0"
                                   "0e00f7"
                                   "102c02");
        // The lowest bit of the word is the press flag, which leaves 15 bits for the delay: 40000
        // - 32768 = 7232.
        QTest::newRow("delay keeps its low 15 bits")
            << QList<MacroNode>{K::keyNode(0xA2, 0, 40000)} << 0 << 1 << false
            << QByteArray::fromHex("070001008138e0"); // 7232 x 2 + 1 = 0x3881
        // 160 and 165 are the Windows codes of left Shift and right Alt; they must keep their side
        // as the HID codes e1 and e6.
        QTest::newRow("side-specific modifier keys")
            << QList<MacroNode>{K::keyNode(160, 0, 0), K::keyNode(165, 1, 0)} << 0 << 1 << false
            << QByteArray::fromHex("0a000100"
                                   "0100e1"
                                   "0000e6");
    }
    void macroFilesGiveTheseBlocks()
    {
        QFETCH(QList<MacroNode>, nodes);
        QFETCH(int, macroType);
        QFETCH(int, repeat);
        QFETCH(bool, ignoreDelays);
        QFETCH(QByteArray, block);
        QCOMPARE(encode(nodes, macroType, repeat, ignoreDelays), block);
    }

    void conversionsThatFail()
    {
        bool ok = true;
        encode({K::keyNode(0x07, 0, 1)}, 0, 1, false, &ok); // no such key
        QVERIFY(!ok);
        // Built by hand, past nodesToStandard, to reach the refusal in StandardToHardware itself.
        Kx860StandardMacro odd;
        odd.words << Kx860StandardMacro::word(0x10, 1);
        MacroData_Talvo block;
        QVERIFY(!Kx860MacroEncoder::StandardToHardware(odd, block));
    }

    // A block takes at most 1363 units, 4 + 1363 x 3 = 4093 bytes; one more would come to 4096 and
    // is refused. A move counts as two units, so 1361 keys and a move just fit and 1362 do not.
    void eventLimit_data()
    {
        QTest::addColumn<int>("keys");
        QTest::addColumn<bool>("pointerLast");
        QTest::addColumn<bool>("fits");
        QTest::newRow("1363 keys") << 1363 << false << true;
        QTest::newRow("1364 keys") << 1364 << false << false;
        QTest::newRow("1361 keys and a move") << 1361 << true << true;
        QTest::newRow("1362 keys and a move") << 1362 << true << false;
    }
    void eventLimit()
    {
        QFETCH(int, keys);
        QFETCH(bool, pointerLast);
        QFETCH(bool, fits);
        QList<MacroNode> nodes = keyEvents(keys);
        if (pointerLast)
            nodes << K::pointerNode(1, 1, 1);
        bool ok = false;
        const QByteArray block = encode(nodes, 0, 1, false, &ok);
        QCOMPARE(ok, fits);
        if (fits)
            QCOMPARE(block.size(), 4093);
    }

    // ------------------------------------------------------------ the manager

    void singleMacroOnAButton()
    {
        K x;
        const QString path =
            x.writeMacroFile("two keys", {K::keyNode('A', 0, 20), K::keyNode('A', 1, 30)}, 0, 3);
        const QByteArray block = QByteArray::fromHex("0a000300290004"
                                                     "3c0004");
        QVERIFY(x.m->slot_WriteSingleMacro(7, path)); // button 7: macro slot 2
        QCOMPARE(x.f->mouse->buttonMacroSlot(2), block);
        // Button entries are 4 bytes each from 0x600 on. Button 7 has the one at 0x614, and its
        // third byte is the macro slot, 2.
        QCOMPARE(x.f->mouse->readMemory(0x614, 4), QByteArray::fromHex("05000200"));
        QCOMPARE(x.mirrorMacro(2), block);
        QCOMPARE(int(x.m->mirror().macroLengths[2]), 10);
        QCOMPARE(x.savedMacro(1, 2), block);
        // In the record the button entries follow 16 leading bytes, so 0x614 - 0x600 = 20 becomes
        // offset 36.
        QCOMPARE(x.savedRecordBytes(1).mid(16 + 20, 4), QByteArray::fromHex("05000200"));
    }

    void failedConversionLeavesEverythingAsItWas()
    {
        K x;
        const QString good = x.writeMacroFile("good", {K::keyNode('B', 0, 1)});
        QVERIFY(x.m->slot_WriteSingleMacro(7, good));
        const QByteArray mirror = x.mirrorBytes();
        const QByteArray file = x.f->mouse->memory();
        const QByteArray stored = x.savedMacro(1, 2);
        QSignalSpy values(x.m.get(), &USBDriverManger::sig_TrueMouseValue);
        // The first event converts and the second has no device code, so a conversion that wrote
        // as it went would leave half a macro.
        const QString bad =
            x.writeMacroFile("bad", {K::keyNode('A', 0, 1), K::keyNode(0x07, 0, 1)});
        const QString empty = x.writeMacroFile("empty", {});
        x.f->mouse->clearReceivedCommands();
        QVERIFY(!x.m->slot_WriteSingleMacro(7, bad));
        QVERIFY(!x.m->slot_WriteSingleMacro(7, empty));
        // The good macro stands first here: the whole list must be converted before any of it is
        // written.
        QVERIFY(!x.m->WriteListMacro({good, bad}));
        QVERIFY(x.f->addressesOf(0xA5).isEmpty());
        QCOMPARE(x.mirrorBytes(), mirror);
        QCOMPARE(x.f->mouse->memory(), file);
        QCOMPARE(x.savedMacro(1, 2), stored);
        // A button without a macro slot of its own writes nothing either.
        QVERIFY(!x.m->slot_WriteSingleMacro(15, good));
        QVERIFY(x.f->addressesOf(0xA5).isEmpty());
    }

    void refusedSlotWriteKeepsTheButton()
    {
        K x;
        const QString path = x.writeMacroFile("m", {K::keyNode('B', 0, 1)});
        // 0x3000 is the start of macro slot 2. The macro has to be in place before the button
        // entry changes, or the button would point at a slot without it.
        x.f->mouse->addFault(
            SimFault(SimFault::Refuse, 0xA5, SimFault::kForever).atAddress(0x3000, 16));
        QVERIFY(!x.m->slot_WriteSingleMacro(7, path));
        QCOMPARE(x.f->mouse->readMemory(0x614, 4), QByteArray::fromHex("03001000"));
        QCOMPARE(int(x.m->mirror().macroLengths[2]), 0);
    }

    void leftButtonListOfTwo()
    {
        K x;
        const QString one = x.writeMacroFile("one", {K::keyNode('A', 0, 5), K::keyNode('A', 1, 5)});
        const QString two = x.writeMacroFile("two", {K::keyNode('B', 0, 5)}, 4);
        QVERIFY(x.m->WriteListMacro({one, two}));
        const QByteArray first = QByteArray::fromHex("0a0001000b00040a0004");
        const QByteArray second = QByteArray::fromHex("0700ffff0b0005");
        QCOMPARE(x.f->mouse->listMacroSlot(0), first);  // 0x10000
        QCOMPARE(x.f->mouse->listMacroSlot(1), second); // 0x11000
        QVERIFY(x.f->mouse->listMacroSlot(2).isEmpty());
        // 0x89E counts the macros of the list; the same number is byte 90 of the saved record.
        QCOMPARE(int(x.f->mouse->readMemory(0x89E, 1)[0]), 2);
        QCOMPARE(int(x.f->mouse->readMemory(0x89D, 1)[0]), 0);
        QCOMPARE(x.f->mouse->readMemory(0x600, 4), QByteArray::fromHex("03000100"));
        // The list's macros use the mirror's blocks from index 11 on: list slot 0 is block 11,
        // slot 1 is block 12.
        QCOMPARE(x.mirrorMacro(11), first);
        QCOMPARE(x.mirrorMacro(12), second);
        QCOMPARE(int(x.savedRecordBytes(1)[90]), 2);
        QCOMPARE(x.savedMacro(1, 12), second);
        // One macro is a single macro on the left button, which is the only
        // left click here: warning 6, and the button stays as it is.
        Refusals warnings;
        QVERIFY(warnings(x.m->WriteListMacro({one})));
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(x.f->mouse->readMemory(0x600, 4), QByteArray::fromHex("03000100"));
    }

    void partlyWrittenListCountsOnlyWhatTheMouseHolds()
    {
        K x;
        const QString a = x.writeMacroFile("a", {K::keyNode('A', 0, 5)});
        const QString b = x.writeMacroFile("b", {K::keyNode('B', 0, 5)});
        const QString c = x.writeMacroFile("c", {K::keyNode('C', 0, 5)});
        // 0x11000 is list slot 1, so a is taken, b is refused, and c must not reach slot 2.
        x.f->mouse->addFault(
            SimFault(SimFault::Refuse, 0xA5, SimFault::kForever).atAddress(0x11000, 8));
        QVERIFY(!x.m->WriteListMacro({a, b, c}));
        // A list not taken whole is not counted: the mouse plays no part of
        // it, the mirror holds the list before it (none), nothing is saved.
        QCOMPARE(int(x.f->mouse->readMemory(0x89E, 1)[0]), 0);
        QCOMPARE(int(x.m->mirror().record.settings.functionWord[2]), 0);
        QCOMPARE(x.m->mirrorState(), USBDriverManger::MirrorState::Unwritten);
        QVERIFY(!QFile::exists(x.configPath(1)));
        QVERIFY(x.f->mouse->listMacroSlot(2).isEmpty());
    }

    // A list cut part-way just after the read that brought an unread mirror
    // in step: the mirror goes back to what that read gave, not to what it
    // held unread, so that writing it again gives the mouse only what it
    // holds.
    void aListCutAfterTheReadKeepsWhatTheReadGave()
    {
        K x;
        const QString a = x.writeMacroFile("a", {K::keyNode('A', 0, 5)});
        const QString b = x.writeMacroFile("b", {K::keyNode('B', 0, 5)});
        const QString c = x.writeMacroFile("c", {K::keyNode('C', 0, 5)});
        // The mouse works at 125 Hz now, but the read that would tell fails:
        // the mirror is unread and still holds the rate before.
        const QByteArray rate(1, char(Kx860ValueCodes::reportRateIndexToCode(0)));
        // If the two rates were equal, the last check would pass whatever the mirror went back to.
        QVERIFY(x.f->mouse->readMemory(0x880, 1) != rate);
        x.f->mouse->writeMemory(0x880, rate);
        // Fails the read at the very address that changed, so the old rate stays in the mirror.
        x.f->mouse->addFault(
            SimFault(SimFault::FailRead, 0xA4, SimFault::kForever).atAddress(0x880));
        QVERIFY(!x.m->GetProfileData());
        // Reading has to work again now, because WriteListMacro first reads the profile into the
        // unread mirror; the next fault then cuts the list at slot 1.
        x.f->mouse->clearFaults();
        x.f->mouse->addFault(
            SimFault(SimFault::Refuse, 0xA5, SimFault::kForever).atAddress(0x11000, 8));
        QVERIFY(!x.m->WriteListMacro({a, b, c}));
        QCOMPARE(x.m->mirrorState(), USBDriverManger::MirrorState::Unwritten);
        x.f->mouse->clearFaults();
        // Writes the mirror to the mouse. Had it gone back to what it held unread, the old rate
        // would overwrite the new one here.
        QVERIFY(x.m->BringMirrorInStep());
        QCOMPARE(x.f->mouse->readMemory(0x880, 1).toHex(), rate.toHex());
    }

    void profileReadKeepsTheListMacros()
    {
        K x;
        const QString one = x.writeMacroFile("one", {K::keyNode('A', 0, 5)});
        const QString two = x.writeMacroFile("two", {K::keyNode('B', 0, 5)});
        QVERIFY(x.m->WriteListMacro({one, two}));
        const QByteArray stored = x.savedMacro(1, 12);
        QVERIFY(!stored.isEmpty());
        // The save below takes its blocks from the mirror, so a read that dropped blocks 11 and 12
        // would lose the list from the file too.
        QVERIFY(x.m->GetProfileData());
        x.m->SaveConfigFileByConfigureNumber(1);
        QCOMPARE(x.savedMacro(1, 11), x.f->mouse->listMacroSlot(0));
        QCOMPARE(x.savedMacro(1, 12), stored);
        QCOMPARE(int(x.savedRecordBytes(1)[90]), 2);
        // Slots past the count are not the list's.
        x.f->mouse->setListMacroSlot(2, QByteArray::fromHex("0700010004000a"));
        QVERIFY(x.m->GetProfileData());
        QCOMPARE(int(x.m->mirror().macroLengths[13]), 0);
    }

    void clearingEmptiesSlotAndMirror()
    {
        K x;
        const QString path = x.writeMacroFile("m", {K::keyNode('B', 0, 1)});
        QVERIFY(x.m->slot_WriteSingleMacro(8, path)); // macro slot 3
        // Takes the slot number, 3, and not the button number, 8, used above.
        x.m->ClearSingleMacroData(3);
        QVERIFY(x.f->mouse->buttonMacroSlot(3).isEmpty());
        // The first two bytes of a slot are the macro's size, which has to be zero once it is
        // cleared.
        QCOMPARE(x.f->mouse->readMemory(0x4000, 2), QByteArray(2, '\0'));
        QCOMPARE(int(x.m->mirror().macroLengths[3]), 0);
        QVERIFY(x.mirrorMacro(3).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstKx860Macros)
#include "tst_kx860macros.moc"
