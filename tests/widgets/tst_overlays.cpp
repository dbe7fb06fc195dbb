// The loading cover, the device-needed cover and the title bar.
#include "DialogDriver.h"
#include "LoadMessageDialog.h"
#include "NeedDeviceDialog.h"
#include "TitleWidget.h"
#include "TranslationFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QtTest>

namespace {

// A timer interval no test waits for: ticks are then given by hand.
constexpr int kNever = 3600 * 1000;

// Calls the cover's timer slot directly. With kNever as the interval the timer does not fire
// during a test, so the number of ticks is exact and does not depend on the machine's speed.
void tick(LoadMessageDialog& cover, int times = 1)
{
    for (int i = 0; i < times; ++i)
        cover.transform();
}

// Notes when a widget becomes visible, measured from the last restart.
class ShowClock : public QObject
{
public:
    explicit ShowClock(QWidget* watched) { watched->installEventFilter(this); }
    void restart()
    {
        m_clock.restart();
        m_shownAfterMs = -1;
    }
    qint64 shownAfterMs() const { return m_shownAfterMs; }

protected:
    // Only the first Show after a restart counts; -1 means none has come yet, so later shows leave
    // the measured time alone. A child widget gets a Show event only when its parents are visible
    // too, so the window has to be shown.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_shownAfterMs < 0)
            m_shownAfterMs = m_clock.elapsed();
        // Returning false passes the event on; true would swallow it and the watched widget would
        // miss its own events.
        return false;
    }

private:
    QElapsedTimer m_clock;
    qint64 m_shownAfterMs = -1;
};

// Sends one mouse event straight to the widget and returns after it is handled, so the caller can
// check the result on the next line. The position is given on the screen and converted at the time
// of sending, which matters once a drag has moved the window. The held buttons are the caller's
// choice, so states such as a move without a press before it can be tested.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint global, Qt::MouseButtons buttons)
{
    // Qt reports no causing button for a move; what is held during it is told by buttons alone.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, widget->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

// Each test builds its own window and widgets, so no state passes from one to the next. A cover on
// the stack is declared after its parent window and so destroyed before it; in the other order the
// window would try to delete a child it does not own on the heap.
class TstOverlays : public QObject
{
    Q_OBJECT
private slots:
    // --- the loading cover ---

    void coverStartsItselfAndTurnsInQuarterTurns()
    {
        QWidget window;
        window.resize(960, 640);
        window.show();
        LoadMessageDialog cover(&window, kNever);
        QVERIFY(cover.isVisible());
        QVERIFY(cover.isTurning());
        QCOMPARE(cover.tickCount(), 0);
        tick(cover, 4);
        QCOMPARE(cover.tickCount(), 4);
        tick(cover); // the fifth tick begins the next turn
        QCOMPARE(cover.tickCount(), 1);
        QVERIFY(cover.isVisible());
    }

    // A stop at any point of a turn hides the cover when the turn ends, not
    // before; at the turn's end it hides at once.
    void stopWaitsForTheEndOfTheTurn_data()
    {
        QTest::addColumn<int>("ticksBeforeStop");
        QTest::addColumn<int>("ticksUntilHidden");
        // A turn is four pictures, and the tick after the fourth ends it. From a count of 0 that
        // makes five ticks, from 1 four, and from 3 two.
        QTest::newRow("at once") << 0 << 5;
        QTest::newRow("after one") << 1 << 4;
        QTest::newRow("after three") << 3 << 2;
        // With the count at 4 the turn is complete, so the stop itself has to hide the cover,
        // without waiting for a tick.
        QTest::newRow("after the fourth picture") << 4 << 0;
        // The fifth tick has set the count back to 1, so the wait is the same as after one tick.
        QTest::newRow("second turn, after one") << 5 << 4;
    }
    void stopWaitsForTheEndOfTheTurn()
    {
        QFETCH(int, ticksBeforeStop);
        QFETCH(int, ticksUntilHidden);
        QWidget window;
        window.show();
        LoadMessageDialog cover(&window, kNever);
        tick(cover, ticksBeforeStop);
        cover.slot_StopLoadingDialog();
        // The checks come before each tick, so a cover that hides too early fails here with the
        // number of the tick, and one that hides too late fails after the loop. With 0 ticks the
        // loop is skipped and the stop must already have taken effect.
        for (int i = 0; i < ticksUntilHidden; ++i) {
            QVERIFY2(cover.isVisible(), qPrintable(QString::number(i)));
            QVERIFY(cover.isStopPending());
            tick(cover);
        }
        QVERIFY(!cover.isVisible());
        QVERIFY(!cover.isTurning());
        QVERIFY(!cover.isStopPending());
    }

    void startCancelsAPendingStop()
    {
        QWidget window;
        window.show();
        LoadMessageDialog cover(&window, kNever);
        tick(cover, 2);
        cover.slot_StopLoadingDialog();
        QVERIFY(cover.isStopPending());
        cover.slot_StartLoadingDialog();
        QVERIFY(!cover.isStopPending());
        QCOMPARE(cover.tickCount(), 2); // a start does not begin a new turn
        // From a count of 2 the third of these ticks ends the turn, and twelve cross the end three
        // times. A stop still pending would have hidden the cover at the first of them.
        tick(cover, 12);
        QVERIFY(cover.isVisible());
        QVERIFY(cover.isTurning());
    }

    void hiddenCoverStartsAgain()
    {
        QWidget window;
        window.show();
        LoadMessageDialog cover(&window, kNever);
        // After four ticks the stop hides the cover at once, which gives a hidden cover without
        // waiting out a turn.
        tick(cover, 4);
        cover.slot_StopLoadingDialog();
        QVERIFY(!cover.isVisible());
        cover.slot_StartLoadingDialog();
        QVERIFY(cover.isVisible());
        QVERIFY(cover.isTurning());
    }

    // The tick count runs on between showings, so a brief showing lasts
    // until the running turn ends.
    void showBrieflyShowsForTheRestOfTheTurn_data()
    {
        QTest::addColumn<int>("ticksBefore");
        QTest::addColumn<int>("ticksUntilHidden");
        // Unlike a stop at this count, which hides at once, a brief showing must be seen: the
        // cover stays up until the next tick.
        QTest::newRow("turn just ended") << 4 << 1;
        QTest::newRow("one tick into the turn") << 5 << 4;
        QTest::newRow("three ticks into the turn") << 7 << 2;
    }
    void showBrieflyShowsForTheRestOfTheTurn()
    {
        QFETCH(int, ticksBefore);
        QFETCH(int, ticksUntilHidden);
        QWidget window;
        window.show();
        LoadMessageDialog cover(&window, kNever);
        tick(cover, ticksBefore);
        // The cover is still up from its constructor, so the brief showing also has to set an end
        // to a showing already in progress.
        cover.showBriefly();
        for (int i = 0; i < ticksUntilHidden; ++i) {
            QVERIFY(cover.isVisible());
            tick(cover);
        }
        QVERIFY(!cover.isVisible());
    }

    // A setting shows the cover briefly after each step (the wheel lines):
    // the clicks that follow within the turn reach the spin box through it,
    // every one a step, as the window's own mouse events (picked by place)
    // deliver them. Work under way keeps the cover closed to clicks, also
    // when a brief showing comes on top of it.
    void briefCoverLetsEveryClickThrough_data()
    {
        QTest::addColumn<bool>("busyFirst");
        QTest::addColumn<int>("expected");
        QTest::newRow("brief covers only: three clicks, three steps") << false << 10;
        QTest::newRow("work under way: no click gets through") << true << 7;
    }
    void briefCoverLetsEveryClickThrough()
    {
        QFETCH(bool, busyFirst);
        QFETCH(int, expected);
        QWidget window;
        window.resize(300, 200);
        auto* lines = new QSpinBox(&window);
        lines->setRange(1, 30);
        lines->setValue(7);
        lines->setGeometry(100, 80, 60, 22);
        LoadMessageDialog cover(&window, kNever);
        // The cover's own size is 960 by 640; here it is fitted to the smaller window, and so
        // still lies over the spin box.
        cover.setGeometry(window.rect());
        // Four ticks and a stop leave the cover hidden before the window appears, so in the first
        // row only the steps of the spin box bring it up.
        tick(cover, 4);
        cover.slot_StopLoadingDialog();
        window.show();
        // The clicks go to the native window, which exists and takes them only once it is shown.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (busyFirst)
            cover.slot_StartLoadingDialog();
        // Each step of the value raises the cover, which then lies over the button for the next
        // click. The cover is the connection's context, so the connection ends when the cover is
        // destroyed, before the spin box is.
        connect(lines, qOverload<int>(&QSpinBox::valueChanged), &cover,
                [&cover] { cover.showBriefly(); });
        // The place of the up button depends on the widget style, so the style is asked for it.
        // The rectangle it returns is relative to the spin box and is mapped to the window, where
        // the click is made.
        QStyleOptionSpinBox option;
        option.initFrom(lines);
        option.rect = lines->rect();
        option.subControls = QStyle::SC_SpinBoxUp;
        const QPoint up =
            lines->mapTo(&window, lines->style()
                                      ->subControlRect(QStyle::CC_SpinBox, &option,
                                                       QStyle::SC_SpinBoxUp, lines)
                                      .center());
        for (int click = 0; click < 3; ++click) {
            // Clicking the window rather than the spin box lets Qt choose the widget under the
            // point. A click sent to the spin box directly would bypass the cover and pass in both
            // rows.
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, up);
            QVERIFY(cover.isVisible());
            tick(cover, 1); // about 0.2 s of the cover's turn
        }
        // Starting from 7, three steps give 10, well inside the range of 1 to 30; with the cover
        // closed to clicks the value stays 7.
        QCOMPARE(lines->value(), expected);
    }

    // With its own timer: started and stopped at once, the cover is gone
    // after one turn.
    void coverTimerDrivesTheTicks()
    {
        QWidget window;
        window.show();
        LoadMessageDialog cover(&window, 5);
        // The event loop has not run yet, so the stop comes before the first tick and a whole turn
        // is still to go: five ticks of 5 ms. The 5000 ms below are only the limit for a cover
        // that does not hide.
        cover.slot_StopLoadingDialog();
        QTRY_VERIFY_WITH_TIMEOUT(!cover.isVisible(), 5000);
        QVERIFY(!cover.isTurning());
    }

    void coverIsAChildOverlay()
    {
        QWidget window;
        LoadMessageDialog cover(&window, kNever);
        QVERIFY(!cover.isWindow());
        // The window was given no size here, so 960 by 640 is the cover's own size and not taken
        // from its parent.
        QCOMPARE(cover.size(), QSize(960, 640));
    }

    // --- the device-needed cover ---

    void deviceCoverTexts()
    {
        // Created before the cover so that the "T<n>" texts are in place when the cover reads its
        // own: T252 is text number 252.
        TranslationFixture texts;
        QWidget window;
        NeedDeviceDialog cover(&window);
        cover.show();
        const DialogSnapshot shot = DialogDriver::snapshot(&cover);
        QCOMPARE(shot.text("Title_Label"), QStringLiteral("T252"));
        QCOMPARE(shot.text("WarningTextEdit"), QStringLiteral("T253"));
        QCOMPARE(shot.text("OkButton"), QStringLiteral("T201"));
        QCOMPARE(shot.toolTip("OkButton"), QStringLiteral("T201"));
        QCOMPARE(shot.text("FirmwareRepairPushButton"), QStringLiteral("T202"));
        QVERIFY(!shot.shown("FirmwareRepairPushButton"));
        QVERIFY(!cover.isWindow());
        // No delay was passed to the constructor, so this checks the default of 3800 ms.
        QCOMPARE(cover.repairLinkTimer().interval(), 3800);
        QVERIFY(cover.repairLinkTimer().isActive());
    }

    void hidingStopsTheRepairLinkTimer()
    {
        QWidget window;
        window.show();
        NeedDeviceDialog cover(&window, kNever);
        cover.SetDialogHidden(false);
        // Stands in for the timer running out, which at an interval of kNever would not happen
        // during the test.
        cover.slot_TimeOut();
        QVERIFY(cover.isRepairLinkShown());
        cover.SetDialogHidden(true);
        QVERIFY(!cover.isVisible());
        QVERIFY(!cover.isRepairLinkShown());
        QVERIFY(!cover.repairLinkTimer().isActive());
        // Showing again must start from the beginning: the link that was visible before the hiding
        // stays away, and the timer runs anew.
        cover.SetDialogHidden(false);
        QVERIFY(cover.isVisible());
        QVERIFY(!cover.isRepairLinkShown());
        QVERIFY(cover.repairLinkTimer().isActive());
        // Close to the whole delay must be left; the 60000 ms allow for the time the test itself
        // has taken since the timer started.
        QVERIFY(cover.repairLinkTimer().remainingTime() > kNever - 60000);
    }

    // Shown, hidden part-way, shown again: the link appears one full delay
    // after the last show, never earlier (3500 of 3800 ms at full scale).
    void repairLinkOneDelayAfterTheLastShow()
    {
        // A tenth of the real delay keeps the test short; the limit below is scaled by the same
        // factor.
        constexpr int delay = 380;
        QWidget window;
        window.show();
        NeedDeviceDialog cover(&window, delay);
        auto* link = cover.findChild<QPushButton*>(QStringLiteral("FirmwareRepairPushButton"));
        ShowClock clock(link);
        cover.SetDialogHidden(false);
        // Half the delay is used up before the hiding. A timer that ran on from the first show
        // would bring the link about 190 ms after the second.
        QTest::qWait(delay / 2);
        cover.SetDialogHidden(true);
        cover.SetDialogHidden(false);
        clock.restart();
        QTRY_VERIFY_WITH_TIMEOUT(cover.isRepairLinkShown(), 10000);
        // The limit is 380 * 3500 / 3800 = 350 ms. It lies clearly above those 190 ms, and its 30
        // ms below the full delay allow for the clock being started after the timer.
        QVERIFY2(clock.shownAfterMs() >= delay * 3500 / 3800,
                 qPrintable(QString::number(clock.shownAfterMs())));
        // The link stays; its timer has nothing more to do and no longer
        // wakes the program.
        QVERIFY(!cover.repairLinkTimer().isActive());
        // One and a half delays more: a timer that still repeated would have fired again by then
        // and could have changed the link.
        QTest::qWait(delay + delay / 2);
        QVERIFY(cover.isRepairLinkShown());
    }

    void panelHidesAlone()
    {
        QWidget window;
        // A child counts as visible only while its window is, so without this the checks of
        // isVisible() would fail whatever the cover did.
        window.show();
        NeedDeviceDialog cover(&window, kNever);
        cover.show();
        cover.SetWarningWidgetHidden(true);
        QVERIFY(cover.isVisible());
        QVERIFY(!DialogDriver::snapshot(&cover).shown("WarningWidget"));
        cover.SetWarningWidgetHidden(false);
        QVERIFY(DialogDriver::snapshot(&cover).shown("WarningWidget"));
    }

    void deviceCoverButtons()
    {
        QWidget window;
        window.show();
        NeedDeviceDialog cover(&window, kNever);
        cover.show();
        // Brings up the repair link without the wait, so that both buttons are on show before they
        // are clicked.
        cover.slot_TimeOut();
        QSignalSpy close(&cover, &NeedDeviceDialog::sig_closeWindow);
        QSignalSpy repair(&cover, &NeedDeviceDialog::sig_ShowUpdateWidget);
        cover.findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
        QCOMPARE(close.count(), 1);
        // Each button must send its own signal only, so the other signal's count is checked after
        // each click as well.
        QCOMPARE(repair.count(), 0);
        cover.findChild<QPushButton*>(QStringLiteral("FirmwareRepairPushButton"))->click();
        QCOMPARE(repair.count(), 1);
        // No model chosen, and the choice stays open.
        QCOMPARE(repair.at(0), (QVariantList{true, true, 0, false}));
        QCOMPARE(close.count(), 1);
    }

    // --- the title bar ---

    void titleBarDragsTheWindow_data()
    {
        QTest::addColumn<QPoint>("windowAt");
        QTest::addColumn<QPoint>("pressAt");
        QTest::addColumn<QPoint>("moveTo");
        QTest::addColumn<QPoint>("windowEndsAt");
        const int drag = QApplication::startDragDistance();
        // The window follows the pointer's way since the press: (540, 250) - (500, 220) is (40,
        // 30), which takes it from (300, 200) to (340, 230).
        QTest::newRow("drag") << QPoint(300, 200) << QPoint(500, 220) << QPoint(540, 250)
                              << QPoint(340, 230);
        QTest::newRow("up and left")
            << QPoint(300, 200) << QPoint(500, 220) << QPoint(400, 120) << QPoint(200, 100);
        // Targets within the drag distance of the screen origin are refused.
        QTest::newRow("at the drag distance")
            << QPoint(300, 200) << QPoint(310, 210) << QPoint(10 + drag / 2, 10 + drag - drag / 2)
            << QPoint(300, 200);
        // The press lies (10, 10) inside the window, so the target is the pointer less that
        // offset. Here it is (drag + 1, 0), one more than the distance when x and y are added; in
        // the row above the two add up to exactly the distance, and the window stays.
        QTest::newRow("just past the drag distance")
            << QPoint(300, 200) << QPoint(310, 210) << QPoint(11 + drag, 10) << QPoint(drag + 1, 0);
    }
    void titleBarDragsTheWindow()
    {
        QFETCH(QPoint, windowAt);
        QFETCH(QPoint, pressAt);
        QFETCH(QPoint, moveTo);
        QFETCH(QPoint, windowEndsAt);
        QWidget window;
        window.resize(960, 640);
        // The title bar is a grandchild of the window, and the drag must move the window, not the
        // widget between them. Both are created with a parent, so the window deletes them.
        auto* central = new QWidget(&window);
        auto* title = new TitleWidget(central);
        title->setGeometry(0, 0, 961, 71);
        window.move(windowAt);
        window.show();
        // The expected positions count from here, so a window placed elsewhere by the desktop
        // fails at this check and not as a wrong drag.
        QCOMPARE(window.pos(), windowAt);

        sendMouse(title, QEvent::MouseButtonPress, pressAt, Qt::LeftButton);
        sendMouse(title, QEvent::MouseMove, moveTo, Qt::LeftButton);
        QCOMPARE(window.pos(), windowEndsAt);
        sendMouse(title, QEvent::MouseButtonRelease, moveTo, Qt::NoButton);
        // Released: moving no longer drags.
        sendMouse(title, QEvent::MouseMove, moveTo + QPoint(50, 50), Qt::LeftButton);
        // The last move still carries a held left button, so only the release before it can have
        // ended the drag.
        QCOMPARE(window.pos(), windowEndsAt);
    }

    void moveWithoutAHeldButtonDoesNothing()
    {
        QWidget window;
        auto* central = new QWidget(&window);
        auto* title = new TitleWidget(central);
        window.move(300, 200);
        window.show();
        // First half: the button is held but no press reached the title bar, as when a drag begins
        // on another widget, so there is no starting point to move from.
        sendMouse(title, QEvent::MouseMove, QPoint(600, 600), Qt::LeftButton);
        QCOMPARE(window.pos(), QPoint(300, 200));
        // Second half: a press did arrive, but the move reports no held button, as after a release
        // that went elsewhere; the remembered press alone must not drag the window.
        sendMouse(title, QEvent::MouseButtonPress, QPoint(310, 210), Qt::LeftButton);
        sendMouse(title, QEvent::MouseMove, QPoint(600, 600), Qt::NoButton);
        QCOMPARE(window.pos(), QPoint(300, 200));
    }
};

// Widgets need a full QApplication, which this main creates before any test slot runs; the rows
// that ask for the drag distance rely on it too.
QTEST_MAIN(TstOverlays)
#include "tst_overlays.moc"
