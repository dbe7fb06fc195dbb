// The pairing page: its texts, its two steps and the pair button's signals.
#include "AnalyticsEventNames.h"
#include "CodeWidget.h"
#include "TranslationFixture.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

class TstCodeWidget : public QObject
{
    Q_OBJECT
private slots:
    void showsItsTextsAndOnlyTheBackButton()
    {
        TranslationFixture texts;
        CodeWidget page;
        const QList<QPair<const char*, int>> captions = {
            {"receiverLabel", 107},         {"closeMousePowerLabel", 108},
            {"clickMacthButtonLabel", 109}, {"label_code_3_5", 65},
            {"openMousePowerLabel", 110},   {"pressLeftMiddleRightLabel", 111}};
        for (const auto& caption : captions)
            QCOMPARE(page.findChild<QLabel*>(caption.first)->text(),
                     TranslationFixture::text(caption.second));
        QCOMPARE(page.findChild<QPushButton*>("pushButton_code")->text(), QStringLiteral("T65"));
        // The first step leads back; the running pairing offers no stop.
        QVERIFY(!page.findChild<QPushButton*>("pushButton_stopCode")->isHidden());
        QCOMPARE(page.findChild<QPushButton*>("pushButton_stopCode")->text(),
                 QStringLiteral("T415"));
        QVERIFY(page.findChild<QPushButton*>("pushButton_stopCode_3")->isHidden());
    }

    void switchesBetweenItsSteps()
    {
        CodeWidget page;
        auto* stack = page.findChild<QStackedWidget*>("stackedWidget_Code");
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("page_code_2"));
        page.showCodePage1();
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("page_code_1"));
        page.showCodePage2();
        QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("page_code_2"));
    }

    // The steps' pictures are put on at the page's first show (not at its
    // construction, when the window starts), each on its own label, and
    // stay on when the page is hidden and shown again.
    void putsItsPicturesOnWhenFirstShown()
    {
        CodeWidget page;
        const QList<QPair<const char*, int>> pictures = {
            {"label", 1}, {"label_3", 2}, {"label_4", 3}, {"label_2", 4}, {"label_5", 5}};
        for (const auto& picture : pictures)
            QVERIFY2(!page.findChild<QLabel*>(picture.first)->styleSheet().contains("pair_bg"),
                     picture.first);
        page.show();
        page.hide();
        page.show();
        for (const auto& picture : pictures)
            QCOMPARE(page.findChild<QLabel*>(picture.first)->styleSheet(),
                     QStringLiteral("background-image: url(:/picture/picture/code/pair_bg%1.png);")
                         .arg(picture.second));
    }

    void eachClickAsksOnceForPairing()
    {
        TranslationFixture texts;
        CodeWidget page;
        page.showCodePage1();
        page.show();
        QSignalSpy starts(&page, &CodeWidget::sig_startCode);
        QSignalSpy stops(&page, &CodeWidget::sig_stopCode);
        QSignalSpy events(&page, &CodeWidget::sig_SendUIEventMessageToGA);
        auto* button = page.findChild<QPushButton*>("pushButton_code");
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(starts.count(), 1);
        QCOMPARE(events.count(), 1);
        QCOMPARE(events.first(), (QVariantList{GA_UI_EVENT, QStringLiteral("T65") + GA_BUTTON,
                                               GA_PAGE_MATCH_CODE, QStringLiteral("对码界面")}));
        // The page keeps no pairing state: a second click asks again.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(starts.count(), 2);
        QCOMPARE(events.count(), 2);
        QCOMPARE(stops.count(), 0);
    }

    // Back and Escape lead back until Pair is clicked; then neither does
    // anything until the first step is shown again. Escape on the second
    // step (pairing runs) does nothing either.
    void backAndEscapeLeadBackBeforeThePairingStarts()
    {
        TranslationFixture texts;
        CodeWidget page;
        page.show();
        page.showCodePage1();
        QSignalSpy stops(&page, &CodeWidget::sig_stopCode);
        QSignalSpy starts(&page, &CodeWidget::sig_startCode);
        auto* back = page.findChild<QPushButton*>("pushButton_stopCode");
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(stops.count(), 1);
        QTest::keyClick(&page, Qt::Key_Escape);
        QCOMPARE(stops.count(), 2);
        QTest::mouseClick(page.findChild<QPushButton*>("pushButton_code"), Qt::LeftButton);
        QCOMPARE(starts.count(), 1);
        QVERIFY(!page.canGoBack());
        QVERIFY(!back->isEnabled());
        QTest::keyClick(&page, Qt::Key_Escape);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(stops.count(), 2);
        page.showCodePage2();
        QTest::keyClick(&page, Qt::Key_Escape);
        QCOMPARE(stops.count(), 2);
        page.showCodePage1();
        QVERIFY(page.canGoBack());
        QTest::keyClick(&page, Qt::Key_Escape);
        QCOMPARE(stops.count(), 3);
    }
};

QTEST_MAIN(TstCodeWidget)
#include "tst_codewidget.moc"
