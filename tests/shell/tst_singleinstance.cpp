#include "InstanceGuard.h"
#include "TestAppDir.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {
const QString kExecutable = QStringLiteral(QZR07_EXECUTABLE);

bool waitUntilListening(const QString& serverName, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        QLocalSocket probe;
        probe.connectToServer(serverName);
        if (probe.waitForConnected(100)) {
            probe.disconnectFromServer();
            return true;
        }
        QThread::msleep(50);
    }
    return false;
}

QString logText(const TestAppDir& app)
{
    QString all;
    for (const QString& name : QDir(app.filePath("Log")).entryList(QDir::Files))
        all += QString::fromUtf8(app.readFile("Log/" + name));
    return all;
}

void stop(QProcess& process)
{
    process.kill();
    process.waitForFinished(5000);
}
} // namespace

class TstSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void guardsOfOneIdInOneProcess()
    {
        const QString scope =
            QStringLiteral("/guard/test/%1").arg(QCoreApplication::applicationPid());
        InstanceGuard first("KX810", scope);
        QVERIFY(first.isPrimary());
        InstanceGuard second("KX810", scope);
        QVERIFY(!second.isPrimary());
        InstanceGuard elsewhere("KX810", scope + "/other");
        QVERIFY(elsewhere.isPrimary());

        QSignalSpy received(&first, &InstanceGuard::messageReceived);
        QVERIFY(second.sendMessage("KX810", 5000));
        QVERIFY(received.wait(5000));
        QCOMPARE(received.first().first().toString(), QString("KX810"));
    }

    void theIdIsFreeAgainWhenThePrimaryEnds()
    {
        const QString scope =
            QStringLiteral("/guard/ends/%1").arg(QCoreApplication::applicationPid());
        {
            InstanceGuard first("KX810", scope);
            QVERIFY(first.isPrimary());
        }
        InstanceGuard later("KX810", scope);
        QVERIFY(later.isPrimary());
        InstanceGuard client("KX810", scope);
        QVERIFY(!client.isPrimary());
        QSignalSpy received(&later, &InstanceGuard::messageReceived);
        QVERIFY(client.sendMessage("hello", 5000));
        QVERIFY(received.wait(5000));
    }

    void aSecondStartExitsAndTheFirstHearsIt()
    {
        TestAppDir app;
        const QString serverName = InstanceGuard::serverNameFor("KX810", app.path());
        QProcess first;
        first.start(kExecutable, {"-d"});
        QVERIFY(first.waitForStarted());
        QVERIFY(waitUntilListening(serverName, 15000));

        QProcess second;
        second.start(kExecutable, QStringList());
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitCode(), 255); // -1 as the process's exit status

        QTRY_VERIFY_WITH_TIMEOUT(logText(app).contains("\"KX810\""), 10000);
        QCOMPARE(first.state(), QProcess::Running);

        // The first now shows its box, in a loop of its own: a further start
        // still exits -1 and is still heard.
        QProcess third;
        third.start(kExecutable, QStringList());
        QVERIFY(third.waitForFinished(15000));
        QCOMPARE(third.exitCode(), 255);
        QTRY_COMPARE_WITH_TIMEOUT(logText(app).count("\"KX810\""), 2, 10000);
        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
    }

    // The end of the session sends SIGTERM (the terminal's end SIGHUP):
    // the program ends through its event loop, its worker threads stopped,
    // with status 0.
    void aTerminationRequestEndsTheProgramInOrder_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void aTerminationRequestEndsTheProgramInOrder()
    {
        QFETCH(int, signalNumber);
        TestAppDir app;
        const QString serverName = InstanceGuard::serverNameFor("KX810", app.path());
        QProcess program;
        program.start(kExecutable, QStringList());
        QVERIFY(program.waitForStarted());
        QVERIFY(waitUntilListening(serverName, 15000));
        QCOMPARE(::kill(pid_t(program.processId()), signalNumber), 0);
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    void aStartAfterTheFirstWasKilledSucceeds()
    {
        TestAppDir app;
        const QString serverName = InstanceGuard::serverNameFor("KX810", app.path());
        QProcess first;
        first.start(kExecutable, QStringList());
        QVERIFY(waitUntilListening(serverName, 15000));
        stop(first); // SIGKILL: lock and socket file stay behind

        QProcess next;
        next.start(kExecutable, QStringList());
        QVERIFY(next.waitForStarted());
        QVERIFY2(waitUntilListening(serverName, 15000), "the new start did not become primary");
        QCOMPARE(next.state(), QProcess::Running);

        // And it is the one instance now: a further start exits -1.
        QProcess third;
        third.start(kExecutable, QStringList());
        QVERIFY(third.waitForFinished(15000));
        QCOMPARE(third.exitCode(), 255);
        stop(next);
    }
};

QTEST_GUILESS_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
