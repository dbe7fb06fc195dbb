// One CPI stage row: controls rebuilt per model, slider and spin box in step,
// reports of a ticked stage, and the question before a stage is turned off.
#include "CPIForm.h"
#include "CPISlider.h"
#include "MouseModels.h"
#include "USpinBox.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Drives a single CPI row without the page around it and checks what it shows and which signals it
// sends. Each test builds a fresh row; the second constructor argument is a zero-based level,
// which the row shows plus one and sends back as the first argument of its value report and its
// question. There is no slider until setMouseType() has run, so the tests that touch the controls
// call it before setCPIValue(). Signal spies then separate the changes a row reports from those it
// only displays.
class TstCpiForm : public QObject
{
    Q_OBJECT
private slots:
    void rebuiltForEachModel()
    {
        CPIForm row(nullptr, 2);
        QCOMPARE(row.findChild<QLabel*>("NumberLabel")->text(), QString("3"));
        QVERIFY(!row.slider());
        row.setMouseType(11);
        QCOMPARE(row.slider()->minimum(), 50);
        QCOMPARE(row.slider()->maximum(), 16000);
        QCOMPARE(row.findChild<QLabel*>("LeftLabel")->text(), QString("50"));
        // The expected middle label equals half the maximum, 16000 / 2 = 8000, and not the
        // midpoint of 50 to 16000, which is 8025.
        QCOMPARE(row.findChild<QLabel*>("MiddleLabel")->text(), QString("8000"));
        QCOMPARE(row.findChild<QLabel*>("RightLabel")->text(), QString("16000"));
        QCOMPARE(row.slider()->pos(), QPoint(37, 3));
        QCOMPARE(row.spinBox()->pos(), QPoint(252, 0));
        // QPointer turns null when its object is destroyed, so the check after the second
        // setMouseType() shows that the old slider is deleted within that call and not left for
        // the event loop.
        const QPointer<CPISlider> former = row.slider();

        row.setMouseType(14); // two step sizes
        QVERIFY(!former);
        QCOMPARE(row.slider()->steps().twoSteps, true);
        QCOMPARE(row.findChild<QLabel*>("RightLabel")->text(), QString("10000"));
        // findChildren() searches the whole row, so a count of one shows that no control of the
        // former model stays behind under the new one.
        QCOMPARE(row.findChildren<CPISlider*>().size(), 1);
        QCOMPARE(row.findChildren<USpinBox*>().size(), 1);
    }

    void valuesShownAndTicks()
    {
        CPIForm row(nullptr, 0);
        row.setMouseType(11);
        row.setCPIValue(1600, true);
        QCOMPARE(row.slider()->value(), 1600);
        QCOMPARE(row.spinBox()->value(), 1600);
        QVERIFY(row.checkBox()->isChecked());
        QVERIFY(row.slider()->isEnabled() && row.spinBox()->isEnabled());
        // A stored 0: the spin box shows it, the slider sits at its minimum,
        // and the row's value is the level's default.
        row.setCPIValue(0, false);
        QCOMPARE(row.spinBox()->value(), 0);
        QCOMPARE(row.slider()->value(), 50);
        QVERIFY(!row.checkBox()->isChecked());
        QVERIFY(!row.slider()->isEnabled() && !row.spinBox()->isEnabled());
        QCOMPARE(row.returnValue(), int(defaultGearCpi(11, 0)));
        // Beyond the range: clamped by the slider, shown as it is.
        row.setCPIValue(20000, true);
        QCOMPARE(row.slider()->value(), 16000);
        QCOMPARE(row.spinBox()->value(), 20000);
    }

    void tickingAnEmptyRowReportsTheDefault()
    {
        CPIForm row(nullptr, 3);
        row.setMouseType(11);
        row.setCPIValue(0, false);
        // The spy is attached after setCPIValue(), so the count below holds only what the click
        // sends.
        QSignalSpy reported(&row, &CPIForm::sig_CurrentCPIValue);
        row.show();
        QTest::mouseClick(row.checkBox(), Qt::LeftButton);
        const int expected = defaultGearCpi(11, 3);
        QCOMPARE(reported.count(), 1);
        QCOMPARE(reported.first(), (QList<QVariant>{3, expected}));
        QCOMPARE(row.spinBox()->value(), expected);
        QCOMPARE(row.slider()->value(), expected);
        QVERIFY(row.isCheckState());
        QVERIFY(row.slider()->isEnabled());
    }

    void untickingAsksThePage()
    {
        CPIForm row(nullptr, 1);
        row.setMouseType(11);
        row.setCPIValue(800, true);
        row.setIsCheckState(true);
        QSignalSpy asked(&row, &CPIForm::sig_CheckIsLastOneCpi);
        QSignalSpy reported(&row, &CPIForm::sig_CurrentCPIValue);
        row.show();
        QTest::mouseClick(row.checkBox(), Qt::LeftButton);
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.first(), (QList<QVariant>{1, 800}));
        // The click ends as a question that carries level 1 and its 800. No value is reported,
        // since nothing is decided yet.
        QVERIFY(reported.isEmpty());
        QVERIFY(row.isCheckState()); // the page decides
    }

    void aClickBeforeAnyModelOnlyTicks()
    {
        CPIForm row(nullptr, 0);
        QSignalSpy asked(&row, &CPIForm::sig_CheckIsLastOneCpi);
        row.show();
        QTest::mouseClick(row.checkBox(), Qt::LeftButton);
        // Without a model the click leaves the box unticked and the page is not asked, in contrast
        // to the row above, where the same click on a ticked box sends the question.
        QVERIFY(!row.checkBox()->isChecked());
        QVERIFY(asked.isEmpty());
    }

    void sliderAndSpinBoxInStep()
    {
        CPIForm row(nullptr, 4);
        row.setMouseType(11);
        row.setCPIValue(1000, true);
        row.show();
        QSignalSpy reported(&row, &CPIForm::sig_CurrentCPIValue);
        QSignalSpy kinds(&row, &CPIForm::sig_CpiSliderChange);
        // The slider moving (a drag) shows in the spin box, unreported.
        row.slider()->setValue(2150);
        QCOMPARE(row.spinBox()->value(), 2150);
        QVERIFY(reported.isEmpty());
        // A spin box step reports at once and moves the slider.
        QTest::mouseClick(row.spinBox()->upButton(), Qt::LeftButton);
        // The up button raises 2150 by 50 to 2200. One click gives exactly one report, so moving
        // the slider along must not send a second.
        QCOMPARE(reported.count(), 1);
        QCOMPARE(reported.first(), (QList<QVariant>{4, 2200}));
        QCOMPARE(row.slider()->value(), 2200);
        QCOMPARE(kinds.first().first().toBool(), false);
        // A slider release reports, as a slider change.
        QTest::mouseClick(row.slider(), Qt::LeftButton, {}, QPoint(199, 5));
        // The click at x = 199 is far enough right to put the slider at its maximum. The spies
        // still hold the spin box's signals, hence last() and not first().
        QCOMPARE(reported.last(), (QList<QVariant>{4, 16000}));
        QCOMPARE(kinds.last().first().toBool(), true);
    }

    void unavailableRowsNeverCountAsOn()
    {
        CPIForm row(nullptr, 5);
        row.setIsAvailable(false);
        row.setIsCheckState(true);
        // The check state is set again once the row is available, so this test leaves open whether
        // the earlier request is remembered.
        QVERIFY(!row.isCheckState());
        row.setIsAvailable(true);
        row.setIsCheckState(true);
        QVERIFY(row.isCheckState());
        row.setIsAvailable(false);
        QVERIFY(!row.isCheckState());
    }
};

QTEST_MAIN(TstCpiForm)
#include "tst_cpiform.moc"
