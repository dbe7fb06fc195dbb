// The warm-up of the window's first use: done in turns of its own, it paints
// the shown page's widgets once each and none of the pages left out, and
// changes nothing the window shows.
#include "FirstUseWarmUp.h"
#include "StepQueue.h"
#include "TestAppDir.h"
#include "TextFit.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {
// Counts the paints a widget is given.
class Paints : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};
} // namespace

class TstFirstUseWarmUp : public QObject
{
    Q_OBJECT
    TestAppDir m_appDir;

private slots:
    void paintsTheShownPageInTurnsAndLeavesTheRest()
    {
        QWidget window;
        window.resize(600, 400);
        auto* shown = new QWidget(&window);
        shown->setGeometry(0, 0, 600, 300);
        auto* skipped = new QWidget(&window);
        skipped->setGeometry(0, 0, 600, 300);
        auto* button = new QPushButton(QStringLiteral("Shown"), shown);
        button->setGeometry(10, 10, 100, 30);
        auto* hiddenButton = new QPushButton(QStringLiteral("Hidden"), shown);
        hiddenButton->hide();
        auto* other = new QLabel(QStringLiteral("Other page"), skipped);
        other->setGeometry(10, 10, 100, 30);
        auto* fitted = new QLabel(skipped);
        fitted->setGeometry(10, 50, 60, 20);
        setElidedLabelText(fitted, QStringLiteral("A fitted text that is long"));
        shown->hide(); // a page not on show yet, as the page an open shows
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        Paints shownPaints, hiddenPaints, skippedPaints;
        button->installEventFilter(&shownPaints);
        hiddenButton->installEventFilter(&hiddenPaints);
        other->installEventFilter(&skippedPaints);
        const QString fittedText = fitted->text();
        const QRect geometry = button->geometry();

        StepQueue steps;
        FirstUseWarmUp warmUp(&window, {shown}, {skipped}, {{fitted, {QStringLiteral("\u706F")}}});
        warmUp.loadFontFaces();
        warmUp.queueOnce(&steps);
        warmUp.queueOnce(&steps); // queued once
        QVERIFY(warmUp.isQueued());
        QVERIFY(!steps.hasRequiredSteps());

        // Its turns leave the loop free: a timer fires between them.
        int ticks = 0;
        QTimer tick;
        tick.setInterval(0);
        connect(&tick, &QTimer::timeout, this, [&ticks] { ++ticks; });
        tick.start();
        QTRY_VERIFY(steps.isEmpty());
        tick.stop();
        QVERIFY(ticks > 0);

        QCOMPARE(shownPaints.count, 1);
        QCOMPARE(hiddenPaints.count, 0);
        QCOMPARE(skippedPaints.count, 0);
        // Nothing of what the window shows changed.
        QVERIFY(shown->isHidden());
        QVERIFY(hiddenButton->isHidden());
        QCOMPARE(button->geometry(), geometry);
        QCOMPARE(fitted->text(), fittedText);
    }
};

QTEST_MAIN(TstFirstUseWarmUp)
#include "tst_firstusewarmup.moc"
