// The two helpers that keep the window's event loop free: the step queue
// that runs a long piece of work a step per turn of the loop, and the page
// stack whose pages are made inside it, so they are not styled twice.
#include "PageStack.h"
#include "StepQueue.h"
#include "TestAppDir.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// Counts the style changes a widget is sent (each one a new styling of it).
class StyleChangeCounter : public QObject
{
public:
    explicit StyleChangeCounter(QWidget* watched) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::StyleChange)
            ++count;
        return false;
    }
};

// A page like the window's: a child with a style sheet of its own, styled
// while the page is built (as the text fitting does when it reads a font).
QWidget* makePage(QWidget* parent, const QString& name, StyleChangeCounter** counter)
{
    auto* page = new QWidget(parent);
    page->setObjectName(name);
    auto* label = new QLabel(QStringLiteral("text"), page);
    label->setStyleSheet(QStringLiteral("QLabel { color: white; font-size: 12px; }"));
    label->ensurePolished();
    *counter = new StyleChangeCounter(label);
    return page;
}

} // namespace

class TstSpreadWork : public QObject
{
    Q_OBJECT
    TestAppDir m_appDir;

private slots:
    void init() { qApp->setStyleSheet(QStringLiteral("QWidget { color: #616161; }")); }
    void cleanup() { qApp->setStyleSheet(QString()); }

    // Steps run in the order they were added, none at once, one per turn of
    // the event loop: a timer due meanwhile fires between two of them.
    void stepsRunOnePerTurnInOrder()
    {
        StepQueue queue;
        QStringList ran;
        for (const char* name : {"a", "b", "c"})
            queue.add([&ran, name] { ran << QString::fromLatin1(name); });
        QVERIFY(ran.isEmpty());
        QVERIFY(!queue.isEmpty());
        QTimer between;
        between.setInterval(0);
        connect(&between, &QTimer::timeout, this, [&ran] { ran << QStringLiteral("|"); });
        between.start();
        QTRY_VERIFY(queue.isEmpty());
        between.stop();
        QCOMPARE(ran.filter(QRegularExpression(QStringLiteral("^[abc]$"))),
                 (QStringList{"a", "b", "c"}));
        const int a = ran.indexOf(QStringLiteral("a"));
        const int b = ran.indexOf(QStringLiteral("b"));
        const int c = ran.indexOf(QStringLiteral("c"));
        QVERIFY(ran.mid(a, b - a).contains(QStringLiteral("|")));
        QVERIFY(ran.mid(b, c - b).contains(QStringLiteral("|")));
    }

    // A timer that comes due while a step runs fires before the next step,
    // and what a step posts (a paint) runs before it too: a frame and the
    // next step never share a turn.
    void whatCameDueDuringAStepGoesBeforeTheNext()
    {
        StepQueue queue;
        QStringList ran;
        QTimer due;
        due.setSingleShot(true);
        due.setTimerType(Qt::PreciseTimer);
        connect(&due, &QTimer::timeout, this, [&ran] { ran << QStringLiteral("timer"); });
        queue.add([&] {
            ran << QStringLiteral("a");
            QMetaObject::invokeMethod(this, [&ran] { ran << QStringLiteral("posted"); },
                                      Qt::QueuedConnection);
            QElapsedTimer busy; // longer than the timer's interval
            busy.start();
            while (busy.elapsed() < 6) {
            }
        });
        queue.add([&ran] { ran << QStringLiteral("b"); });
        due.start(2);
        QTRY_VERIFY(queue.isEmpty());
        QTRY_COMPARE(ran.size(), 4);
        QCOMPARE(ran.indexOf(QStringLiteral("a")), 0);
        QVERIFY(ran.indexOf(QStringLiteral("timer")) < ran.indexOf(QStringLiteral("b")));
        QVERIFY(ran.indexOf(QStringLiteral("posted")) < ran.indexOf(QStringLiteral("b")));
    }

    // flush runs what waits at once and in order, steps added by a step
    // included; nothing runs twice, and the queue stays usable.
    void flushRunsTheRestInOrder()
    {
        StepQueue queue;
        QStringList ran;
        queue.add([&] {
            ran << QStringLiteral("1");
            queue.add([&ran] { ran << QStringLiteral("3"); });
        });
        queue.add([&ran] { ran << QStringLiteral("2"); });
        queue.flush();
        QCOMPARE(ran, (QStringList{"1", "2", "3"}));
        QVERIFY(queue.isEmpty());
        QTest::qWait(20);
        QCOMPARE(ran.size(), 3);
        queue.add([&ran] { ran << QStringLiteral("4"); });
        QTRY_COMPARE(ran.size(), 4);
    }

    // A step that flushes (as a handler the work reaches may) runs the rest
    // once, in order.
    void aStepMayFlush()
    {
        StepQueue queue;
        QStringList ran;
        queue.add([&] {
            ran << QStringLiteral("1");
            queue.flush();
        });
        queue.add([&ran] { ran << QStringLiteral("2"); });
        queue.add([&ran] { ran << QStringLiteral("3"); });
        QTRY_VERIFY(queue.isEmpty());
        QTest::qWait(20);
        QCOMPARE(ran, (QStringList{"1", "2", "3"}));
    }

    // A queued call to a receiver the queue watches runs after the steps
    // waiting before it; another event to it does not flush.
    void queuedCallsToAWatchedReceiverFlushFirst()
    {
        StepQueue queue;
        QObject watched;
        queue.flushBeforeQueuedCallsTo(&watched);
        QStringList ran;
        queue.add([&ran] { ran << QStringLiteral("step 1"); });
        queue.add([&ran] { ran << QStringLiteral("step 2"); });
        QEvent plain(QEvent::User);
        QCoreApplication::sendEvent(&watched, &plain);
        QVERIFY(ran.isEmpty());
        QMetaObject::invokeMethod(&watched, [&ran] { ran << QStringLiteral("watched"); },
                                  Qt::QueuedConnection);
        QTRY_VERIFY(ran.contains(QStringLiteral("watched")));
        QCOMPARE(ran, (QStringList{"step 1", "step 2", "watched"}));
    }

    // Steps still waiting when the queue goes do not run.
    void stepsOfADestroyedQueueDoNotRun()
    {
        bool ran = false;
        {
            StepQueue queue;
            queue.add([&ran] { ran = true; });
        }
        QTest::qWait(20);
        QVERIFY(!ran);
    }

    // The pages made inside the stack are stacked in the form's order, and
    // none of their widgets is styled again; a page added to a plain stack
    // after it was built is (the fault the stack avoids).
    void pagesMadeInsideTheStackAreNotStyledAgain()
    {
        QWidget window;
        auto* stack = new PageStack(&window);
        StyleChangeCounter* first = nullptr;
        StyleChangeCounter* second = nullptr;
        QWidget* page1 = makePage(stack, QStringLiteral("one"), &first);
        QWidget* page2 = makePage(stack, QStringLiteral("two"), &second);
        stack->stackChildPages();
        stack->stackChildPages(); // a second call adds nothing
        QCOMPARE(stack->count(), 2);
        QCOMPARE(stack->widget(0), page1);
        QCOMPARE(stack->widget(1), page2);
        stack->setCurrentIndex(1);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(first->count, 0);
        QCOMPARE(second->count, 0);

        auto* plain = new QStackedWidget(&window);
        StyleChangeCounter* moved = nullptr;
        plain->addWidget(makePage(nullptr, QStringLiteral("three"), &moved));
        QVERIFY(moved->count > 0);
    }
};

QTEST_MAIN(TstSpreadWork)
#include "tst_spreadwork.moc"
