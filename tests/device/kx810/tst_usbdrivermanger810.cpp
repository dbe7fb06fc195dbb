/*
 * Checks a mouse driver manager against a simulated mouse. Each test builds a fixture, gets a
 * manager from it and then compares three copies of one 234-byte settings record: the manager's
 * mirror, the record inside the simulated mouse and the one stored in the JSON configuration file.
 * A setter normally changes the mirror, writes it to the mouse and then saves it, so most tests
 * follow a change along that path or inject a fault to see where it stops. Getters answer from the
 * mirror, which needs a good profile read first.
 */
#include "JsonHandle.h"
#include "Kx810Fixture.h"

#include <QFile>
#include <QSignalSpy>
#include "UnprivilegedRun.h"

#include <QtTest>

namespace {
// The byte array constructor copies the data, so the result is a snapshot that stays as it was
// when the mirror changes later. The length is given because the record may hold zero bytes, which
// would otherwise end the copy early.
QByteArray recordBytes(const MouseData_Vortane& r)
{
    return QByteArray(reinterpret_cast<const char*>(r.bytes), 234);
}

// Asks a new JsonHandle for the record of model type `type` and configuration `n`, so the answer
// does not come from the manager's mirror.
QByteArray storedRecord(int type, int n)
{
    return recordBytes(JsonHandle().getMouseData_Vortane(type, n));
}

// The byte positions where two records differ, with the new values.
QMap<int, int> differences(const QByteArray& before, const QByteArray& after)
{
    // Both arrays must be equally long, as the loop runs over the length of `before` alone. The
    // BYTE cast keeps values above 127 positive where char is signed: 132 would otherwise be
    // reported as -124 and match no expected value.
    QMap<int, int> d;
    for (int i = 0; i < before.size(); ++i) {
        if (before[i] != after[i])
            d.insert(i, BYTE(after[i]));
    }
    return d;
}

// Stands for one call in runSetter. The data rows carry it as an int, so a test table can choose a
// setter without holding a function.
enum Setter
{
    ReportRate,
    ReportRateOutOfRange,
    WheelColour,
    LogoColour,
    WheelApmMode,
    LogoBreathingMode,
    WheelBrightness,
    LogoSpeed,
    ScreenApm,
    ScreenBrightness,
    LightRecord
};

// Every case uses values that the change table of settersChangeTheirBytesWriteAndSave spells out
// byte by byte, so the two must be edited together.
BOOL runSetter(UsbDriverManger_810& m, int setter)
{
    LightColorParam light = {};
    // Zone 0 is the wheel and zone 1 the logo. Each holds mode, speed, brightness and colours,
    // with the lowest colour byte stored first: 0x00030201 ends up as 1, 2, 3 in bytes 39 to 41 of
    // the record.
    light.zones[0] = {4, 2, 6, {0x00030201, 0, 0}};
    light.zones[1] = {1, 3, 7, {0x00060504, 0, 0}};
    switch (setter) {
    case ReportRate:
        return m.SetUsbReportRate(1, 1);
    case ReportRateOutOfRange:
        return m.SetUsbReportRate(4, 1);
    case WheelColour:
        return m.SetMouseColor(true, {0x00123456, 0x00FFFFFF}, 1);
    case LogoColour:
        return m.SetMouseColor(false, {0x00010203}, 1);
    case WheelApmMode:
        return m.SetMouseLightMode(true, 3, 1);
    case LogoBreathingMode:
        return m.SetMouseLightMode(false, 2, 1);
    case WheelBrightness:
        return m.slot_MouseContinueLightDegree(true, 5, 1);
    case LogoSpeed:
        return m.SetMouseBreathSpeed(false, 4, 1);
    case ScreenApm:
        return m.SetOLEDScreenBehaviour(2);
    case ScreenBrightness:
        return m.SetOLEDScreenLightIntensity(40);
    case LightRecord:
        return m.SetLightParameter(light, 1);
    }
    // Reached only by a value outside the enum; the caller's QVERIFY then fails instead of passing
    // a setter that never ran.
    return false;
}

using Changes = QMap<int, int>;
} // namespace

// Qt Test runs each private slot as a test, once for each row of the slot with the same name and
// the ending _data, if there is one. Tests share no members, so they do not depend on their order.
class TstUsbDriverManger810 : public QObject
{
    Q_OBJECT
private slots:
    // The product id selects the model type, and the type selects how a CPI value becomes a code.
    // Types 3, 5 and 6 count steps of 50: 16000 / 50 = 320, which is 1 * 256 + 64, hence high 1
    // and low 64. The other types here look the value up, and 6200 is 140 for type 2 but 145 for
    // type 13.
    void cpiCodesPerModel_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("cpi");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addColumn<int>("readBack");
        QTest::newRow("type 5, 16000") << 0x4124 << 16000 << 64 << 1 << 16000;
        QTest::newRow("type 3, 800") << 0x4122 << 800 << 16 << 0 << 800;
        QTest::newRow("type 6, 12850") << 0x4118 << 12850 << 1 << 1 << 12850;
        // 75 / 50 is cut to 1, so the value that comes back is 50, not the 75 that was asked for.
        QTest::newRow("type 3, 75 rounds down") << 0x4122 << 75 << 1 << 0 << 50;
        // A value without a table row is stored as 0, the same code as a stage that is off. The
        // call still succeeds.
        QTest::newRow("type 2, 250 is no row") << 0x4123 << 250 << 0 << 0 << 0;
        QTest::newRow("type 2, 4200") << 0x4123 << 4200 << 95 << 0 << 4200;
        QTest::newRow("type 2, 4900") << 0x4123 << 4900 << 111 << 0 << 4900;
        QTest::newRow("type 2, 6200") << 0x4123 << 6200 << 140 << 0 << 6200;
        QTest::newRow("type 4, 3400") << 0x4126 << 3400 << 78 << 0 << 3400;
        QTest::newRow("type 18, 200") << 0x4162 << 200 << 4 << 0 << 200;
        QTest::newRow("type 4, 6300 is no row") << 0x4126 << 6300 << 0 << 0 << 0;
        QTest::newRow("type 13, 6200") << 0x4161 << 6200 << 145 << 0 << 6200;
        QTest::newRow("type 13, 600") << 0x4161 << 600 << 14 << 0 << 600;
        QTest::newRow("stage off") << 0x4122 << 0 << 0 << 0 << 0;
    }
    void cpiCodesPerModel()
    {
        QFETCH(int, pid);
        QFETCH(int, cpi);
        QFETCH(int, low);
        QFETCH(int, high);
        QFETCH(int, readBack);
        Kx810Fixture f{USHORT(pid)};
        auto m = f.newManager();
        // The second stage is always 400 and the third 0, so each row also shows that the first
        // stage's value does not spill into its neighbours.
        QVERIFY(m->SetCPIListValue({DWORD(cpi), 400, 0, 0, 0, 0, 0}, 1));
        const BYTE* r = m->record().bytes;
        // The codes are stored twice: low bytes from 58 and high bytes from 66, then the same
        // again from 74 and 82. Stage n sits n bytes after each start, and both copies have to
        // agree.
        QCOMPARE(int(r[58]), low);
        QCOMPARE(int(r[66]), high);
        QCOMPARE(int(r[74]), low);
        QCOMPARE(int(r[82]), high);
        // The save after the write sets the mirror's current stage (byte 5).
        QCOMPARE(f.mouse->record().mid(6), recordBytes(m->record()).mid(6));
        DWORD stages[7] = {};
        QVERIFY(m->GetCPIStageMatrix(stages, 1));
        QCOMPARE(int(stages[0]), readBack);
        QCOMPARE(int(stages[1]), 400);
        QCOMPARE(int(stages[2]), 0);
    }

    // The same code can mean different values on different models: 140 is 6200 for type 2 but 6000
    // for type 13. Code 5 has no row in the type 2 and type 4 tables and reads as 0.
    void codesWithoutARowReadAsZero_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("cpi");
        QTest::newRow("type 2, code 5") << 0x4123 << 5 << 0;
        QTest::newRow("type 4, code 5") << 0x4126 << 5 << 0;
        QTest::newRow("type 13, code 145") << 0x4161 << 145 << 6200;
        QTest::newRow("type 13, code 140") << 0x4161 << 140 << 6000;
        QTest::newRow("type 2, code 140") << 0x4123 << 140 << 6200;
    }
    void codesWithoutARowReadAsZero()
    {
        QFETCH(int, pid);
        QFETCH(int, code);
        QFETCH(int, cpi);
        Kx810Fixture f{USHORT(pid)};
        auto m = f.newManager();
        // Sets the low code byte of the third stage (58 + 2) directly in the mirror, since the
        // setter would not produce a code that has no row.
        m->record().bytes[60] = BYTE(code);
        DWORD stages[7] = {};
        QVERIFY(m->GetCPIStageMatrix(stages, 1));
        QCOMPARE(int(stages[2]), cpi);
    }

    // The codes are not simply 128 plus the mode: mode 3 is 132 and mode 4 is 131. An unknown mode
    // becomes code 0, which reads back as 0, the same as off.
    void lightModesAndCodes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("modeBack");
        QTest::newRow("off") << 0 << 128 << 0;
        QTest::newRow("steady") << 1 << 129 << 1;
        QTest::newRow("breathing") << 2 << 130 << 2;
        QTest::newRow("APM breathing") << 3 << 132 << 3;
        QTest::newRow("light circle") << 4 << 131 << 4;
        QTest::newRow("colour intrigue") << 5 << 133 << 5;
        QTest::newRow("unknown mode") << 6 << 0 << 0;
    }
    void lightModesAndCodes()
    {
        QFETCH(int, mode);
        QFETCH(int, code);
        QFETCH(int, modeBack);
        Kx810Fixture f;
        auto m = f.newManager();
        QCOMPARE(m->turnLightModeToCode(mode), code);
        QCOMPARE(m->turnCodeToLightMode(code), modeBack);
        // Byte 17 holds the wheel's mode, and GetLightParameter returns it in zone 0. This takes
        // the conversion through the record as well as through the two functions called directly
        // above.
        QVERIFY(m->SetMouseLightMode(true, mode, 1));
        QCOMPARE(int(m->record().bytes[17]), code);
        LightColorParam light = {};
        QVERIFY(m->GetLightParameter(&light, 1));
        QCOMPARE(int(light.zones[0].lightMode), modeBack);
        QCOMPARE(m->turnCodeToLightMode(7), 7); // a code outside 128..133 as itself
    }

    // Behaviours without a code of their own, such as 7 and 5, are stored as 1 and so read back as
    // 1. Off is behaviour 3 but code 0.
    void screenBehaviourCodes_data()
    {
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("readBack");
        QTest::newRow("CPI") << 1 << 1 << 1;
        QTest::newRow("APM") << 2 << 4 << 2;
        QTest::newRow("off") << 3 << 0 << 3;
        QTest::newRow("uploaded picture") << 8 << 7 << 8;
        QTest::newRow("built-in picture") << 7 << 1 << 1;
        QTest::newRow("anything else") << 5 << 1 << 1;
    }
    void screenBehaviourCodes()
    {
        QFETCH(int, behaviour);
        QFETCH(int, code);
        QFETCH(int, readBack);
        Kx810Fixture f;
        auto m = f.newManager();
        QVERIFY(m->SetOLEDScreenBehaviour(behaviour));
        QCOMPARE(int(m->record().bytes[11]), code);
        QCOMPARE(m->GetOLEDScreenBehaviour(), readBack);
        // A code that no behaviour produces is handed back unchanged, so the getter can return
        // numbers outside the behaviours listed in the rows.
        m->record().bytes[11] = 9;
        QCOMPARE(m->GetOLEDScreenBehaviour(), 9);
    }

    // Each row maps a byte position to the value it must hold afterwards; a changed byte that is
    // not listed fails the test. Colours go in lowest byte first, so 0x00123456 gives 0x56, 0x34,
    // 0x12. Some setters touch further bytes: the wheel's mode 3 also sets 29 and 30, and the
    // logo's mode 2 clears 44.
    void settersChangeTheirBytesWriteAndSave_data()
    {
        QTest::addColumn<int>("setter");
        QTest::addColumn<Changes>("changes");
        QTest::newRow("report rate") << int(ReportRate) << Changes{{0, 1}};
        // A rate of 4 leaves the record as it was, yet the call succeeds and still writes and
        // saves once like the other rows.
        QTest::newRow("report rate out of range") << int(ReportRateOutOfRange) << Changes{};
        QTest::newRow("wheel colour")
            << int(WheelColour) << Changes{{39, 0x56}, {40, 0x34}, {41, 0x12}, {42, 0}, {44, 0}};
        QTest::newRow("logo colour")
            << int(LogoColour) << Changes{{20, 3}, {21, 2}, {22, 1}, {23, 0}, {25, 0}};
        QTest::newRow("wheel APM breathing")
            << int(WheelApmMode) << Changes{{17, 132}, {29, 3}, {30, 1}};
        QTest::newRow("logo breathing") << int(LogoBreathingMode) << Changes{{14, 130}, {44, 0}};
        QTest::newRow("wheel brightness") << int(WheelBrightness) << Changes{{18, 5}};
        QTest::newRow("logo speed") << int(LogoSpeed) << Changes{{26, 4}};
        QTest::newRow("screen shows APM") << int(ScreenApm) << Changes{{11, 4}};
        QTest::newRow("screen brightness") << int(ScreenBrightness) << Changes{{12, 40}};
        QTest::newRow("whole light record")
            << int(LightRecord) << Changes{{17, 131}, {45, 2}, {18, 6}, {39, 1}, {40, 2}, {41, 3},
                                           {14, 129}, {26, 3}, {15, 7}, {20, 4}, {21, 5}, {22, 6}};
    }
    void settersChangeTheirBytesWriteAndSave()
    {
        QFETCH(int, setter);
        QFETCH(Changes, changes);
        Kx810Fixture f;
        auto m = f.newManager();
        // The setters pass 1 as their last argument, while the result is looked up under
        // configuration 2. This shows that the save follows the number set here and not that
        // argument.
        QVERIFY(m->SetConfigureNumber(2));
        const QByteArray before = recordBytes(m->record());
        QVERIFY(runSetter(*m, setter));
        const QByteArray after = recordBytes(m->record());
        Changes expected = changes;
        // `differences` reports only bytes whose value changed, so an expected byte that already
        // held its new value must be left out. The loop walks `changes` and removes from the copy,
        // which keeps the iterator valid.
        for (auto it = changes.begin(); it != changes.end(); ++it) {
            if (BYTE(before[it.key()]) == it.value())
                expected.remove(it.key()); // already held that value
        }
        QCOMPARE(differences(before, after), expected);
        QCOMPARE(f.writesReceived(0x03).size(), 1);
        QCOMPARE(f.mouse->record(), after);
        QByteArray saved = after;
        // The stored record carries the default stage of type 3 in byte 5, whatever stage the
        // mirror has as its current one.
        saved[5] = char(3);
        QCOMPARE(storedRecord(3, 2), saved);
    }

    // These four setters change only values held by the manager, which the getters then return.
    // They send no command and leave no configuration on disk.
    void storeOnlySettersNeitherWriteNorSave()
    {
        Kx810Fixture f;
        auto m = f.newManager();
        QVERIFY(m->SetSilentHeight(7, 1));
        QVERIFY(m->SetGunFireMode(2, 1));
        QVERIFY(m->SetExtraParameter(9, 1));
        QVERIFY(m->SetExtraString(QStringLiteral("x")));
        int v = 0;
        BYTE b = 0;
        QVERIFY(m->GetSilentHeight(&v, 1));
        QCOMPARE(v, 7);
        QVERIFY(m->GetGunFireMode(&v, 1));
        QCOMPARE(v, 2);
        QVERIFY(m->GetExtraParameter(&b, 1));
        QCOMPARE(int(b), 9);
        QVERIFY(f.mouse->receivedCommands().isEmpty());
        // A missing file and an empty one both count as nothing saved.
        QVERIFY(!QFile::exists(currentConfigJsonFilePath(3, 1)) ||
                QFile(currentConfigJsonFilePath(3, 1)).size() == 0);
        // An empty colour list has no first colour to store and is refused.
        QVERIFY(!m->SetMouseColor(true, {}, 1));
    }

    // A change the mouse refuses must leave no trace in the mirror, the mouse or the file.
    void refusedWriteIsNotSaved()
    {
        Kx810Fixture f;
        auto m = f.newManager();
        QVERIFY(m->SetUsbReportRate(2, 1));
        const QByteArray saved = storedRecord(3, 1);
        // The fault covers a single write: the brightness change further down succeeds without the
        // faults being cleared.
        f.mouse->addFault(SimFault(SimFault::Refuse, 0x03));
        QVERIFY(!m->SetUsbReportRate(0, 1));
        QCOMPARE(storedRecord(3, 1), saved);
        QCOMPARE(int(BYTE(f.mouse->record()[0])), 2);
        // The mirror returns to what the mouse holds: the next change does
        // not carry the refused one into the mouse or the file.
        QCOMPARE(int(m->record().bytes[0]), 2);
        QVERIFY(m->SetOLEDScreenLightIntensity(40));
        QCOMPARE(int(BYTE(f.mouse->record()[0])), 2);
        QCOMPARE(int(BYTE(storedRecord(3, 1)[0])), 2);
        QCOMPARE(int(BYTE(storedRecord(3, 1)[12])), 40);
    }

    // A configuration file the user made read-only is not rewritten: the
    // change is reported as failed (the controller's read-or-write warning),
    // and once the file is writable again the next change is saved.
    void aChangeThatCannotBeStoredIsReportedFailed()
    {
        // A superuser can write to a file despite its read-only permission bits, so the save would
        // succeed and the test would prove nothing.
        QZR07_RUN_UNPRIVILEGED();
        Kx810Fixture f;
        auto m = f.newManager();
        QVERIFY(m->SetUsbReportRate(2, 1));
        const QString path = currentConfigJsonFilePath(3, 1);
        const QByteArray saved = f.appDir.readFile(QDir(f.appDir.path()).relativeFilePath(path));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        QVERIFY(!m->SetUsbReportRate(0, 1));
        QCOMPARE(f.appDir.readFile(QDir(f.appDir.path()).relativeFilePath(path)), saved);
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        // Rate 1 differs from both the stored 2 and the failed 0, so finding it in the file shows
        // that this last change was saved.
        QVERIFY(m->SetUsbReportRate(1, 1));
        QCOMPARE(int(BYTE(storedRecord(3, 1)[0])), 1);
    }

    // A macro block starts with its repeat count, high byte first, followed by two-byte events up
    // to a pair of zeros. Macros 0 to 11 lie four addresses apart from 140 (macro 11 at 140 + 44 =
    // 184), and macros 12 to 15 from 208 (macro 15 at 208 + 12 = 220).
    void readTakesTheProfileAndSixteenMacros()
    {
        Kx810Fixture f;
        // The length must be given, as the data starts with a zero byte and would otherwise be
        // taken as an empty string.
        f.mouse->setMacroBlock(140, QByteArray("\x00\x02\x05\x04\x85\x04\x00\x00", 8));
        f.mouse->setMacroBlock(184, QByteArray("\x00\x01\x06\x05", 4));
        f.mouse->setMacroBlock(208, QByteArray("\x00\x03\x07\x06\x87\x06", 6));
        // The count bytes 1 and 0 make 1 * 256 + 0 = 256, which shows that the high byte is used.
        f.mouse->setMacroBlock(220, QByteArray("\x01\x00\x08\x07", 4));
        f.mouse->setMacroBlock(188, QByteArray("\x00\x01\x09\x09", 4)); // not in the mirror
        auto m = f.newManager(false);
        QVERIFY(m->GetProfileData());
        QByteArray expected = f.mouse->record();
        // A read clears byte 25 in the mirror, so this byte may differ from the mouse's own
        // record; all the others must match.
        expected[25] = 0;
        QCOMPARE(recordBytes(m->record()), expected);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(m->macro(0).events, (QVector<MacroEvent_Vortane>{{0x05, 0x04}, {0x85, 0x04}}));
        QCOMPARE(m->macro(0).repeatCount(), 2);
        QCOMPARE(m->macro(11).events, (QVector<MacroEvent_Vortane>{{0x06, 0x05}}));
        QCOMPARE(m->macro(12).repeatCount(), 3);
        QCOMPARE(m->macro(12).events.size(), 2);
        QCOMPARE(m->macro(15).repeatCount(), 256);
        // Slots without a macro report a repeat count of 1, not 0.
        for (int i : {1, 2, 10, 13, 14}) {
            QVERIFY(m->macro(i).events.isEmpty());
            QCOMPARE(m->macro(i).repeatCount(), 1);
        }
        int profile = 0;
        QVERIFY(m->GetCurrentProfile(&profile));
        QCOMPARE(profile, 1);
        int version = 0;
        QVERIFY(m->GetFwVersion(&version));
        QCOMPARE(version, int(SimKx810Mouse::factoryFirmwareVersion(f.mouse->productId())));
        DWORD battery = 7;
        QVERIFY(!m->GetBatteryPower(&battery));
    }

    // A macro the mouse does not answer for fails the whole profile read:
    // the mirror keeps what it held, so no save can store the macro as gone.
    void aFailedMacroReadFailsTheProfileRead()
    {
        Kx810Fixture f;
        f.mouse->setMacroBlock(144, QByteArray("\x00\x01\x05\x04", 4));
        f.mouse->setMacroBlock(148, QByteArray("\x00\x01\x06\x04", 4));
        auto m = f.newManager();
        QCOMPARE(m->macro(1).events.size(), 1);
        // Macro 2 changes in the mouse before the failing read. It must still show the old first
        // byte, 0x06, afterwards, which proves that a read that fails at macro 1 does not update
        // part of the mirror.
        f.mouse->setMacroBlock(148, QByteArray("\x00\x01\x07\x04", 4));
        f.mouse->addFault(SimFault(SimFault::FailRead, 0x84).atAddress(144));
        QVERIFY(!m->GetProfileData());
        QCOMPARE(m->GetReadErrorCount(), 1);
        QCOMPARE(m->macro(1).events.size(), 1);
        QCOMPARE(m->macro(2).events.value(0).first, BYTE(0x06));
        // An empty slot is no failure.
        f.mouse->setMacroBlock(144, QByteArray(4, '\0'));
        QVERIFY(m->GetProfileData());
        QVERIFY(m->macro(1).events.isEmpty());
        QCOMPARE(m->macro(2).events.value(0).first, BYTE(0x07));
    }

    // The fault lasts for two reads. The third succeeds without clearing anything and must set the
    // count back to 0 rather than leave it at 2.
    void readErrorsCountUntilAGoodRead()
    {
        Kx810Fixture f;
        auto m = f.newManager(false);
        f.mouse->addFault(SimFault(SimFault::FailRead, 0x83, 2));
        QVERIFY(!m->GetProfileData());
        QVERIFY(!m->GetProfileData());
        QCOMPARE(m->GetReadErrorCount(), 2);
        QVERIFY(m->GetProfileData());
        QCOMPARE(m->GetReadErrorCount(), 0);
    }

    // A change before a good read reads the mouse first; while that read
    // fails, nothing is written. Once it succeeds the change goes in.
    void noProfileWriteBeforeAGoodRead_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<bool>("tryRead");
        QTest::newRow("never read") << 0x4122 << false;
        QTest::newRow("type 18, read answered with nothing") << 0x4162 << true;
    }
    void noProfileWriteBeforeAGoodRead()
    {
        QFETCH(int, pid);
        QFETCH(bool, tryRead);
        Kx810Fixture f{USHORT(pid)};
        auto m = f.newManager(false);
        f.mouse->addFault(SimFault(SimFault::NoAnswer, 0x83, SimFault::kForever));
        if (tryRead)
            QVERIFY(!m->GetProfileData());
        // Drops the commands of the optional read, so that only what the two refused calls send is
        // looked at.
        f.mouse->clearReceivedCommands();
        const QByteArray image = f.mouse->image();
        QVERIFY(!m->SetUsbReportRate(1, 1));
        // Calling the write directly meets the same check as going through a setter.
        QVERIFY(!m->WriteProfileIntoMouse());
        QVERIFY(f.writesReceived(0x03).isEmpty());
        QCOMPARE(f.mouse->image(), image);
        f.mouse->clearFaults();
        QVERIFY(m->SetUsbReportRate(1, 1));
        QCOMPARE(int(BYTE(f.mouse->record()[0])), 1);
        QCOMPARE(f.mouse->image().left(242), image.left(242)); // the mouse's own model data
    }

    // The getters answer from the mirror: until a good read, and again after
    // a failed one, they refuse, so no page shows the model's defaults (or an
    // earlier read) as what the mouse holds.
    void theGettersAnswerOnlyFromAGoodRead()
    {
        Kx810Fixture f;
        QByteArray image = f.mouse->image();
        // The record starts at offset 242 of the image. Rate 2 differs from the 0 that an unread
        // mirror holds, so the value can only come from a read.
        image[242] = char(2); // the record's report rate
        f.mouse->setImage(image);
        auto m = f.newManager(false);
        // A negative expected rate means that all five getters must refuse; otherwise all must
        // answer and the rate must match. `none` is tested getter by getter and is not the
        // opposite of `others`, which is already false when a single one refuses.
        const auto gettersAnswer = [&m](int expectedRate) {
            int rate = -1, height = -1, mode = -1;
            DWORD cpi[7] = {};
            LightColorParam light{};
            const bool rateRead = m->GetUsbReportRate(&rate, 1);
            const bool others = m->GetSilentHeight(&height, 1) && m->GetGunFireMode(&mode, 1) &&
                                m->GetCPIStageMatrix(cpi, 1) && m->GetLightParameter(&light, 1);
            const bool none = !rateRead && !m->GetSilentHeight(&height, 1) &&
                              !m->GetGunFireMode(&mode, 1) && !m->GetCPIStageMatrix(cpi, 1) &&
                              !m->GetLightParameter(&light, 1);
            return expectedRate < 0 ? none : rateRead && others && rate == expectedRate;
        };
        QVERIFY2(gettersAnswer(-1), "answered before any read");
        f.mouse->addFault(SimFault(SimFault::NoAnswer, 0x83, SimFault::kForever));
        QVERIFY(!m->GetProfileData());
        QVERIFY2(gettersAnswer(-1), "answered after a failed first read");
        f.mouse->clearFaults();
        QVERIFY(m->GetProfileData());
        QVERIFY(gettersAnswer(2));
        f.mouse->addFault(SimFault(SimFault::NoAnswer, 0x83, SimFault::kForever));
        QVERIFY(!m->GetProfileData());
        QVERIFY2(gettersAnswer(-1), "answered the earlier read after a failed one");
    }

    void withoutADeviceNothingIsWrittenOrSaved()
    {
        Kx810Fixture f;
        // The mouse has to be gone before the manager is made, so that there is no device for it
        // to open.
        f.unplugAll();
        auto m = f.newManager();
        QVERIFY(!m->isOpened());
        QVERIFY(!m->SetUsbReportRate(1, 1));
        QCOMPARE(int(m->record().bytes[0]), 0); // the mirror keeps what it held
        QVERIFY(!QFile::exists(currentConfigJsonFilePath(3, 1)));
    }

    // For type 18, bytes 122 to 125 are set to 08 00 03 00 on every write, so the 0x55 put into
    // the mirror here never reaches the mouse.
    void type18CarriesItsFixedWord()
    {
        Kx810Fixture f{0x4162};
        auto m = f.newManager();
        m->record().bytes[122] = 0x55;
        QVERIFY(m->WriteProfileIntoMouse());
        QCOMPARE(f.mouse->record().mid(122, 4), QByteArray("\x08\x00\x03\x00", 4));
    }

    // Configuration 4 differs from the mirror only in bytes 5 and 10, which the comparison skips,
    // while configuration 2 differs in byte 200, which it checks. A match stores the number as the
    // current configuration.
    void comparingFindsTheMatchingConfiguration()
    {
        Kx810Fixture f;
        auto m = f.newManager();
        JsonHandle json;
        MouseData_Vortane stored = m->record();
        stored.bytes[10] = 0x99; // bytes 1..10 are not compared
        stored.bytes[5] = 3;
        json.saveMouseData_Vortane(stored, 3, 4);
        MouseData_Vortane other = m->record();
        other.bytes[200] ^= 1;
        json.saveMouseData_Vortane(other, 3, 2);
        m->record().bytes[5] = 1;
        f.mouse->clearReceivedCommands();
        int n = 0;
        QVERIFY(m->CompareMouseAndLocalFileData(&n));
        QCOMPARE(n, 4);
        QCOMPARE(m->configNumber(), 4);
        // The current stage goes back to the default one, in the mouse too.
        QCOMPARE(int(m->record().bytes[5]), 3);
        QCOMPARE(f.writesReceived(0x03).size(), 1);

        // With byte 0 flipped neither stored record matches, so the call fails and leaves the
        // output number at 0.
        m->record().bytes[0] ^= 1; // byte 0 is compared
        n = 0;
        QVERIFY(!m->CompareMouseAndLocalFileData(&n));
        QCOMPARE(n, 0);
    }

    // The stage stored in byte 5 depends on the model: 3 for the first and 2 for the second. The
    // mirror is set to 6 beforehand, so the stored value cannot be a plain copy.
    void savingStoresTheDefaultStage_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("stage");
        QTest::newRow("KX810") << 0x4122 << 3;
        QTest::newRow("KX530") << 0x4161 << 2;
    }
    void savingStoresTheDefaultStage()
    {
        QFETCH(int, pid);
        QFETCH(int, stage);
        Kx810Fixture f{USHORT(pid)};
        auto m = f.newManager();
        m->record().bytes[5] = 6;
        m->SaveConfigFileByConfigureNumber(5);
        QCOMPARE(int(BYTE(storedRecord(f.type(), 5)[5])), stage);
        QCOMPARE(m->returnDefaultDPIGear(), stage);
    }

    // The manager owns the driver it is given. The QPointer turns null only when the object is
    // destroyed, and no event loop runs in between, so SetDriver(nullptr) must delete the old
    // driver at once. Without a driver, OpenDevice fails.
    void driverOfAnotherFamilyIsNotKept()
    {
        Kx810Fixture f;
        UsbDriverManger_810 m;
        QPointer<TalvoUSBDriver> foreign(new USBDriver_810);
        m.SetDriver(foreign);
        QCOMPARE(m.driver(), static_cast<USBDriver_810*>(foreign.data()));
        m.SetDriver(nullptr);
        QVERIFY(foreign.isNull());
        QVERIFY(!m.OpenDevice());
    }
};

// Starts the tests with a core application, without a GUI. The .moc include below is needed
// because a class with Q_OBJECT is defined in a source file instead of a header.
QTEST_GUILESS_MAIN(TstUsbDriverManger810)
#include "tst_usbdrivermanger810.moc"
