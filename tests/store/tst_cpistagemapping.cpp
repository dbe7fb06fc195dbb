// Which page row shows which device stage, from the gear file's rows.
#include "CpiStageMapping.h"

#include <QJsonArray>
#include <QtTest>

namespace {
using Rows = QList<int>;
using Enables = QList<bool>;

// At most seven flags are copied, so a longer list never indexes past the rows. With a shorter
// list the other flags, like all the values, stay as a new GearRows has them.
GearRows gear(bool variable, const Enables& enables)
{
    GearRows rows;
    rows.gearVariable = variable;
    for (int i = 0; i < enables.size() && i < 7; ++i)
        rows.enabled[size_t(i)] = enables.at(i);
    return rows;
}

// Copies the row of each stage into a QList that QCOMPARE can check against the expected column.
// -1 stands for a stage without a row.
Rows rowsOf(const StageMapping& mapping)
{
    Rows rows;
    for (int row : mapping.rowOfStage)
        rows << row;
    return rows;
}
} // namespace

class TstCpiStageMapping : public QObject
{
    Q_OBJECT
private slots:
    // "rows" is indexed by stage and "page" by row. In the first case stage 1 (1600) goes to row
    // 2, so rows[1] is 2, page[2] is 1600 and page[1], the row that is off, stays 0.
    void mapping_data()
    {
        QTest::addColumn<bool>("variable");
        QTest::addColumn<Enables>("enables");
        QTest::addColumn<QList<DWORD>>("device");
        QTest::addColumn<int>("visible");
        QTest::addColumn<Rows>("rows");
        QTest::addColumn<QList<DWORD>>("page");
        QTest::addColumn<Rows>("toEnable");

        const bool T = true, F = false;
        QTest::newRow("enabled rows take the stages in order")
            << T << Enables{T, F, T, T, F, F, F} << QList<DWORD>{800, 1600, 3200, 0, 0, 0, 0} << 7
            << Rows{0, 2, 3, -1, -1, -1, -1} << QList<DWORD>{800, 0, 1600, 3200, 0, 0, 0} << Rows{};
        // Flags and stages are those of the case above, only the variable flag differs. Row 1 is
        // off and still takes 1600, and the zero stages keep their rows instead of getting -1.
        QTest::newRow("fixed slots: stage number is the row")
            << F << Enables{T, F, T, T, F, F, F} << QList<DWORD>{800, 1600, 3200, 0, 0, 0, 0} << 7
            << Rows{0, 1, 2, 3, 4, 5, 6} << QList<DWORD>{800, 1600, 3200, 0, 0, 0, 0} << Rows{};
        // Fewer rows on than stages: no two stages share row 0; the next
        // free rows take the rest and are to be switched on.
        QTest::newRow("collapse: one row on, three stages")
            << T << Enables{T, F, F, F, F, F, F} << QList<DWORD>{800, 1600, 3200, 0, 0, 0, 0} << 7
            << Rows{0, 1, 2, -1, -1, -1, -1} << QList<DWORD>{800, 1600, 3200, 0, 0, 0, 0}
            << Rows{1, 2};
        // With no enabled row to start from, the stages fill the page from row 0 and both rows
        // have to be switched on.
        QTest::newRow("collapse: no rows on")
            << T << Enables{F, F, F, F, F, F, F} << QList<DWORD>{400, 800, 0, 0, 0, 0, 0} << 7
            << Rows{0, 1, -1, -1, -1, -1, -1} << QList<DWORD>{400, 800, 0, 0, 0, 0, 0}
            << Rows{0, 1};
        // The one enabled row goes to the last stage, not the first: 400 and 800 take the free
        // rows 0 and 1, 1600 takes row 3. Rows rise with the stage number, so the page keeps the
        // device's order.
        QTest::newRow("collapse: order kept around an enabled row")
            << T << Enables{F, F, F, T, F, F, F} << QList<DWORD>{400, 800, 1600, 0, 0, 0, 0} << 7
            << Rows{0, 1, 3, -1, -1, -1, -1} << QList<DWORD>{400, 800, 0, 1600, 0, 0, 0}
            << Rows{0, 1};
        // Five-row models: the hidden rows 5 and 6 are the last resort.
        QTest::newRow("five rows: visible rows before hidden ones")
            << T << Enables{T, F, T, T, T, T, T} << QList<DWORD>{400, 800, 1600, 3200, 6400, 0, 0}
            << 5 << Rows{0, 1, 2, 3, 4, -1, -1} << QList<DWORD>{400, 800, 1600, 3200, 6400, 0, 0}
            << Rows{1};
        // The five visible rows are on and taken, so the sixth stage, 7000, goes to hidden row 5,
        // which must be switched on. Row 6 stays unused.
        QTest::newRow("five rows: six stages use a hidden row")
            << T << Enables{T, T, T, T, T, F, F}
            << QList<DWORD>{400, 800, 1600, 3200, 6400, 7000, 0} << 5 << Rows{0, 1, 2, 3, 4, 5, -1}
            << QList<DWORD>{400, 800, 1600, 3200, 6400, 7000, 0} << Rows{5};
        QTest::newRow("all seven stages")
            << T << Enables{T, T, T, T, T, T, T} << QList<DWORD>{100, 200, 300, 400, 500, 600, 700}
            << 7 << Rows{0, 1, 2, 3, 4, 5, 6} << QList<DWORD>{100, 200, 300, 400, 500, 600, 700}
            << Rows{};
        // Short, empty and long lists are handled entry by entry.
        QTest::newRow("short list")
            << T << Enables{T, T, T, T, T, T, T} << QList<DWORD>{800, 1600} << 7
            << Rows{0, 1, -1, -1, -1, -1, -1} << QList<DWORD>{800, 1600, 0, 0, 0, 0, 0} << Rows{};
        // Even without a stage the page list has seven entries, all 0.
        QTest::newRow("empty list")
            << T << Enables{T, T, T, T, T, T, T} << QList<DWORD>{} << 7
            << Rows{-1, -1, -1, -1, -1, -1, -1} << QList<DWORD>{0, 0, 0, 0, 0, 0, 0} << Rows{};
        // A fixed slot needs an entry in the device list: stages 1 to 6 are absent here and get
        // -1, while the zero entries of a full list keep their rows.
        QTest::newRow("fixed short list")
            << F << Enables{} << QList<DWORD>{800} << 5 << Rows{0, -1, -1, -1, -1, -1, -1}
            << QList<DWORD>{800, 0, 0, 0, 0, 0, 0} << Rows{};
        // The eighth and ninth entries are dropped, and both results stay seven long.
        QTest::newRow("long list")
            << F << Enables{} << QList<DWORD>{1, 2, 3, 4, 5, 6, 7, 8, 9} << 7
            << Rows{0, 1, 2, 3, 4, 5, 6} << QList<DWORD>{1, 2, 3, 4, 5, 6, 7} << Rows{};
    }
    void mapping()
    {
        QFETCH(bool, variable);
        QFETCH(Enables, enables);
        QFETCH(QList<DWORD>, device);
        QFETCH(int, visible);
        QFETCH(Rows, rows);
        QFETCH(QList<DWORD>, page);
        QFETCH(Rows, toEnable);

        // The page list is built from this mapping and the same device list, so the second check
        // also covers how the two are combined.
        const StageMapping mapping =
            mapDeviceStagesToRows(gear(variable, enables), device, visible);
        QCOMPARE(rowsOf(mapping), rows);
        QCOMPARE(pageCpiList(mapping, device), page);
        QCOMPARE(mapping.rowsToEnable.toList(), toEnable);
    }

    void gearRowsOfAnyShape()
    {
        // Two of seven rows are present, and the second has no GearCurrentValue.
        const QJsonObject full{
            {"GearVariable", true},
            {"GearData", QJsonArray{QJsonObject{{"GearCurrentValue", 800}, {"GearEnable", true}},
                                    QJsonObject{{"GearEnable", false}}}}};
        const GearRows rows = gearRowsOf(full);
        QCOMPARE(rows.gearVariable, true);
        QCOMPARE(rows.values[0], 800);
        QCOMPARE(rows.enabled[0], true);
        QCOMPARE(rows.enabled[1], false);
        // The missing rows 2..6 read as off, no value.
        QCOMPARE(rows.enabled[6], false);
        QCOMPARE(rows.values[6], 0);

        const GearRows empty = gearRowsOf(QJsonObject());
        QCOMPARE(empty.gearVariable, false);
        QCOMPARE(empty.enabled[0], false);
        // A number in place of the array reads like a missing one: no rows, value 0.
        const GearRows wrong = gearRowsOf(QJsonObject{{"GearData", 5}});
        QCOMPARE(wrong.values[0], 0);
    }
};

QTEST_GUILESS_MAIN(TstCpiStageMapping)
#include "tst_cpistagemapping.moc"
