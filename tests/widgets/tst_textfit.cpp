#include "TextFit.h"
#include "TranslationFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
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
} // namespace

class TstTextFit : public QObject
{
    Q_OBJECT
private slots:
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
        QVERIFY(advance(button.text(), font) <= 64);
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
        QVERIFY(advance(label->text(), label->font()) <= int(label->width() * kElideShare));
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
