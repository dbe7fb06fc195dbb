/*
 * Raises real signals in the test process and checks that TerminationSignals passes them on as
 * terminationRequested once the event loop runs. Signal handlers belong to the whole process, so
 * each test lets its objects go out of scope to leave the defaults for the next one. A signal
 * raised while its default is in place would end the test program instead of failing a check.
 */
#include "TerminationSignals.h"

#include <QtTest>

#include <csignal>

class TstTerminationSignals : public QObject
{
    Q_OBJECT
private slots:
    void eachSignalArrivesOnTheEventLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void eachSignalArrivesOnTheEventLoop()
    {
        QFETCH(int, signalNumber);
        TerminationSignals termination;
        QVERIFY(termination.isInstalled());
        QSignalSpy requested(&termination, &TerminationSignals::terminationRequested);
        ::raise(signalNumber);
        // Nothing happens inside the handler: the request waits for the loop.
        QCOMPARE(requested.count(), 0);
        // wait() runs the event loop and returns at the first emission; the five seconds are only
        // an upper limit.
        QVERIFY(requested.wait(5000));
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.first().first().toInt(), signalNumber);
    }

    void aBurstIsOneRequest()
    {
        TerminationSignals termination;
        QSignalSpy requested(&termination, &TerminationSignals::terminationRequested);
        for (int i = 0; i < 50; ++i)
            ::raise(SIGTERM);
        QVERIFY(requested.wait(5000));
        // The wait above ends at the first emission, so the loop runs 50 ms more to let a surplus
        // one show up.
        QTest::qWait(50);
        QCOMPARE(requested.count(), 1);
    }

    // A request between the early handlers and the object (the program's
    // start) is not lost, and comes once.
    void aRequestBeforeTheObjectIsHeardByIt()
    {
        TerminationSignals::catchEarly();
        ::raise(SIGTERM);
        ::raise(SIGHUP);
        TerminationSignals termination;
        QVERIFY(termination.isInstalled());
        QSignalSpy requested(&termination, &TerminationSignals::terminationRequested);
        QVERIFY(requested.wait(5000));
        QTest::qWait(50);
        QCOMPARE(requested.count(), 1);
        // The later of the two early signals is the one reported: SIGTERM, then SIGHUP, gives
        // SIGHUP.
        QCOMPARE(requested.first().first().toInt(), int(SIGHUP));
    }

    void releasingTheEarlyHandlersGivesTheDefaults()
    {
        TerminationSignals::catchEarly();
        struct sigaction current = {};
        // With a null new action sigaction() only reads the current handler.
        QCOMPARE(sigaction(SIGINT, nullptr, &current), 0);
        QVERIFY(current.sa_handler != SIG_DFL);
        TerminationSignals::releaseEarly();
        QCOMPARE(sigaction(SIGINT, nullptr, &current), 0);
        QVERIFY(current.sa_handler == SIG_DFL);
        // An object owns them: releasing leaves them to it.
        TerminationSignals termination;
        TerminationSignals::releaseEarly();
        QVERIFY(termination.isInstalled());
        // Had releaseEarly() taken the handlers from the object, the SIGINT below would end the
        // process.
        QSignalSpy requested(&termination, &TerminationSignals::terminationRequested);
        ::raise(SIGINT);
        QVERIFY(requested.wait(5000));
    }

    void onlyOneObjectHandles()
    {
        TerminationSignals first;
        TerminationSignals second;
        QVERIFY(first.isInstalled());
        QVERIFY(!second.isInstalled());
    }

    void theDefaultComesBackWithTheObject()
    {
        {
            TerminationSignals termination;
        }
        struct sigaction current = {};
        QCOMPARE(sigaction(SIGTERM, nullptr, &current), 0);
        QVERIFY(current.sa_handler == SIG_DFL);
        // A new object can install again, so the first one gave up its claim along with the
        // handlers.
        TerminationSignals again;
        QVERIFY(again.isInstalled());
    }
};

QTEST_GUILESS_MAIN(TstTerminationSignals)
#include "tst_terminationsignals.moc"
