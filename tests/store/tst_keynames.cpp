/*
 * Checks two sets of constants: the table that gives key codes their display names, with its
 * lookup VkName, and the strings that name usage events. The table is first walked as a whole,
 * then VkName is asked for single codes, known and unknown. The event names are compared with
 * exact text or bytes and then checked together for damage and duplicates. No test changes shared
 * state, so their order does not matter.
 */
#include "AnalyticsEventNames.h"
#include "KeyNameTable.h"

#include <QSet>
#include <QtTest>

class TstKeyNames : public QObject
{
    Q_OBJECT
private slots:
    void theTableHoldsEachCodeOnceWithAName()
    {
        // The size is pinned, so adding or dropping an entry means changing this number too.
        QCOMPARE(int(KeyNameTable.size()), 106);
        QSet<int> codes;
        for (const KeyName& entry : KeyNameTable) {
            QVERIFY2(!entry.name.isEmpty(), qPrintable(QString::number(entry.code)));
            // Looked up before the insert, so a second entry for a code fails here and the message
            // shows that code. Two entries for one code would make its name depend on which is
            // found first.
            QVERIFY2(!codes.contains(entry.code), qPrintable(QString::number(entry.code)));
            codes.insert(entry.code);
        }
        // Pinning both ends makes a reordering that moves the first or last entry show up.
        QCOMPARE(KeyNameTable.front().name, QStringLiteral("Q"));
        QCOMPARE(KeyNameTable.back().name, QStringLiteral("Middle Button"));
    }

    void namesByCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        // Letters and digits have the same codes as in ASCII, hence 65 for A and 48 for 0.
        QTest::newRow("letter") << 65 << "A";
        QTest::newRow("first entry") << 81 << "Q";
        QTest::newRow("digit") << 48 << "0";
        // Windows also has a general Alt code, 18. 164 stands for the left key alone.
        QTest::newRow("left alt") << 164 << "L_Alt";
        QTest::newRow("right win") << 92 << "R_Win";
        QTest::newRow("caps lock") << 20 << "Cap";
        QTest::newRow("quote key") << 222 << "/'";
        QTest::newRow("backslash key") << 220 << "|";
        QTest::newRow("tilde") << 192 << "~";
        // The keypad's 1 has its own code, apart from 49 on the top row, and the NUM prefix keeps
        // the two names apart.
        QTest::newRow("pad 1") << 97 << "NUM 1";
        QTest::newRow("pad plus") << 107 << "NUM +";
        QTest::newRow("pad enter") << 108 << "NUM Enter";
        QTest::newRow("print as the table numbers it") << 42 << "Print";
        QTest::newRow("page down") << 34 << "Page Down";
        QTest::newRow("left mouse") << 1 << "Left Button";
        QTest::newRow("right mouse") << 2 << "Right Button";
        QTest::newRow("middle mouse") << 4 << "Middle Button";
        // A code without an entry gives an empty name, not a substitute. That covers gaps between
        // known codes, such as 93 and 5, as well as 300 and -1, so a lookup must not use the code
        // as an unchecked index.
        QTest::newRow("zero") << 0 << "";
        QTest::newRow("menu key") << 93 << "";
        // Windows reports Print Screen as 44, while the table lists Print under 42, so a caller
        // passing 44 gets no name.
        QTest::newRow("print screen as Windows numbers it") << 44 << "";
        QTest::newRow("beyond any key") << 300 << "";
        QTest::newRow("negative") << -1 << "";
        QTest::newRow("x button") << 5 << "";
    }
    void namesByCode()
    {
        QFETCH(int, code);
        QFETCH(QString, name);
        // QString compares null and empty as equal, so either one satisfies the rows that expect
        // no name.
        QCOMPARE(VkName(code), name);
    }

    void usageEventNames()
    {
        QVERIFY(GA_EMPTY.isEmpty());
        QCOMPARE(GA_EMPTY.size(), 0);
        // The closing underscore keeps whatever is appended apart from the prefix.
        for (const QString* prefix : {&GA_CHANGE_CPI, &GA_MODIFY_MACRO_EVENT, &GA_ADD_MACRO_EVENT})
            QVERIFY(prefix->endsWith('_'));
        QCOMPARE(GA_PAGE_WARNING, QStringLiteral("Warning_"));
        QCOMPARE(GA_PAGE_MATCH_CODE, QStringLiteral("MatchCode"));
        // Sent as UTF-8: the source's characters must arrive as they are.
        QCOMPARE(GA_UI_EVENT.toUtf8(), QByteArray("UI\xE4\xBA\x8B\xE4\xBB\xB6"));
        // The literal is split because a hex escape takes in every hex digit that follows. Joined
        // up, the C of CPI would be read as part of \xB9.
        QCOMPARE(GA_CHANGE_CPI_SPINBOX.toUtf8(), QByteArray("\xE6\x94\xB9"
                                                            "CPI_SpinBox"));
        // The expected value is built from GA_CHANGE_KEY, so changing that name means changing
        // this one with it.
        QCOMPARE(GA_CHANGE_KEY_BASIC, GA_CHANGE_KEY + "_" + QString::fromUtf8("基本功能"));
    }

    void usageEventNamesAreDistinct()
    {
        // The list is kept by hand: a new name goes unchecked until it is added here and both
        // counts below are raised.
        const QList<const QString*> all = {&GA_UI_EVENT,
                                           &GA_OPERATION_EVENT,
                                           &GA_CHANGE_KEY,
                                           &GA_CHANGE_KEY_BASIC,
                                           &GA_CHANGE_KEY_MACRO,
                                           &GA_CHANGE_KEY_NORMAL,
                                           &GA_CHANGE_CPI,
                                           &GA_CHANGE_CPI_SLIDER,
                                           &GA_CHANGE_CPI_SPINBOX,
                                           &GA_CHANGE_COLOR,
                                           &GA_CHANGE_BREATH_SPEED,
                                           &GA_CHANGE_BRIGHTNESS,
                                           &GA_CHANGE_LIGHT_MODE,
                                           &GA_CHANGE_REPORT_RATE,
                                           &GA_CHANGE_POINTER_SPEED,
                                           &GA_CHANGE_WHEEL_SPEED,
                                           &GA_MODIFY_MACRO_EVENT,
                                           &GA_ADD_MACRO_EVENT,
                                           &GA_SELECT_MACRO_PLAY_TYPE,
                                           &GA_CHANGE_PASSWORD,
                                           &GA_SET_SCREEN,
                                           &GA_DRAW,
                                           &GA_REGISTER,
                                           &GA_LOGIN,
                                           &GA_SEND_CODE,
                                           &GA_VERIFY_CODE,
                                           &GA_SUCCESS,
                                           &GA_FAILURE,
                                           &GA_KEY,
                                           &GA_DELAY,
                                           &GA_COORDINATE,
                                           &GA_EMPTY,
                                           &GA_BUTTON,
                                           &GA_PAGE_MOUSE,
                                           &GA_PAGE_NORMAL,
                                           &GA_PAGE_USER,
                                           &GA_PAGE_COMPUTER,
                                           &GA_PAGE_MACRO,
                                           &GA_PAGE_CLOUD,
                                           &GA_PAGE_MATCH_CODE,
                                           &GA_PAGE_WARNING};
        QCOMPARE(all.size(), 41);
        QSet<QString> values;
        for (const QString* value : all) {
            // Decoding puts U+FFFD in place of bytes that are not valid UTF-8, so finding one
            // means the text was damaged on the way in.
            QVERIFY(!value->contains(QChar::ReplacementCharacter));
            // A stray space at either end would let two names that look alike count as different.
            QVERIFY(*value == value->trimmed());
            values.insert(*value);
        }
        // The set drops repeats: if two of the 41 names were equal, it would hold 40.
        QCOMPARE(values.size(), 41);
    }
};

QTEST_GUILESS_MAIN(TstKeyNames)
#include "tst_keynames.moc"
