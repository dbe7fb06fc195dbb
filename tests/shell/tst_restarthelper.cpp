#include "ProcessControl.h"
#include "RestartHelper.h"
#include "TestAppDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

namespace {
const QString kHelperName = QFileInfo(QStringLiteral(QZR07_RESTART_HELPER)).fileName();

// Copies a built program into the test's application directory under a name.
QString placeProgram(const TestAppDir& dir, const QString& source, const QString& name)
{
    const QString target = dir.filePath(name);
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return QString();
    QFile::setPermissions(target, QFile::permissions(source) | QFile::ExeOwner);
    return target;
}

// An old instance: the stand-in waiting until the test closes its input.
struct OldInstance
{
    OldInstance()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QZR07_STANDIN_WAIT"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QZR07_STANDIN), QStringList());
        process.waitForStarted();
    }
    ~OldInstance() { end(); }
    void end()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.closeWriteChannel();
        if (!process.waitForFinished(5000))
            process.kill();
    }
    QProcess process;
};

// The helper run as a child of the test, so that its exit status is seen.
void startHelper(QProcess& helper, const QString& program, const QString& appDir,
                 const QString* processId)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QZR07_APP_DIR"), appDir);
    environment.remove(QStringLiteral("QZR07_RESTART_AFTER_PID"));
    if (processId)
        environment.insert(QStringLiteral("QZR07_RESTART_AFTER_PID"), *processId);
    helper.setProcessEnvironment(environment);
    helper.start(program, QStringList());
    QVERIFY(helper.waitForStarted());
}

bool stillRuns(qint64 processId)
{
    return !waitForProcessEnd(processId, 0);
}
} // namespace

class TstRestartHelper : public QObject
{
    Q_OBJECT
private slots:
    void restartsTheProgramOnceTheOldInstanceEnded()
    {
        TestAppDir dir;
        const QString helperPath =
            placeProgram(dir, QStringLiteral(QZR07_RESTART_HELPER), kHelperName);
        const QString programPath = placeProgram(dir, QStringLiteral(QZR07_STANDIN),
                                                 QStringLiteral(QZR07_PROGRAM_FILE_NAME));
        QVERIFY(!helperPath.isEmpty() && !programPath.isEmpty());
        OldInstance old;
        const QString oldId = QString::number(old.process.processId());

        QProcess helper;
        startHelper(helper, helperPath, dir.path(), &oldId);
        // While the old instance runs the helper waits and starts nothing.
        QVERIFY(!helper.waitForFinished(150));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("started.txt"))));

        old.end();
        QVERIFY(helper.waitForFinished(10000));
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        QCOMPARE(helper.exitCode(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(QStringLiteral("started.txt"))), 10000);
        const QStringList started =
            QString::fromLocal8Bit(dir.readFile(QStringLiteral("started.txt")))
                .split(QLatin1Char('\n'));
        // By its full path in the application directory, without arguments,
        // and without the old instance's id.
        QCOMPARE(started.value(0), QFileInfo(programPath).canonicalFilePath());
        QCOMPARE(started.value(1), QStringLiteral("0"));
        QCOMPARE(started.value(2), QStringLiteral("no id"));
    }

    void refusesWithoutAUsableProcessId_data()
    {
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("value");
        QTest::newRow("not set") << false << QString();
        QTest::newRow("empty") << true << QString();
        QTest::newRow("word") << true << QStringLiteral("abc");
        QTest::newRow("zero") << true << QStringLiteral("0");
        QTest::newRow("negative") << true << QStringLiteral("-12");
        QTest::newRow("trailing text") << true << QStringLiteral("12x");
        QTest::newRow("too large") << true << QStringLiteral("99999999999");
    }
    void refusesWithoutAUsableProcessId()
    {
        QFETCH(bool, given);
        QFETCH(QString, value);
        TestAppDir dir;
        const QString helperPath =
            placeProgram(dir, QStringLiteral(QZR07_RESTART_HELPER), kHelperName);
        placeProgram(dir, QStringLiteral(QZR07_STANDIN), QStringLiteral(QZR07_PROGRAM_FILE_NAME));
        QProcess helper;
        startHelper(helper, helperPath, dir.path(), given ? &value : nullptr);
        QVERIFY(helper.waitForFinished(10000));
        QCOMPARE(helper.exitCode(), 2);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("started.txt"))));
    }

    void reportsAMissingProgram()
    {
        TestAppDir dir;
        const QString helperPath =
            placeProgram(dir, QStringLiteral(QZR07_RESTART_HELPER), kHelperName);
        // An instance that has already ended: nothing to wait for.
        QProcess ended;
        ended.start(QStringLiteral(QZR07_STANDIN), QStringList());
        QVERIFY(ended.waitForStarted());
        const QString endedId = QString::number(ended.processId());
        QVERIFY(ended.waitForFinished(10000));
        QProcess helper;
        startHelper(helper, helperPath, dir.path(), &endedId);
        QVERIFY(helper.waitForFinished(10000));
        QCOMPARE(helper.exitCode(), 3);
    }

    void startRecordsTheHelperAndStopEndsIt()
    {
        TestAppDir dir;
        const QString helperPath =
            placeProgram(dir, QStringLiteral(QZR07_RESTART_HELPER), kHelperName);
        QCOMPARE(RestartHelper::helperPath(), helperPath);
        // The helper waits for this test process, so it runs until stopped.
        QVERIFY(RestartHelper::start());
        const qint64 recorded = parseProcessId(
            QString::fromLatin1(
                dir.readFile(QFileInfo(RestartHelper::processIdFilePath()).fileName()))
                .trimmed());
        QVERIFY(recorded > 0);
        QCOMPARE(processProgramPath(recorded), QFileInfo(helperPath).canonicalFilePath());
        QVERIFY(stillRuns(recorded));

        // A second start replaces the first helper instead of leaving it behind.
        QVERIFY(RestartHelper::start());
        const qint64 second = parseProcessId(
            QString::fromLatin1(
                dir.readFile(QFileInfo(RestartHelper::processIdFilePath()).fileName()))
                .trimmed());
        QVERIFY(second > 0 && second != recorded);
        QVERIFY(waitForProcessEnd(recorded, 5000));

        RestartHelper::stopStarted();
        QVERIFY(waitForProcessEnd(second, 5000));
        QVERIFY(!QFile::exists(RestartHelper::processIdFilePath()));
    }

    void startWithoutTheHelperRecordsNothing()
    {
        TestAppDir dir;
        QVERIFY(!RestartHelper::start());
        QVERIFY(!QFile::exists(RestartHelper::processIdFilePath()));
    }

    void stopLeavesAProcessThatIsNotTheRecordedHelper()
    {
        TestAppDir dir;
        const QString helperPath =
            placeProgram(dir, QStringLiteral(QZR07_RESTART_HELPER), kHelperName);
        // A helper of the same name that the program did not record...
        QProcess unrecorded;
        const QString ownId = QString::number(QCoreApplication::applicationPid());
        startHelper(unrecorded, helperPath, dir.path(), &ownId);
        // ...and a recorded id under which another program runs (a reused id).
        OldInstance other;
        dir.writeFile(QFileInfo(RestartHelper::processIdFilePath()).fileName(),
                      QByteArray::number(other.process.processId()) + '\n');

        RestartHelper::stopStarted();
        QVERIFY(!QFile::exists(RestartHelper::processIdFilePath()));
        QVERIFY(stillRuns(unrecorded.processId()));
        QVERIFY(stillRuns(other.process.processId()));
        unrecorded.kill();
        QVERIFY(unrecorded.waitForFinished(5000));
    }

    void stopRemovesAnUnreadableRecord_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("word") << QByteArray("helper\n");
        QTest::newRow("negative") << QByteArray("-1\n");
        QTest::newRow("long") << QByteArray(4096, '7');
    }
    void stopRemovesAnUnreadableRecord()
    {
        QFETCH(QByteArray, contents);
        TestAppDir dir;
        dir.writeFile(QFileInfo(RestartHelper::processIdFilePath()).fileName(), contents);
        RestartHelper::stopStarted();
        QVERIFY(!QFile::exists(RestartHelper::processIdFilePath()));
    }
};

QTEST_GUILESS_MAIN(TstRestartHelper)
#include "tst_restarthelper.moc"
