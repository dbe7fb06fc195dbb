#include "TextFit.h"
#include "TranslationFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

namespace {
const QString kEllipsis = QString(QChar(0x2026));
const QString kSample = QStringLiteral("Configuration settings");

int advance(const QString& text, const QFont& font)
{
    return QFontMetrics(font).horizontalAdvance(text);
}

// A measure of plain arithmetic: every character (a QChar, the ellipsis
// too) is half the font size wide, so each table row can be checked by hand.
int halfSizeCharacters(const QString& text, int pixelSize)
{
    return int(text.size()) * pixelSize / 2;
}

int pixelSizeOf(const QFont& font)
{
    return font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
}
// A button on a page whose style sheet gives buttons 20-pixel text, and the
// width of the sample text at the floor of that size.
QPushButton* twentyPixelButton(QWidget* page, int* floorWidth)
{
    page->setStyleSheet(QStringLiteral("QPushButton { font-size: 20px; }"));
    auto* button = new QPushButton(page);
    button->ensurePolished();
    QFont atFloor = button->font();
    atFloor.setPixelSize(fontSizeFloor(20));
    *floorWidth = advance(kSample, atFloor);
    return button;
}

} // namespace

Q_DECLARE_METATYPE(KeptPart)

class TstTextFit : public QObject
{
    Q_OBJECT
private slots:
    // The rule itself, at a form size of 14 pixels (floor 12): at size s a
    // character is s / 2 pixels wide.
    void fitRule_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("room");
        QTest::addColumn<KeptPart>("keep");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("elided");
        const KeptPart none;
        QTest::newRow("fits at the form size") << "Mouse" << 100 << none << "Mouse" << 14 << false;
        // 14 characters: 98 at 14, 91 at 13, 84 at 12.
        QTest::newRow("one size smaller") << "Mouse settings" << 98 << none << "Mouse settings"
                                          << 13 << false;
        QTest::newRow("two sizes smaller") << "Mouse settings" << 91 << none << "Mouse settings"
                                           << 12 << false;
        // As wide as the room is too wide: 4 x 7 = 28.
        QTest::newRow("as wide as the room") << "abcd" << 28 << none << "abcd" << 13 << false;
        // 22 characters, 132 at the floor.
        QTest::newRow("fits at the floor")
            << "Configuration settings" << 133 << none << "Configuration settings" << 12 << false;
        QTest::newRow("cut at the end at the floor")
            << "Configuration settings" << 100 << none << QStringLiteral("Configuration s\u2026")
            << 12 << true;
        // At the floor a character is 6 pixels: 48 pixels hold 8.
        QTest::newRow("kept end, start cut") << "Wheel down" << 48 << KeptPart{6, 4}
                                             << QStringLiteral("Wh\u2026 down") << 12 << true;
        QTest::newRow("kept end, start gone") << "Wheel down" << 36 << KeptPart{6, 4}
                                              << QStringLiteral("\u2026 down") << 12 << true;
        QTest::newRow("kept start, end cut") << "Left button" << 48 << KeptPart{0, 4}
                                             << QStringLiteral("Left bu\u2026") << 12 << true;
        QTest::newRow("kept middle, both sides cut")
            << "Config 3 saved" << 36 << KeptPart{7, 1} << QStringLiteral("\u2026 3 s\u2026")
            << 12 << true;
        QTest::newRow("kept part too wide: its middle goes")
            << "Konfiguration 1" << 48 << KeptPart{0, 15} << QStringLiteral("Konf\u2026n 1")
            << 12 << true;
        QTest::newRow("kept part that fits whole") << "Config 3" << 100 << KeptPart{7, 1}
                                                   << "Config 3" << 14 << false;
        // "Cafe" and a combining accent: the cut never parts the two.
        QTest::newRow("never inside a character")
            << QStringLiteral("Cafe\u0301 menu") << 35 << none << QStringLiteral("Caf\u2026")
            << 12 << true;
        QTest::newRow("no room for the ellipsis") << "Abc" << 5 << none << QString() << 12 << true;
        QTest::newRow("empty") << QString() << 0 << none << QString() << 14 << false;
    }
    void fitRule()
    {
        QFETCH(QString, text);
        QFETCH(int, room);
        QFETCH(KeptPart, keep);
        const FittedText fitted = fitText(text, room, 14, halfSizeCharacters, keep);
        QTEST(fitted.text, "shown");
        QTEST(fitted.pixelSize, "size");
        QTEST(fitted.elided, "elided");
        if (!fitted.text.isEmpty())
            QVERIFY(halfSizeCharacters(fitted.text, fitted.pixelSize) <= qMax(room, 0) ||
                    !fitted.elided);
    }

    void fontFloor_data()
    {
        QTest::addColumn<int>("formSize");
        QTest::addColumn<int>("floor");
        // Two pixels below the form's size, never below one.
        QTest::newRow("12") << 12 << 10;
        QTest::newRow("16") << 16 << 14;
        QTest::newRow("23") << 23 << 21;
        QTest::newRow("3") << 3 << 1;
        QTest::newRow("1") << 1 << 1;
    }
    void fontFloor()
    {
        QFETCH(int, formSize);
        QTEST(fontSizeFloor(formSize), "floor");
    }

    // What tells a text apart from its group, as the characters kept.
    void distinguishingParts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("group");
        QTest::addColumn<QString>("kept");
        const QStringList configs{"Config 1", "Config 2", "Config 3", "Config 4", "Config 5"};
        const QStringList keys{"Wheel up", "Wheel down", "Left button", "Right button"};
        QTest::newRow("configuration number") << "Config 3" << configs << "3";
        QTest::newRow("Chinese configuration")
            << QStringLiteral("\u914d\u7f6e3")
            << QStringList{QStringLiteral("\u914d\u7f6e1"), QStringLiteral("\u914d\u7f6e3")}
            << "3";
        QTest::newRow("Russian wheel down: the whole word")
            << QStringLiteral("\u041a\u043e\u043b\u0451\u0441\u0438\u043a\u043e \u0432\u043d"
                              "\u0438\u0437")
            << QStringList{QStringLiteral("\u041a\u043e\u043b\u0451\u0441\u0438\u043a\u043e "
                                          "\u0432\u0432\u0435\u0440\u0445"),
                           QStringLiteral("\u041a\u043e\u043b\u0451\u0441\u0438\u043a\u043e "
                                          "\u0432\u043d\u0438\u0437")}
            << QStringLiteral("\u0432\u043d\u0438\u0437");
        QTest::newRow("Chinese wheel up: one character")
            << QStringLiteral("\u6eda\u8f6e\u5411\u4e0a")
            << QStringList{QStringLiteral("\u6eda\u8f6e\u5411\u4e0a"),
                           QStringLiteral("\u6eda\u8f6e\u5411\u4e0b")}
            << QStringLiteral("\u4e0a");
        QTest::newRow("shared start") << "Wheel up" << keys << "up";
        QTest::newRow("shared end") << "Left button" << keys << "Left";
        QTest::newRow("shared start and end")
            << "Save profile 2 now" << QStringList{"Save profile 1 now", "Save profile 2 now"}
            << "2";
        QTest::newRow("equal texts tell nothing")
            << "Check for updates" << QStringList{"Check for updates", "Check for updates"}
            << QString();
        QTest::newRow("nothing shared") << "Mouse settings"
                                        << QStringList{"Lighting", "Macros", "Mouse settings"}
                                        << QString();
        QTest::newRow("no group") << "Support" << QStringList{} << QString();
        QTest::newRow("the start of another") << "Profil" << QStringList{"Profil 1"} << QString();
    }
    void distinguishingParts()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, group);
        const KeptPart part = distinguishingPart(text, group);
        QTEST(text.mid(part.start, part.length), "kept");
    }

    // A button whose text is too wide for its room at the form's size but
    // not at a smaller one shows it whole in that smaller font, also after
    // a style sheet gave it the form's font again; narrower, it is cut.
    void buttonShrinksBeforeItCuts()
    {
        QWidget page;
        int floorWidth = 0;
        QPushButton* button = twentyPixelButton(&page, &floorWidth);
        // Room (width x 0.8) just above the text at the floor.
        button->resize(int((floorWidth + 2) / kElideShare) + 1, 30);
        setElidedButtonText(button, kSample, 1.0);
        QCOMPARE(button->text(), kSample);
        QVERIFY(!isTextElided(button));
        QVERIFY2(pixelSizeOf(button->font()) < 20, qPrintable(button->font().toString()));
        QVERIFY(pixelSizeOf(button->font()) >= fontSizeFloor(20));
        QVERIFY(advance(button->text(), button->font()) < int(button->width() * kElideShare));
        const int fitted = pixelSizeOf(button->font());

        // A style sheet polishes the button again (as a tab's look does on
        // every change): the font it gives is fitted again.
        button->setStyleSheet(QStringLiteral("QPushButton { color: white; }"));
        QCOMPARE(pixelSizeOf(button->font()), fitted);
        QCOMPARE(button->text(), kSample);

        // A wider button takes the form's size again; a narrow one cuts.
        button->resize(1000, 30);
        setElidedButtonText(button, kSample, 1.0);
        QCOMPARE(pixelSizeOf(button->font()), 20);
        button->resize(40, 30);
        setElidedButtonText(button, kSample, 1.0);
        QVERIFY(isTextElided(button));
        QVERIFY2(button->text().endsWith(kEllipsis), qPrintable(button->text()));
        QCOMPARE(pixelSizeOf(button->font()), fontSizeFloor(20));
        QCOMPARE(button->toolTip(), kSample);
    }

    // A text too wide for its share of the button even at the floor comes
    // closer to the edges, at the floor, before it is cut; wider still it
    // is cut to that wider room.
    void aTextAtTheFloorMayComeCloserToTheEdges()
    {
        QWidget page;
        int floorWidth = 0;
        QPushButton* button = twentyPixelButton(&page, &floorWidth);
        // 85 % of the width: past the share, within the wider room.
        button->resize(int(floorWidth / 0.85), 30);
        QVERIFY(floorWidth >= int(button->width() * kElideShare));
        setElidedButtonText(button, kSample, 1.0);
        QCOMPARE(button->text(), kSample);
        QVERIFY(!isTextElided(button));
        QCOMPARE(pixelSizeOf(button->font()), fontSizeFloor(20));
        button->resize(int(floorWidth / 0.97), 30);
        setElidedButtonText(button, kSample, 1.0);
        QVERIFY(isTextElided(button));
        QVERIFY(advance(button->text(), button->font()) <= int(button->width() * kWideShare));
        QVERIFY(advance(button->text(), button->font()) > int(button->width() * kElideShare));
    }

    // Siblings of one row take the size of the one that shrank most, keep
    // it through a new style sheet, and are fitted anew when the call
    // comes again after their texts changed. A sibling without a fitted
    // text is left alone.
    void siblingsShareTheSmallestSize()
    {
        QWidget page;
        page.setStyleSheet(QStringLiteral("QLabel { font-size: 20px; }"));
        auto* longer = new QLabel(&page);
        auto* shorter = new QLabel(&page);
        auto* plain = new QLabel(QStringLiteral("plain"), &page);
        longer->ensurePolished();
        QFont atFloor = longer->font();
        atFloor.setPixelSize(fontSizeFloor(20));
        const int width = int((advance(kSample, atFloor) + 2) / kElideShare) + 1;
        for (QLabel* label : {longer, shorter})
            label->resize(width, 30);
        setElidedLabelText(longer, kSample); // shrinks
        setElidedLabelText(shorter, QStringLiteral("Fast")); // fits at the form's size
        const int shrunk = pixelSizeOf(longer->font());
        QVERIFY(shrunk < 20);
        QCOMPARE(pixelSizeOf(shorter->font()), 20);
        shareFittedSize({longer, shorter, plain, nullptr});
        QCOMPARE(pixelSizeOf(shorter->font()), shrunk);
        QCOMPARE(pixelSizeOf(longer->font()), shrunk);
        QCOMPARE(shorter->text(), QStringLiteral("Fast"));
        plain->ensurePolished();
        QCOMPARE(pixelSizeOf(plain->font()), 20);
        shorter->setStyleSheet(QStringLiteral("QLabel { color: white; }"));
        QCOMPARE(pixelSizeOf(shorter->font()), shrunk);

        setElidedLabelText(longer, QStringLiteral("Slow"));
        shareFittedSize({longer, shorter});
        QCOMPARE(pixelSizeOf(longer->font()), 20);
        QCOMPARE(pixelSizeOf(shorter->font()), 20);
    }

    // The configuration number stays when the rest must go.
    void labelKeepsTheKeptPart()
    {
        QLabel label;
        label.setStyleSheet(QStringLiteral("QLabel { font-size: 16px; }"));
        const QString text = QStringLiteral("Configuration number 3");
        label.ensurePolished();
        QFont atFloor = label.font();
        atFloor.setPixelSize(fontSizeFloor(16));
        label.resize(int(advance(QStringLiteral("Config\u2026 3"), atFloor) / kElideShare) + 2, 20);
        setElidedLabelText(&label, text, KeptPart{21, 1});
        QVERIFY(isTextElided(&label));
        QVERIFY2(label.text().endsWith(QStringLiteral("\u2026 3")), qPrintable(label.text()));
        QCOMPARE(label.toolTip(), text);
    }

    // Widths around the one whose limit, int(width * 0.8), equals the
    // text's own width: the text is cut from that limit on, never wider.
    void elideAtTheLimit_data()
    {
        QTest::addColumn<int>("widthOffset");
        for (int offset = -3; offset <= 3; ++offset)
            QTest::newRow(qPrintable(QStringLiteral("limit %1").arg(offset))) << offset;
    }
    void elideAtTheLimit()
    {
        QFETCH(int, widthOffset);
        const QFont font;
        const int measured = advance(kSample, font);
        // The smallest width whose limit reaches the measured width.
        int width = 0;
        while (int(width * kElideShare) < measured)
            ++width;
        width += widthOffset;
        const int limit = int(width * kElideShare);
        const QString result = elideToWidth(kSample, font, width);
        if (measured < limit) {
            QCOMPARE(result, kSample);
        } else {
            QVERIFY(advance(result, font) <= limit);
            if (measured > limit)
                QVERIFY2(result.endsWith(kEllipsis), qPrintable(result));
        }
    }

    void elideEmptyAndNarrow()
    {
        const QFont font;
        QCOMPARE(elideToWidth(QString(), font, 100), QString());
        QVERIFY(advance(elideToWidth(kSample, font, 0), font) <= 0);
    }

    // A 100-pixel button at factor 0.8 lets a text fill 64 pixels.
    void buttonFactorShrinksTheLimit()
    {
        QPushButton button;
        button.resize(100, 24);
        const QFont font = button.font();
        QString text = QStringLiteral("W");
        while (advance(text, font) < 64)
            text += QLatin1Char('W');
        setElidedButtonText(&button, text, 0.8);
        QVERIFY(advance(button.text(), button.font()) <= 64);
        QCOMPARE(button.toolTip(), text);
        // The same text fits the button at factor 1.0 when it is under 80.
        if (advance(text, font) < 80) {
            setElidedButtonText(&button, text, 1.0);
            QCOMPARE(button.text(), text);
        }
    }

    void toolTipIsTheFullTextEvenWhenNothingIsCut()
    {
        QLabel label;
        label.resize(400, 30);
        setElidedLabelText(&label, QStringLiteral("OK"));
        QCOMPARE(label.text(), QStringLiteral("OK"));
        QCOMPARE(label.toolTip(), QStringLiteral("OK"));

        QRadioButton radio;
        radio.resize(30, 20);
        setElidedRadioButtonText(&radio, kSample);
        QVERIFY(radio.text() != kSample);
        QCOMPARE(radio.toolTip(), kSample);
    }

    // The font that counts is the one the widget is drawn with, which a
    // style sheet of an ancestor decides.
    void measuresWithTheStyleSheetFont()
    {
        QWidget page;
        page.setStyleSheet(QStringLiteral("QLabel { font-size: 40px; }"));
        auto* label = new QLabel(&page);
        label->resize(int(advance(kSample, QFont()) * 1.5), 50);
        setElidedLabelText(label, kSample);
        QVERIFY2(label->text().endsWith(kEllipsis), qPrintable(label->text()));
        // Cut to the wider room a text at the floor may take.
        QVERIFY(advance(label->text(), label->font()) <= int(label->width() * kWideShare));
        // Shrunk from the sheet's size, not from the application's.
        QCOMPARE(pixelSizeOf(label->font()), fontSizeFloor(40));
    }

    void placeholderUsesFactorOnePointTwo()
    {
        QLineEdit edit;
        edit.resize(100, 24);
        const QFont font = edit.font();
        QString text = QStringLiteral("x");
        while (advance(text + QLatin1Char('x'), font) < 96)
            text += QLatin1Char('x');
        // Just under 96 pixels (100 x 1.2 x 0.8) stays whole.
        if (advance(text, font) > 80) {
            setElidedPlaceholderText(&edit, text);
            QCOMPARE(edit.placeholderText(), text);
        }
        setElidedPlaceholderText(&edit, text + QStringLiteral("xxxxxxxx"));
        QVERIFY(edit.placeholderText().endsWith(kEllipsis));
        QCOMPARE(edit.toolTip(), text + QStringLiteral("xxxxxxxx"));
        QVERIFY(edit.text().isEmpty());
    }

    void replyCodeTexts_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("text");
        QTest::newRow("-3") << -3 << 299;
        QTest::newRow("-2") << -2 << 299;
        QTest::newRow("-1") << -1 << 300;
        QTest::newRow("0") << 0 << 301;
        QTest::newRow("7") << 7 << 308;
        QTest::newRow("8") << 8 << 299;
        QTest::newRow("10000") << 10000 << 299;
        QTest::newRow("10001") << 10001 << 309;
        QTest::newRow("10011") << 10011 << 319;
        QTest::newRow("10031") << 10031 << 339;
        QTest::newRow("10032") << 10032 << 299;
        QTest::newRow("10050") << 10050 << 340;
        QTest::newRow("20004") << 20004 << 299;
    }
    void replyCodeTexts()
    {
        QFETCH(int, code);
        QFETCH(int, text);
        TranslationFixture texts;
        QCOMPARE(replyCodeTextNumber(code), text);
        QCOMPARE(replyCodeText(code), TranslationFixture::text(text));
        QLabel label;
        label.resize(200, 20);
        setReplyCodeText(&label, code);
        QCOMPARE(label.text(), TranslationFixture::text(text));
        QCOMPARE(label.toolTip(), TranslationFixture::text(text));
    }

    void textBoxCentresWhatFitsOnOneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("centred");
        QTest::newRow("short") << QStringLiteral("Done") << true;
        QTest::newRow("long") << QStringLiteral("A message far too long for the box it is in, so "
                                                "that it takes several lines")
                              << false;
        QTest::newRow("empty") << QString() << true;
    }
    void textBoxCentresWhatFitsOnOneLine()
    {
        QFETCH(QString, text);
        QFETCH(bool, centred);
        QTextEdit edit;
        edit.resize(200, 50);
        setTextEditText(&edit, text);
        QCOMPARE(edit.toPlainText(), text);
        const Qt::Alignment alignment = edit.document()->begin().blockFormat().alignment();
        QCOMPARE(bool(alignment & Qt::AlignHCenter), centred);
    }

    // A box that showed a short, centred text and then gets a long one
    // does not keep the centring.
    void textBoxForgetsTheFormerAlignment()
    {
        QTextEdit edit;
        edit.resize(200, 50);
        setTextEditText(&edit, QStringLiteral("Done"));
        setTextEditText(&edit, QStringLiteral("A message far too long for the box it is in, so "
                                              "that it takes several lines"));
        QVERIFY(!(edit.document()->begin().blockFormat().alignment() & Qt::AlignHCenter));
    }

    // A message just too tall for its box at the form's size is shown in a
    // smaller font rather than scrolled.
    void textBoxShrinksBeforeItScrolls()
    {
        QTextEdit edit;
        edit.setStyleSheet(QStringLiteral("QTextEdit { font-size: 15px; }"));
        edit.resize(280, 80);
        edit.show();
        QString text = QStringLiteral("Words");
        const auto scrolls = [&edit] {
            QCoreApplication::processEvents();
            return edit.verticalScrollBar()->maximum() > 0;
        };
        for (int words = 0; words < 200; ++words) {
            edit.setPlainText(text);
            if (scrolls())
                break;
            text += QStringLiteral(" words");
        }
        QVERIFY2(scrolls(), "the text never grew taller than the box");
        setTextEditText(&edit, text);
        QVERIFY(!scrolls());
        QCOMPARE(edit.toPlainText(), text);
    }

    // Texts may hold markup characters; they are shown, never interpreted.
    void textBoxShowsPlainText()
    {
        QTextEdit edit;
        edit.resize(280, 50);
        setTextEditText(&edit, QStringLiteral("<b>5 < 6</b>"));
        QCOMPARE(edit.toPlainText(), QStringLiteral("<b>5 < 6</b>"));
    }

    void inputMethodOff()
    {
        QLineEdit edit;
        QVERIFY(edit.testAttribute(Qt::WA_InputMethodEnabled));
        disableInputMethod(&edit);
        QVERIFY(!edit.testAttribute(Qt::WA_InputMethodEnabled));
    }
};

QTEST_MAIN(TstTextFit)
#include "tst_textfit.moc"
