// The running program once its start is over: the threads Qt's pictures
// were converted on during the start end soon after it, so that the idle
// program keeps no thread that wakes only to end half a minute later.
#include "ControllerOnThread.h"
#include "ProgramOnSimulatedMouse.h"
#include "SimBusFixture.h"
#include "SimKx860Mouse.h"
#include "StartUp.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

namespace {
const QString kProgram = QStringLiteral(QZR07_EXECUTABLE);
// Qt names the threads of its global thread pool so.
const QByteArray kPoolThreadName = QByteArrayLiteral("Thread (pooled)");

int poolThreadsOf(qint64 pid)
{
    int count = 0;
    const QString taskDir = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(taskDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(taskDir + QLatin1Char('/') + tid + QStringLiteral("/comm"));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == kPoolThreadName)
            ++count;
    }
    return count;
}
} // namespace

class TstIdleProgram : public QObject
{
    Q_OBJECT
private slots:
    void theStartsPoolThreadsEndSoonAfterIt()
    {
        SimBusFixture bus(SimBusFixture::Time::Real);
        ControllerOnThread::storeMatchingConfiguration(std::make_shared<SimKx860Mouse>(0x4130),
                                                       0x4130);
        QProcess program;
        // No screenshot: the program runs on until it is told to end.
        program.setProcessEnvironment(programOnSimulatedMouse(bus.appDir.path(), QString()));
        program.start(kProgram, QStringList());
        QVERIFY(program.waitForStarted());
        const qint64 pid = program.processId();

        QElapsedTimer clock;
        clock.start();
        qint64 firstSeenMs = -1;
        qint64 goneMs = -1;
        // Qt's own expiry (30 s) would keep them past this bound; the
        // program's ends them kPoolThreadExpiryMs after their last task.
        constexpr qint64 kBoundMs = 25000;
        while (clock.elapsed() < 60000 && program.state() == QProcess::Running) {
            const int threads = poolThreadsOf(pid);
            const qint64 now = clock.elapsed();
            if (threads > 0 && firstSeenMs < 0)
                firstSeenMs = now;
            if (firstSeenMs >= 0 && threads == 0) {
                goneMs = now;
                break;
            }
            if (firstSeenMs < 0 && now > 30000)
                break;
            QTest::qWait(100);
        }
        const bool ran = program.state() == QProcess::Running;
        program.terminate();
        if (!program.waitForFinished(15000))
            program.kill();
        QVERIFY2(ran, program.readAllStandardError().constData());
        if (firstSeenMs < 0)
            QSKIP("this Qt converted no picture of the start on its thread pool");
        QVERIFY2(goneMs >= 0, "the pool's threads were still there a minute after the start");
        QVERIFY2(goneMs - firstSeenMs < kBoundMs,
                 qPrintable(QStringLiteral("the pool's threads ended %1 ms after they were seen")
                                .arg(goneMs - firstSeenMs)));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    }
};

QTEST_MAIN(TstIdleProgram)
#include "tst_idleprogram.moc"
