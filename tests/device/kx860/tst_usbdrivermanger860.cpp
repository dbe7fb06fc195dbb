/*
 * Tests UsbDriverManger860 on top of a driver and a simulated mouse, following a setting through
 * its three places: the mouse's memory, the manager's mirror of it and the JSON configuration
 * file. openManager() builds the whole chain and reads the profile once, so tests start with the
 * mirror in step with the mouse. The setter tests share runSetter(), whose arguments belong to the
 * bytes expected in the tables. They require that a setter changes exactly its own bytes, and that
 * a refused write leaves mirror and file as they were.
 */
#include "JsonHandle.h"
#include "Kx860Fixture.h"
#include "Paths.h"
#include "UsbDriverManger860.h"

#include <QFile>
#include "UnprivilegedRun.h"

#include <QtTest>

namespace {
QByteArray bytesOf(const void* data, int n)
{
    return QByteArray(reinterpret_cast<const char*>(data), n);
}

// A family that overrides only what it must: every other operation answers
// with the base class's default.
class BareManager : public USBDriverManger
{
public:
    void SetDriver(TalvoUSBDriver*) override {}
    BOOL OpenDevice() override { return true; }
    void SetPidVid(USHORT, USHORT) override {}
};

// Implements just the search for the device, so other calls show the base class's answers. It also
// serves as a driver that is not a USBDriver860.
class BareDriver : public TalvoUSBDriver
{
public:
    BOOL FindHIDDevice() override { return false; }
};

// The setters of the manager, by number (rows of the tables below).
enum Setter
{
    ReportRate,
    LiftOff,
    CpiList,
    OneColour,
    ThreeColours,
    LightMode,
    Brightness,
    BreathSpeed,
    RapidFire,
    ScreenOff,
    ScreenBrightness,
    LightRecord
};

// Calls one setter with fixed arguments, on copy 1 where the setter takes a copy. The expected
// bytes in everySetterChangesExactlyItsBytes_data() are worked out from these values, so the two
// must change together.
BOOL runSetter(UsbDriverManger860& m, int setter)
{
    LightColorParam light = {};
    // Zone 0 stays zero on purpose: the mouse must receive the second zone, and zeros at its
    // addresses would show that the wrong one was sent.
    light.zones[1] = {3, 1, 7, {0x0000AA11, 0x0000BB22, 0x0000CC33}};
    switch (setter) {
    case ReportRate:
        return m.SetUsbReportRate(0, 1);
    case LiftOff:
        return m.SetSilentHeight(3, 1);
    case CpiList:
        return m.SetCPIListValue({800, 1000, 2000, 3000, 0, 0, 0}, 1);
    case OneColour:
        return m.SetMouseColor(true, {0x00123456}, 1);
    case ThreeColours:
        return m.SetMouseColor(false, {0x00010203, 0x00040506, 0x00070809}, 1);
    case LightMode:
        return m.SetMouseLightMode(true, 2, 1);
    case Brightness:
        return m.slot_MouseContinueLightDegree(true, 5, 1);
    case BreathSpeed:
        return m.SetMouseBreathSpeed(true, 4, 1);
    case RapidFire:
        return m.SetGunFireMode(1, 1);
    case ScreenOff:
        return m.SetOLEDScreenBehaviour(3);
    case ScreenBrightness:
        return m.SetOLEDScreenLightIntensity(80);
    case LightRecord:
        return m.SetLightParameter(light, 1);
    }
    // Reached for a number that is no Setter; false makes the calling test fail instead of passing
    // without a call.
    return false;
}
} // namespace

class TstUsbDriverManger860 : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<Kx860Fixture> f;
    // The manager holds a pointer to the fixture's driver. Declared after f, it is destroyed
    // before it, the same order that openManager() and cleanup() keep by hand.
    std::unique_ptr<UsbDriverManger860> m;

    // Rebuilds fixture and manager, so a test can call it again for another model after init() has
    // run. A receiverPid of 0 means a mouse on its cable.
    void openManager(USHORT mousePid = 0x4130, USHORT receiverPid = 0)
    {
        m.reset();
        f.reset(); // the old fixture's clock and folder go before the new ones come
        f = std::make_unique<Kx860Fixture>(mousePid, receiverPid);
        m = std::make_unique<UsbDriverManger860>();
        m->SetDriver(f->driver);
        m->setModel(f->mouseType);
        // The manager is given the id of the device that is plugged in, which is the receiver's
        // when there is one. The mouse type was set separately just before.
        m->SetPidVid(receiverPid ? receiverPid : mousePid, 0x3F7C);
        QVERIFY(m->OpenDevice());
        QVERIFY(m->GetProfileData());
        // Opening and the first read send commands too; without this, checks on the received
        // commands would see them.
        f->mouse->clearReceivedCommands();
    }

    QString configPath(int n) const { return currentConfigJsonFilePath(f->mouseType, n); }

    MouseData_Talvo savedRecord(int n) const
    {
        MouseData_Talvo record;
        JsonHandle().getMouseData_Talvo(record, f->mouseType, n);
        return record;
    }

    // The first 128 bytes are the record as the mouse's profile has it, compared as raw bytes so
    // that no field is left out.
    QByteArray savedRecordBytes(int n) const
    {
        const MouseData_Talvo record = savedRecord(n);
        return bytesOf(&record, 128);
    }

    // The mirror's buttons and settings equal the mouse's copy 1.
    void verifyMirrorEqualsMouse()
    {
        // Button codes lie at 16 in the record (44 bytes) and settings at 60 (68 bytes). The bytes
        // before 16 have no counterpart in copy 1 and are left out.
        const QByteArray mirror = bytesOf(&m->mirror().record, 128);
        QCOMPARE(mirror.mid(16, 44), f->mouse->readMemory(0x600, 44));
        QCOMPARE(mirror.mid(60, 68), f->mouse->readMemory(0x880, 68));
    }

private slots:
    void init() { openManager(); }
    void cleanup()
    {
        m.reset();
        f.reset();
    }

    // The defaults differ by class: the base manager answers false for what it lacks, while the
    // base driver answers true, even for a null record.
    void baseClassesAnswerWithTheirDefaults()
    {
        BareManager bare;
        QCOMPARE(bare.GetReadErrorCount(), 1);
        QCOMPARE(bare.GetOLEDScreenBehaviour(), 0);
        QCOMPARE(bare.GetOLEDScreenLightIntensity(), 1);
        // An operation a family lacks answers false: nothing was done.
        QVERIFY(!bare.LoadOnlyMouseConfigFileByNumber(1));
        QVERIFY(!bare.GetProfileData());
        QVERIFY(!bare.SetChangeButtonToMacro(4, 0, 1));
        DWORD cpi[7] = {};
        QVERIFY(!bare.GetCPIStageMatrix(cpi, 1));
        QVERIFY(!bare.CompareMouseAndLocalFileData(nullptr));
        BareDriver driver;
        QVERIFY(driver.GetProfileData(nullptr));
        QVERIFY(driver.SetLedColorMatrixAll(nullptr, 0, 1));
        // The KX860 manager leaves these to the base class.
        QCOMPARE(m->GetReadErrorCount(), 1);
        QVERIFY(!m->SetChangeButtonToMacro(4, 0, 1));
    }

    // SetDriver accepts only its own family's driver. After a refusal the manager has no driver,
    // and its calls must fail rather than reach through a null pointer.
    void driverOfAnotherFamilyIsNotKept()
    {
        UsbDriverManger860 manager;
        BareDriver other;
        manager.SetDriver(&other);
        QVERIFY(!manager.driver());
        QVERIFY(!manager.OpenDevice());
        int index = 0;
        QVERIFY(!manager.GetUsbReportRate(&index, 1));
    }

    // Byte 14 of the stage table is the number of the last stage, counted from 0, so 3 means four
    // stages. Models differ in the scale and in what they do with stages beyond the last.
    void cpiIsReadInEachModelsScale_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<QList<int>>("raw");
        QTest::addColumn<int>("last");
        QTest::addColumn<QList<int>>("cpi");
        const int kept = 0xDEAD; // left as the caller had it
        QTest::newRow("type 11: 50 per step") << 0x4130 << QList<int>{16, 20, 40, 60, 0, 0, 0} << 3
                                              << QList<int>{800, 1000, 2000, 3000, 0, 0, 0};
        // 50 per step as for type 11, up to 320 * 50 = 16000.
        QTest::newRow("type 10: every stage")
            << 0x4138 << QList<int>{8, 16, 32, 64, 100, 130, 320} << 6
            << QList<int>{400, 800, 1600, 3200, 5000, 6500, 16000};
        // The CPI is (raw + 2) * 100, so 14 gives 1600. Stages 3 to 5 hold values but lie above
        // the last stage 2 and read as 0; stage 6 is not touched.
        QTest::newRow("type 12: stages above the last read 0")
            << 0x4132 << QList<int>{2, 6, 14, 22, 30, 38, 46} << 2
            << QList<int>{400, 800, 1600, 0, 0, 0, kept};
        // The scale of type 12, so raw 0 is a real value: (0 + 2) * 100 = 200. The last stage is
        // 6, yet the caller's entry 6 stays as it was.
        QTest::newRow("type 9: stage 6 never read")
            << 0x4137 << QList<int>{0, 1, 2, 3, 4, 5, 6} << 6
            << QList<int>{200, 300, 400, 500, 600, 700, kept};
        // Up to 48 the scale is (raw + 2) * 100, which gives 5000; above that each step adds 200,
        // so 60 gives 5000 + 12 * 200 = 7400. Entries past the last stage keep the caller's value
        // instead of becoming 0.
        QTest::newRow("type 14: both scales, stages to the last")
            << 0x413b << QList<int>{48, 49, 60, 2, 0, 0, 0} << 2
            << QList<int>{5000, 5200, 7400, kept, kept, kept, kept};
    }
    void cpiIsReadInEachModelsScale()
    {
        QFETCH(int, pid);
        QFETCH(QList<int>, raw);
        QFETCH(int, last);
        QFETCH(QList<int>, cpi);
        openManager(USHORT(pid));
        QByteArray table(16, 0);
        // The stages are seven little-endian words at the start of the table, so stage i sits at
        // byte 2 * i.
        for (int i = 0; i < 7; ++i)
            qToLittleEndian<quint16>(quint16(raw[i]), table.data() + 2 * i);
        table[14] = char(last);
        f->mouse->writeMemory(0x888, table);
        DWORD read[7];
        // A recognisable value in each entry tells a stage that was read as 0 from one that was
        // not written.
        for (DWORD& v : read)
            v = 0xDEAD;
        QVERIFY(m->GetCPIStageMatrix(read, 1));
        QList<int> got;
        for (DWORD v : read)
            got << int(v);
        QCOMPARE(got, cpi);
    }

    // The reverse of the reading rows. Besides the table, the current stage at 0x898 is checked:
    // in each row it is a stage that exists, for example 2 when three stages are left and 0 when
    // there is one.
    void cpiIsWrittenInEachModelsScale_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<QList<int>>("cpi");
        QTest::addColumn<QList<int>>("raw");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("current");
        QTest::newRow("type 11") << 0x4130 << QList<int>{800, 1000, 2000, 3000, 0, 0, 0}
                                 << QList<int>{16, 20, 40, 60, 0, 0, 0} << 3 << 3;
        // A 0 in the list is a gap, not a stage. 800, 1600 and 3200 move together as 16, 32, 64,
        // and the last stage becomes 2.
        QTest::newRow("type 11, stages packed to the front")
            << 0x4130 << QList<int>{800, 0, 1600, 0, 0, 0, 3200}
            << QList<int>{16, 32, 64, 0, 0, 0, 0} << 2 << 2;
        QTest::newRow("type 11, seven stages")
            << 0x4130 << QList<int>{400, 800, 1200, 1600, 2000, 2400, 3200}
            << QList<int>{8, 16, 24, 32, 40, 48, 64} << 6 << 3;
        // 4000 and 5000 are dropped, so the last stage is 4. The others are coded as cpi / 100 -
        // 2: 3200 gives 30.
        QTest::newRow("type 12 uses the first five")
            << 0x4132 << QList<int>{400, 800, 1600, 2400, 3200, 4000, 5000}
            << QList<int>{2, 6, 14, 22, 30, 0, 0} << 4 << 2;
        // 5200 is one step of 200 above 5000, so 48 + 1 = 49; 5000 gives 48 and 400 gives 2. The
        // stages keep the caller's order and are not sorted.
        QTest::newRow("type 14, both scales") << 0x413b << QList<int>{5200, 5000, 400, 0, 0, 0, 0}
                                              << QList<int>{49, 48, 2, 0, 0, 0, 0} << 2 << 2;
        QTest::newRow("one stage") << 0x4130 << QList<int>{1600, 0, 0, 0, 0, 0, 0}
                                   << QList<int>{32, 0, 0, 0, 0, 0, 0} << 0 << 0;
    }
    void cpiIsWrittenInEachModelsScale()
    {
        QFETCH(int, pid);
        QFETCH(QList<int>, cpi);
        QFETCH(QList<int>, raw);
        QFETCH(int, last);
        QFETCH(int, current);
        openManager(USHORT(pid));
        QList<DWORD> list;
        for (int v : cpi)
            list << DWORD(v);
        QVERIFY(m->SetCPIListValue(list, 1));
        QByteArray table(16, 0);
        for (int i = 0; i < 7; ++i)
            qToLittleEndian<quint16>(quint16(raw[i]), table.data() + 2 * i);
        table[14] = char(last);
        QCOMPARE(f->mouse->readMemory(0x888, 16), table);
        // The current stage is outside the 16-byte table, so it needs a check of its own.
        QCOMPARE(int(BYTE(f->mouse->readMemory(0x898, 1)[0])), current);
        verifyMirrorEqualsMouse();
        // The saved file is compared with the mirror after the mirror was compared with the mouse,
        // so agreement covers all three places.
        QCOMPARE(savedRecordBytes(1), bytesOf(&m->mirror().record, 128));
    }

    void cpiWriteReadsBackTheSameValues()
    {
        const QList<DWORD> cpi{800, 1000, 2000, 3000, 0, 0, 0};
        QVERIFY(m->SetCPIListValue(cpi, 1));
        DWORD read[7] = {};
        QVERIFY(m->GetCPIStageMatrix(read, 1));
        QCOMPARE(QList<DWORD>(read, read + 7), cpi);
    }

    void oneStageIsWrittenInTheListsScale_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("stage");
        QTest::addColumn<int>("cpi");
        QTest::newRow("type 11") << 0x4130 << 2 << 1600;
        QTest::newRow("type 12, hundred steps") << 0x4132 << 2 << 2400;
        QTest::newRow("type 14, below 5000") << 0x413b << 1 << 4000;
        QTest::newRow("type 14, above 5000") << 0x413b << 1 << 6000;
    }
    void oneStageIsWrittenInTheListsScale()
    {
        // A stage written alone reads back as the list's write codes it.
        QFETCH(int, pid);
        QFETCH(int, stage);
        QFETCH(int, cpi);
        openManager(USHORT(pid));
        // Sets up three stages first, so that the stage written alone exists. Type 14 reads no
        // further than the last stage and would otherwise leave the entry unread.
        QVERIFY(m->SetCPIListValue({800, 1000, 2000, 0, 0, 0, 0}, 1));
        QVERIFY(m->SetDPIStageMatrix(cpi, stage, 1));
        DWORD read[7] = {};
        QVERIFY(m->GetCPIStageMatrix(read, 1));
        // Stages are numbered from 1 in the setter but from 0 in the array that is read.
        QCOMPARE(int(read[stage - 1]), cpi);
        verifyMirrorEqualsMouse();
    }

    // With no stage left there is no last stage to store, so an empty list and a list of zeros are
    // refused before the mouse's memory changes.
    void cpiListWithoutAStageIsRefused()
    {
        const QByteArray before = f->mouse->memory();
        QVERIFY(!m->SetCPIListValue({0, 0, 0, 0, 0, 0, 0}, 1));
        QVERIFY(!m->SetCPIListValue({}, 1));
        QCOMPARE(f->mouse->memory(), before);
    }

    // Each row lists the addresses a setter may change, the bytes that must be there afterwards,
    // and whether the setter also saves the configuration. Every other byte of the memory must
    // stay the same.
    void everySetterChangesExactlyItsBytes_data()
    {
        QTest::addColumn<int>("setter");
        QTest::addColumn<QList<uint>>("addresses");
        QTest::addColumn<QList<QByteArray>>("bytes");
        QTest::addColumn<bool>("saves");
        using A = QList<uint>;
        using B = QList<QByteArray>;
        // Rate index 0 is stored as code 8; reportRateIndexAndCode_data() has the other pairs.
        QTest::newRow("report rate 125 Hz")
            << int(ReportRate) << A{0x880} << B{QByteArray::fromHex("08")} << true;
        // Among the rows with saves false: the mouse is changed, but no configuration file may
        // appear.
        QTest::newRow("lift-off") << int(LiftOff) << A{0x884} << B{QByteArray::fromHex("03")}
                                  << false;
        // 800, 1000, 2000 and 3000 divided by 50 give 10 14 28 3c in hex, each as a little-endian
        // word. Byte 14 holds the last stage 3, and 0x898 the current stage.
        QTest::newRow("CPI stages, count and current stage")
            << int(CpiList) << A{0x888, 0x898}
            << B{QByteArray::fromHex("1000140028003c000000000000000300"), QByteArray::fromHex("03")}
            << true;
        // 0x00123456 is stored low byte first. The other two colours are not listed, so they must
        // keep their values.
        QTest::newRow("one colour")
            << int(OneColour) << A{0x8B8} << B{QByteArray::fromHex("563412")} << true;
        QTest::newRow("three colours")
            << int(ThreeColours) << A{0x8B8} << B{QByteArray::fromHex("030201000605040009080700")}
            << true;
        QTest::newRow("light mode")
            << int(LightMode) << A{0x899} << B{QByteArray::fromHex("02")} << true;
        QTest::newRow("brightness")
            << int(Brightness) << A{0x89B} << B{QByteArray::fromHex("05")} << true;
        QTest::newRow("breathing speed")
            << int(BreathSpeed) << A{0x89A} << B{QByteArray::fromHex("04")} << true;
        QTest::newRow("rapid fire")
            << int(RapidFire) << A{0x89D} << B{QByteArray::fromHex("01")} << false;
        // One write changes two neighbouring bytes: the behaviour 3 at 0x8AD and a 1 behind it.
        QTest::newRow("screen off")
            << int(ScreenOff) << A{0x8AD} << B{QByteArray::fromHex("0301")} << true;
        QTest::newRow("screen brightness")
            << int(ScreenBrightness) << A{0x89C} << B{QByteArray::fromHex("50")} << true;
        // Mode 3, speed 1 and brightness 7 go to 0x899 to 0x89B, and the three colours to 0x8B8
        // with four bytes each.
        QTest::newRow("light record, second zone")
            << int(LightRecord) << A{0x899, 0x8B8}
            << B{QByteArray::fromHex("030107"), QByteArray::fromHex("11aa000022bb000033cc0000")}
            << false;
    }
    void everySetterChangesExactlyItsBytes()
    {
        QFETCH(int, setter);
        QFETCH(QList<uint>, addresses);
        QFETCH(QList<QByteArray>, bytes);
        QFETCH(bool, saves);
        QByteArray expected = f->mouse->memory();
        for (int i = 0; i < addresses.size(); ++i)
            expected.replace(int(addresses[i]), bytes[i].size(), bytes[i]);
        // If the expected bytes were in the memory already, a setter that does nothing would pass,
        // so the row must differ from the starting state.
        QVERIFY(expected != f->mouse->memory());
        QVERIFY(runSetter(*m, setter));
        const QByteArray after = f->mouse->memory();
        // Comparing byte by byte lets the failure name the address; a comparison of the whole
        // memory would not.
        for (int i = 0; i < after.size(); ++i) {
            if (after[i] != expected[i])
                QFAIL(qPrintable(QStringLiteral("byte 0x%1 is %2, expected %3")
                                     .arg(i, 0, 16)
                                     .arg(BYTE(after[i]), 2, 16, QLatin1Char('0'))
                                     .arg(BYTE(expected[i]), 2, 16, QLatin1Char('0'))));
        }
        // A new fixture has no configuration file yet, so its existence alone shows whether the
        // setter saved.
        QCOMPARE(QFile::exists(configPath(1)), saves);
        if (saves) {
            verifyMirrorEqualsMouse();
            QCOMPARE(savedRecordBytes(1), bytesOf(&m->mirror().record, 128));
        }
    }

    // -1 refuses each write, so a setter fails at its first one. The row with 0x888 refuses only
    // writes to the 16 bytes of the stage table, so that a CPI change can fail at that point.
    void refusedWriteLeavesRecordAndFileUntouched_data()
    {
        QTest::addColumn<int>("setter");
        QTest::addColumn<int>("refusedFrom"); // -1: every write
        QTest::newRow("report rate") << int(ReportRate) << -1;
        QTest::newRow("CPI, at the stage count") << int(CpiList) << -1;
        QTest::newRow("CPI, at the stage table") << int(CpiList) << 0x888;
        QTest::newRow("colours") << int(ThreeColours) << -1;
        QTest::newRow("light mode") << int(LightMode) << -1;
        QTest::newRow("brightness") << int(Brightness) << -1;
        QTest::newRow("breathing speed") << int(BreathSpeed) << -1;
        QTest::newRow("rapid fire") << int(RapidFire) << -1;
        QTest::newRow("screen off") << int(ScreenOff) << -1;
        QTest::newRow("screen brightness") << int(ScreenBrightness) << -1;
    }
    void refusedWriteLeavesRecordAndFileUntouched()
    {
        QFETCH(int, setter);
        QFETCH(int, refusedFrom);
        // Saves once beforehand, so that there is a file whose content can be seen to stay the
        // same.
        m->SaveConfigFileByConfigureNumber(1);
        // readFile() takes a path relative to the fixture's folder, while configPath() gives the
        // full one.
        const QByteArray fileBefore =
            f->appDir.readFile(QDir(f->appDir.path()).relativeFilePath(configPath(1)));
        QVERIFY(!fileBefore.isEmpty());
        const QByteArray recordBefore = bytesOf(&m->mirror().record, 128);
        SimFault refusal(SimFault::Refuse, 0xA5, SimFault::kForever);
        if (refusedFrom >= 0)
            refusal.atAddress(refusedFrom, 16);
        f->mouse->addFault(refusal);
        QVERIFY(!runSetter(*m, setter));
        // The mirror may take over a value only after the mouse has accepted it; otherwise a later
        // save would store a setting the mouse does not have.
        QCOMPARE(bytesOf(&m->mirror().record, 128), recordBefore);
        QCOMPARE(f->appDir.readFile(QDir(f->appDir.path()).relativeFilePath(configPath(1))),
                 fileBefore);
    }

    // A configuration file the user made read-only is not rewritten: the
    // change is reported as failed (the controller's read-or-write warning),
    // and once the file is writable again the next change is saved.
    void aChangeThatCannotBeStoredIsReportedFailed()
    {
        // Root may write to a file whatever its permission bits say, so this test means something
        // only when it runs without root rights.
        QZR07_RUN_UNPRIVILEGED();
        m->SaveConfigFileByConfigureNumber(1);
        const QString relative = QDir(f->appDir.path()).relativeFilePath(configPath(1));
        const QByteArray fileBefore = f->appDir.readFile(relative);
        QVERIFY(!fileBefore.isEmpty());
        QVERIFY(QFile::setPermissions(configPath(1), QFile::ReadOwner | QFile::ReadGroup));
        QVERIFY(!runSetter(*m, ReportRate));
        QCOMPARE(f->appDir.readFile(relative), fileBefore);
        QVERIFY(QFile::setPermissions(configPath(1), QFile::ReadOwner | QFile::WriteOwner));
        // Uses a different setter from the one that failed. The save stores the whole record,
        // which is why the complete 128 bytes are compared below.
        QVERIFY(runSetter(*m, CpiList));
        QVERIFY(f->appDir.readFile(relative) != fileBefore);
        QCOMPARE(savedRecordBytes(1), bytesOf(&m->mirror().record, 128));
    }

    // For indexes 0 to 3 the code halves with each step, 8, 4, 2, 1, which is 1000 divided by the
    // rate in Hz: 1000 / 250 = 4.
    void reportRateIndexAndCode_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("code");
        QTest::newRow("125 Hz") << 0 << 8;
        QTest::newRow("250 Hz") << 1 << 4;
        QTest::newRow("500 Hz") << 2 << 2;
        QTest::newRow("1000 Hz") << 3 << 1;
        // Sent as it is, but no report rate the mouse can be set to: reading
        // it back is a failed read.
        QTest::newRow("anything else") << 6 << 6;
    }
    void reportRateIndexAndCode()
    {
        QFETCH(int, index);
        QFETCH(int, code);
        QVERIFY(m->SetUsbReportRate(index, 1));
        QCOMPARE(int(f->mouse->readMemory(0x880, 1)[0]), code);
        QCOMPARE(int(m->mirror().record.settings.reportRateCode), code);
        // For code 6 the read must fail and leave this -1 in place, so that a caller cannot take
        // it for a rate.
        int read = -1;
        QCOMPARE(bool(m->GetUsbReportRate(&read, 1)), index < 4);
        QCOMPARE(read, index < 4 ? index : -1);
    }

    // The top byte of the word is a state and the lower three bytes are the reading. State 0 turns
    // the reading into a level from 0 to 100, state 1 gives 101, state 2 gives 102 and the higher
    // ones 103, whatever the reading is.
    void batteryLevel_data()
    {
        QTest::addColumn<uint>("word");
        QTest::addColumn<uint>("level");
        QTest::newRow("no charge") << 0u << 0u;
        QTest::newRow("lowest reading") << 1u << 1u;
        QTest::newRow("540") << 540u << 1u;
        QTest::newRow("541") << 541u << 2u;
        // The level does not rise evenly: one step of the reading from 638 to 639 takes it from 51
        // to 67. The rows on both sides of such steps hold the limits in place.
        QTest::newRow("638") << 638u << 51u;
        QTest::newRow("639") << 639u << 67u;
        QTest::newRow("665 is 95") << 665u << 95u;
        QTest::newRow("666 is 96") << 666u << 96u;
        QTest::newRow("725") << 725u << 99u;
        QTest::newRow("full scale") << 0x00FFFFFFu << 100u;
        QTest::newRow("charging") << 0x01000290u << 101u;
        QTest::newRow("full") << 0x02000000u << 102u;
        QTest::newRow("no reading") << 0x03000290u << 103u;
        QTest::newRow("top byte 255") << 0xFF000000u << 103u;
    }
    void batteryLevel()
    {
        QFETCH(uint, word);
        QFETCH(uint, level);
        f->mouse->setBatteryWord(word);
        DWORD value = 999;
        QVERIFY(m->GetBatteryPower(&value));
        QCOMPARE(uint(value), level);
        f->mouse->addFault(SimFault(SimFault::Refuse, 0xAA, SimFault::kForever));
        // A failed read must also clear the value, so that the level from the successful read
        // above is not shown as current.
        QVERIFY(!m->GetBatteryPower(&value));
        QCOMPARE(value, DWORD(0));
    }

    void profileReadFillsTheMirror()
    {
        // Each code is 00 00 usage 00 in memory, the DWORD 0x00uu0000. Eleven of them fill the 44
        // bytes of the button area.
        QByteArray keys; // key codes of usages 4..14, none of them a factory code
        for (char usage = 4; usage < 15; ++usage)
            keys += QByteArray(1, 0) + QByteArray(1, 0) + QByteArray(1, usage) + QByteArray(1, 0);
        f->mouse->writeMemory(0x600, keys);
        // Macro slot 1 is at 0x2000. Its length word 7 counts the two length bytes and the five
        // bytes after them.
        f->mouse->writeMemory(0x2000, QByteArray::fromHex("0700010011223300"));
        QVERIFY(m->GetProfileData());
        verifyMirrorEqualsMouse();
        QCOMPARE(int(m->mirror().macroLengths[1]), 7);
        QCOMPARE(bytesOf(m->mirror().macroBlocks[1].bytes, 8),
                 QByteArray::fromHex("0700010011223300"));
        QCOMPARE(int(m->mirror().macroLengths[0]), 0); // erased flash: no macro
        // A macro removed from the mouse leaves the mirror too.
        f->mouse->writeMemory(0x2000, QByteArray(2, '\0'));
        QVERIFY(m->GetProfileData());
        // Only the length word was zeroed in the mouse, and the old macro bytes still follow it
        // there. The mirror must nevertheless hold zeros, since an empty slot clears its block.
        QCOMPARE(bytesOf(m->mirror().macroBlocks[1].bytes, 8), QByteArray(8, '\0'));
    }

    // A profile number without a settings copy: the read stops before the
    // buttons and settings, which the mirror keeps, and nothing is written
    // back while the read keeps failing.
    void profileOutOfRangeWritesNothing()
    {
        // Takes the whole image, macro blocks included, not just the 128-byte record.
        const QByteArray before = bytesOf(&m->mirror(), sizeof(TalvoConfigImage));
        f->mouse->setCurrentProfile(4);
        QVERIFY(!m->GetProfileData());
        QVERIFY(!m->WriteProfileIntoMouse());
        // A setter on a mirror that could not be read fails as well, before it sends any write
        // command.
        QVERIFY(!m->SetUsbReportRate(0, 1));
        for (const QByteArray& command : f->mouse->receivedCommands())
            QVERIFY(BYTE(command[0]) != 0xA5);
        const QByteArray after = bytesOf(&m->mirror(), sizeof(TalvoConfigImage));
        QCOMPARE(after.at(0), char(4)); // the profile number, read
        // Bytes 1 to 15 are left out of the comparison: they belong to the part in front of the
        // buttons, which the read may have renewed before it stopped.
        QCOMPARE(after.mid(16), before.mid(16));
    }

    // The number passed is that of the configuration file and is independent of the mouse's
    // profile: file 2 is written while the mouse moves from profile 0 to 1.
    void saveSelectsProfile1WhenTheMouseIsOnProfile0()
    {
        f->mouse->setCurrentProfile(0);
        m->SaveConfigFileByConfigureNumber(2);
        QCOMPARE(f->mouse->currentProfile(), 1);
        QVERIFY(QFile::exists(configPath(2)));
        QCOMPARE(savedRecordBytes(2), bytesOf(&m->mirror().record, 128));
    }

    void lightRecordReadsTheSecondZoneOnly()
    {
        LightColorParam param = {};
        // Values in zone 0 that must survive the call, since the light record fills zone 1 alone.
        param.zones[0] = {4, 4, 4, {1, 2, 3}};
        QVERIFY(m->GetLightParameter(&param, 1));
        QCOMPARE(int(param.zones[0].lightMode), 4);
        QCOMPARE(param.zones[0].colors[2], COLORREF(3));
        QCOMPARE(int(param.zones[1].lightMode), 1);
        QCOMPARE(int(param.zones[1].breathingSpeed), 2);
        QCOMPARE(int(param.zones[1].brightness), 9);
        // COLORREF keeps red in the lowest byte, so 0x0000FF is red and 0xFF0000 is blue.
        QCOMPARE(param.zones[1].colors[0], COLORREF(0x0000FF));
        QCOMPARE(param.zones[1].colors[2], COLORREF(0xFF0000));
    }

    void screenSettingsComeFromTheMirror()
    {
        QVERIFY(m->SetOLEDScreenBehaviour(2));
        QVERIFY(m->SetOLEDScreenLightIntensity(60));
        QCOMPARE(m->GetOLEDScreenBehaviour(), 2);
        QCOMPARE(m->GetOLEDScreenLightIntensity(), 60);
        int params[13] = {};
        QVERIFY(m->GetScreenParameters(params, 1));
        QCOMPARE(params[0], 7);
        QCOMPARE(params[2], 2);
        // The behaviour sits in the second byte of this value: 2 * 256 = 0x200.
        QCOMPARE(params[1], 0x00000200);
    }

    void uploadedPictureGoesToTheMouse()
    {
        QImage picture(64, 48, QImage::Format_MonoLSB);
        // Index 0 is white here and therefore lit, index 1 is black. The picture is filled with 1
        // and then gets a white line.
        picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        picture.fill(1);
        // The picture is 48 rows high, so the line starts again at the top after column 47: column
        // 50 is lit in row 2.
        for (int x = 0; x < 64; ++x)
            picture.setPixel(x, x % 48, 0);
        QVERIFY(picture.save(currentPicturePath(11, QStringLiteral("1")), "BMP"));
        BYTE expected[384];
        QVERIFY(USBDriver860::ImageToByteArr(&picture, expected, 384));

        // Picture 0 goes to 0x22000. The call also sets the picture source and the display
        // behaviour to 8, so the screen shows the new picture, and saves the configuration.
        QVERIFY(m->slot_WriteImageToMouse(11, QStringLiteral("1"), 0, 1));
        QCOMPARE(f->mouse->readMemory(0x22000, 384), bytesOf(expected, 384));
        QCOMPARE(int(f->mouse->readMemory(0x8A0, 1)[0]), 8);
        QCOMPARE(int(f->mouse->readMemory(0x8AD, 1)[0]), 8);
        QCOMPARE(int(savedRecord(1).settings.pictureSource), 8);
        QImage back;
        QVERIFY(m->GetImageFromMouse(0, &back, 1));
        // (10, 10) lies on the line and (10, 11) just below it, so the check would catch swapped
        // colours or rows.
        QCOMPARE(back.pixelIndex(10, 10), 0);
        QCOMPARE(back.pixelIndex(10, 11), 1);
    }

    void pictureTheMouseRefusesIsReportedAsFailure()
    {
        QImage picture(64, 48, QImage::Format_MonoLSB);
        picture.fill(0);
        QVERIFY(picture.save(currentPicturePath(11, QStringLiteral("1")), "BMP"));
        // Refuses writes to the picture area alone; settings writes still go through.
        f->mouse->addFault(
            SimFault(SimFault::Refuse, 0xA5, SimFault::kForever).atAddress(0x22000, 384));
        QVERIFY(!m->slot_WriteImageToMouse(11, QStringLiteral("1"), 0, 1));
        // Nothing is saved; the picture the editor saved goes in whole with
        // the next write of the mirror, and is saved then.
        QCOMPARE(m->mirrorState(), USBDriverManger::MirrorState::Unwritten);
        QVERIFY(!QFile::exists(configPath(1)));
        f->mouse->clearFaults();
        // With the fault gone, writing the mirror also sends the picture that was refused earlier,
        // and the configuration is saved after that.
        QVERIFY(m->BringMirrorInStep());
        QCOMPARE(int(f->mouse->readMemory(0x8A0, 1)[0]), 8);
        QCOMPARE(f->mouse->readMemory(0x22000, 384), QByteArray(384, '\0'));
        QCOMPARE(int(savedRecord(1).settings.pictureSource), 8);
        // No picture file, or one of another size: nothing is sent.
        QVERIFY(!m->slot_WriteImageToMouse(11, QStringLiteral("2"), 0, 1));
        QVERIFY(QImage(65, 48, QImage::Format_Mono)
                    .save(currentPicturePath(11, QStringLiteral("4")), "BMP"));
        QVERIFY(!m->slot_WriteImageToMouse(11, QStringLiteral("4"), 0, 1));
    }

    void builtInPictureDeletesThePictureOfTheCurrentConfiguration()
    {
        // Starts from picture source 8, as after an upload, and reads it into the mirror so that
        // the change to 7 can be seen.
        f->mouse->writeMemory(0x8A0, QByteArray::fromHex("08000000"));
        QVERIFY(m->GetProfileData());
        const QString third = currentPicturePath(11, QStringLiteral("3"));
        const QString first = currentPicturePath(11, QStringLiteral("1"));
        QImage(64, 48, QImage::Format_Mono).save(third, "BMP");
        QImage(64, 48, QImage::Format_Mono).save(first, "BMP");
        // The current configuration number decides which picture file is deleted. Number 3 differs
        // from the 1 used elsewhere, so a fixed number would remove the wrong file.
        QVERIFY(m->SetConfigureNumber(3));
        QVERIFY(m->slot_WriteImageToMouse(11, QStringLiteral("0"), 0, 1));
        QVERIFY(!QFile::exists(third));
        QVERIFY(QFile::exists(first));
        QCOMPARE(int(f->mouse->readMemory(0x8A0, 1)[0]), 7);
        QCOMPARE(int(f->mouse->readMemory(0x8AD, 1)[0]), 1);
        QCOMPARE(int(savedRecord(3).settings.pictureSource), 7);
    }

    void kx560ModelsGetTheirButtonLayout()
    {
        openManager(0x4139);
        // On these models button 0 is stored at 0x210, the fifth code, while button 5 has the
        // first place at 0x200.
        QCOMPARE(m->buttonOffset(0), 0x210);
        QCOMPARE(m->buttonOffset(5), 0x200);
        // factoryCode() counts by place in memory, not by button: place 4 is (0x210 - 0x200) / 4,
        // which belongs to button 0, the left one.
        QCOMPARE(m->factoryCode(3), DWORD(0x001E0000)); // key 1
        QCOMPARE(m->factoryCode(4), DWORD(0x00010003)); // left
        UsbDriverManger860 fresh;
        // Before it knows a product id, a manager uses the ordinary layout, with the left button
        // first.
        QCOMPARE(fresh.buttonOffset(0), 0x200);
        QCOMPARE(fresh.mirror().record.buttonCodes[0], DWORD(0x00010003));
        // The id alone is enough to switch the layout and the mirror's factory codes; no device
        // has been opened here. A receiver's id works as well as a mouse's.
        fresh.SetPidVid(0x180D, 0x3F7C);
        QCOMPARE(fresh.mirror().record.buttonCodes[0], DWORD(0x00100003)); // forward
    }

    void receiverGivesThePairedMouse()
    {
        openManager(0x4130, 0x1804);
        int pid = 0;
        QVERIFY(m->GetMousePid(&pid));
        QCOMPARE(pid, 0x4130);
        // The pairing changes after the first answer, so the second call must ask the receiver
        // again and not repeat a stored id.
        f->receiver->setPairedMouseProductId(0x4137);
        QVERIFY(m->GetMousePid(&pid));
        QCOMPARE(pid, 0x4137);
        // Settings reach the mouse through the receiver.
        QVERIFY(m->SetMouseLightMode(true, 2, 1));
        QCOMPARE(int(f->mouse->readMemory(0x899, 1)[0]), 2);
    }
};

QTEST_GUILESS_MAIN(TstUsbDriverManger860)
#include "tst_usbdrivermanger860.moc"
