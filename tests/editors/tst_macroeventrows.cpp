// The macro page's event rows as data: rows and the nodes of a file, the
// byte length of a macro and the edits of the event list.
#include "MacroEventRows.h"

#include <QtTest>

using namespace MacroRows;

namespace {
// In a node the wait after an event sits in its own TimeLapse, while in the row list it is a
// separate delay row. keyRow only builds the event, so the wait is filled in here. State 0 is a
// press, 1 a release.
MacroNode key(int code, int state, int timeLapse)
{
    MacroNode node = keyRow(code, state);
    node.TimeLapse = timeLapse;
    return node;
}
MacroNode move(int x, int y, int timeLapse)
{
    MacroNode node = pointerRow(x, y);
    node.TimeLapse = timeLapse;
    return node;
}
// A compact picture of rows: "A+" press, "A-" release, "120" delay, "(1,2)" move.
QString shape(const QList<MacroNode>& rows)
{
    // Keys print the row's own Text, so a name taken from a file shows up here in place of the
    // key's letter.
    QStringList parts;
    for (const MacroNode& row : rows) {
        if (row.ValueType == MacroNode::KeyOrButton)
            parts << row.Text + (row.State == 0 ? "+" : "-");
        else
            parts << rowText(row).remove("ms");
    }
    return parts.join(' ');
}
// Reads the notation that shape() writes, one row per space-separated part, so a move must be
// written without a space inside. Only the first character of a key part is used, as its key code.
QList<MacroNode> rowsOf(const QString& text)
{
    QList<MacroNode> rows;
    for (const QString& part : text.split(' ', Qt::SkipEmptyParts)) {
        // The sign is looked for at the end, not anywhere in the part: "(5,-6)" holds a minus too
        // but ends in a bracket and so falls through to the pointer branch.
        if (part.endsWith('+') || part.endsWith('-'))
            rows << keyRow(part.at(0).unicode(), part.endsWith('+') ? 0 : 1);
        else if (part.startsWith('('))
            rows << pointerRow(part.mid(1).section(',', 0, 0).toInt(),
                               part.section(',', 1).chopped(1).toInt());
        else
            rows << delayRow(part.toInt());
    }
    return rows;
}
} // namespace

class TstMacroEventRows : public QObject
{
    Q_OBJECT
private slots:
    void rowsToNodes_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QList<MacroNode>>("nodes");
        QTest::newRow("press, delay, release")
            << "A+ 120 A-" << QList<MacroNode>{key('A', 0, 120), key('A', 1, 0)};
        QTest::newRow("undelayed key saves 0, undelayed move saves 1")
            << "A+ (3,-4)" << QList<MacroNode>{key('A', 0, 0), move(3, -4, 1)};
        QTest::newRow("delayed move") << "(3,-4) 40" << QList<MacroNode>{move(3, -4, 40)};
        // The 5 has no event before it to belong to, and the 20 follows a delay that A+ already
        // took, so A+ keeps 10 and not the sum 30.
        QTest::newRow("stray delays are dropped")
            << "5 A+ 10 20 A-" << QList<MacroNode>{key('A', 0, 10), key('A', 1, 0)};
        // 32767 is the largest number that fits in 15 bits.
        QTest::newRow("a delay the mice cannot hold is held at their limit")
            << "A+ 40000 A-" << QList<MacroNode>{key('A', 0, 32767), key('A', 1, 0)};
    }
    void rowsToNodes()
    {
        QFETCH(QString, rows);
        QFETCH(QList<MacroNode>, nodes);
        // The namespace is spelled out because the test slot of the same name hides the function
        // that the using directive brings in.
        QCOMPARE(MacroRows::rowsToNodes(rowsOf(rows)), nodes);
    }

    void nodesToRows()
    {
        // A node whose type is none of the known ones must vanish without leaving a row; the
        // expected picture below has nothing between the move's delay and B-.
        MacroNode stray;
        stray.ValueType = 5;
        // The code says 'A' but the text differs, which shows that a stored text wins over the one
        // derived from the code. Its delay of 0 must produce no delay row.
        MacroNode named = key('A', 0, 0);
        named.Text = QStringLiteral("from the file");
        const QList<MacroNode> rows =
            MacroRows::nodesToRows({named, move(1, 2, 1), stray, key('B', 1, 300)});
        QCOMPARE(shape(rows), QStringLiteral("from the file+ (1,2) 1 B- 300"));
        // A saved undelayed move comes back with its 1 ms row and saves the same.
        QCOMPARE(MacroRows::rowsToNodes(rows).at(1), move(1, 2, 1));
    }

    void rowMapsKeepTheRow_data()
    {
        QTest::addColumn<MacroNode>("row");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("icon");
        QTest::newRow("press") << keyRow(162, 0) << "L_Ctrl"
                               << ":/picture/picture/macro_icon_fall.png";
        QTest::newRow("release") << keyRow(1, 1) << "Left Button"
                                 << ":/picture/picture/macro_icon_top.png";
        QTest::newRow("delay") << delayRow(75) << "75ms"
                               << ":/picture/picture/macro_icon_time.png";
        QTest::newRow("move") << pointerRow(-127, 9) << "(-127,9)"
                              << ":/picture/picture/macro_icon_top copy.png";
    }
    void rowMapsKeepTheRow()
    {
        QFETCH(MacroNode, row);
        QFETCH(QString, text);
        QFETCH(QString, icon);
        QCOMPARE(rowText(row), text);
        QCOMPARE(rowIcon(row), icon);
        const QVariantMap map = rowToMap(row);
        QCOMPARE(map.value("0").toInt(), row.ValueType);
        QCOMPARE(mapToRow(map), row);
    }

    void byteLength_data()
    {
        QTest::addColumn<QList<MacroNode>>("nodes");
        QTest::addColumn<int>("length");
        QTest::newRow("two keys with 200 ms, an undelayed move")
            << QList<MacroNode>{key('A', 0, 200), key('A', 1, 200), move(1, 1, 1)} << 21;
        // The two delays lie on either side of the boundary and 10 is the sum for both events, so
        // shifting the boundary by one in either direction would change the total.
        QTest::newRow("127 ms is short, 128 long")
            << QList<MacroNode>{key('A', 0, 127), key('A', 1, 128)} << 10;
        QTest::newRow("empty") << QList<MacroNode>{} << 0;
    }
    void byteLength()
    {
        QFETCH(QList<MacroNode>, nodes);
        QFETCH(int, length);
        QCOMPARE(macroLength(nodes), length);
    }

    void edits_data()
    {
        QTest::addColumn<QString>("before");
        // Names the function that edits() calls; d is the row it is applied to, and current the
        // row index it must return.
        QTest::addColumn<QString>("edit");
        QTest::addColumn<int>("d");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("current");
        QTest::newRow("key pair after d") << "A+ 10 A-"
                                          << "insertKey" << 1 << "A+ 10 B+ B- A-" << 2;
        // The partner is found by key code across other events: A- in row 4 changes with row 0,
        // while C+ and C- in between and after it stay.
        QTest::newRow("changed press takes its release along")
            << "A+ 10 C+ 5 A- C-"
            << "changeKey" << 0 << "B+ 10 C+ 5 B- C-" << 0;
        QTest::newRow("changed release takes its press along")
            << "A+ 10 A-"
            << "changeKey" << 2 << "B+ 10 B-" << 2;
        QTest::newRow("a lone press changes alone") << "A+ 10"
                                                    << "changeKey" << 0 << "B+ 10" << 0;
        QTest::newRow("delay after a delay merges") << "A+ 10 A-"
                                                    << "insertDelay" << 1 << "A+ 40 A-" << 1;
        // The new 30 lands between A+ and the 10, so it merges forwards, and the returned row is
        // the merged delay.
        QTest::newRow("delay before a delay merges") << "A+ 10 A-"
                                                     << "insertDelay" << 0 << "A+ 40 A-" << 1;
        QTest::newRow("delay between events") << "A+ A-"
                                              << "insertDelay" << 0 << "A+ 30 A-" << 1;
        QTest::newRow("changed delay never merges") << "A+ 10 20 A-"
                                                    << "changeDelay" << 1 << "A+ 30 20 A-" << 1;
        // Without B+ the 10 and the 20 become neighbours and add up to 30 in row 1. B- stays,
        // since removal does not take the partner along.
        QTest::newRow("removal merges what it joins") << "A+ 10 B+ 20 B- A-"
                                                      << "remove" << 2 << "A+ 30 B- A-" << 1;
        // Row 1 no longer exists afterwards, so the returned index falls back to the new last row.
        QTest::newRow("removal of the last row") << "A+ 10"
                                                 << "remove" << 1 << "A+" << 0;
        QTest::newRow("pointer after d") << "A+ A-"
                                         << "insertPointer" << 0 << "A+ (5,-6) A-" << 1;
        QTest::newRow("pointer changed") << "(1,1) 3"
                                         << "changePointer" << 0 << "(5,-6) 3" << 0;
        QTest::newRow("merged delays are held at the mice's limit")
            << "A+ 30000 A-"
            << "insertDelay" << 1 << "A+ 32767 A-" << 1;
    }
    void edits()
    {
        QFETCH(QString, before);
        QFETCH(QString, edit);
        QFETCH(int, d);
        QFETCH(QString, after);
        QFETCH(int, current);
        QList<MacroNode> rows = rowsOf(before);
        // No data row expects -1, so a misspelt edit name fails instead of passing unnoticed.
        int result = -1;
        // The expected strings rely on the fixed arguments used in this chain: key B, a delay of
        // 30 and the point (5,-6). Only the row that starts with 30000 gets the longest typed
        // delay instead, to push the sum over the limit.
        if (edit == "insertKey")
            result = insertKeyPair(rows, d, 'B');
        else if (edit == "changeKey")
            result = changeKey(rows, d, 'B');
        else if (edit == "insertDelay")
            result = insertDelay(rows, d, before.contains("30000") ? kMaxTypedDelayMs : 30);
        else if (edit == "changeDelay")
            result = changeDelay(rows, d, 30);
        else if (edit == "insertPointer")
            result = insertPointer(rows, d, 5, -6);
        else if (edit == "changePointer")
            result = changePointer(rows, d, 5, -6);
        else if (edit == "remove")
            result = removeRow(rows, d);
        QCOMPARE(shape(rows), after);
        QCOMPARE(result, current);
    }

    void threeDelaysInARowMergeIntoOne()
    {
        QList<MacroNode> rows = rowsOf("A+ 1 2 3 A- 4");
        QCOMPARE(mergeNeighbouringDelays(rows), 1);
        QCOMPARE(shape(rows), QStringLiteral("A+ 6 A- 4"));
        // A second pass finds nothing to join and reports -1; the 4 stays apart because A- stands
        // between it and the 6.
        QCOMPARE(mergeNeighbouringDelays(rows), -1);
    }
};

// No application object is created, so nothing tested here may depend on one or on an event loop;
// icons are compared as path strings only.
QTEST_APPLESS_MAIN(TstMacroEventRows)
#include "tst_macroeventrows.moc"
