#include "BasicFunctionRows.h"
#include "ButtonChangeType.h"
#include "ButtonNames.h"
#include "ButtonTrueValue.h"
#include "MouseModels.h"
#include "TranslateArray.h"

#include <QFile>
#include <QTextStream>
#include <QtTest>

namespace {
// Length of a full text row, so valid text numbers run from 0 to 370. The real table is forced to
// this length too.
constexpr int kTextCount = 371;

// Loads a translation row in which text n reads "t<n>", so that every name
// shows which text it came from.
struct NumberedTexts
{
    // Text 275 can be replaced because the name of button 13 is edited after the lookup, and
    // "t275" holds no plus sign that could be removed.
    explicit NumberedTexts(const QString& text275 = QStringLiteral("t275"))
    {
        QJsonArray row;
        for (int n = 0; n < kTextCount; ++n)
            row.append(n == 275 ? text275 : QStringLiteral("t%1").arg(n));
        // Replaces the whole global row, so nothing of an earlier test's texts stays behind.
        TranslateArray = row;
    }
    // Runs on the early return of a failed QCOMPARE as well, so the numbered texts do not reach
    // the next test.
    ~NumberedTexts() { TranslateArray = QJsonArray(); }
};

// The expected side of a comparison: t(140) equals what a lookup of text 140 gives while a
// NumberedTexts is alive.
QString t(int n)
{
    return QStringLiteral("t%1").arg(n);
}

// Keeps the order of the rows, so comparing the result also checks the order in which they are
// offered.
QList<int> rowCodes(const QVector<BasicFunctionRow>& rows)
{
    QList<int> codes;
    for (const BasicFunctionRow& row : rows)
        codes << row.rowCode;
    return codes;
}

// Both ends are included: codesFromTo(0, 21, {20}) gives 0 to 19 and then 21.
QList<int> codesFromTo(int first, int last, const QList<int>& without = {})
{
    QList<int> codes;
    for (int code = first; code <= last; ++code)
        if (!without.contains(code))
            codes << code;
    return codes;
}

// The English column of the program's own text table.
QJsonArray englishTexts()
{
    // The path comes from a macro that the build must define as a string literal.
    QFile table(QStringLiteral(QZR07_TEXT_TABLE));
    QJsonArray row;
    // An unreadable table gives an empty row, which the size check in everyNameHasAText then
    // reports.
    if (!table.open(QIODevice::ReadOnly | QIODevice::Text))
        return row;
    QTextStream in(&table);
    // Must be set before the first line is read, since text already decoded is not decoded again.
    in.setCodec("UTF-8");
    // The header line tells which column is English, so columns may move. Without an "en" column
    // the index is -1, and value(-1) below yields an empty text for every number.
    const int english = in.readLine().split('\t').indexOf("en");
    // One slot per text number from the start: numbers that the table lacks stay empty, and the
    // others do not shift.
    QVector<QString> texts(kTextCount);
    while (!in.atEnd()) {
        const QStringList cells = in.readLine().split('\t');
        bool ok = false;
        // A blank or non-numeric first cell clears ok, and the line is skipped.
        const int number = cells.value(0).toInt(&ok);
        if (ok && number >= 0 && number < kTextCount)
            texts[number] = cells.value(english);
    }
    // Appends in order of number, whatever the order of the lines in the table.
    for (const QString& text : texts)
        row.append(text);
    return row;
}
} // namespace

class TstButtonVocabulary : public QObject
{
    Q_OBJECT
private slots:
    void modifierNames_data()
    {
        // The mask is a sum of 1 for CTRL, 2 for SHIFT, 4 for ALT and 8 for WIN, and the names
        // appear in that order. For example 13 = 1 + 4 + 8 gives "CTRL + ALT + WIN".
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("name");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("ctrl") << 1 << "CTRL";
        QTest::newRow("shift") << 2 << "SHIFT";
        QTest::newRow("ctrl shift") << 3 << "CTRL + SHIFT";
        QTest::newRow("alt") << 4 << "ALT";
        QTest::newRow("ctrl shift alt") << 7 << "CTRL + SHIFT + ALT";
        QTest::newRow("win") << 8 << "WIN";
        QTest::newRow("alt win, no leading blank") << 12 << "ALT + WIN";
        QTest::newRow("ctrl alt win") << 13 << "CTRL + ALT + WIN";
        QTest::newRow("all") << 15 << "CTRL + SHIFT + ALT + WIN";
        QTest::newRow("above 15") << 16 << "";
        // The low four bits of 0x10F are all set, yet the name is empty: a mask above 15 is
        // rejected, not cut down to its known bits.
        QTest::newRow("far above") << 0x10F << "";
        // As a bit pattern -1 has every modifier set, but here it is the value from the triple for
        // the button's own function and must give no name.
        QTest::newRow("own function") << -1 << "";
    }
    void modifierNames()
    {
        QFETCH(int, mask);
        QFETCH(QString, name);
        QCOMPARE(getModifyKeyName(mask), name);
    }

    void functionNames_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        // Codes 0 to 6 are the shortcut rows and take the texts 125 to 131, so row 3 reads "t128".
        for (int row = 0; row <= 6; ++row)
            QTest::addRow("shortcut row %d", row) << row << t(125 + row);
        QTest::newRow("mute") << 35 << t(140);
        QTest::newRow("play pause") << 36 << t(235);
        QTest::newRow("volume up") << 37 << t(139);
        QTest::newRow("volume down") << 38 << t(138);
        QTest::newRow("media player") << 39 << t(137);
        // Expected as fixed wording and not as "t<n>", so this name must not come from the
        // translation row. The same holds for "CPI+" and "CPI-" below.
        QTest::newRow("cpi key") << 42 << QString::fromUtf8("CPI键");
        QTest::newRow("rapid fire") << 44 << t(142);
        QTest::newRow("cpi up") << 45 << "CPI+";
        QTest::newRow("cpi down") << 46 << "CPI-";
        QTest::newRow("cpi while held") << 47 << t(141);
        // Five codes in step with five texts, 48 with 132 up to 52 with 136.
        for (int code = 48; code <= 52; ++code)
            QTest::addRow("mouse button %d", code) << code << t(132 + code - 48);
        QTest::newRow("switch macro") << 55 << t(143);
        QTest::newRow("cycle configurations") << 56 << t(238);
        // Gaps between the known codes, and values on either side of them, give an empty name and
        // not a neighbour's text.
        for (int code : {-1, 7, 29, 30, 31, 32, 33, 34, 40, 41, 43, 53, 54, 57, 125})
            QTest::addRow("no name %d", code) << code << "";
    }
    void functionNames()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        // Has to exist before the lookup and until the comparison is done, as its destructor
        // empties the texts.
        NumberedTexts texts;
        QCOMPARE(getFunctionName(code), name);
    }

    void buttonNames_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("mouseType");
        QTest::addColumn<QString>("name");
        // These buttons have the same name on both models tried. Text numbers do not follow button
        // numbers: button 11 takes 271 and button 12 takes 270. Button 13 has a test of its own.
        for (int type : {3, 11}) {
            QTest::addRow("left %d", type) << 4 << type << t(263);
            QTest::addRow("middle %d", type) << 5 << type << t(264);
            QTest::addRow("right %d", type) << 6 << type << t(265);
            QTest::addRow("wheel forward %d", type) << 11 << type << t(271);
            QTest::addRow("wheel back %d", type) << 12 << type << t(270);
            QTest::addRow("cpi down %d", type) << 14 << type << t(276);
            QTest::addRow("custom 2 %d", type) << 16 << type << t(267);
            QTest::addRow("custom 3 %d", type) << 17 << type << t(273);
        }
        // Buttons 7 to 10 are named by model. Here button 7 takes text 267, which the group below
        // uses for button 9.
        for (int type : {9, 10, 11, 14}) {
            QTest::addRow("forward on 860 series %d", type) << 7 << type << t(267);
            QTest::addRow("back on 860 series %d", type) << 8 << type << t(269);
            QTest::addRow("right pair forward, 860 %d", type) << 9 << type << t(273);
            QTest::addRow("right pair back, 860 %d", type) << 10 << type << t(274);
        }
        for (int type : {7, 8, 12}) {
            QTest::addRow("forward on 560 series %d", type) << 7 << type << t(266);
            QTest::addRow("back on 560 series %d", type) << 8 << type << t(268);
            QTest::addRow("right pair forward, 560 %d", type) << 9 << type << t(267);
            QTest::addRow("right pair back, 560 %d", type) << 10 << type << t(269);
        }
        // Button 15 takes text 272 on these models and 269 on those in the next loop.
        for (int type : {2, 5, 13})
            QTest::addRow("custom 1 as extra button %d", type) << 15 << type << t(272);
        for (int type : {3, 4, 11, 14})
            QTest::addRow("custom 1 %d", type) << 15 << type << t(269);
        // Only buttons 4 to 17 have names; 3 and 18 are the first numbers outside.
        for (int button : {-1, 0, 3, 18, 100})
            QTest::addRow("no button %d", button) << button << 11 << "";
    }
    void buttonNames()
    {
        QFETCH(int, button);
        QFETCH(int, mouseType);
        QFETCH(QString, name);
        NumberedTexts texts;
        QCOMPARE(getButtonName(button, mouseType), name);
    }

    void theCpiUpButtonLosesEveryPlusOnTheCyclingModels_data()
    {
        QTest::addColumn<int>("mouseType");
        QTest::addColumn<QString>("name");
        for (int type : {4, 6, 18})
            QTest::addRow("cycling %d", type) << type << "CPI button";
        for (int type : {2, 3, 11, 14})
            QTest::addRow("kept %d", type) << type << "CPI+ +button+";
    }
    void theCpiUpButtonLosesEveryPlusOnTheCyclingModels()
    {
        QFETCH(int, mouseType);
        QFETCH(QString, name);
        NumberedTexts texts(QStringLiteral("CPI+ +button+"));
        QCOMPARE(getButtonName(13, mouseType), name);
    }

    void sectionNamesOfTheProgramSideFile()
    {
        // Entry i belongs to button i + 4. Buttons 9 and 10 have no section and give an empty
        // name. The spelling "Foward" is part of the expected keys and must stay as it is.
        const QStringList expected = {"LeftKey",   "MidKey",  "RightKey",    "FowardKey", "BackKey",
                                      "",          "",        "WheelFoward", "WheelBack", "DPIAdd",
                                      "DPIReduce", "Custom1", "Custom2",     "Custom3"};
        for (int button = 4; button <= 17; ++button)
            QCOMPARE(buttonSectionName(button), expected.at(button - 4));
        QCOMPARE(buttonSectionName(3), QString());
        QCOMPARE(buttonSectionName(18), QString());
    }

    void basicRowsOfferedPerButtonAndModel_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("mouseType");
        QTest::addColumn<QList<int>>("codes");
        // Rows 16, 20 and 21 make the difference between the lists: the left button is not offered
        // 20 (switch macro), the wheel is not offered 16 (cpi while held), and 21 (cycle
        // configurations) is missing on models 7 and 11.
        QTest::newRow("left, 128-byte family") << 4 << 11 << codesFromTo(0, 19);
        QTest::newRow("left, other family") << 4 << 3 << codesFromTo(0, 21, {20});
        QTest::newRow("middle, 128-byte family") << 5 << 11 << codesFromTo(0, 20);
        QTest::newRow("middle, other family") << 5 << 13 << codesFromTo(0, 21);
        QTest::newRow("wheel forward") << 11 << 11 << codesFromTo(0, 20, {16});
        QTest::newRow("wheel back, other family") << 12 << 4 << codesFromTo(0, 21, {16});
        QTest::newRow("cpi up") << 13 << 7 << codesFromTo(0, 20);
    }
    void basicRowsOfferedPerButtonAndModel()
    {
        QFETCH(int, button);
        QFETCH(int, mouseType);
        QFETCH(QList<int>, codes);
        QCOMPARE(rowCodes(basicFunctionRowsFor(button, mouseType)), codes);
    }

    void everyRowSendsItsAssignment_data()
    {
        QTest::addColumn<int>("rowCode");
        QTest::addColumn<int>("changeType");
        QTest::addColumn<int>("trueValue");
        QTest::addColumn<int>("modifyKey");
        // Shortcut rows share change type 30. The value is the key code, here 0x57 for W, and the
        // last number is a modifier mask as in modifierNames, here 1 for CTRL.
        QTest::newRow("ctrl w") << 0 << 30 << 0x57 << 1;
        QTest::newRow("win l") << 1 << 30 << 0x4C << 8;
        QTest::newRow("win r") << 2 << 30 << 0x52 << 8;
        QTest::newRow("win d") << 3 << 30 << 0x44 << 8;
        QTest::newRow("ctrl plus") << 4 << 30 << 187 << 1;
        QTest::newRow("ctrl minus") << 5 << 30 << 189 << 1;
        QTest::newRow("ctrl f") << 6 << 30 << 0x46 << 1;
        QTest::newRow("left") << 7 << 48 << 240 << 0;
        QTest::newRow("right") << 8 << 49 << 241 << 0;
        QTest::newRow("middle") << 9 << 50 << 242 << 0;
        QTest::newRow("forward") << 10 << 51 << 247 << 0;
        QTest::newRow("back") << 11 << 52 << 248 << 0;
        // The usage is split into two bytes: 0x183 = 1 * 256 + 131, so 131 goes into the value and
        // 1 into the modifier field. The volume and mute usages fit in one byte and leave 0 there.
        QTest::newRow("media player: usage 0x183") << 12 << 39 << 131 << 1;
        QTest::newRow("volume down: usage 0xEA") << 13 << 38 << 234 << 0;
        QTest::newRow("volume up: usage 0xE9") << 14 << 37 << 233 << 0;
        QTest::newRow("mute: usage 0xE2") << 15 << 35 << 226 << 0;
        QTest::newRow("cpi while held") << 16 << 47 << 0 << 0;
        QTest::newRow("rapid fire") << 17 << 44 << 0 << 0;
        QTest::newRow("cpi up") << 18 << 45 << 0 << 0;
        QTest::newRow("cpi down") << 19 << 46 << 0 << 0;
        QTest::newRow("switch macro") << 20 << 55 << 0 << 0;
        QTest::newRow("cycle configurations") << 21 << 56 << 0 << 0;
    }
    void everyRowSendsItsAssignment()
    {
        QFETCH(int, rowCode);
        QFETCH(int, changeType);
        QFETCH(int, trueValue);
        QFETCH(int, modifyKey);
        const QVector<BasicFunctionRow>& rows = allBasicFunctionRows();
        // Checked before at() below, which needs an index inside the list.
        QCOMPARE(rows.size(), 22);
        const BasicFunctionRow& row = rows.at(rowCode);
        // A row's code is also its position in the list; other tests here rely on that when they
        // call at(18) and at(21).
        QCOMPARE(row.rowCode, rowCode);
        QCOMPARE(row.assignment, (ButtonTrueValue{changeType, trueValue, modifyKey}));
    }

    // What a row sends comes back from the mouse as (31, shortcut row or
    // change type, 0); the name shown then must be the row's own text.
    void aReportedRowIsNamedLikeTheRow()
    {
        NumberedTexts texts;
        for (const BasicFunctionRow& row : allBasicFunctionRows()) {
            // The shortcut rows share one change type, so only the row code tells them apart: row
            // 3 is reported as 3, while row 12 is reported as its change type 39.
            const int reported = row.assignment.changeType == MouseButtonChangeToShortcut
                                     ? row.rowCode
                                     : row.assignment.changeType;
            QCOMPARE(getFunctionName(reported), row.text());
        }
        QCOMPARE(allBasicFunctionRows().at(18).text(), QStringLiteral("CPI+"));
        QCOMPARE(allBasicFunctionRows().at(21).text(), t(238));
    }

    void theOwnFunctionTriple()
    {
        QVERIFY(ButtonTrueValue::original().isOriginal());
        QCOMPARE(ButtonTrueValue::original(), (ButtonTrueValue{-1, -1, -1}));
        QVERIFY(!(ButtonTrueValue{41, 0, 0}).isOriginal());
        // Two fields of -1 are not enough: the button's own function needs all three.
        QVERIFY(!(ButtonTrueValue{-1, -1, 0}).isOriginal());
    }

    // The program's own text table has a wording for every name shown.
    void everyNameHasAText()
    {
        TranslateArray = englishTexts();
        // Also catches a table that could not be opened, which would give an empty row.
        QCOMPARE(TranslateArray.size(), kTextCount);
        for (int type = 2; type <= 18; ++type)
            for (int button = 4; button <= 17; ++button)
                QVERIFY2(!getButtonName(button, type).trimmed().isEmpty(),
                         qPrintable(QStringLiteral("button %1, type %2").arg(button).arg(type)));
        // Uses the rows' own text(), which reads the English row set above.
        for (const BasicFunctionRow& row : allBasicFunctionRows())
            QVERIFY2(!row.text().isEmpty(), qPrintable(QString::number(row.rowCode)));
        // No row has change type 36, so the loop above does not reach this name.
        QVERIFY(!getFunctionName(36).isEmpty());
        // Both come from the same English text; only the cycling model 4 loses the plus.
        QCOMPARE(getButtonName(13, 4), QStringLiteral("CPI button"));
        QCOMPARE(getButtonName(13, 11), QStringLiteral("CPI+ button"));
        TranslateArray = QJsonArray();
    }
};

QTEST_GUILESS_MAIN(TstButtonVocabulary)
#include "tst_buttonvocabulary.moc"
