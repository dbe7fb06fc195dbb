// The per-family layout tables of the main settings page: which keys each
// family shows and where, marker places and numbers, the CPI section.
#include "MainPageLayouts.h"

#include <QtTest>

namespace {
// Collects the keys that have a button place in the family, treating a false result of
// keyButtonPosition as a key that is not shown. The scan runs upwards, so expected lists must be
// written in ascending order.
QList<int> shownKeys(PageLayoutFamily family)
{
    QList<int> keys;
    for (int key = FirstMouseButton; key <= LastMouseButton; ++key) {
        if (keyButtonPosition(family, key))
            keys << key;
    }
    return keys;
}
} // namespace

// addColumn and QFETCH carry values inside a QVariant, which needs both enum types declared as
// metatypes.
Q_DECLARE_METATYPE(PageLayoutFamily)
Q_DECLARE_METATYPE(CpiRowLayout)

class TstMainPageLayouts : public QObject
{
    Q_OBJECT
private slots:
    void familiesOfTypes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<PageLayoutFamily>("family");
        // Types 2 to 18 each stand in exactly one list. The None entry tries the values just
        // outside that range, 1 and 19, and some further off.
        const QList<QPair<PageLayoutFamily, QList<int>>> families = {
            {PageLayoutFamily::A, {2, 5, 13, 16, 17}},
            {PageLayoutFamily::B, {3, 15}},
            {PageLayoutFamily::C, {4, 6}},
            {PageLayoutFamily::D, {7, 8, 12}},
            {PageLayoutFamily::E, {9, 10, 11, 14}},
            {PageLayoutFamily::F, {18}},
            {PageLayoutFamily::None, {0, 1, 19, 99, -1}}};
        for (const auto& entry : families) {
            for (int type : entry.second)
                QTest::addRow("type %d", type) << type << entry.first;
        }
    }
    void familiesOfTypes()
    {
        QFETCH(int, type);
        QFETCH(PageLayoutFamily, family);
        QCOMPARE(pageLayoutFamily(type), family);
    }

    // The keys each family shows, a few positions, and the numbering list
    // covering exactly the shown keys with a marker of their own.
    void keysPositionsAndNumbers_data()
    {
        QTest::addColumn<PageLayoutFamily>("family");
        QTest::addColumn<QList<int>>("keys");
        // The order of this list is what matters: the key at index i carries marker number i + 1.
        // Family A starts with 15, 11, 12, so key 15 gets number 1 and key 12 number 3.
        QTest::addColumn<QList<int>>("numbering");
        QTest::addColumn<int>("sampleKey");
        QTest::addColumn<QPoint>("sampleButton");
        QTest::addColumn<QPoint>("sampleMarker");
        QTest::newRow("A") << PageLayoutFamily::A << QList<int>{4, 5, 6, 7, 8, 11, 12, 13, 14, 15}
                           << QList<int>{15, 11, 12, 7, 8, 4, 5, 6, 13, 14} << 15 << QPoint(30, 406)
                           << QPoint(35, 142);
        QTest::newRow("B") << PageLayoutFamily::B
                           << QList<int>{4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17}
                           << QList<int>{16, 15, 17, 11, 12, 7, 8, 4, 5, 6, 13, 14} << 17
                           << QPoint(255, 406) << QPoint(40, 160);
        QTest::newRow("C") << PageLayoutFamily::C << QList<int>{4, 5, 6, 7, 8, 11, 12, 13}
                           << QList<int>{7, 8, 11, 12, 13, 4, 5, 6} << 13 << QPoint(30, 436)
                           << QPoint(114, 145);
        QTest::newRow("D") << PageLayoutFamily::D
                           << QList<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}
                           << QList<int>{7, 8, 9, 10, 11, 12, 4, 5, 6, 13, 14} << 9
                           << QPoint(255, 406) << QPoint(42, 72);
        QTest::newRow("E") << PageLayoutFamily::E
                           << QList<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}
                           << QList<int>{7, 8, 9, 10, 11, 12, 4, 5, 6, 13, 14} << 14
                           << QPoint(567, 436) << QPoint(108, 171);
        QTest::newRow("F") << PageLayoutFamily::F
                           << QList<int>{4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16}
                           << QList<int>{4, 5, 6, 7, 8, 9, 10, 13, 16, 15, 11, 12} << 7
                           << QPoint(480, 436) << QPoint(35, 215);
    }
    void keysPositionsAndNumbers()
    {
        QFETCH(PageLayoutFamily, family);
        QFETCH(QList<int>, keys);
        QFETCH(QList<int>, numbering);
        QFETCH(int, sampleKey);
        QFETCH(QPoint, sampleButton);
        QFETCH(QPoint, sampleMarker);

        // Runs before the lookups below. A failed comparison leaves the test function, so by the
        // time the sample button's place is dereferenced its key is known to be shown.
        QCOMPARE(shownKeys(family), keys);
        QCOMPARE(markerNumbering(family).toList(), numbering);
        QCOMPARE(*keyButtonPosition(family, sampleKey), sampleButton);
        QCOMPARE(*markerPosition(family, sampleKey), sampleMarker);
        // Every numbered key has a marker place of the family.
        for (int key : numbering)
            QVERIFY2(markerPosition(family, key), qPrintable(QString::number(key)));
        // No two shown buttons stand on one spot.
        QSet<QPair<int, int>> spots;
        // A set drops duplicates, so two buttons on one spot make it smaller than the key list:
        // family A's ten keys must leave ten pairs.
        for (int key : keys) {
            const QPoint p = *keyButtonPosition(family, key);
            spots.insert({p.x(), p.y()});
        }
        QCOMPARE(spots.size(), keys.size());
    }

    // Keys 7 and 8 have one marker place in common, and so do 15 and 16. That is why the test
    // above demands distinct places of the buttons and not of the markers.
    void familyFSharesTwoMarkerSpots()
    {
        QCOMPARE(markerPosition(PageLayoutFamily::F, 7), markerPosition(PageLayoutFamily::F, 8));
        QCOMPARE(*markerPosition(PageLayoutFamily::F, 15), QPoint(40, 185));
        QCOMPARE(*markerPosition(PageLayoutFamily::F, 16), QPoint(40, 185));
    }

    // A lookup that has no answer gives a false result or an empty list, never some default place.
    // Family E shows keys 4 to 14, so 3 and 18 miss it on both sides.
    void noLayoutAndOutOfRangeKeys()
    {
        QVERIFY(!keyButtonPosition(PageLayoutFamily::None, 4));
        QVERIFY(!markerPosition(PageLayoutFamily::None, 4));
        QVERIFY(markerNumbering(PageLayoutFamily::None).isEmpty());
        QVERIFY(!keyButtonPosition(PageLayoutFamily::E, 3));
        QVERIFY(!keyButtonPosition(PageLayoutFamily::E, 18));
        QVERIFY(!markerPosition(PageLayoutFamily::B, 18));
    }

    // The marker's number goes straight into the picture's file name, so 12 asks for
    // icon_um12.png.
    void markerPicture()
    {
        QCOMPARE(markerStyle(12), QString("border-image: url(:/picture/picture/icon_um12.png);"));
    }

    void cpiSections_data()
    {
        QTest::addColumn<int>("type");
        // Numbers of the texts that make up the section's title, in order. The page joins them:
        // with 177 and 184 the main page test reads T177T184 for type 11.
        QTest::addColumn<QList<int>>("title");
        QTest::addColumn<CpiRowLayout>("rows");
        const auto five = CpiRowLayout::FiveRows;
        const auto seven = CpiRowLayout::SevenRows;
        // Five-row types start their title with text 178 and seven-row types with 177; the second
        // text varies within both groups.
        for (int type : {2, 7, 8, 9, 12, 13, 17})
            QTest::addRow("type %d", type) << type << QList<int>{178, 185} << five;
        QTest::newRow("type 5") << 5 << QList<int>{178, 184} << five;
        // The title may consist of a single text, as here and for types 14 and 15.
        QTest::newRow("type 16") << 16 << QList<int>{178} << five;
        for (int type : {3, 6, 10, 11})
            QTest::addRow("type %d", type) << type << QList<int>{177, 184} << seven;
        for (int type : {4, 18})
            QTest::addRow("type %d", type) << type << QList<int>{177, 185} << seven;
        for (int type : {14, 15})
            QTest::addRow("type %d", type) << type << QList<int>{177} << seven;
        // An unknown type yields an empty title and no rows instead of falling back to one of the
        // two layouts.
        for (int type : {0, 1, 19, 99})
            QTest::addRow("type %d", type) << type << QList<int>{} << CpiRowLayout::None;
    }
    void cpiSections()
    {
        QFETCH(int, type);
        QFETCH(QList<int>, title);
        QFETCH(CpiRowLayout, rows);
        const CpiSection section = cpiSection(type);
        QCOMPARE(section.titleTexts.toList(), title);
        QCOMPARE(section.rows, rows);
    }

    void cpiRowPlaces()
    {
        QCOMPARE(visibleCpiRows(CpiRowLayout::FiveRows), 5);
        QCOMPARE(visibleCpiRows(CpiRowLayout::SevenRows), 7);
        // Rows are counted from 0 and their places depend on the layout: row 3 stands at (400, 57)
        // among five rows but at (50, 177) among seven.
        QCOMPARE(cpiRowPosition(CpiRowLayout::FiveRows, 3), QPoint(400, 57));
        QCOMPARE(cpiRowPosition(CpiRowLayout::FiveRows, 4), QPoint(400, 97));
        QCOMPARE(cpiRowPosition(CpiRowLayout::SevenRows, 3), QPoint(50, 177));
        QCOMPARE(cpiRowPosition(CpiRowLayout::SevenRows, 6), QPoint(387, 137));
        // The widget below the rows moves with them: seven rows push it down by 30, from 203 to
        // 233.
        QCOMPARE(leftWidgetPosition(CpiRowLayout::FiveRows), QPoint(8, 203));
        QCOMPARE(leftWidgetPosition(CpiRowLayout::SevenRows), QPoint(8, 233));
        // Seven rows end at index 6, so 7 is the first one outside. The answer is the point (-1,
        // -1), which a caller has to tell apart from a real place.
        QCOMPARE(cpiRowPosition(CpiRowLayout::SevenRows, 7), QPoint(-1, -1));
    }
};

// The tests call plain functions and build no widget, so an application object without a GUI is
// enough.
QTEST_GUILESS_MAIN(TstMainPageLayouts)
#include "tst_mainpagelayouts.moc"
