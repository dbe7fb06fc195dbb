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
    std::memset(&record, 0, sizeof record);
    factoryMouseData_Talvo(11, record);
    return record;
}

int fiftyStepCpi(BYTE low, BYTE high)
{
    return Kx810CpiCodes::codesToCpi(Kx810CpiCodes::FiftyStep, low, high);
}

Kx810ReadCheck::CpiOfCodes cpiOfType(int type)
{
    return [type](BYTE low, BYTE high) {
        return Kx810CpiCodes::codesToCpi(Kx810CpiCodes::scaleOf(type), low, high);
    };
}
} // namespace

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
        QVERIFY(Kx810ReadCheck::isRecord(record, type, cpiOfType(type)));
    }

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
    }
    void kx810ValuesARecordCannotHold()
    {
        QFETCH(int, offset);
        QFETCH(int, value);
        MouseData_Vortane record{};
        factoryMouseData_Vortane(3, record);
        record.bytes[offset] = BYTE(value);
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
        const auto tableB = [](BYTE low, BYTE high) {
            return Kx810CpiCodes::codesToCpi(Kx810CpiCodes::TableB, low, high);
        };
        factoryMouseData_Vortane(13, record);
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

    void kx860ValuesARecordCannotHold_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("value");
        QTest::newRow("report rate code 3") << "rate" << 3;
        QTest::newRow("report rate code 0") << "rate" << 0;
        QTest::newRow("stage count 231") << "last" << 230;
        QTest::newRow("stage count 0") << "last" << 255;
        QTest::newRow("current stage past the table") << "current" << 7;
        QTest::newRow("stage of 2994000 CPI") << "stage" << 59880;
        QTest::newRow("four list macros") << "list" << 4;
    }
    void kx860ValuesARecordCannotHold()
    {
        QFETCH(QString, field);
        QFETCH(int, value);
        MouseData_Talvo record = factoryQzr07Record();
        TalvoSettingsBlock& s = record.settings;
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
        if (offStage >= 0)
            s.cpiStages[offStage] = 0;
        QVERIFY(Kx860ReadCheck::isRecord(record, 11));
    }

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

QTEST_GUILESS_MAIN(TstReadChecks)
#include "tst_readchecks.moc"
