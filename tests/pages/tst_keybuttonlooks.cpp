// The key buttons' per-family sizes, style texts and default texts.
#include "KeyButtonLooks.h"

#include <QtTest>

// Checks the lookups that decide how a key button looks: mouse type to style family, family and
// key to picture set and width, picture set to style sheet text, and family and key to default
// text. They are called with plain values and no button is created. The larger lookups are tested
// through tables whose rows name the family, the key and the expected result. The two enums are
// declared as meta types because the tables store their cells as QVariant, and QFETCH reads them
// back by type.
Q_DECLARE_METATYPE(KeyStyleFamily)
Q_DECLARE_METATYPE(KeyPictureSet)

namespace {
// The whole text is compared, so the double and triple spaces before border-image and the order of
// the states are part of the expected value. A change that only tidies the spacing makes
// exactStyleTexts() fail.
const QString kInUnchanged = QStringLiteral(
    "QPushButton{color:rgba(0,216,98,1);line-height:14px;border-image:url(:/picture/picture/"
    "main_btn_key_in.png);}QPushButton:hover{color:white;line-height:14px;  border-image:url(:/"
    "picture/picture/main_btn_key_in_hl.png);}QPushButton:pressed{color:white;line-height:14px;   "
    "border-image:url(:/picture/picture/main_btn_key_in_s.png);}");
} // namespace

// A method ending in _data fills the table for the test of the same name, and Qt Test runs that
// test once per row, with the row's name in any failure message. The tests without a table compare
// fixed texts or walk a short list of numbers.
class TstKeyButtonLooks : public QObject
{
    Q_OBJECT
private slots:
    void styleFamilies()
    {
        QCOMPARE(keyStyleFamily(2), KeyStyleFamily::A);
        QCOMPARE(keyStyleFamily(13), KeyStyleFamily::A);
        QCOMPARE(keyStyleFamily(3), KeyStyleFamily::B);
        QCOMPARE(keyStyleFamily(6), KeyStyleFamily::C);
        QCOMPARE(keyStyleFamily(12), KeyStyleFamily::D);
        // Neighbouring type numbers do not imply a common family: 11 is E, 12 is D and 13 is A, so
        // the mapping cannot be reduced to ranges.
        QCOMPARE(keyStyleFamily(11), KeyStyleFamily::E);
        QCOMPARE(keyStyleFamily(18), KeyStyleFamily::F);
        // Unlike the page layouts, these types get no button style.
        for (int type : {15, 16, 17, 1, 19, 99})
            QCOMPARE(keyStyleFamily(type), KeyStyleFamily::None);
    }

    void looksOfCells_data()
    {
        QTest::addColumn<KeyStyleFamily>("family");
        QTest::addColumn<int>("key");
        QTest::addColumn<KeyPictureSet>("pictures");
        QTest::addColumn<int>("width");
        QTest::newRow("A 4") << KeyStyleFamily::A << 4 << KeyPictureSet::Key1 << 150;
        QTest::newRow("A 14") << KeyStyleFamily::A << 14 << KeyPictureSet::J2r << 144;
        // A key for which the family has no look gives the None set together with width 0, so
        // either value tells an empty cell from a real one.
        QTest::newRow("A 9") << KeyStyleFamily::A << 9 << KeyPictureSet::None << 0;
        QTest::newRow("B 7") << KeyStyleFamily::B << 7 << KeyPictureSet::R << 131;
        QTest::newRow("B 17") << KeyStyleFamily::B << 17 << KeyPictureSet::In << 130;
        // In the three family C rows the number in the set's name and the width agree, for
        // instance Eight192z with 192.
        QTest::newRow("C 6") << KeyStyleFamily::C << 6 << KeyPictureSet::Eight186 << 186;
        QTest::newRow("C 12") << KeyStyleFamily::C << 12 << KeyPictureSet::Eight192z << 192;
        QTest::newRow("C 13") << KeyStyleFamily::C << 13 << KeyPictureSet::Eight195 << 195;
        // Family D has the Key1 set on key 4 here but K2 in statePictureSets_data(), so the two
        // lookups cannot be merged into one table.
        QTest::newRow("D 4") << KeyStyleFamily::D << 4 << KeyPictureSet::Key1 << 150;
        QTest::newRow("D 9") << KeyStyleFamily::D << 9 << KeyPictureSet::K2In << 130;
        QTest::newRow("E 4") << KeyStyleFamily::E << 4 << KeyPictureSet::K2 << 150;
        QTest::newRow("E 8") << KeyStyleFamily::E << 8 << KeyPictureSet::KIn << 130;
        QTest::newRow("E 12") << KeyStyleFamily::E << 12 << KeyPictureSet::KR << 130;
        QTest::newRow("E 15") << KeyStyleFamily::E << 15 << KeyPictureSet::None << 0;
        // The width belongs to the cell and not to the picture set: In is 124 wide here and 130
        // for key 17 of family B.
        QTest::newRow("F 8") << KeyStyleFamily::F << 8 << KeyPictureSet::In << 124;
        QTest::newRow("F 12") << KeyStyleFamily::F << 12 << KeyPictureSet::R << 131;
        QTest::newRow("F 14") << KeyStyleFamily::F << 14 << KeyPictureSet::None << 0;
        QTest::newRow("none") << KeyStyleFamily::None << 4 << KeyPictureSet::None << 0;
    }
    void looksOfCells()
    {
        QFETCH(KeyStyleFamily, family);
        QFETCH(int, key);
        QFETCH(KeyPictureSet, pictures);
        QFETCH(int, width);
        const KeyButtonLook look = keyButtonLook(family, key);
        QCOMPARE(look.pictures, pictures);
        QCOMPARE(look.width, width);
    }

    // The state styles follow the model's look, but family D shows its
    // states with the family-E pictures on key 4 and keys 8..11, and types
    // without a style family use the family-E column.
    void statePictureSets_data()
    {
        // This lookup takes the mouse type and not the family, so each row also covers the step
        // from type to family.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("key");
        QTest::addColumn<KeyPictureSet>("pictures");
        QTest::newRow("D 4") << 7 << 4 << KeyPictureSet::K2;
        QTest::newRow("D 8") << 8 << 8 << KeyPictureSet::KIn;
        QTest::newRow("D 11") << 12 << 11 << KeyPictureSet::KIn;
        QTest::newRow("D 12") << 12 << 12 << KeyPictureSet::KR;
        // Key 7 is neither key 4 nor one of keys 8..11, so family D keeps its own Key1 set.
        QTest::newRow("D 7") << 7 << 7 << KeyPictureSet::Key1;
        QTest::newRow("A 14") << 2 << 14 << KeyPictureSet::J2r;
        // styleFamilies() expects None for type 15, and keyButtonLook() gives no pictures for that
        // family. Here the same type falls back to the family E column, which has K2 on key 4.
        QTest::newRow("type 15 as E") << 15 << 4 << KeyPictureSet::K2;
        QTest::newRow("type 99 as E") << 99 << 9 << KeyPictureSet::KIn;
        // The fallback is for types without a family. Type 4 has one, so an empty cell there stays
        // None and does not borrow from family E.
        QTest::newRow("C 14 none") << 4 << 14 << KeyPictureSet::None;
    }
    void statePictureSets()
    {
        QFETCH(int, type);
        QFETCH(int, key);
        QFETCH(KeyPictureSet, pictures);
        QCOMPARE(keyStatePictureSet(type, key), pictures);
    }

    void exactStyleTexts()
    {
        QCOMPARE(unchangedKeyStyle(KeyPictureSet::In), kInUnchanged);
        // Only the normal state differs from the unchanged style: the text is white instead of
        // green, and the picture is the _s one that the pressed state uses as well. Hover and
        // pressed are the same in both.
        QCOMPARE(changedKeyStyle(KeyPictureSet::In),
                 QString("QPushButton{color:white;line-height:14px;border-image:url(:/picture/"
                         "picture/main_btn_key_in_s.png);}QPushButton:hover{color:white;line-"
                         "height:14px;  border-image:url(:/picture/picture/main_btn_key_in_hl.png);"
                         "}QPushButton:pressed{color:white;line-height:14px;   border-image:url(:/"
                         "picture/picture/main_btn_key_in_s.png);}"));
        // The Eight sets tell their states apart by folder and keep the file name, so 192.png is
        // taken from BlueBorder, WhiteBorder and BlueBackground in turn.
        QCOMPARE(unchangedKeyStyle(KeyPictureSet::Eight192),
                 QString("QPushButton{color:rgba(0,216,98,1);line-height:14px;border-image:url(:/"
                         "picture/eightbutton/picture/EightButton/BlueBorder/192.png);}QPushButton:"
                         "hover{border-image:url(:/picture/eightbutton/picture/EightButton/"
                         "WhiteBorder/192.png);}QPushButton:pressed{border-image:url(:/picture/"
                         "eightbutton/picture/EightButton/BlueBackground/192.png);}"));
        // The changed style of an Eight set is one rule for the normal state. With no hover or
        // pressed rule, the button looks the same under the mouse.
        QCOMPARE(changedKeyStyle(KeyPictureSet::Eight192z),
                 QString("QPushButton{color:white;line-height:14px;border-image:url(:/picture/"
                         "eightbutton/picture/EightButton/BlueBackground/192_z.png);}"));
        // The None set gives an empty text and not a rule with a missing picture, so empty cells
        // of the look table need no special case in these two functions.
        QCOMPARE(unchangedKeyStyle(KeyPictureSet::None), QString());
        QCOMPARE(changedKeyStyle(KeyPictureSet::None), QString());
    }

    void theTwoSetsThatDifferFromTheRule()
    {
        // K-2: no line height in the normal state, in both styles.
        const QString k2 = unchangedKeyStyle(KeyPictureSet::K2);
        // The comparison runs to the closing brace of the first rule, so a line height slipped
        // into the normal state would fail here.
        QVERIFY(k2.startsWith("QPushButton{color:rgba(0,216,98,1);border-image:url(:/picture/kx860/"
                              "picture/KX860/main_btn_key2.png);}"));
        QVERIFY(changedKeyStyle(KeyPictureSet::K2)
                    .startsWith("QPushButton{color:white;border-image:url(:/picture/kx860/picture/"
                                "KX860/main_btn_key2_s.png);}"));
        QVERIFY(k2.contains("QPushButton:hover{color:white;line-height:14px;"));
        // J-2r: another hover picture in each style.
        QVERIFY(unchangedKeyStyle(KeyPictureSet::J2r)
                    .contains("hover{color:white;line-height:14px;  border-image:url(:/picture/"
                              "kx520/picture/KX520/main_btn_key_in_hl.png);}"));
        QVERIFY(changedKeyStyle(KeyPictureSet::J2r)
                    .contains("hover{color:white;line-height:14px;  border-image:url(:/picture/"
                              "kx520/picture/KX520/main_btn_key2_r.png);}"));
    }

    void defaultTexts_data()
    {
        // A default text is either a text number with an empty caption or a fixed caption with -1
        // as its number. A row with -1 and an empty caption means that the key has no default
        // text.
        QTest::addColumn<KeyStyleFamily>("family");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("caption");
        QTest::newRow("A 4") << KeyStyleFamily::A << 4 << 240 << "";
        QTest::newRow("E 7") << KeyStyleFamily::E << 7 << 244 << "";
        QTest::newRow("E 8") << KeyStyleFamily::E << 8 << 246 << "";
        QTest::newRow("E 9") << KeyStyleFamily::E << 9 << 250 << "";
        QTest::newRow("E 10") << KeyStyleFamily::E << 10 << 251 << "";
        QTest::newRow("D 9") << KeyStyleFamily::D << 9 << 244 << "";
        // The number depends on the family as well as the key: 246 belongs to key 15 here and to
        // key 8 in family E.
        QTest::newRow("B 15") << KeyStyleFamily::B << 15 << 246 << "";
        QTest::newRow("B 17") << KeyStyleFamily::B << 17 << 250 << "";
        QTest::newRow("A 15") << KeyStyleFamily::A << 15 << 249 << "";
        QTest::newRow("C 13") << KeyStyleFamily::C << 13 << -1 << "CPI";
        QTest::newRow("E 14") << KeyStyleFamily::E << 14 << -1 << "CPI-";
        // The caption holds Chinese characters and is decoded as UTF-8, so this source file has to
        // stay saved in that encoding.
        QTest::newRow("F 9") << KeyStyleFamily::F << 9 << -1 << QString::fromUtf8("前进-侧");
        QTest::newRow("F 16") << KeyStyleFamily::F << 16 << -1 << QString::fromUtf8("测滚轮向左");
        QTest::newRow("A 9 none") << KeyStyleFamily::A << 9 << -1 << "";
        QTest::newRow("None") << KeyStyleFamily::None << 4 << -1 << "";
    }
    void defaultTexts()
    {
        QFETCH(KeyStyleFamily, family);
        QFETCH(int, key);
        QFETCH(int, number);
        QFETCH(QString, caption);
        const KeyDefaultText text = keyDefaultText(family, key);
        QCOMPARE(text.textNumber, number);
        // An empty and a null QString compare equal, so either kind of empty caption passes.
        QCOMPARE(text.caption, caption);
    }

    // Family C: keys 14..17 have neither style nor text.
    void familyCKeys14To17AreEmpty()
    {
        // Key 13 still has a style and the caption CPI, so the empty range starts right after it.
        // Both lookups are checked for each key, since a button with only one of the two would be
        // half set up.
        for (int key = 14; key <= 17; ++key) {
            QCOMPARE(keyButtonLook(KeyStyleFamily::C, key).pictures, KeyPictureSet::None);
            QCOMPARE(keyDefaultText(KeyStyleFamily::C, key).textNumber, -1);
            QVERIFY(keyDefaultText(KeyStyleFamily::C, key).caption.isEmpty());
        }
    }
};

// Nothing here needs a widget or a pixmap, so a QCoreApplication is enough and the test runs
// without a display.
QTEST_GUILESS_MAIN(TstKeyButtonLooks)
#include "tst_keybuttonlooks.moc"
