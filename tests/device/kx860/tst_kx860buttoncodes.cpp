// Button codes of the KX860 family: building them, reading them back, the
// key-code table, and the manager's writes, left-button rule and report.
#include "Kx860ButtonCode.h"
#include "Kx860KeyCodeTable.h"
#include "Kx860ManagerFixture.h"
#include "Refusals.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
QByteArray codeBytes(DWORD word)
{
    const Kx860ButtonCode::Bytes b = Kx860ButtonCode::toBytes(word);
    return QByteArray(reinterpret_cast<const char*>(b.data()), 4);
}

// Report signals of one check, by button.
struct Reports
{
    QMap<int, bool> original;
    QMap<int, ButtonTrueValue> value;
};

Reports collect(QSignalSpy& originals, QSignalSpy& values)
{
    Reports r;
    for (const QList<QVariant>& args : originals)
        r.original[args[1].toInt()] = args[0].toBool();
    for (const QList<QVariant>& args : values)
        r.value[args[0].toInt()] = {args[1].toInt(), args[2].toInt(), args[3].toInt()};
    return r;
}
} // namespace

Q_DECLARE_METATYPE(ButtonTrueValue)

class TstKx860ButtonCodes : public QObject
{
    Q_OBJECT
private slots:
    void keyCodeTableHasEveryKeyOnce()
    {
        QCOMPARE(Kx860KeyCodeTable::rowCount() >= 107, true);
        // The side-specific modifiers of the recorder, both ways.
        const int vks[] = {160, 161, 162, 163, 164, 165, 0x5B, 0x5C};
        const int usages[] = {0xE1, 0xE5, 0xE0, 0xE4, 0xE2, 0xE6, 0xE3, 0xE7};
        for (int i = 0; i < 8; ++i) {
            QCOMPARE(int(Kx860KeyCodeTable::VkToHid(vks[i])), usages[i]);
            QCOMPARE(int(Kx860KeyCodeTable::HidToVk(usages[i])), vks[i]);
        }
        // Keypad Enter shares Enter's virtual key; its usage still maps back.
        QCOMPARE(int(Kx860KeyCodeTable::VkToHid(0x0D)), 0x28);
        QCOMPARE(int(Kx860KeyCodeTable::HidToVk(0x58)), 0x0D);
        QCOMPARE(int(Kx860KeyCodeTable::VkToHid('A')), 0x04);
        QCOMPARE(int(Kx860KeyCodeTable::VkToHid(1)), 0xF0);
        QCOMPARE(int(Kx860KeyCodeTable::VkToHid(0x5D)), 0x65);
        QCOMPARE(int(Kx860KeyCodeTable::VkToHid(0x07)), 0); // no such key
        QCOMPARE(int(Kx860KeyCodeTable::VkToHid(300)), 0);
        // Every usage of the table but keypad Enter and the side-less aliases
        // comes back as the key it came from.
        for (int i = 0; i < Kx860KeyCodeTable::rowCount(); ++i) {
            const Kx860KeyCodeTable::Row& row = Kx860KeyCodeTable::row(i);
            if (row.usage == 0x58 || row.vk == 0x10 || row.vk == 0x11 || row.vk == 0x12)
                continue;
            QCOMPARE(int(Kx860KeyCodeTable::VkToHid(Kx860KeyCodeTable::HidToVk(row.usage))),
                     int(row.usage));
        }
    }

    void modifierBitsSwapCtrlAndShift_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("device");
        const int pairs[][2] = {{1, 2},   {2, 1},   {5, 6},   {6, 5}, {9, 10}, {10, 9},
                                {13, 14}, {14, 13}, {3, 3},   {4, 4}, {7, 7},  {8, 8},
                                {11, 11}, {12, 12}, {15, 15}, {0, 0}};
        for (const auto& p : pairs)
            QTest::addRow("%d", p[0]) << p[0] << p[1];
    }
    void modifierBitsSwapCtrlAndShift()
    {
        QFETCH(int, mask);
        QFETCH(int, device);
        QCOMPARE(Kx860ButtonCode::swapModifierBits(mask), device);
        QCOMPARE(Kx860ButtonCode::swapModifierBits(device), mask);
    }

    // One table, both directions: the code of an assignment and what a
    // button holding that code reports.
    void assignmentsAndTheirCodes_data()
    {
        QTest::addColumn<int>("changeType");
        QTest::addColumn<uint>("key");
        QTest::addColumn<int>("modifyKey");
        QTest::addColumn<QByteArray>("code");
        QTest::addColumn<ButtonTrueValue>("report");
        const auto row = [](const char* name, int type, uint key, int mod, const char* hex,
                            ButtonTrueValue report) {
            QTest::newRow(name) << type << key << mod << QByteArray::fromHex(hex) << report;
        };
        row("key A", 29, 'A', 0, "00000400", {29, 'A', 0});
        row("Shift+A", 29, 'A', 2, "02000104", {29, 'A', 2});
        row("Ctrl+Shift+Win+A", 29, 'A', 11, "02000b04", {29, 'A', 11});
        row("Ctrl+A", 29, 'A', 1, "02000204", {29, 'A', 1});
        row("Ctrl+W shortcut", 30, 'W', 1, "0200021a", {31, 0, 0});
        row("Win+L shortcut", 30, 'L', 8, "0200080f", {31, 1, 0});
        row("Ctrl+F shortcut", 30, 'F', 1, "02000209", {31, 6, 0});
        row("Ctrl+'-' shortcut", 30, 0xBD, 1, "0200022d", {31, 5, 0});
        row("mute", 35, 226, 0, "040000e2", {31, 35, 0});
        row("play/pause", 36, 0, 0, "040000cd", {31, 36, 0});
        row("volume up", 37, 233, 0, "040000e9", {31, 37, 0});
        row("volume down", 38, 234, 0, "040000ea", {31, 38, 0});
        row("media player", 39, 131, 1, "04000183", {31, 39, 0});
        row("disabled", 41, 0, 0, "07000000", {41, 0, 0});
        row("rapid fire", 44, 0, 0, "03000101", {31, 44, 0});
        row("CPI up", 45, 0, 0, "08000500", {31, 45, 0});
        row("CPI down", 46, 0, 0, "08000600", {31, 46, 0});
        row("CPI key", 42, 5, 0, "08000500", {31, 45, 0});
        row("CPI key of another function", 42, 7, 0, "08000700", {31, 42, 0});
        row("CPI while held", 47, 0, 0, "09000100", {31, 47, 0});
        row("left", 48, 240, 0, "03000100", {31, 48, 0});
        row("right", 49, 241, 0, "03000200", {31, 49, 0});
        row("middle", 50, 242, 0, "03000400", {31, 50, 0});
        row("forward", 51, 247, 0, "03001000", {31, 51, 0});
        row("back", 52, 248, 0, "03000800", {31, 52, 0});
        row("switch macro", 55, 0, 0, "09000300", {31, 55, 0});
        row("mouse key back", 40, 8, 0, "03000800", {31, 52, 0});
        row("consumer usage", 34, 0x0223, 0, "04000223", {31, -1, 0});
        row("special", 43, 0x0102, 0, "09000102", {31, 47, 0});
        row("key not in the table", 29, 0x07, 0, "00000000", {29, 0, 0});
    }
    void assignmentsAndTheirCodes()
    {
        QFETCH(int, changeType);
        QFETCH(uint, key);
        QFETCH(int, modifyKey);
        QFETCH(QByteArray, code);
        QFETCH(ButtonTrueValue, report);
        DWORD built = 0;
        QVERIFY(Kx860ButtonCode::build(changeType, key, modifyKey, &built));
        QCOMPARE(codeBytes(built), code);
        ButtonTrueValue back;
        QVERIFY(Kx860ButtonCode::decode(built, 0, &back));
        QCOMPARE(back.changeType, report.changeType);
        QCOMPARE(back.trueValue, report.trueValue);
        QCOMPARE(back.modifyKey, report.modifyKey);
    }

    void changeTypesTheFamilyDoesNotBuild()
    {
        for (int type : {31, 32, 33, 53, 54, 56, 0, 100}) {
            DWORD code = 0x12345678;
            QVERIFY(!Kx860ButtonCode::build(type, 'A', 0, &code));
            QCOMPARE(code, DWORD(0x12345678));
        }
    }

    void codesOnlyTheMouseHolds()
    {
        ButtonTrueValue r;
        QVERIFY(Kx860ButtonCode::decode(Kx860ButtonCode::macroCode(3), 0, &r));
        QCOMPARE(r, (ButtonTrueValue{33, -1, 0}));
        // A left click with a macro list plays the list.
        QVERIFY(Kx860ButtonCode::decode(Kx860ButtonCode::kLeftClick, 2, &r));
        QCOMPARE(r, (ButtonTrueValue{33, -1, 0}));
        QVERIFY(!Kx860ButtonCode::decode(0xFFFFFFFF, 0, &r));
        QVERIFY(!Kx860ButtonCode::decode(0x00000006, 0, &r));
    }

    void macroIndexOfEachButton()
    {
        const int expected[] = {10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        for (int b = 4; b <= 14; ++b)
            QCOMPARE(Kx860ButtonCode::MacroIndexOfButton(b), expected[b - 4]);
        QCOMPARE(Kx860ButtonCode::MacroIndexOfButton(3), 0);
        QCOMPARE(Kx860ButtonCode::MacroIndexOfButton(15), 0);
    }

    // ------------------------------------------------------------ the manager

    void assignmentGoesToTheButtonsSlot_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("changeType");
        QTest::addColumn<uint>("address");
        QTest::addColumn<QByteArray>("code");
        const QByteArray ctrlShiftWinA = QByteArray::fromHex("02000b04");
        const int buttons[] = {4, 5, 6, 13, 14, 7, 8, 9, 10, 11, 12};
        for (int entry = 1; entry < 11; ++entry)
            QTest::addRow("default button %d", buttons[entry])
                << 0x4130 << buttons[entry] << 29 << uint(0x600 + 4 * entry) << ctrlShiftWinA;
        // Button 4 is the only left click: only back to factory goes through.
        QTest::newRow("default button 4")
            << 0x4130 << 4 << 32 << 0x600u << QByteArray::fromHex("03000100");
        QTest::newRow("KX560 button 4")
            << 0x4139 << 4 << 32 << 0x610u << QByteArray::fromHex("03000100");
        QTest::newRow("KX560 button 7") << 0x4139 << 7 << 29 << 0x600u << ctrlShiftWinA;
        QTest::newRow("KX560 button 5") << 0x4132 << 5 << 29 << 0x61Cu << ctrlShiftWinA;
    }
    void assignmentGoesToTheButtonsSlot()
    {
        QFETCH(int, pid);
        QFETCH(int, button);
        QFETCH(int, changeType);
        QFETCH(uint, address);
        QFETCH(QByteArray, code);
        Kx860ManagerFixture x{USHORT(pid)};
        QVERIFY(x.opened);
        Refusals warnings;
        QVERIFY(warnings(x.m->SetChangeButtonToKey(button, 'A', 11, changeType, 1)));
        QCOMPARE(warnings.size(), 0);
        QCOMPARE(x.f->addressesOf(0xA5).last(), quint32(address));
        QCOMPARE(x.f->mouse->readMemory(address, 4), code);
        const int slot = int(address - 0x600) / 4;
        QCOMPARE(codeBytes(x.m->mirror().record.buttonCodes[slot]), code);
        QCOMPARE(x.savedRecordBytes(1).mid(16 + 4 * slot, 4), code);
    }

    void refusedAssignmentChangesNothing()
    {
        Kx860ManagerFixture x;
        x.f->mouse->addFault(
            SimFault(SimFault::Refuse, 0xA5, SimFault::kForever).atAddress(0x604, 4));
        const QByteArray before = x.mirrorBytes();
        QVERIFY(!x.m->SetChangeButtonToKey(5, 'A', 0, 29, 1));
        QCOMPARE(x.mirrorBytes(), before);
        QVERIFY(!QFile::exists(x.configPath(1)));
        // Before anything else the mouse is given the mirror again, which it
        // takes once the fault is gone.
        QVERIFY(!x.m->BringMirrorInStep());
        x.f->mouse->clearFaults();
        QVERIFY(x.m->BringMirrorInStep());
        QCOMPARE(x.f->mouse->readMemory(0x604, 4), x.mirrorBytes().mid(20, 4));
        // A change type the family does not build sends nothing.
        x.f->mouse->clearReceivedCommands();
        QVERIFY(!x.m->SetChangeButtonToKey(5, 0, 0, 56, 1));
        QVERIFY(!x.m->SetChangeButtonToKey(15, 'A', 0, 29, 1));
        QVERIFY(x.f->addressesOf(0xA5).isEmpty());
    }

    void theOnlyLeftButtonKeepsClickingLeft()
    {
        Kx860ManagerFixture x;
        Refusals warnings;
        QVERIFY(warnings(x.m->SetChangeButtonToKey(4, 'A', 0, 29, 1)));
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings.notices[0], 6);
        QVERIFY(x.f->addressesOf(0xA5).isEmpty());
        QCOMPARE(x.m->mirror().record.buttonCodes[0], DWORD(Kx860ButtonCode::kLeftClick));
        // With a second left button, the first may change, then not the second.
        QVERIFY(warnings(x.m->SetChangeButtonToKey(5, 240, 0, 48, 1)));
        QVERIFY(warnings(x.m->SetChangeButtonToKey(4, 'A', 0, 29, 1)));
        QCOMPARE(warnings.size(), 1);
        QVERIFY(warnings(x.m->SetChangeButtonToKey(5, 'B', 0, 29, 1)));
        QCOMPARE(warnings.size(), 2);
        QCOMPARE(x.f->mouse->readMemory(0x604, 4), QByteArray::fromHex("03000100"));
        // A single macro on the only left button is refused the same way.
        QVERIFY(warnings(x.m->slot_WriteSingleMacro(5, MacroFilesDir() + QStringLiteral("/missing.json"))));
        QCOMPARE(warnings.size(), 3);
    }

    void leftButtonBackToFactoryClearsItsMacros()
    {
        Kx860ManagerFixture x;
        x.f->mouse->writeMemory(0x89C,
                                QByteArray::fromHex("32010200")); // rapid fire, two list macros
        x.f->mouse->setListMacroSlot(0, QByteArray::fromHex("07000100010004"));
        x.f->mouse->setButtonMacroSlot(10, QByteArray::fromHex("07000100010004"));
        QVERIFY(x.m->GetProfileData());
        Refusals warnings;
        x.f->mouse->clearReceivedCommands();
        QVERIFY(warnings(x.m->SetChangeButtonToKey(4, 0, 0, 32, 1)));
        QCOMPARE(warnings.size(), 0); // it already clicks left: still done
        QCOMPARE(x.f->mouse->readMemory(0x89C, 4), QByteArray::fromHex("32000000"));
        QVERIFY(x.f->mouse->listMacroSlot(0).isEmpty());
        QVERIFY(x.f->mouse->buttonMacroSlot(10).isEmpty());
        QCOMPARE(x.f->addressesOf(0xA5).last(), 0x600u);
        QCOMPARE(int(x.m->mirror().record.settings.functionWord[2]), 0);
        QCOMPARE(int(x.m->mirror().record.settings.functionWord[1]), 0);
        QCOMPARE(int(x.m->mirror().macroLengths[10]), 0);
    }

    void reportOfEveryButton()
    {
        Kx860ManagerFixture x;
        x.f->mouse->writeMemory(0x604, QByteArray::fromHex("0200021a")); // button 5: Ctrl+W
        x.f->mouse->writeMemory(0x608, QByteArray::fromHex("02000204")); // button 6: Ctrl+A
        x.f->mouse->writeMemory(0x614, QByteArray::fromHex("05000400")); // button 7: macro
        x.f->mouse->writeMemory(0x624, QByteArray::fromHex("07000000")); // button 11: disabled
        QVERIFY(x.m->GetProfileData());
        QSignalSpy originals(x.m.get(), &USBDriverManger::sig_CurrentButtonIsOriginalButton);
        QSignalSpy values(x.m.get(), &USBDriverManger::sig_TrueMouseValue);
        x.m->checkAllMouseButtonIsOriginalMouseButton();
        QCOMPARE(originals.size(), 11);
        QCOMPARE(originals[0][1].toInt(), 4);
        Reports r = collect(originals, values);
        QCOMPARE(r.original.value(4), true);
        QCOMPARE(r.original.value(5), false);
        QCOMPARE(r.value.value(5), (ButtonTrueValue{31, 0, 0}));
        QCOMPARE(r.value.value(6), (ButtonTrueValue{29, 0x41, 1}));
        QCOMPARE(r.value.value(7), (ButtonTrueValue{33, -1, 0}));
        QCOMPARE(r.value.value(11), (ButtonTrueValue{41, 0, 0}));
        QCOMPARE(values.size(), 4);

        // The left button with a macro list on the mouse is no longer its own.
        x.f->mouse->writeMemory(0x89C, QByteArray::fromHex("32000200"));
        originals.clear();
        values.clear();
        x.m->checkAllMouseButtonIsOriginalMouseButton();
        r = collect(originals, values);
        QCOMPARE(r.original.value(4), false);
        QCOMPARE(r.value.value(4), (ButtonTrueValue{33, -1, 0}));

        // The count read fails: the list the mirror read is still shown,
        // not a plain left click.
        QVERIFY(x.m->GetProfileData());
        x.f->mouse->addFault(
            SimFault(SimFault::FailRead, 0xA4, SimFault::kForever).atAddress(0x89C, 4));
        originals.clear();
        values.clear();
        x.m->checkAllMouseButtonIsOriginalMouseButton();
        x.f->mouse->clearFaults();
        r = collect(originals, values);
        QCOMPARE(r.original.value(4), false);
        QCOMPARE(r.value.value(4), (ButtonTrueValue{33, -1, 0}));
    }

    void macroCodeIsKeptOnlyWhenTheMouseTookIt()
    {
        Kx860ManagerFixture x;
        x.f->mouse->addFault(
            SimFault(SimFault::Refuse, 0xA5, SimFault::kForever).atAddress(0x608, 4));
        QVERIFY(!x.m->SetChangeButtonToMacro(6, 1, 0, 1));
        QCOMPARE(x.m->mirror().record.buttonCodes[2], DWORD(0x00020003));
        QVERIFY(!QFile::exists(x.configPath(1)));
        x.f->mouse->clearFaults();
        QVERIFY(x.m->SetChangeButtonToMacro(6, 1, 0, 1));
        QCOMPARE(x.f->mouse->readMemory(0x608, 4), QByteArray::fromHex("05000100"));
        QCOMPARE(x.savedRecordBytes(1).mid(24, 4), QByteArray::fromHex("05000100"));
        // The base class's three-argument form stays reachable, does nothing
        // and says so.
        USBDriverManger& base = *x.m;
        QVERIFY(!base.SetChangeButtonToMacro(6, 0, 0));
    }
};

QTEST_GUILESS_MAIN(TstKx860ButtonCodes)
#include "tst_kx860buttoncodes.moc"
