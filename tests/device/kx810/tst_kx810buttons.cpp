/*
 * Checks how a manager of the KX810 family turns button assignments into the four-byte words of
 * the mouse's record and reports them back as signals. Typically a case opens a manager on a
 * simulated mouse, assigns something to a button and compares the word the manager holds, the
 * bytes in the mouse's record and the signals that reportFor collects. Further cases cover the key
 * table, the rule that one left click must remain, buttons that exist on some models only, macro
 * words, and functions kept in a settings file.
 */
#include "Kx810Fixture.h"
#include "Refusals.h"
#include "WarningType.h"
#include "Kx810KeyCodeTable.h"
#include "SettingsFilePaths.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

namespace {
using Word = QByteArray;

// Lays a button word out lowest byte first, the order in which it stands in the record: 0x00040300
// becomes 00 03 04 00.
QByteArray wordBytes(DWORD code)
{
    QByteArray b(4, '\0');
    for (int i = 0; i < 4; ++i)
        b[i] = char(code >> (8 * i));
    return b;
}

// What the manager reports for one button: whether it holds its own
// function, and the triples of sig_TrueMouseValue for it.
struct Report
{
    // One entry for each signal, in order: empty when the model lacks the button, and two entries
    // when a second signal follows the first.
    QList<bool> original;
    // Each entry is the change type, the value and the modifier, without the button number.
    QList<QList<int>> values;
};

// Runs the manager's check over its buttons and keeps only the signals for the one asked about.
// The spies are new in each call, so nothing from an earlier check is counted.
Report reportFor(UsbDriverManger_810& m, int button)
{
    QSignalSpy original(&m, &USBDriverManger::sig_CurrentButtonIsOriginalButton);
    QSignalSpy values(&m, &USBDriverManger::sig_TrueMouseValue);
    m.checkAllMouseButtonIsOriginalMouseButton();
    Report r;
    for (const QList<QVariant>& s : original) {
        // The button is the second argument of this signal but the first of sig_TrueMouseValue,
        // hence the different indexes in the two loops.
        if (s[1].toInt() == button)
            r.original << s[0].toBool();
    }
    for (const QList<QVariant>& s : values) {
        if (s[0].toInt() == button)
            r.values << QList<int>{s[1].toInt(), s[2].toInt(), s[3].toInt()};
    }
    return r;
}

using Triple = QList<int>;
} // namespace

class TstKx810Buttons : public QObject
{
    Q_OBJECT
private slots:
    void keyTableSearchesFromTheFirstPair()
    {
        QCOMPARE(DeviceKeyToVk(0xE3), 91);
        QCOMPARE(VkToDeviceKey(91), 0xE3);
        // 91 and 92, the left and right Windows keys, share 0xE3; the way back from 0xE3 gives 91,
        // the first pair.
        QCOMPARE(VkToDeviceKey(92), 0xE3);
        QCOMPARE(VkToDeviceKey(13), 0x28);
        // 0x58 and 0x28 both stand for 13 (Enter), and the way back gives 0x28. That is why the
        // loop below leaves 0x58 out.
        QCOMPARE(DeviceKeyToVk(0x58), 13);
        QCOMPARE(VkToDeviceKey(65), 0x04);
        QCOMPARE(DeviceKeyToVk(0x1D), 90);
        QCOMPARE(VkToDeviceKey(48), 0x27);
        QCOMPARE(VkToDeviceKey(1), 0xF0);
        QCOMPARE(VkToDeviceKey(4), 0xF2);
        // 0 means that the table has no pair, in either direction.
        QCOMPARE(DeviceKeyToVk(0x64), 0);
        QCOMPARE(VkToDeviceKey(255), 0);
        // Every usage but the second of the two pairs that share a partner
        // comes back through both directions.
        for (int usage = 0; usage < 256; ++usage) {
            const int vk = DeviceKeyToVk(usage);
            if (vk && usage != 0x58)
                QCOMPARE(VkToDeviceKey(vk), usage);
        }
    }

    void assignmentsEncodeAndReadBack_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("changeType");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifier");
        QTest::addColumn<Word>("word");
        QTest::addColumn<Triple>("reported"); // empty: reported as its own function
        // A key combination is stored as 00, modifier, device key, 00. Here 65 (A) becomes device
        // key 0x04 and the modifier 3 is Ctrl (1) plus Shift (2).
        QTest::newRow("Ctrl+Shift+A")
            << 5 << 29 << 65 << 3 << Word("\x00\x03\x04\x00", 4) << Triple{29, 65, 3};
        QTest::newRow("Ctrl+Q") << 8 << 29 << 81 << 1 << Word("\x00\x01\x14\x00", 4)
                                << Triple{29, 81, 1};
        // Encoded like any key combination (0x57 becomes 0x1A, with Ctrl), but assigned as type 30
        // and reported as type 31 with a number for the shortcut, here 0. The rows down to Ctrl+F
        // give the numbers up to 6.
        QTest::newRow("Ctrl+W") << 8 << 30 << 0x57 << 1 << Word("\x00\x01\x1A\x00", 4)
                                << Triple{31, 0, 0};
        QTest::newRow("Win+L") << 8 << 30 << 0x4C << 8 << Word("\x00\x08\x0F\x00", 4)
                               << Triple{31, 1, 0};
        QTest::newRow("Win+R") << 8 << 30 << 0x52 << 8 << Word("\x00\x08\x15\x00", 4)
                               << Triple{31, 2, 0};
        QTest::newRow("Win+D") << 8 << 30 << 0x44 << 8 << Word("\x00\x08\x07\x00", 4)
                               << Triple{31, 3, 0};
        QTest::newRow("Ctrl and +")
            << 8 << 30 << 187 << 1 << Word("\x00\x01\x2E\x00", 4) << Triple{31, 4, 0};
        QTest::newRow("Ctrl and -")
            << 8 << 30 << 189 << 1 << Word("\x00\x01\x2D\x00", 4) << Triple{31, 5, 0};
        QTest::newRow("Ctrl+F") << 8 << 30 << 0x46 << 1 << Word("\x00\x01\x09\x00", 4)
                                << Triple{31, 6, 0};
        QTest::newRow("mute") << 7 << 35 << 226 << 0 << Word("\x03\x00\xE2\x00", 4)
                              << Triple{31, 35, 0};
        QTest::newRow("play") << 7 << 36 << 0xCD << 0 << Word("\x03\x00\xCD\x00", 4)
                              << Triple{31, 36, 0};
        QTest::newRow("volume up")
            << 7 << 37 << 233 << 0 << Word("\x03\x00\xE9\x00", 4) << Triple{31, 37, 0};
        QTest::newRow("volume down")
            << 7 << 38 << 234 << 0 << Word("\x03\x00\xEA\x00", 4) << Triple{31, 38, 0};
        // Consumer keys start with 03 and keep a two-byte code, low byte first. The modifier
        // argument supplies the high byte: 131 (0x83) and 1 give 83 01.
        QTest::newRow("media player")
            << 7 << 39 << 131 << 1 << Word("\x03\x00\x83\x01", 4) << Triple{31, 39, 0};
        QTest::newRow("other consumer key")
            << 7 << 34 << 0x23 << 2 << Word("\x03\x00\x23\x02", 4) << Triple{31, 0x23, 0};
        // An all-zero word reads as disabled, not as the button's own function, and is reported
        // with the value -1.
        QTest::newRow("disabled") << 6 << 41 << 0 << 0 << Word("\x00\x00\x00\x00", 4)
                                  << Triple{41, -1, 0};
        QTest::newRow("gun fire") << 6 << 44 << 0 << 0 << Word("\x0A\xF0\x10\x02", 4)
                                  << Triple{31, 44, 0};
        QTest::newRow("CPI up") << 6 << 45 << 0 << 0 << Word("\x07\x00\x01\x00", 4)
                                << Triple{31, 45, 0};
        // The same word as on button 6, but here it is what button 13 does anyway, so the report
        // is "own function" and no triple follows.
        QTest::newRow("CPI up on its own button")
            << 13 << 45 << 0 << 0 << Word("\x07\x00\x01\x00", 4) << Triple{};
        QTest::newRow("CPI down") << 6 << 46 << 0 << 0 << Word("\x07\x00\x02\x00", 4)
                                  << Triple{31, 46, 0};
        QTest::newRow("CPI while held")
            << 6 << 47 << 0 << 0 << Word("\x07\x00\x04\x0A", 4) << Triple{31, 47, 0};
        QTest::newRow("left click")
            << 17 << 48 << 240 << 0 << Word("\x01\x00\xF0\x00", 4) << Triple{31, 48, 0};
        QTest::newRow("right click")
            << 17 << 49 << 241 << 0 << Word("\x01\x00\xF1\x00", 4) << Triple{31, 49, 0};
        QTest::newRow("middle click")
            << 17 << 50 << 242 << 0 << Word("\x01\x00\xF2\x00", 4) << Triple{31, 50, 0};
        // The word does not carry the key passed in: 247 is 0xF7, yet the word holds 0xF4. Back
        // differs in the same way, 248 (0xF8) against 0xF3.
        QTest::newRow("forward") << 17 << 51 << 247 << 0 << Word("\x01\x00\xF4\x00", 4)
                                 << Triple{31, 51, 0};
        QTest::newRow("back") << 17 << 52 << 248 << 0 << Word("\x01\x00\xF3\x00", 4)
                              << Triple{31, 52, 0};
        QTest::newRow("switch macro")
            << 17 << 55 << 0 << 0 << Word("\x10\x00\x03\x00", 4) << Triple{31, 55, 0};
        QTest::newRow("profile loop")
            << 16 << 56 << 0 << 0 << Word("\x08\x00\x03\x00", 4) << Triple{31, 56, 0};
        QTest::newRow("own function")
            << 16 << 32 << 0 << 0 << Word("\x00\x00\x21\x00", 4) << Triple{};
        // These types must leave the word alone: button 11 keeps its own 04 00 01 00 and is still
        // reported as unchanged.
        for (int unhandled : {31, 33, 40, 42, 43, 53})
            QTest::newRow(
                qPrintable(QStringLiteral("change type %1 is not assigned").arg(unhandled)))
                << 11 << unhandled << 5 << 0 << Word("\x04\x00\x01\x00", 4) << Triple{};
    }
    void assignmentsEncodeAndReadBack()
    {
        QFETCH(int, button);
        QFETCH(int, changeType);
        QFETCH(int, key);
        QFETCH(int, modifier);
        QFETCH(Word, word);
        QFETCH(Triple, reported);
        // A new mouse and manager for each row, so no row sees the assignment of another.
        Kx810Fixture f;
        auto m = f.newManager();
        // A refused change also converts to true, so this line alone does not prove the
        // assignment; the comparison of the word does.
        QVERIFY(m->SetChangeButtonToKey(button, uint(key), modifier, changeType, 1));
        QCOMPARE(wordBytes(m->buttonWord(button)), word);
        // The record holds the words from byte 90 on, four bytes each, in the order of this list
        // and not by button number: button 5 is third, so its word is at 90 + 4 * 2 = 98. Button
        // 11 is not in the list, indexOf gives -1, and the record check is skipped for it.
        const int offset = 90 + 4 * (QList<int>{4, 6, 5, 8, 7, 13, 14, 15, 16, 17}.indexOf(button));
        if (button != 11)
            QCOMPARE(f.mouse->record().mid(offset, 4), word);
        const Report r = reportFor(*m, button);
        QCOMPARE(r.original, QList<bool>{reported.isEmpty()});
        QCOMPARE(r.values, reported.isEmpty() ? QList<Triple>{} : QList<Triple>{reported});
    }

    void theLastLeftClickStays()
    {
        Kx810Fixture f;
        auto m = f.newManager();
        Refusals warnings;
        // Refused before anything changes: no write, no macro cleared, the
        // mirror still in step, the rule's notice the only answer.
        QList<QVector<MacroEvent_Vortane>> macrosBefore;
        for (int i = 0; i < UsbDriverManger_810::kMacroCount; ++i)
            macrosBefore << m->macro(i).events;
        f.mouse->clearReceivedCommands();
        // The first attempt checks the exact result. It does not pass through the counter, so the
        // second attempt below is the first one counted.
        QCOMPARE(m->SetChangeButtonToKey(4, 65, 0, 29, 1),
                 ChangeResult::refused(Warning::OnlyLeftButton));
        QVERIFY(warnings(m->SetChangeButtonToKey(4, 65, 0, 29, 1)));
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(warnings.notices[0], 6);
        QCOMPARE(wordBytes(m->buttonWord(4)), Word("\x01\x00\xF0\x00", 4));
        QVERIFY(f.writesReceived(0x03).isEmpty());
        // Stricter than the line above: not even a read may reach the mouse.
        QVERIFY(f.mouse->receivedCommands().isEmpty());
        for (int i = 0; i < UsbDriverManger_810::kMacroCount; ++i)
            QVERIFY(m->macro(i).events == macrosBefore[i]);
        QCOMPARE(m->mirrorState(), USBDriverManger::MirrorState::InStep);

        // The own function of button 4 is the left click itself, so setting it takes none away and
        // the rule does not apply.
        QVERIFY(warnings(m->SetChangeButtonToKey(4, 0, 0, 32, 1))); // own function: silently nothing
        QCOMPARE(warnings.size(), 1);

        // With a second left click on button 17, button 4 may change; the counter stays at 1.
        QVERIFY(warnings(m->SetChangeButtonToKey(17, 240, 0, 48, 1)));
        QVERIFY(warnings(m->SetChangeButtonToKey(4, 65, 0, 29, 1)));
        QCOMPARE(warnings.size(), 1);
        QCOMPARE(wordBytes(m->buttonWord(4)), Word("\x00\x00\x04\x00", 4));
        // Button 17 is now the last left click.
        QVERIFY(warnings(m->SetChangeButtonToKey(17, 66, 0, 29, 1)));
        QCOMPARE(warnings.size(), 2);
        QCOMPARE(wordBytes(m->buttonWord(17)), Word("\x01\x00\xF0\x00", 4));
    }

    void buttonsOfOneModelOnly_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("exists");
        // Where the button's word starts in the record. The place depends on the model: button 15
        // is at 118 on type 3 and at 142 on type 18.
        QTest::addColumn<int>("recordByte");
        QTest::addColumn<Word>("own");
        // For a missing button the test returns before it uses the last two columns, so they hold
        // fillers.
        QTest::newRow("type 3, button 9") << 0x4122 << 9 << false << 0 << Word();
        QTest::newRow("type 3, button 10") << 0x4122 << 10 << false << 0 << Word();
        QTest::newRow("type 3, button 15") << 0x4122 << 15 << true << 118 << Word("\x11\0\0\0", 4);
        QTest::newRow("type 18, button 9") << 0x4162 << 9 << true << 114 << Word("\x11\0\0\0", 4);
        QTest::newRow("type 18, button 10")
            << 0x4162 << 10 << true << 118 << Word("\x00\x00\x5C\x00", 4);
        QTest::newRow("type 18, button 15")
            << 0x4162 << 15 << true << 142 << Word("\x03\x00\xEA\x00", 4);
        QTest::newRow("type 18, button 16")
            << 0x4162 << 16 << true << 138 << Word("\x03\x00\xE9\x00", 4);
        QTest::newRow("type 4, CPI up") << 0x4126 << 13 << true << 110 << Word("\x07\0\x03\0", 4);
        QTest::newRow("type 3, CPI up") << 0x4122 << 13 << true << 110 << Word("\x07\0\x01\0", 4);
        QTest::newRow("button 18") << 0x4122 << 18 << false << 0 << Word();
    }
    void buttonsOfOneModelOnly()
    {
        QFETCH(int, pid);
        QFETCH(int, button);
        QFETCH(bool, exists);
        QFETCH(int, recordByte);
        QFETCH(Word, own);
        Kx810Fixture f{USHORT(pid)};
        auto m = f.newManager();
        // Copied before any change, so it still holds the words the mouse started with; the
        // manager's idea of a button's own function is checked against it below.
        const QByteArray before = f.mouse->record();
        const Report r = reportFor(*m, button);
        QCOMPARE(r.original.size(), exists ? 1 : 0);
        QVERIFY(m->SetChangeButtonToKey(button, 66, 0, 29, 1));
        if (!exists) {
            // A change to a missing button is accepted but must not alter bytes 90 to 153, which
            // cover the word positions named in the table.
            QCOMPARE(f.mouse->record().mid(90, 64), before.mid(90, 64));
            return;
        }
        QCOMPARE(before.mid(recordByte, 4), own); // the simulated firmware agrees
        QCOMPARE(r.original, QList<bool>{true});
        QCOMPARE(f.mouse->record().mid(recordByte, 4), Word("\x00\x00\x05\x00", 4));
        // Type 32 has to bring back the model's own word, byte for byte, over the B (device key
        // 0x05) just assigned.
        QVERIFY(m->SetChangeButtonToKey(button, 0, 0, 32, 1));
        QCOMPARE(f.mouse->record().mid(recordByte, 4), own);
    }

    void macroWordsReadAsMacros()
    {
        Kx810Fixture f;
        auto m = f.newManager();
        QVERIFY(m->SetChangeButtonToMacro(6, 0, 2));
        // The last byte, 0x90, is 144, an address at which a macro block is written; the second
        // byte equals the 2 passed in.
        QCOMPARE(wordBytes(m->buttonWord(6)), Word("\x09\x02\x00\x90", 4));
        QCOMPARE(reportFor(*m, 6).values, (QList<Triple>{{33, 0, 0}}));
        // Puts a word straight into the manager's record, by position and not by button number:
        // position 0 is read as button 4, position 1 as button 6.
        m->record().setButtonCode(0, 0x00000111); // 11 01 00 00: a macro list
        QCOMPARE(reportFor(*m, 4).values, (QList<Triple>{{33, 0, 0}}));
        m->record().setButtonCode(1, 0x00112233); // a word of no known kind
        // An unknown word gives "not its own function" and no triple, so a receiver must not wait
        // for a value after every false.
        const Report unknown = reportFor(*m, 6);
        QCOMPARE(unknown.original, QList<bool>{false});
        QVERIFY(unknown.values.isEmpty());
    }

    void programSideFunctionsMarkButtonsChanged()
    {
        Kx810Fixture f;
        auto m = f.newManager();
        QDir().mkpath(QFileInfo(highestFunctionIniPath()).path());
        {
            // The settings object lives in a block of its own because its destructor writes
            // pending changes to the file, which the manager reads afterwards.
            QSettings ini(highestFunctionIniPath(), QSettings::IniFormat);
            ini.setValue("MidKey/state", 1);
            ini.setValue("MidKey/function", 2);
            ini.setValue("WheelBack/state", 0);
        }
        // The word in the mouse is untouched, so true comes first; the function switched on in the
        // file then adds false. The order matters, as the later signal is the one that holds.
        // Button 12, with WheelBack/state at 0, gets only the first.
        QCOMPARE(reportFor(*m, 5).original, (QList<bool>{true, false}));
        QCOMPARE(reportFor(*m, 12).original, (QList<bool>{true}));
    }
};

// No window is needed, so a core application is enough. The moc include below is required because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TstKx810Buttons)
#include "tst_kx810buttons.moc"
