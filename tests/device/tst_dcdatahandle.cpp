#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "FakeManager.h"
#include "GearHandle.h"
#include "MacroAssignments.h"
#include "MouseModels.h"
#include "Paths.h"
#include "SettingsFilePaths.h"
#include "SignalLog.h"
#include "TestAppDir.h"

#include <QJsonArray>
#include <QThread>
#include <QtTest>
#include <atomic>
#include <functional>

namespace {
// One field of every row of a configuration's gear file.
QList<QJsonValue> gearField(int type, int n, const char* field)
{
    GearHandle gear;
    QList<QJsonValue> values;
    for (const QJsonValue& row : gear.loadGearFile(type, n).value("GearData").toArray())
        values << row.toObject().value(QLatin1String(field));
    return values;
}

// GearEnable of every row of a configuration's gear file.
QList<bool> gearEnables(int type, int n)
{
    QList<bool> enables;
    for (const QJsonValue& value : gearField(type, n, "GearEnable"))
        enables << value.toBool();
    return enables;
}

// GearCurrentValue of every row.
QList<int> gearValues(int type, int n)
{
    QList<int> values;
    for (const QJsonValue& value : gearField(type, n, "GearCurrentValue"))
        values << value.toInt();
    return values;
}

// A table of two rows: the mouse took the change, or refused it.
void addTakenAndRefusedRows()
{
    QTest::addColumn<bool>("taken");
    QTest::newRow("taken") << true;
    QTest::newRow("refused") << false;
}

using SettingCall = std::function<void(DCDataHandle&)>;
const QList<SettingCall>& settingCalls()
{
    static const QList<SettingCall> calls = {
        [](DCDataHandle& c) {
            c.slot_setCPIListValueOnMouse({800, 1600, 0, 0, 0, 0, 0});
        },
        [](DCDataHandle& c) { c.slot_ChangeUsbReportRate(2); },
        [](DCDataHandle& c) { c.slot_SetMouseColor(true, {0xFF}); },
        [](DCDataHandle& c) { c.slot_setMouseLightMode(false, 2); },
        [](DCDataHandle& c) { c.slot_MouseContinueLightDegree(false, 5); },
        [](DCDataHandle& c) { c.slot_MouseBreathSpeed(false, 1); },
        [](DCDataHandle& c) { c.slot_ChangeButtonToKey(7, 0x41, 1, 29); },
        [](DCDataHandle& c) { c.slot_WriteSingleMacro(7, "m.json"); },
        [](DCDataHandle& c) { c.slot_OLEDScreenpParameter(3); },
        [](DCDataHandle& c) { c.slot_SetOLEDScreenLightIntensity(80); },
    };
    return calls;
}
} // namespace

class TstDCDataHandle : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_appDir.reset(new TestAppDir);
        CurrentMouseType = 0;
        CurrentConfigObject.clear();
    }
    void cleanup()
    {
        CurrentMouseType = 0;
        m_appDir.reset();
    }

    void anOpenPushesEverythingInOrder()
    {
        FakeController c;
        c.answers.matchingConfig = 2;
        SignalLog log(&c);
        c.slot_OpenDevice(0x4130, 0x3F7C);
        const QStringList entries = log.entries();
        // The open's result, then what the mouse holds, in the order the
        // pages take it.
        static const QRegularExpression pageValue(
            QStringLiteral("^(result|version|config|cpi|rate|light|button|value) "));
        QCOMPARE(entries.filter(pageValue),
                 (QStringList{"result 1 11 0", "version 7", "config 2",
                              "cpi 400,800,1200,1600,2000,0,0", "rate 3", "light 2", "button 4 1",
                              "value 5 31 2 0"}));
        // The loading cover is shown once for the whole open and ended after
        // the last value; no warning.
        QCOMPARE(entries.count("show"), 1);
        QCOMPARE(entries.count("end"), 1);
        QVERIFY(entries.lastIndexOf("end") > entries.indexOf("value 5 31 2 0"));
        QVERIFY(entries.filter(QStringLiteral("warning")).isEmpty());
        // The usage statistics hear of the device before the result and of
        // the open's success at its end, whatever their wording.
        const int result = entries.indexOf("result 1 11 0");
        QVERIFY(entries.mid(0, result).filter(QRegularExpression("^GA ")).size() == 1);
        QVERIFY(entries.last().startsWith(QLatin1String("GA ")));
        QCOMPARE(c.openProductId(), USHORT(0x4130));
        QCOMPARE(CurrentMouseType.load(), 11);
        QCOMPARE(c.fake()->calls.mid(0, 4),
                 (QStringList{"SetPidVid", "OpenDevice", "GetProfileData", "TurnOldTxt"}));
    }

    void aWirelessOpenSaysSo()
    {
        FakeController c;
        SignalLog log(&c);
        c.slot_OpenDevice(0x180b, 0x3F7C);
        QCOMPARE(log.matching("result"), QStringList{"result 1 10 1"});
        QCOMPARE(log.matching("GA 设备插入"), QStringList{"GA 设备插入_无线kx860q"});
        QVERIFY(c.isWireless());
    }

    void idsThatAreNotOpened_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<QStringList>("signalsSeen");
        QTest::newRow("update mode") << 0x3000 << QStringList{};
        QTest::newRow("boot loader") << 0x1022 << QStringList{"result 0 0 0"};
        QTest::newRow("unknown") << 0x4131 << QStringList{"result 0 0 0"};
    }
    void idsThatAreNotOpened()
    {
        QFETCH(int, pid);
        FakeController c;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        SignalLog log(&c);
        c.slot_OpenDevice(USHORT(pid), 0x3F7C);
        QTEST(log.entries(), "signalsSeen");
        if (pid == 0x3000) { // nothing changes, not even the type
            QVERIFY(c.manager());
            QCOMPARE(CurrentMouseType.load(), 11);
        } else {
            QVERIFY(!c.manager());
            QCOMPARE(CurrentMouseType.load(), 0);
        }
    }

    void aManagerThatCannotOpen()
    {
        FakeController c;
        c.answers.open = false;
        SignalLog log(&c);
        c.slot_OpenDevice(0x1804, 0x3F7C);
        QCOMPARE(log.entries(), (QStringList{"GA 设备插入_无线kx860", "GA 打开设备失败_无线kx860",
                                             "result 0 11 1"}));
        QCOMPARE(c.openProductId(), USHORT(0));
    }

    void aMatchMakesThatConfigurationCurrent()
    {
        FakeController c;
        c.answers.matchingConfig = 3;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        QCOMPARE(c.configNumber(), 3);
        QVERIFY(CurrentConfigObject.belongsTo(11, 3));
        c.slot_setCPIListValueOnMouse({800, 1600, 0, 0, 0, 0, 0});
        QCOMPARE(gearEnables(11, 3), (QList<bool>{true, true, false, false, false, false, false}));
        // Configuration 1 was never touched: its file is created fresh by the reader.
        QCOMPARE(gearEnables(11, 1), (QList<bool>{true, true, true, true, true, true, true}));
    }

    // The gear file keeps the stages the mouse took, and the mouse's own
    // stages as they are reported; a change the mouse refused changes no file.
    void theGearFileKeepsWhatTheMouseTook()
    {
        FakeController c;
        c.answers.matchingConfig = 3;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        c.slot_setCPIListValueOnMouse({800, 1600, 0, 0, 0, 0, 0});
        QCOMPARE(gearValues(11, 3).mid(0, 2), (QList<int>{800, 1600}));
        QCOMPARE(c.markedConfiguration(), 3);
        c.destroyUselessThings();
        // A mouse that refuses every change.
        FakeController refusing;
        refusing.answers.matchingConfig = 3;
        refusing.answers.setting = false;
        refusing.slot_OpenDevice(0x4130, 0x3F7C);
        refusing.slot_setCPIListValueOnMouse({2400, 1600, 3200, 0, 0, 0, 0});
        QCOMPARE(gearValues(11, 3).mid(0, 3), (QList<int>{800, 1600, 1200}));
        QCOMPARE(gearEnables(11, 3), (QList<bool>{true, true, false, false, false, false, false}));
    }

    // The open manager holds the current configuration; the controller
    // answers its number, and with no device the one a device opens on.
    void theCurrentConfigurationIsTheOpenManagers()
    {
        FakeController c;
        QCOMPARE(c.configNumber(), 1);
        c.answers.matchingConfig = 3;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        QCOMPARE(c.manager()->configNumber(), 3);
        QCOMPARE(c.configNumber(), 3);
        c.destroyUselessThings();
        QCOMPARE(c.configNumber(), 1);
        // It comes back holding no stored configuration: until the question
        // is answered the stages' gear object is owned by none, and a change
        // goes into no gear file, neither that of the configuration the new
        // manager starts on nor that of the one before the unplug.
        c.answers.match = false;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        QCOMPARE(c.configNumber(), c.manager()->configNumber());
        QCOMPARE(c.configNumber(), 1);
        QCOMPARE(c.matchingConfiguration(), 0);
        QVERIFY(!CurrentConfigObject.belongsTo(11, 1));
        c.slot_setCPIListValueOnMouse({800, 1600, 0, 0, 0, 0, 0});
        QVERIFY(!QFile::exists(CpiSettingJsonPath(11, 1)));
        QCOMPARE(gearEnables(11, 3).count(true), 7);
    }

    void noMatchingConfiguration()
    {
        FakeController c;
        c.answers.match = false;
        SignalLog log(&c);
        c.slot_OpenDevice(0x4130, 0x3F7C);
        QCOMPARE(log.matching("warning"), QStringList{"warning 38"});
        // The page behind the question shows what the read found, before
        // the question comes.
        const QStringList entries = log.entries();
        QCOMPARE(log.matching("cpi"), QStringList{"cpi 400,800,1200,1600,2000,0,0"});
        QCOMPARE(log.matching("rate"), QStringList{"rate 3"});
        QCOMPARE(log.matching("light"), QStringList{"light 2"});
        QVERIFY(entries.indexOf("light 2") < entries.indexOf("warning 38"));
        // None is marked, and the pages' gear object belongs to none.
        QCOMPARE(log.matching("config "), QStringList{"config 0"});
        QVERIFY(!CurrentConfigObject.belongsTo(11, 1));
        QVERIFY(GearHandle::hasUsableGearData(CurrentConfigObject.object()));
        QVERIFY(!QFile::exists(CpiSettingJsonPath(11, 1)));
    }

    void aFailedProfileRead()
    {
        FakeController c;
        c.answers.profile = false;
        SignalLog log(&c);
        c.slot_OpenDevice(0x4130, 0x3F7C);
        QCOMPARE(
            log.entries().mid(1),
            (QStringList{"result 1 11 0", "show", "warning 32", "GA 读取或写入鼠标数据失败_kx860",
                         QStringLiteral("version %1").arg(DefaultVersionNumber(11)),
                         "GA 从鼠标读取数据_kx860", "end", "GA 打开设备成功_有线kx860"}));
    }

    void theFourthFailedReadOffersAnUpdate()
    {
        FakeController c;
        c.answers.profile = false;
        c.answers.countReadErrors = true;
        SignalLog log(&c);
        c.slot_OpenDevice(0x4122, 0x3F7C); // a KX810-family mouse counts its failed reads
        for (int i = 0; i < 2; ++i)
            c.slot_GetProfileFromMouse();
        QCOMPARE(log.count("warning 32"), 3);
        QVERIFY(log.matching("update").isEmpty());
        c.slot_GetProfileFromMouse();
        QCOMPARE(log.matching("update"), QStringList{"update 1 1 3 0"});
    }

    void aFamilyThatDoesNotCountNeverOffersAnUpdate()
    {
        FakeController c;
        c.answers.profile = false;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        SignalLog log(&c);
        for (int i = 0; i < 6; ++i)
            c.slot_GetProfileFromMouse();
        QVERIFY(log.matching("update").isEmpty());
    }

    void settingSlots_data()
    {
        QTest::addColumn<int>("call");
        QTest::addColumn<bool>("accepted");
        for (int i = 0; i < settingCalls().size(); ++i) {
            QTest::addRow("%d accepted", i) << i << true;
            QTest::addRow("%d refused", i) << i << false;
        }
    }
    void settingSlots()
    {
        QFETCH(int, call);
        QFETCH(bool, accepted);
        FakeController c;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        c.fake()->answers().setting = accepted;
        SignalLog log(&c);
        settingCalls().at(call)(c);
        // Refused: the pages go back to what the mouse holds (as last read:
        // the fake's mirror answers no more), the buttons too, then the
        // warning.
        const QStringList pageBack{"cpi 400,800,1200,1600,2000,0,0", "rate 3", "light 2",
                                   "button 4 1", "value 5 31 2 0"};
        const QStringList expected =
            accepted ? QStringList{"show", "end"}
                     : QStringList{"show"} + pageBack +
                           QStringList{"warning 32", "GA 读取或写入鼠标数据失败_kx860", "end"};
        QCOMPARE(log.entries(), expected);
    }

    void settingsWithoutADeviceAreDropped()
    {
        FakeController c;
        SignalLog log(&c);
        for (const SettingCall& call : settingCalls())
            call(c);
        c.slot_LoadLocalConfigFileAndWriteIntoMouse(2);
        c.slot_ResetConfigToOriginal();
        c.slot_GetBatteryPower();
        QVERIFY(log.entries().isEmpty());
    }

    void theMacroListWarning_data()
    {
        QTest::addColumn<bool>("written");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("written") << true << QStringList{"show", "warning 37", "end"};
        // A list the mouse did not take whole warns, and the pages (the
        // left button's list with them) go back to what the mouse holds.
        QTest::newRow("not written")
            << false
            << QStringList{"show",       "cpi 400,800,1200,1600,2000,0,0",
                           "rate 3",     "light 2",
                           "button 4 1", "value 5 31 2 0",
                           "warning 32", "GA 读取或写入鼠标数据失败_kx860",
                           "end"};
    }
    void theMacroListWarning()
    {
        QFETCH(bool, written);
        FakeController c;
        c.answers.macroList = written;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        SignalLog log(&c);
        c.slot_WriteListMacro({"a.json", "b.json"});
        QTEST(log.entries(), "expected");
    }

    void loadingAConfiguration_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<bool>("picture");
        QTest::newRow("screen, uploaded picture") << 0x4130 << 8 << true;
        QTest::newRow("screen, built-in picture") << 0x4130 << 7 << false;
        QTest::newRow("no screen") << 0x4139 << 8 << false;
    }
    void loadingAConfiguration()
    {
        QFETCH(int, pid);
        QFETCH(int, behaviour);
        FakeController c;
        c.answers.screenBehaviour = behaviour;
        c.slot_OpenDevice(USHORT(pid), 0x3F7C);
        c.fake()->calls.clear();
        c.slot_LoadLocalConfigFileAndWriteIntoMouse(2);
        QCOMPARE(c.configNumber(), 2);
        QVERIFY(CurrentConfigObject.belongsTo(CurrentMouseType, 2));
        QVERIFY(QFile::exists(CpiSettingJsonPath(CurrentMouseType, 2)));
        QStringList expected{"SetConfigureNumber 2", "LoadConfig 2"};
        if (QTest::currentDataTag() == QByteArray("screen, uploaded picture"))
            expected << "WriteImage 2";
        QCOMPARE(c.fake()->calls, expected);

        c.fake()->calls.clear();
        c.slot_LoadOnlyLocalMouseConfigFileAndWriteIntoMouse(4);
        QCOMPARE(c.fake()->calls.mid(0, 2),
                 (QStringList{"SetConfigureNumber 4", "LoadOnlyConfig 4"}));
    }

    void aFailedLoadWarns()
    {
        FakeController c;
        c.answers.load = false;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        SignalLog log(&c);
        c.slot_LoadLocalConfigFileAndWriteIntoMouse(5);
        QCOMPARE(log.matching("warning"), QStringList{"warning 32"});
        QVERIFY(log.matching("cpi").isEmpty());
    }

    // The link of a button to the macro files it plays is recorded once the
    // mouse took the button's new function; a refused write leaves the link
    // of what the mouse still plays.
    void theMacroLinksFollowWhatTheMouseTook_data()
    {
        addTakenAndRefusedRows();
    }
    void theMacroLinksFollowWhatTheMouseTook()
    {
        QFETCH(bool, taken);
        FakeController c;
        c.answers.matchingConfig = 2;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        c.fake()->answers().setting = taken;
        c.fake()->answers().macroList = taken;
        const QString before = MacroFilesDir() + QStringLiteral("/Group/before.json");
        const QString chosen = MacroFilesDir() + QStringLiteral("/Group/chosen.json");
        QVERIFY(MacroAssignments::setMacros(11, 2, 7, {before}));
        QVERIFY(MacroAssignments::setMacros(11, 2, 4, {before}));

        c.slot_WriteSingleMacro(7, chosen);
        QCOMPARE(MacroAssignments::macrosOf(11, 2, 7), QStringList{taken ? chosen : before});
        c.slot_WriteListMacro({chosen, before});
        QCOMPARE(MacroAssignments::macrosOf(11, 2, 4),
                 taken ? (QStringList{chosen, before}) : QStringList{before});
        c.slot_ChangeButtonToKey(7, 0, 0, 0);
        QCOMPARE(MacroAssignments::macrosOf(11, 2, 7).isEmpty(), taken);
        // Another configuration's links are not touched.
        QVERIFY(MacroAssignments::macrosOf(11, 1, 7).isEmpty());
    }

    // A change that would leave the mouse without a left click is refused
    // with its own warning: the mouse took nothing, so no link changes, and
    // neither the read/write warning nor the list's announcement comes.
    void keepingTheOnlyLeftClickRecordsNoLink()
    {
        FakeController c;
        c.answers.matchingConfig = 2;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        c.fake()->answers().macroList = true;
        c.fake()->answers().keepsOnlyLeftClick = true;
        const QString before = MacroFilesDir() + QStringLiteral("/Group/before.json");
        const QString chosen = MacroFilesDir() + QStringLiteral("/Group/chosen.json");
        QVERIFY(MacroAssignments::setMacros(11, 2, 4, {before, chosen}));
        SignalLog log(&c);
        c.slot_WriteSingleMacro(4, chosen);
        c.slot_WriteListMacro({chosen, before});
        c.slot_ChangeButtonToKey(4, 'A', 0, 29);
        QCOMPARE(MacroAssignments::macrosOf(11, 2, 4), (QStringList{before, chosen}));
        const QString kept = QStringLiteral("warning %1").arg(int(Warning::OnlyLeftButton));
        QCOMPARE(log.matching("warning"), (QStringList{kept, kept, kept}));
    }

    // While the mouse matches no stored configuration, a new function the
    // mouse took goes into no configuration's links: the one current before
    // is not what the mouse holds.
    void whileNoConfigurationMatchesNoMacroLinkIsRecorded()
    {
        FakeController c;
        c.answers.matchingConfig = 2;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        c.fake()->answers().match = false;
        SignalLog log(&c);
        c.slot_GetProfileFromMouse();
        QCOMPARE(log.matching("config "), QStringList{"config 0"});
        QCOMPARE(c.matchingConfiguration(), 0);
        const QString before = MacroFilesDir() + QStringLiteral("/Group/before.json");
        const QString chosen = MacroFilesDir() + QStringLiteral("/Group/chosen.json");
        QVERIFY(MacroAssignments::setMacros(11, 2, 7, {before}));
        c.slot_WriteSingleMacro(7, chosen);
        c.slot_WriteListMacro({chosen});
        c.slot_ChangeButtonToKey(4, 0, 0, 0);
        QCOMPARE(MacroAssignments::macrosOf(11, 2, 7), QStringList{before});
        for (int n = 1; n <= 5; ++n) {
            QVERIFY(MacroAssignments::macrosOf(11, n, 4).isEmpty() || n == 2);
            if (n != 2)
                QVERIFY(MacroAssignments::macrosOf(11, n, 7).isEmpty());
        }
    }

    void aFailedResetTouchesNoFile()
    {
        FakeController c;
        c.answers.load = false;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        c.fake()->calls.clear();
        m_appDir->writeFile(QString(currentPicturePath(11, "2")).mid(m_appDir->path().size() + 1),
                            "picture");
        m_appDir->writeFile(QStringLiteral("keysetting/HighestFunction.ini"),
                            "[Button1]\nstate=1\n");
        const QString macro = MacroFilesDir() + QStringLiteral("/PlayerCustom/Macro1.json");
        QVERIFY(MacroAssignments::setMacros(11, 2, 4, {macro}));
        c.slot_ResetConfigToOriginal();
        QCOMPARE(c.fake()->calls, QStringList{"LoadConfig 0"});
        QVERIFY(QFile::exists(currentPicturePath(11, "2")));
        // The mouse still plays its macros and keeps its functions.
        QCOMPARE(MacroAssignments::macrosOf(11, 2, 4), QStringList{macro});
        QVERIFY(QFile::exists(highestFunctionIniPath()));
    }

    void aResetRewritesEveryConfiguration()
    {
        FakeController c;
        c.answers.matchingConfig = 2;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        c.slot_setCPIListValueOnMouse({800, 0, 0, 0, 0, 0, 0});
        const QString picture = currentPicturePath(11, "2");
        m_appDir->writeFile(picture.mid(m_appDir->path().size() + 1), "picture");
        m_appDir->writeFile(QStringLiteral("keysetting/HighestFunction.ini"),
                            "[Button1]\nstate=1\n");
        QVERIFY(MacroAssignments::setMacros(
            11, 2, 4, {MacroFilesDir() + QStringLiteral("/PlayerCustom/Macro1.json")}));
        c.fake()->calls.clear();
        SignalLog log(&c);
        c.slot_ResetConfigToOriginal();
        // No button of the factory's configuration plays a macro or keeps a
        // function of its own.
        QVERIFY(MacroAssignments::macrosOf(11, 2, 4).isEmpty());
        QVERIFY(!QFile::exists(highestFunctionIniPath()));
        QCOMPARE(c.fake()->calls.mid(0, 6),
                 (QStringList{"LoadConfig 0", "SaveConfig 1", "SaveConfig 2", "SaveConfig 3",
                              "SaveConfig 4", "SaveConfig 5"}));
        QCOMPARE(log.entries().first(), QString("GA 恢复出厂设置"));
        QVERIFY(!QFile::exists(picture));
        for (int n = 1; n <= 5; ++n)
            QCOMPARE(gearEnables(11, n).count(true), 7);
        // The gear object is still the current configuration's.
        QVERIFY(CurrentConfigObject.belongsTo(11, 2));
    }

    // A factory reset while the mouse held none of the configurations (the
    // question left unanswered): each now equals the mouse, and the current
    // one is marked again, its gear file the pages' own.
    void aResetMarksTheCurrentConfigurationAgain()
    {
        FakeController c;
        c.answers.matchingConfig = 2;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        c.fake()->answers().match = false;
        c.slot_GetProfileFromMouse();
        QCOMPARE(c.matchingConfiguration(), 0);
        SignalLog log(&c);
        c.slot_ResetConfigToOriginal();
        QCOMPARE(log.matching("config "), QStringList{"config 2"});
        QCOMPARE(c.matchingConfiguration(), 2);
        QVERIFY(CurrentConfigObject.belongsTo(11, 2));
    }

    void savingToConfigurationOne()
    {
        FakeController c;
        c.answers.matchingConfig = 4;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        c.fake()->calls.clear();
        QSignalSpy current(&c, &DCDataHandle::sig_SetCurrentConfigure);
        c.slot_SaveProfileToConfig1();
        QCOMPARE(c.fake()->calls,
                 (QStringList{"SetConfigureNumber 1", "SaveConfig 1", "WriteProfile"}));
        // The mouse's settings are configuration 1 now, and it is current:
        // the window marks it, later changes go to it.
        QCOMPARE(c.configNumber(), 1);
        QCOMPARE(current.count(), 1);
        QCOMPARE(current.at(0).at(0).toInt(), 1);
    }

    // Keep on the question, with configuration 1's file not written: nothing
    // is kept, the user is told, and no configuration is marked (the mouse
    // still holds none of them), changes going into none meanwhile.
    void aKeepThatWasNotStoredMarksNothing()
    {
        FakeController c;
        c.answers.match = false;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        c.fake()->answers().store = false;
        SignalLog log(&c);
        c.slot_SaveProfileToConfig1();
        QVERIFY(log.matching("warning").contains(QStringLiteral("warning 32")));
        QCOMPARE(log.matching("config "), QStringList{"config 0"});
        QCOMPARE(c.matchingConfiguration(), 0);
    }

    void formerFiles()
    {
        FakeController c;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        c.fake()->calls.clear();
        SignalLog log(&c);
        c.slot_TurnNewFileToOldFile();
        c.slot_removeOldTxtFile();
        c.turnOldTxtFileToNewJsonFile();
        QCOMPARE(c.fake()->calls, (QStringList{"TurnNewToOld", "removeOldTxt", "TurnOldTxt"}));
        QCOMPARE(log.entries(), QStringList{"upload"});
    }

    void battery_data()
    {
        QTest::addColumn<int>("pid");
        QTest::addColumn<bool>("readOk");
        QTest::addColumn<int>("value");
        QTest::addColumn<QStringList>("shown");
        const QStringList none;
        QTest::newRow("wired: never asked") << 0x4130 << true << 60 << none;
        QTest::newRow("receiver, filtered") << 0x1804 << true << 60 << QStringList{"battery 60"};
        // The first failure says that the mouse does not answer, once.
        QTest::newRow("failed read")
            << 0x1804 << false << 60
            << QStringList{"battery 103", "warning 32", "GA 读取或写入鼠标数据失败_kx860",
                           "battery 103", "battery 103"};
        QTest::newRow("type 10 unfiltered")
            << 0x180b << true << 42 << QStringList{"battery 42", "battery 42", "battery 42"};
    }
    void battery()
    {
        QFETCH(int, pid);
        FakeController c;
        QFETCH(bool, readOk);
        QFETCH(int, value);
        c.answers.battery = readOk;
        c.answers.batteryValue = DWORD(value);
        c.slot_OpenDevice(USHORT(pid), 0x3F7C);
        SignalLog log(&c);
        for (int i = 0; i < 3; ++i)
            c.slot_GetBatteryPower();
        QTEST(log.entries(), "shown");
    }

    // The battery read is how a wireless mouse switched off is noticed: its
    // first failed read warns, the next ones do not, an answer again takes
    // the notice away, and the next outage warns anew.
    void batteryOutagesWarnOnceEach()
    {
        FakeController c;
        c.slot_OpenDevice(0x1804, 0x3F7C);
        SignalLog log(&c);
        const auto poll = [&c](bool answers) {
            c.fake()->answers().battery = answers;
            c.slot_GetBatteryPower();
        };
        poll(false);
        poll(false);
        QCOMPARE(log.count("warning 32"), 1);
        QCOMPARE(log.count("removeReload"), 0);
        poll(true);
        poll(true);
        QCOMPARE(log.count("removeReload"), 1);
        poll(false);
        QCOMPARE(log.count("warning 32"), 2);
    }

    // A failed read or write has said it already: the battery reads that
    // fail after it add nothing, and their answer again does not take away
    // a notice they did not give.
    void aReadWriteWarningIsNotRepeatedByTheBatteryRead()
    {
        FakeController c;
        c.answers.profile = false; // the open's read fails: warning 32
        c.slot_OpenDevice(0x1804, 0x3F7C);
        SignalLog log(&c);
        c.fake()->answers().battery = false;
        c.slot_GetBatteryPower();
        c.slot_GetBatteryPower();
        QCOMPARE(log.count("warning 32"), 0);
        // It answers again (its profile too, read again): the open's notice
        // goes, once.
        c.fake()->answers().battery = true;
        c.fake()->answers().profile = true;
        c.slot_GetBatteryPower();
        c.slot_GetBatteryPower();
        QCOMPARE(log.count("removeReload"), 1);
        QCOMPARE(log.count("warning 32"), 0);
    }

    void droppingTheDevice()
    {
        FakeController c;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        SignalLog log(&c);
        c.setUpdateRunning(true);
        c.destroyUselessThings();
        QVERIFY(c.manager()); // kept while an update runs
        c.setUpdateRunning(false);
        c.destroyUselessThings();
        QVERIFY(!c.manager());
        QCOMPARE(c.openProductId(), USHORT(0));
        QCOMPARE(log.entries(), (QStringList{"removeReload", "removeReload"}));
        c.destroyUselessThings(); // nothing left to drop
        QCOMPARE(c.getOLEDScreenLightIntensity(), 0);
    }

    // After a change of the screen's brightness the screen dialog is told
    // what the mouse holds: the new value, or the one before where the
    // mouse refused it.
    void theScreenBrightnessShownIsTheMouses_data()
    {
        addTakenAndRefusedRows();
    }
    void theScreenBrightnessShownIsTheMouses()
    {
        QFETCH(bool, taken);
        FakeController c;
        c.slot_OpenDevice(0x4130, 0x3F7C);
        c.fake()->answers().setting = taken;
        QSignalSpy shown(&c, &DCDataHandle::sig_ScreenLightIntensity);
        c.slot_SetOLEDScreenLightIntensity(80);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.at(0).at(0).toInt(), taken ? 80 : 50);
    }

    void openingAgainUsesTheLastId()
    {
        FakeController c;
        c.slot_OpenDevice(0x180f, 0x3F7C);
        SignalLog log(&c);
        c.slot_OpenDeviceAgain();
        QCOMPARE(log.matching("result"), QStringList{"result 1 14 1"});
        QCOMPARE(c.openCount(), 2);
    }

    // The GUI thread's direct calls while the device thread opens, changes and
    // drops devices (a sanitizer build turns any unsafe access into a failure).
    void directCallsFromAnotherThread()
    {
        FakeController c;
        std::atomic<bool> stop{false};
        std::atomic<int> calls{0};
        QThread* gui = QThread::create([&] {
            while (!stop) {
                const int v = c.getOLEDScreenLightIntensity();
                QVERIFY(v == 0 || v == 50 || v == 80);
                c.turnOldTxtFileToNewJsonFile();
                (void)c.isUpdatingFirmware();
                ++calls;
            }
        });
        gui->start();
        // Until the other thread has run alongside: on a loaded machine it
        // may not start within 200 rounds.
        for (int i = 0; i < 200 || calls < 10; ++i) {
            c.slot_OpenDevice(i % 2 ? 0x4130 : 0x1804, 0x3F7C);
            c.slot_SetOLEDScreenLightIntensity(80);
            if (i % 3 == 0)
                c.destroyUselessThings();
        }
        stop = true;
        gui->wait();
        delete gui;
        QVERIFY(calls > 0);
        QCOMPARE(c.getOLEDScreenLightIntensity(), 80);
    }

private:
    std::unique_ptr<TestAppDir> m_appDir;
};

QTEST_GUILESS_MAIN(TstDCDataHandle)
#include "tst_dcdatahandle.moc"
