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
