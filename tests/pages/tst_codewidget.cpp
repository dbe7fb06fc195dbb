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
    void showsItsTextsAndHidesTheStopButtons()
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
        QVERIFY(page.findChild<QPushButton*>("pushButton_stopCode")->isHidden());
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
};

QTEST_MAIN(TstCodeWidget)
#include "tst_codewidget.moc"
