// The step queue that keeps the window's event loop free: it runs a long
// piece of work a step per turn of the loop.
#include "StepQueue.h"
#include "TestAppDir.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>

class TstStepQueue : public QObject
{
    Q_OBJECT
    TestAppDir m_appDir;

private slots:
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

    // A deferrable step (a warm-up) runs only in turns of its own, as often
    // as it asks for one, ahead of the steps queued behind it; a flush runs
    // the others and leaves it waiting, in order, for the next turns.
    void deferrableStepsTakeTurnsAndOutlastAFlush()
    {
        StepQueue queue;
        QStringList ran;
        int warmTurns = 0;
        queue.add([&ran] { ran << QStringLiteral("a"); });
        queue.addDeferrable([&] {
            ran << QStringLiteral("warm");
            return ++warmTurns < 3;
        });
        queue.add([&ran] { ran << QStringLiteral("b"); });
        QVERIFY(queue.hasRequiredSteps());
        queue.flush();
        QCOMPARE(ran, (QStringList{"a", "b"}));
        QVERIFY(!queue.hasRequiredSteps());
        QVERIFY(!queue.isEmpty());
        queue.add([&ran] { ran << QStringLiteral("c"); });
        QTRY_VERIFY(queue.isEmpty());
        QCOMPARE(ran, (QStringList{"a", "b", "warm", "warm", "warm", "c"}));

        // Between its turns the loop runs: a timer due meanwhile fires.
        ran.clear();
        warmTurns = 0;
        QTimer between;
        between.setInterval(0);
        connect(&between, &QTimer::timeout, this, [&ran] { ran << QStringLiteral("|"); });
        between.start();
        queue.addDeferrable([&] {
            ran << QStringLiteral("warm");
            return ++warmTurns < 2;
        });
        QTRY_VERIFY(queue.isEmpty());
        between.stop();
        const int first = ran.indexOf(QStringLiteral("warm"));
        const int second = ran.lastIndexOf(QStringLiteral("warm"));
        QVERIFY(first < second);
        QVERIFY(ran.mid(first, second - first).contains(QStringLiteral("|")));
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

    // A held queue (made before what its steps touch exists) runs nothing,
    // on its turns, on a flush or on a queued call to a watched receiver;
    // what is to run after the waiting steps waits behind them. Released,
    // they run in order from the next turn, never at once; after that
    // runAfterWaiting runs the waiting steps and then its own at once.
    void aHeldQueueRunsNothingUntilReleased()
    {
        StepQueue queue;
        QObject watched;
        queue.flushBeforeQueuedCallsTo(&watched);
        QStringList ran;
        queue.hold();
        QVERIFY(queue.isHeld());
        queue.add([&ran] { ran << QStringLiteral("step"); });
        queue.runAfterWaiting([&ran] { ran << QStringLiteral("after"); });
        queue.flush();
        QMetaObject::invokeMethod(
            &watched, [&ran] { ran << QStringLiteral("watched"); }, Qt::QueuedConnection);
        QTRY_VERIFY(ran.contains(QStringLiteral("watched")));
        QTest::qWait(20);
        QCOMPARE(ran, QStringList{QStringLiteral("watched")});

        queue.release();
        QVERIFY(!queue.isHeld());
        QCOMPARE(ran, QStringList{QStringLiteral("watched")});
        QTRY_VERIFY(queue.isEmpty());
        QCOMPARE(ran, (QStringList{"watched", "step", "after"}));

        queue.add([&ran] { ran << QStringLiteral("waiting"); });
        queue.runAfterWaiting([&ran] { ran << QStringLiteral("now"); });
        QCOMPARE(ran, (QStringList{"watched", "step", "after", "waiting", "now"}));
        QVERIFY(queue.isEmpty());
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
};

QTEST_MAIN(TstStepQueue)
#include "tst_stepqueue.moc"
