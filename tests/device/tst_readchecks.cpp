// What a value read from a mouse can be: the factory records pass, and each
// value a stale or garbled answer has been seen to carry fails.
#include "FactoryMouseData.h"
#include "Kx810CpiCodes.h"
#include "Kx810ReadCheck.h"
#include "Kx860ReadCheck.h"

#include <QtTest>
#include <cstring>
#include <functional>

namespace {
using V = MouseData_Vortane;

// The QZR07's factory record, every byte the factory does not set zero.
MouseData_Talvo factoryQzr07Record()
{
    MouseData_Talvo record;
    // Cleared first, so that no row's outcome depends on bytes the factory call leaves alone.
    std::memset(&record, 0, sizeof record);
    factoryMouseData_Talvo(11, record);
    return record;
}

// The two code bytes form one number counted in steps of 50 CPI: low 65 and high 1 give 256 + 65 =
// 321, and 321 x 50 = 16050.
int fiftyStepCpi(BYTE low, BYTE high)
{
    return Kx810CpiCodes::codesToCpi(Kx810CpiCodes::FiftyStep, low, high);
}

Kx810ReadCheck::CpiOfCodes cpiOfType(int type)
{
    // The type is captured by value, because the returned function is called after cpiOfType has
    // ended.
    return [type](BYTE low, BYTE high) {
        return Kx810CpiCodes::codesToCpi(Kx810CpiCodes::scaleOf(type), low, high);
    };
}
} // namespace

// Qt Test runs each slot without the _data suffix as a test, once for each row its _data partner
// adds. The tests share no state: each one that needs a record builds its own, so they can run
// alone or in any order.
class TstReadChecks : public QObject
{
    Q_OBJECT
private slots:
    void kx810FactoryRecordsPass_data()
    {
        QTest::addColumn<int>("type");
        for (int type : {2, 3, 4, 5, 6, 18})
            QTest::addRow("type %d", type) << type;
    }
    void kx810FactoryRecordsPass()
    {
        QFETCH(int, type);
        MouseData_Vortane record{};
        factoryMouseData_Vortane(type, record);
        // The type goes in twice, directly and through the decoder. Both must name the same model,
        // or the stages are decoded on another model's scale.
        QVERIFY(Kx810ReadCheck::isRecord(record, type, cpiOfType(type)));
    }

    // Each row names a byte offset in the record and the value put there.
    void kx810ValuesARecordCannotHold_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("value");
        QTest::newRow("report rate index 50") << int(V::ReportRate) << 50;
        QTest::newRow("report rate index 4") << int(V::ReportRate) << 4;
        QTest::newRow("current stage 7") << int(V::CurrentCpiStage) << 7;
        QTest::newRow("stage high byte 233 (CPI 2994000)") << int(V::CpiHigh) << 233;
        QTest::newRow("stage of 16050 CPI") << int(V::CpiHigh + 6) << 1;
        QTest::newRow("logo light code 7") << int(V::LogoLightMode) << 7;
        QTest::newRow("wheel light code 134") << int(V::WheelLightMode) << 134;
        QTest::newRow("screen behaviour 2") << int(V::ScreenBehaviour) << 2;
        QTest::newRow("stage copy of 2576000 CPI") << int(V::CpiHighCopy + 2) << 201;
        QTest::newRow("logo brightness 128") << int(V::LogoBrightness) << 128;
        QTest::newRow("wheel brightness 10") << int(V::WheelBrightness) << 10;
        QTest::newRow("logo breathing speed 10") << int(V::LogoBreathingSpeed) << 10;
        QTest::newRow("wheel breathing speed 200") << int(V::WheelBreathingSpeed) << 200;
        QTest::newRow("colour intrigue on the KX810") << int(V::WheelLightMode) << 133;
    }
    // Starts from type 3's factory record and spoils one value, so a refusal points to that value
    // and not to the rest of the record.
    void kx810ValuesARecordCannotHold()
    {
        QFETCH(int, offset);
        QFETCH(int, value);
        MouseData_Vortane record{};
        factoryMouseData_Vortane(3, record);
        // The cast keeps the low eight bits. Every value in the table is below 256, so none is
        // changed by it.
        record.bytes[offset] = BYTE(value);
        // This row needs both bytes of the seventh stage. A high byte of 1 alone adds 12800 to
        // whatever the factory's low byte gives, which need not be the 16050 the row is named for.
        if (offset == V::CpiHigh + 6)
            record.bytes[V::CpiLow + 6] = 65; // 12800 + 3250
        QVERIFY(!Kx810ReadCheck::isRecord(record, 3, fiftyStepCpi));
    }

    // A code a table has no row for reads back as CPI 0, a stage that is
    // off: the factory record types 2 and 13 share carries two such codes
    // for type 13 (table B), which a factory reset once wrote.
    void kx810TableCodesWithoutARowReadAsStageOff()
    {
        MouseData_Vortane record{};
        factoryMouseData_Vortane(2, record);
        QVERIFY(Kx810ReadCheck::isRecord(record, 2, cpiOfType(2)));
        record.bytes[V::CpiLow + 1] = 5; // table A has no code 5
        QVERIFY(Kx810ReadCheck::isRecord(record, 2, cpiOfType(2)));
        // Names table B outright instead of asking scaleOf for type 13's scale, so this part tests
        // the table and the check alone.
        const auto tableB = [](BYTE low, BYTE high) {
            return Kx810CpiCodes::codesToCpi(Kx810CpiCodes::TableB, low, high);
        };
        // The record is filled again without being cleared, so a byte that this call does not set
        // keeps what the steps above left in it.
        factoryMouseData_Vortane(13, record);
        // These two comparisons secure the premise: if table B gained a row for either code, the
        // final check would still pass but no longer show that a code without a row is accepted.
        QCOMPARE(tableB(record.bytes[V::CpiLow + 2], 0), 0); // 0x28
        QCOMPARE(tableB(record.bytes[V::CpiLow + 3], 0), 0); // 0x43
        QVERIFY(Kx810ReadCheck::isRecord(record, 13, tableB));
    }

    void kx860FactoryRecordsPass_data()
    {
        QTest::addColumn<int>("type");
        for (int type : {7, 8, 9, 10, 11, 12, 14})
            QTest::addRow("type %d", type) << type;
    }
    void kx860FactoryRecordsPass()
    {
        QFETCH(int, type);
        MouseData_Talvo record;
        std::memset(&record, 0, sizeof record);
        factoryMouseData_Talvo(type, record);
        QVERIFY(Kx860ReadCheck::isRecord(record, type));
    }

    // The field names are the keys of the if chain in the test. A name the chain does not know
    // falls to its last branch, the list macro count, so a new field needs a branch of its own.
    void kx860ValuesARecordCannotHold_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::newRow("report rate code 3") << "rate" << 3;
        QTest::newRow("report rate code 0") << "rate" << 0;
        // The record stores the index of the last stage, so the count is one more: 230 means 231
        // stages, and 255 plus one wraps to 0 in a byte.
        QTest::newRow("stage count 231") << "last" << 230;
        QTest::newRow("stage count 0") << "last" << 255;
        QTest::newRow("current stage past the table") << "current" << 7;
        // Stages are stored in steps of 50 CPI: 59880 x 50 = 2994000.
        QTest::newRow("stage of 2994000 CPI") << "stage" << 59880;
        QTest::newRow("four list macros") << "list" << 4;
        QTest::newRow("stage of 51200 CPI, above the model's 16000") << "stage" << 1024;
        // A stage past the count is checked as well: 32768 x 50 = 1638400.
        QTest::newRow("stage beyond the count of 1638400 CPI") << "beyond" << 32768;
        QTest::newRow("stage beyond the count of 16050 CPI") << "beyond" << 321;
        QTest::newRow("light mode 5 (the KX410 series' only)") << "mode" << 5;
        QTest::newRow("light mode 101") << "mode" << 101;
        QTest::newRow("breathing speed 5") << "speed" << 5;
        QTest::newRow("brightness 10") << "brightness" << 10;
        // Bit 24 is the first one above the three colour bytes.
        QTest::newRow("a colour of 25 bits") << "colour" << 0x01000000;
        QTest::newRow("a button code of no kind") << "button" << 0x21212121;
        QTest::newRow("a key no key table has") << "button" << 0x00FF0000;
        // The upper half holds the slot, counted from 0: 0x000B is 11, one past the last slot, 10.
        QTest::newRow("a macro slot past the eleven") << "button" << 0x000B0005;
        QTest::newRow("screen behaviour 5") << "screen" << 5;
    }
    void kx860ValuesARecordCannotHold()
    {
        QFETCH(QString, field);
        QFETCH(int, value);
        MouseData_Talvo record = factoryQzr07Record();
        TalvoSettingsBlock& s = record.settings;
        // Four stages with stage 2 current make a consistent start. The "stage" rows then change
        // index 1, within the count, and the "beyond" rows index 5, outside it.
        s.lastStageIndex = 3;
        s.lightWord[0] = 2;
        if (field == "rate")
            s.reportRateCode = DWORD(value);
        else if (field == "last")
            s.lastStageIndex = BYTE(value);
        else if (field == "current")
            s.lightWord[0] = BYTE(value);
        else if (field == "stage")
            s.cpiStages[1] = USHORT(value);
        else if (field == "beyond")
            s.cpiStages[5] = USHORT(value);
        else if (field == "mode")
            s.lightWord[1] = BYTE(value);
        else if (field == "speed")
            s.lightWord[2] = BYTE(value);
        else if (field == "brightness")
            s.lightWord[3] = BYTE(value);
        else if (field == "colour")
            s.ledColors[2] = COLORREF(value);
        else if (field == "button")
            record.buttonCodes[4] = DWORD(value);
        else if (field == "screen")
            s.screenWord[1] = BYTE(value);
        else
            s.functionWord[2] = BYTE(value);
        QVERIFY(!Kx860ReadCheck::isRecord(record, 11));
    }

    // What a CPI change that failed half-way leaves: a stage in use switched
    // off (the count written, the table not), the current stage above a
    // count written smaller. A read takes them, so the user can go on.
    void kx860StatesAHalfDoneCpiChangeLeavesPass_data()
    {
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("offStage");
        // The row names count stages from 0 and give the total as last + 1, so this one switches
        // off index 4 of five.
        QTest::newRow("stage 4 of 5 off") << 4 << 3 << 4;
        QTest::newRow("stage 1 of 4 off") << 3 << 3 << 1;
        QTest::newRow("current stage 3 of 2") << 1 << 3 << -1;
    }
    void kx860StatesAHalfDoneCpiChangeLeavesPass()
    {
        QFETCH(int, last);
        QFETCH(int, current);
        QFETCH(int, offStage);
        MouseData_Talvo record = factoryQzr07Record();
        TalvoSettingsBlock& s = record.settings;
        s.lastStageIndex = BYTE(last);
        s.lightWord[0] = BYTE(current);
        // A stored 0 means the stage is off; -1 in the table leaves all stages as they are.
        if (offStage >= 0)
            s.cpiStages[offStage] = 0;
        // A current stage of 3 with only two stages passes here, while 7 is refused above: the
        // current stage is held to the size of the table, not to the count.
        QVERIFY(Kx860ReadCheck::isRecord(record, 11));
    }

    // What a page can set passes: each model's CPI range at both ends, the
    // stages of its factory record beyond it, every light mode it offers,
    // a key with every modifier, a macro code of every slot.
    void kx860WhatThePagesWritePasses_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("cpi");
        QTest::newRow("type 11 at 50") << 11 << 50;
        QTest::newRow("type 11 at 16000") << 11 << 16000;
        QTest::newRow("type 10 at 5000") << 10 << 5000;
        QTest::newRow("type 10's factory 16000") << 10 << 16000;
        QTest::newRow("type 14 at 10000") << 14 << 10000;
        QTest::newRow("type 14's factory 59400") << 14 << 59400;
        QTest::newRow("type 9 at 5000") << 9 << 5000;
    }
    void kx860WhatThePagesWritePasses()
    {
        QFETCH(int, type);
        QFETCH(int, cpi);
        QVERIFY(Kx860ReadCheck::isStageCpi(type, DWORD(cpi)));
        QVERIFY(!Kx860ReadCheck::isStageCpi(11, 16050));
        // Type 10 takes 5000 and its factory's 16000 but not 5100, so a single upper limit per
        // model would not do.
        QVERIFY(!Kx860ReadCheck::isStageCpi(10, 5100));
        // From here on the row's type plays no part: the record is a QZR07's and is judged as type
        // 11.
        MouseData_Talvo record = factoryQzr07Record();
        for (int mode = 0; mode <= 4; ++mode) {
            record.settings.lightWord[1] = BYTE(mode);
            QVERIFY(Kx860ReadCheck::isRecord(record, 11));
        }
        // 0x04 is the USB HID usage of A, and 0x0F has four bits set, one for each modifier.
        record.buttonCodes[3] = 0x040F0002; // Ctrl+Shift+Alt+Win+A
        record.buttonCodes[4] = 0x000A0005; // macro slot 10
        QVERIFY(Kx860ReadCheck::isRecord(record, 11));
    }

    // A possible length is a 4-byte header plus 3 bytes an event: 4 + 2 x 3 = 10 fits, 11 leaves a
    // byte over. The two empty lengths, 0 and 0xFFFF, are accepted outside that rule.
    void kx860MacroLengths_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("possible");
        QTest::addColumn<bool>("empty");
        QTest::newRow("none") << 0 << true << true;
        QTest::newRow("erased") << 0xFFFF << true << true;
        QTest::newRow("header only") << 4 << true << false;
        QTest::newRow("two events") << 10 << true << false;
        QTest::newRow("longest") << 4093 << true << false;
        QTest::newRow("part of an event") << 11 << false << false;
        // 4 + 1364 x 3 is exactly 4096, so only the upper limit refuses this one; 4093, one event
        // less, is the longest taken.
        QTest::newRow("past the slot") << 4096 << false << false;
        QTest::newRow("shorter than a header") << 2 << false << false;
    }
    void kx860MacroLengths()
    {
        QFETCH(int, length);
        QTEST(Kx860ReadCheck::isMacroLength(length), "possible");
        QTEST(Kx860ReadCheck::isEmptyMacroLength(length), "empty");
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TstReadChecks)
#include "tst_readchecks.moc"
