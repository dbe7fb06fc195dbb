// The CPI sliders, the CPI spin boxes and the general value slider, driven
// as the user drives them: presses, drags, releases, the wheel, the step
// buttons, the Up and Down keys and typed entries committed when the entry
// ends (Enter, Tab, the focus or the pointer leaving it).
#include "MoveSlider.h"
#include "OneKindSingleStepCPISlider.h"
#include "OneKindStepUSpinBox.h"
#include "TranslationFixture.h"
#include "TwoKindStepCPISlider.h"
#include "TwoKindsStepUSpinBox.h"

#include <QApplication>
#include <memory>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QtTest>

namespace {
// A move with the left button held.
void drag(QWidget* widget, const QPoint& to)
{
    QMouseEvent move(QEvent::MouseMove, to, widget->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void hoverLeave(QLineEdit* edit)
{
    QEvent leave(QEvent::HoverLeave);
    QApplication::sendEvent(edit, &leave);
}

// The window of the box shown and active, the box enabled at a value.
bool showEnabledAt(QWidget* window, USpinBox* box, int value)
{
    window->show();
    if (!QTest::qWaitForWindowExposed(window))
        return false;
    QApplication::setActiveWindow(window);
    box->setEnabled(true);
    box->setValue(value);
    return true;
}

// The entry losing the keyboard, as a click elsewhere does.
void focusOut(QLineEdit* edit)
{
    QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(edit, &out);
}

void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

void turnWheel(QWidget* widget, int notches)
{
    const QPoint at(widget->width() / 2, widget->height() / 2);
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

QList<int> ints(const QSignalSpy& spy)
{
    QList<int> values;
    for (const QList<QVariant>& call : spy)
        values << call.at(0).toInt();
    return values;
}
} // namespace

class TstCpiControls : public QObject
{
    Q_OBJECT
private slots:
    // A drag reports once, on release, snapped down to the step grid; the
    // value follows the pointer meanwhile, on the grid.
    void oneStepSliderReportsOnRelease()
    {
        OneKindSingleStepCPISlider slider(nullptr, 50, 16000, 50);
        slider.show();
        QSignalSpy reported(&slider, &CPISlider::sig_SliderValueChange);
        QSignalSpy kinds(&slider, &CPISlider::sig_CpiSliderChange);
        QSignalSpy moving(&slider, &CPISlider::sig_IsMovingSlider);
        QSignalSpy live(&slider, &QSlider::valueChanged);

        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(20, 5));
        drag(&slider, QPoint(15, 5)); // 80 CPI a pixel: 1252, shown as 1250
        QCOMPARE(slider.value(), 1250);
        QVERIFY(reported.isEmpty());
        QVERIFY(live.count() >= 2);
        slider.setValue(1237); // set from outside between two grid values
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(15, 5));
        QCOMPARE(ints(reported), QList<int>{1200});
        QCOMPARE(slider.value(), 1200);
        QCOMPARE(kinds.count(), 1);
        QCOMPARE(kinds.first().first().toBool(), true);
        QCOMPARE(moving.count(), 2);
        QCOMPARE(moving.at(0).first().toBool(), true);
        QCOMPARE(moving.at(1).first().toBool(), false);
    }

    // Every value a drag shows is on the model's grid, on each side of a
    // two-step boundary, and the release takes the last one shown.
    void aDragShowsOnlyValuesOnTheGrid_data()
    {
        QTest::addColumn<bool>("twoSteps");
        QTest::newRow("one step") << false;
        QTest::newRow("two steps") << true;
    }
    void aDragShowsOnlyValuesOnTheGrid()
    {
        QFETCH(bool, twoSteps);
        std::unique_ptr<CPISlider> slider;
        if (twoSteps)
            slider = std::make_unique<TwoKindStepCPISlider>(nullptr, 200, 10000, 100, 200, 5000);
        else
            slider = std::make_unique<OneKindSingleStepCPISlider>(nullptr, 50, 16000, 50);
        slider->show();
        const CpiSteps& steps = slider->steps();
        QSignalSpy live(slider.get(), &QSlider::valueChanged);
        QSignalSpy reported(slider.get(), &CPISlider::sig_SliderValueChange);
        QTest::mousePress(slider.get(), Qt::LeftButton, {}, QPoint(1, 5));
        for (int x = 1; x < slider->width(); x += 3)
            drag(slider.get(), QPoint(x, 5));
        QVERIFY(live.count() > 10);
        for (const int value : ints(live))
            QVERIFY2(snapReleasedValue(steps, value) == value, qPrintable(QString::number(value)));
        const int shown = slider->value();
        QTest::mouseRelease(slider.get(), Qt::LeftButton, {}, QPoint(slider->width() - 2, 5));
        QCOMPARE(ints(reported), QList<int>{shown});
    }

    void pressAtTheEndsReachesTheLimits()
    {
        OneKindSingleStepCPISlider slider(nullptr, 50, 16000, 50);
        slider.show();
        QSignalSpy reported(&slider, &CPISlider::sig_SliderValueChange);
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(slider.width() - 1, 5));
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(0, 5));
        QCOMPARE(ints(reported), (QList<int>{16000, 50}));
    }

    void twoStepSliderSnapsOnItsSideOfTheBoundary()
    {
        TwoKindStepCPISlider slider(nullptr, 200, 10000, 100, 200, 5000);
        slider.show();
        QSignalSpy reported(&slider, &CPISlider::sig_SliderValueChange);
        slider.setValue(5350);
        slider.sliderValueChange();
        slider.setValue(4950);
        slider.sliderValueChange();
        QCOMPARE(ints(reported), (QList<int>{5200, 4900}));
        QCOMPARE(slider.value(), 4900);
    }

    void aWheeledSliderReportsNothing()
    {
        OneKindSingleStepCPISlider slider(nullptr, 50, 16000, 50);
        slider.show();
        slider.setValue(800);
        QSignalSpy reported(&slider, &CPISlider::sig_SliderValueChange);
        QSignalSpy live(&slider, &QSlider::valueChanged);
        turnWheel(&slider, 1);
        QVERIFY(slider.value() != 800); // it moved, without a report
        QCOMPARE(live.count(), 1);
        QVERIFY(reported.isEmpty());
    }

    // The step buttons report at once; at the limits they do nothing.
    void spinBoxButtons()
    {
        OneKindStepUSpinBox box(nullptr, 200, 5000, 100);
        box.show();
        QCOMPARE(box.lineEdit()->text(), QString("200")); // starts showing the minimum
        QSignalSpy reported(&box, &USpinBox::sig_SpinBoxValueChange);
        QSignalSpy kinds(&box, &USpinBox::sig_CpiSliderChange);
        QTest::mouseClick(box.downButton(), Qt::LeftButton);
        QVERIFY(reported.isEmpty()); // at the minimum
        QTest::mouseClick(box.upButton(), Qt::LeftButton);
        QCOMPARE(ints(reported), QList<int>{300});
        QCOMPARE(kinds.first().first().toBool(), false);
        box.setValue(5000);
        QTest::mouseClick(box.upButton(), Qt::LeftButton);
        QCOMPARE(reported.count(), 1); // at the maximum
        QTest::mouseClick(box.downButton(), Qt::LeftButton);
        QCOMPARE(ints(reported), (QList<int>{300, 4900}));
        QCOMPARE(box.value(), 4900);
    }

    // Up and Down in the entry step as the buttons do, from the value shown
    // (a typed one too), and report at once; at the limits and in a
    // disabled box they do nothing.
    void arrowKeysStep()
    {
        QWidget window;
        TwoKindsStepUSpinBox box(&window, 200, 10000, 100, 200, 5000);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QApplication::setActiveWindow(&window);
        box.setEnabled(true);
        box.setValue(4900);
        box.lineEdit()->setFocus();
        QSignalSpy reported(&box, &USpinBox::sig_SpinBoxValueChange);
        QTest::keyClick(box.lineEdit(), Qt::Key_Up);
        QTest::keyClick(box.lineEdit(), Qt::Key_Up);
        QTest::keyClick(box.lineEdit(), Qt::Key_Down);
        QCOMPARE(ints(reported), (QList<int>{5000, 5200, 5000}));
        QCOMPARE(box.lineEdit()->text(), QString("5000"));
        typeInto(box.lineEdit(), "1234");
        QTest::keyClick(box.lineEdit(), Qt::Key_Down);
        QCOMPARE(reported.last().first().toInt(), 1100);
        QCOMPARE(box.lineEdit()->text(), QString("1100"));
        box.setValue(10000);
        QTest::keyClick(box.lineEdit(), Qt::Key_Up);
        QCOMPARE(reported.count(), 4); // at the maximum
        box.setEnabled(false);
        box.setValue(3000);
        QTest::keyClick(box.lineEdit(), Qt::Key_Up);
        QCOMPARE(reported.count(), 4);
        QCOMPARE(box.lineEdit()->text(), QString("3000"));
    }

    // An unused stage (no value) shows as off, not as a number below the
    // range: the entry is empty with the off text in its place, its value
    // reads 0, and a value shown afterwards replaces it.
    void anUnusedStageShowsOff()
    {
        TranslationFixture texts;
        OneKindStepUSpinBox box(nullptr, 50, 16000, 50);
        box.setValue(0);
        QVERIFY(box.lineEdit()->text().isEmpty());
        QCOMPARE(box.lineEdit()->placeholderText(), TranslationFixture::text(480));
        QCOMPARE(box.value(), 0);
        QCOMPARE(box.storedValue(), 0);
        box.setValue(800);
        QCOMPARE(box.lineEdit()->text(), QString("800"));
    }

    void twoStepSpinBoxAroundTheBoundary()
    {
        TwoKindsStepUSpinBox box(nullptr, 200, 10000, 100, 200, 5000);
        QSignalSpy reported(&box, &USpinBox::sig_SpinBoxValueChange);
        box.setValue(4900);
        box.slot_UpButtonClicked();
        box.slot_UpButtonClicked();
        box.slot_DownButtonClicked();
        box.slot_DownButtonClicked();
        QCOMPARE(ints(reported), (QList<int>{5000, 5200, 5000, 4900}));
        box.setValue(10000);
        box.slot_UpButtonClicked();
        box.setValue(200);
        box.slot_DownButtonClicked();
        QCOMPARE(reported.count(), 4);
    }

    // A typed value counts when the entry ends: Enter, Tab or the focus
    // going elsewhere. It is clamped, snapped and reported once; an emptied
    // entry gets the last value back. Enter leaves the keyboard with the
    // entry; Tab and a click elsewhere take it on.
    void typedValuesCommitWhenTheEntryEnds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QList<int>>("reported");
        QTest::addColumn<QString>("shown");
        struct Value
        {
            const char* typed;
            QList<int> reported;
            const char* shown;
        };
        const Value values[] = {{"4999", {4900}, "4900"},
                                {"9999", {5000}, "5000"},
                                {"150", {200}, "200"},
                                {"", {1600}, "1600"},
                                {"1600", {}, "1600"}};
        for (const char* ending : {"Return", "Enter", "Tab", "Shift+Tab", "focus elsewhere"})
            for (const Value& value : values)
                QTest::addRow("%s, '%s'", ending, value.typed)
                    << QString(value.typed) << QString(ending) << value.reported
                    << QString(value.shown);
    }
    void typedValuesCommitWhenTheEntryEnds()
    {
        QFETCH(QString, typed);
        QFETCH(QString, ending);
        QFETCH(QList<int>, reported);
        QFETCH(QString, shown);
        QWidget window;
        OneKindStepUSpinBox box(&window, 200, 5000, 100);
        QLineEdit elsewhere(&window); // the next field
        elsewhere.move(0, 40);
        QVERIFY(showEnabledAt(&window, &box, 1600));
        QSignalSpy spy(&box, &USpinBox::sig_SpinBoxValueChange);
        typeInto(box.lineEdit(), typed);
        QCOMPARE(box.lineEdit()->text(), typed);
        QVERIFY(spy.isEmpty()); // typing alone commits nothing
        if (ending == QLatin1String("Return"))
            QTest::keyClick(box.lineEdit(), Qt::Key_Return);
        else if (ending == QLatin1String("Enter"))
            QTest::keyClick(box.lineEdit(), Qt::Key_Enter, Qt::KeypadModifier);
        else if (ending == QLatin1String("Tab"))
            QTest::keyClick(box.lineEdit(), Qt::Key_Tab);
        else if (ending == QLatin1String("Shift+Tab"))
            QTest::keyClick(box.lineEdit(), Qt::Key_Backtab, Qt::ShiftModifier);
        else
            elsewhere.setFocus(Qt::MouseFocusReason);
        QCOMPARE(ints(spy), reported);
        QCOMPARE(box.lineEdit()->text(), shown);
        const bool keeps = ending == QLatin1String("Return") || ending == QLatin1String("Enter");
        QCOMPARE(box.lineEdit()->hasFocus(), keeps);
        // The end of the entry reported it; its other signs report nothing more.
        hoverLeave(box.lineEdit());
        focusOut(box.lineEdit());
        QCOMPARE(ints(spy), reported);
    }

    // The pointer leaving the entry, or a cover shown under it while the
    // mouse is written, ends nothing: the entry keeps the keyboard, what is
    // typed stays until Enter, and every Up counts.
    void thePointerLeavingEndsNothing()
    {
        QWidget window;
        OneKindStepUSpinBox box(&window, 200, 5000, 50);
        QVERIFY(showEnabledAt(&window, &box, 1600));
        QSignalSpy spy(&box, &USpinBox::sig_SpinBoxValueChange);
        box.lineEdit()->setFocus();
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(box.lineEdit(), Qt::Key_Up);
            hoverLeave(box.lineEdit()); // the cover of each write
        }
        QCOMPARE(ints(spy), (QList<int>{1650, 1700, 1750}));
        QVERIFY(box.lineEdit()->hasFocus());
        box.lineEdit()->selectAll();
        QTest::keyClicks(box.lineEdit(), "8");
        hoverLeave(box.lineEdit());
        QTest::keyClicks(box.lineEdit(), "00");
        QCOMPARE(box.lineEdit()->text(), QString("800"));
        QCOMPARE(spy.count(), 3); // typing alone commits nothing
        QTest::keyClick(box.lineEdit(), Qt::Key_Return);
        QCOMPARE(spy.last().first().toInt(), 800);
    }

    void aDisabledSpinBoxCommitsNothing()
    {
        OneKindStepUSpinBox box(nullptr, 200, 5000, 100);
        box.setEnabled(false);
        box.setValue(1600);
        QSignalSpy spy(&box, &USpinBox::sig_SpinBoxValueChange);
        box.lineEdit()->setText("3000");
        focusOut(box.lineEdit());
        QTest::keyClick(box.lineEdit(), Qt::Key_Return);
        QVERIFY(spy.isEmpty());
    }

    // An unread entry (the mouse was not read) reports nothing when it ends
    // still empty; a value typed into it is reported as any other.
    void anUnreadEntryLeftEmptyReportsNothing()
    {
        OneKindStepUSpinBox box(nullptr, 200, 5000, 100);
        box.setEnabled(true);
        box.setUnread();
        QSignalSpy spy(&box, &USpinBox::sig_SpinBoxValueChange);
        focusOut(box.lineEdit());
        QTest::keyClick(box.lineEdit(), Qt::Key_Return);
        QVERIFY(spy.isEmpty());
        QCOMPARE(box.lineEdit()->text(), QString());
        QTest::keyClicks(box.lineEdit(), "800");
        QTest::keyClick(box.lineEdit(), Qt::Key_Return);
        QCOMPARE(ints(spy), QList<int>{800});
    }

    // A stored value outside the range counts as the minimum, so an entry
    // showing that value (0 shows as off, an empty entry) is committed too.
    void aStoredValueOutsideTheRange()
    {
        OneKindStepUSpinBox box(nullptr, 200, 5000, 100);
        box.setEnabled(true);
        box.setValue(0);
        QSignalSpy spy(&box, &USpinBox::sig_SpinBoxValueChange);
        focusOut(box.lineEdit()); // "0" differs from the minimum
        QCOMPARE(ints(spy), QList<int>{200});
    }

    void moveSliderReportsOnlyOnRelease()
    {
        MoveSlider slider;
        slider.setCPIType(1, 20, 200, 10);
        slider.show();
        QSignalSpy reported(&slider, &MoveSlider::sig_ValueChange);
        QTest::mousePress(&slider, Qt::LeftButton, {}, QPoint(199, 5));
        QCOMPARE(slider.value(), 20); // the last pixel is the maximum
        QVERIFY(reported.isEmpty());
        QTest::mouseRelease(&slider, Qt::LeftButton, {}, QPoint(199, 5));
        QCOMPARE(ints(reported), QList<int>{20});
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(0, 5));
        QCOMPARE(ints(reported), (QList<int>{20, 1}));
    }

    void moveSliderBreathingRangeReachesItsFastest()
    {
        MoveSlider slider;
        slider.setCPIType(0, 4, 200, 10);
        slider.show();
        QSignalSpy reported(&slider, &MoveSlider::sig_ValueChange);
        QTest::mouseClick(&slider, Qt::LeftButton, {}, QPoint(199, 5));
        QCOMPARE(ints(reported), QList<int>{4});
    }

    void moveSliderCodeWheelAndKeysDoNotReport()
    {
        MoveSlider slider;
        slider.setCPIType(1, 20, 200, 10);
        slider.show();
        QSignalSpy reported(&slider, &MoveSlider::sig_ValueChange);
        slider.setValue(7);
        turnWheel(&slider, 1);
        const int wheeled = slider.value();
        QVERIFY(wheeled > 7);
        QTest::keyClick(&slider, Qt::Key_Right);
        QCOMPARE(slider.value(), wheeled + 1);
        QVERIFY(reported.isEmpty());
    }
};

QTEST_MAIN(TstCpiControls)
#include "tst_cpicontrols.moc"
