#include "MouseModels.h"

#include <QtTest>

namespace {
using Test = bool (*)(int);
struct Capability
{
    const char* name;
    Test test;
    QSet<int> trueFor;
};
const QList<Capability>& capabilities()
{
    static const QList<Capability> list = {
        {"isTalvoMouse", isTalvoMouse, {7, 8, 9, 10, 11, 12, 14}},
        {"isKX410Series", isKX410Series, {4, 6, 18}},
        {"isKX560Series", isKX560Series, {7, 8, 12}},
        {"isKX860Series", isKX860Series, {9, 10, 11, 14}},
        {"isKX860WithScreen", isKX860WithScreen, {10, 11}},
        {"hasOledScreen", hasOledScreen, {3, 10, 11}},
        {"hasOnlyLogoLight", hasOnlyLogoLight, {7, 8, 9, 10, 11, 12, 14, 15, 16}},
        {"isKX810", isKX810, {3}},
    };
    return list;
}
} // namespace

class TstMouseModels : public QObject
{
    Q_OBJECT
private slots:
    void capabilityMatrix()
    {
        for (const Capability& c : capabilities())
            for (int type = -1; type <= 20; ++type)
                QVERIFY2(c.test(type) == c.trueFor.contains(type),
                         qPrintable(QStringLiteral("%1(%2)").arg(c.name).arg(type)));
        for (int type = -1; type <= 20; ++type)
            QCOMPARE(isOneKindStepCpiModel(type), type != 14);
        QVERIFY(isOneKindStepCpiModel(99));
    }

    void defaultStageAndBatteryFilter()
    {
        for (int type : {0, 2, 3, 7, 8, 9, 10, 11, 13, 14, 99})
            QCOMPARE(defaultCpiGear(type), 3);
        QCOMPARE(defaultCpiGear(12), 2);
        QVERIFY(skipBatteryFilter(10, 0));
        QVERIFY(skipBatteryFilter(14, 0));
        QVERIFY(!skipBatteryFilter(11, 29));
        QVERIFY(skipBatteryFilter(11, 30));
        QVERIFY(!skipBatteryFilter(3, 99));
    }

    void wirelessProductIds_data()
    {
        QTest::addColumn<quint32>("pid");
        QTest::addColumn<bool>("wireless");
        for (quint32 pid : {0x1804u, 0x180Au, 0x180Bu, 0x180Cu, 0x180Du, 0x180Fu, 0x4133u})
            QTest::addRow("0x%x", pid) << pid << true;
        QTest::newRow("0x180E") << 0x180Eu << false;
        QTest::newRow("wired product") << 0x4130u << false;
        QTest::newRow("high bits ignored") << 0xABCD1804u << true;
    }
    void wirelessProductIds()
    {
        QFETCH(quint32, pid);
        QFETCH(bool, wireless);
        QCOMPARE(isWirelessPid(pid), wireless);
    }

    void defaultGearCpiTable_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("stages");
        const QList<int> flat{200, 200, 200, 200, 200, 200, 200};
        QTest::newRow("11") << 11 << QList<int>{800, 1000, 1500, 2000, 3000, 8000, 16000};
        QTest::newRow("3") << 3 << QList<int>{800, 1000, 1500, 2000, 3000, 8000, 16000};
        QTest::newRow("18") << 18 << QList<int>{400, 800, 1200, 1600, 2000, 2400, 3000};
        QTest::newRow("2") << 2 << QList<int>{800, 1200, 1800, 3000, 6200, 200, 200};
        QTest::newRow("5") << 5 << QList<int>{500, 800, 1600, 2000, 2500, 200, 200};
        QTest::newRow("12") << 12 << QList<int>{1000, 1500, 2000, 3000, 5000, 200, 200};
        QTest::newRow("13") << 13 << QList<int>{400, 800, 1200, 2000, 2500, 200, 200};
        QTest::newRow("14") << 14 << QList<int>{800, 1000, 1500, 2000, 3000, 4000, 5000};
        QTest::newRow("16") << 16 << QList<int>{1000, 1500, 2000, 3000, 5000, 200, 200};
        QTest::newRow("9") << 9 << flat;
        QTest::newRow("17") << 17 << flat;
        QTest::newRow("99") << 99 << flat;
    }
    void defaultGearCpiTable()
    {
        QFETCH(int, type);
        QFETCH(QList<int>, stages);
        for (int stage = 0; stage < 7; ++stage)
            QCOMPARE(int(defaultGearCpi(type, stage)), stages.at(stage));
        QCOMPARE(int(defaultGearCpi(type, 7)), 200);
        QCOMPARE(int(defaultGearCpi(type, -1)), 200);
    }

    void cpiLimits_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("oneStep");
        QTest::addColumn<QList<int>>("twoStep");
        const QList<int> oneDefault{200, 2500, 5000, 100};
        const QList<int> twoDefault{250, 2000, 4000, 250, 2000, 2000};
        QTest::newRow("11") << 11 << QList<int>{50, 8000, 16000, 50} << twoDefault;
        QTest::newRow("5") << 5 << QList<int>{50, 8000, 16000, 50} << twoDefault;
        QTest::newRow("13") << 13 << QList<int>{200, 3000, 6200, 100} << twoDefault;
        QTest::newRow("18") << 18 << QList<int>{200, 3000, 6200, 100} << twoDefault;
        for (int type : {7, 8, 9, 10, 12})
            QTest::addRow("%d", type) << type << oneDefault << twoDefault;
        QTest::newRow("14") << 14 << oneDefault << QList<int>{200, 5000, 10000, 100, 200, 5000};
        QTest::newRow("16") << 16 << oneDefault << QList<int>{200, 5000, 10000, 100, 200, 5000};
        QTest::newRow("15") << 15 << oneDefault << QList<int>{200, 6200, 12400, 100, 200, 6200};
    }
    void cpiLimits()
    {
        QFETCH(int, type);
        QFETCH(QList<int>, oneStep);
        QFETCH(QList<int>, twoStep);
        int a, b, c, d, e, f;
        getOneKindStepCpiLimits(type, a, b, c, d);
        QCOMPARE((QList<int>{a, b, c, d}), oneStep);
        getTwoKindStepCpiLimits(type, a, b, c, d, e, f);
        QCOMPARE((QList<int>{a, b, c, d, e, f}), twoStep);
    }

    void defaultVersionNumbers()
    {
        const QMap<int, int> expected = {{2, 8},  {3, 10}, {4, 4},  {5, 3},   {6, 4},   {7, 5},
                                         {8, 5},  {9, 5},  {10, 5}, {11, 32}, {12, 13}, {13, 2},
                                         {14, 1}, {15, 1}, {16, 1}, {17, 1},  {18, 4}};
        for (int type = -5; type <= 30; ++type)
            QCOMPARE(DefaultVersionNumber(type), expected.value(type, 1));
    }
};

QTEST_GUILESS_MAIN(TstMouseModels)
#include "tst_mousemodels.moc"
