// The running program once its start is over: nothing the start left behind
// wakes it, and nothing wakes it while nothing happens. The threads Qt's
// pictures were converted on end soon after it (Qt's own expiry would wake
// each of them half a minute later, only to end); the window's thread
// sleeps through the next half minute and more (Qt's pixmap cache would
// wake it 30 s after its last picture to trim), and so does every other
// thread: the presence poller too, once the devices stand still (its polls
// rest until a device comes or goes).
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

QByteArray threadName(const QString& taskDir, const QString& tid)
{
    QFile comm(taskDir + QLatin1Char('/') + tid + QStringLiteral("/comm"));
    return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
}

// How many times each of the program's threads has been scheduled in
// (schedstat's third field), by its name and number: the window's thread
// and the threads the program names (Qt names each after its worker or
// pool). A thread that keeps the process's name is a runtime's own, such
// as the thread sanitizer's, which wakes on a timer of its own.
QMap<QString, qint64> timesScheduled(qint64 pid)
{
    QMap<QString, qint64> threads;
    const QString taskDir = QStringLiteral("/proc/%1/task").arg(pid);
    const QByteArray processName = threadName(taskDir, QString::number(pid));
    for (const QString& tid : QDir(taskDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray name = threadName(taskDir, tid);
        if (name.isEmpty() || (name == processName && tid != QString::number(pid)))
            continue;
        QFile stat(taskDir + QLatin1Char('/') + tid + QStringLiteral("/schedstat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
        if (fields.size() >= 3)
            threads.insert(QString::fromUtf8(name) + QLatin1Char('/') + tid, fields[2].toLongLong());
    }
    return threads;
}

// The threads that were scheduled between two readings, with how often.
QString wokenBetween(const QMap<QString, qint64>& before, const QMap<QString, qint64>& after)
{
    QStringList woken;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        const qint64 times = it.value() - before.value(it.key(), 0);
        if (times != 0)
            woken << QStringLiteral("%1 %2 times").arg(it.key()).arg(times);
    }
    return woken.join(QStringLiteral(", "));
}
} // namespace

class TstIdleProgram : public QObject
{
    Q_OBJECT
private slots:
    void nothingTheStartLeftWakesTheIdleProgram()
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
        // Every thread once the process has been at rest for a while: no
        // wake over a span longer than Qt's 30 s trimming interval of its
        // pixmap cache.
        constexpr qint64 kRestMs = 3000;
        constexpr qint64 kSpanMs = 36000;
        QString woken = QStringLiteral("-");
        qint64 restedAtMs = -1;
        QMap<QString, qint64> scheduled = timesScheduled(pid);
        QString lastWoken;
        qint64 quietSince = clock.elapsed();
        while (goneMs >= 0 && program.state() == QProcess::Running &&
               clock.elapsed() < goneMs + 60000) {
            QTest::qWait(200);
            const QMap<QString, qint64> now = timesScheduled(pid);
            if (now != scheduled) {
                lastWoken = wokenBetween(scheduled, now);
                scheduled = now;
                quietSince = clock.elapsed();
            } else if (clock.elapsed() - quietSince >= kRestMs) {
                restedAtMs = clock.elapsed();
                break;
            }
        }
        if (restedAtMs >= 0) {
            const QMap<QString, qint64> before = timesScheduled(pid);
            QTest::qWait(int(kSpanMs));
            woken = wokenBetween(before, timesScheduled(pid));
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
        QVERIFY2(restedAtMs >= 0,
                 qPrintable(QStringLiteral("the program did not come to rest within a minute; "
                                           "last woken: %1")
                                .arg(lastWoken)));
        QVERIFY2(woken.isEmpty(), qPrintable(QStringLiteral("in %1 s of the idle program: %2")
                                                 .arg(kSpanMs / 1000)
                                                 .arg(woken)));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    }
};

QTEST_MAIN(TstIdleProgram)
#include "tst_idleprogram.moc"
