#include "AppDir.h"
#include "ProcessControl.h"
#include "RestartHelper.h"
#include "TestAppDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QtTest>

#include <sys/wait.h>
#include <unistd.h>

namespace {
const QString kHelperName = QFileInfo(QStringLiteral(QZR07_RESTART_HELPER)).fileName();

// Copies a built program into an application directory under a name.
QString placeProgram(const QString& folder, const QString& source, const QString& name)
{
    const QString target = QDir(folder).filePath(name);
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return QString();
    QFile::setPermissions(target, QFile::permissions(source) | QFile::ExeOwner);
    return target;
}

QString placeProgram(const TestAppDir& dir, const QString& source, const QString& name)
{
    return placeProgram(dir.path(), source, name);
}

// The helper, and the stand-in under the program's file name.
QString placeHelper(const TestAppDir& dir)
{
    return placeProgram(dir, QStringLiteral(QZR07_RESTART_HELPER), kHelperName);
}

QString placeStandInProgram(const TestAppDir& dir)
{
    return placeProgram(dir, QStringLiteral(QZR07_STANDIN), QStringLiteral(QZR07_PROGRAM_FILE_NAME));
}

qint64 recordedHelper()
{
    QFile file(RestartHelper::processIdFilePath());
    return file.open(QIODevice::ReadOnly)
               ? parseProcessId(QString::fromLatin1(file.readAll()).trimmed())
               : 0;
}

// An old instance: the stand-in waiting until the test closes its input,
// run from the given program file (by default the built one, outside any
// application directory).
struct OldInstance
{
    explicit OldInstance(const QString& program = QStringLiteral(QZR07_STANDIN))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QZR07_STANDIN_WAIT"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
        process.start(program, QStringList());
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
QProcessEnvironment helperEnvironment(const QString& appDir, const QString* processId)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QZR07_APP_DIR"), appDir);
    environment.remove(QStringLiteral("QZR07_RESTART_AFTER_PID"));
    environment.remove(QStringLiteral("QZR07_RESTART_WAIT_SECONDS"));
    if (processId)
        environment.insert(QStringLiteral("QZR07_RESTART_AFTER_PID"), *processId);
    return environment;
}

void startHelper(QProcess& helper, const QString& program, const QString& appDir,
                 const QString* processId)
{
    helper.setProcessEnvironment(helperEnvironment(appDir, processId));
    helper.start(program, QStringList());
    QVERIFY(helper.waitForStarted());
}

// A case that must run in a process of the application directory (the
// helper waits only for those): the test program copies itself there and
// runs the case from the copy, with that folder as its application directory.
constexpr char kInAppDirSetting[] = "QZR07_TEST_IN_APP_DIR";

bool runsFromAppDir()
{
    return qEnvironmentVariableIsSet(kInAppDirSetting);
}

int runCaseFromAppDir(const TestAppDir& dir)
{
    const QString copy = placeProgram(dir, QCoreApplication::applicationFilePath(),
                                      QStringLiteral("tst_restarthelper_copy"));
    if (copy.isEmpty())
        return -1;
    QProcess run;
    QProcessEnvironment environment = helperEnvironment(dir.path(), nullptr);
    environment.insert(QString::fromLatin1(kInAppDirSetting), QStringLiteral("1"));
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::ForwardedChannels);
    run.start(copy, {QString::fromLatin1(QTest::currentTestFunction())});
    if (!run.waitForFinished(60000)) {
        run.kill();
        run.waitForFinished(5000);
        return -1;
    }
    return run.exitStatus() == QProcess::NormalExit ? run.exitCode() : -1;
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
        const QString helperPath = placeHelper(dir);
        const QString programPath = placeStandInProgram(dir);
        QVERIFY(!helperPath.isEmpty() && !programPath.isEmpty());
        OldInstance old(programPath);
        const QString oldId = QString::number(old.process.processId());

        QProcess helper;
        startHelper(helper, helperPath, dir.path(), &oldId);
        // While the old instance runs the helper waits and starts nothing.
        QVERIFY(!helper.waitForFinished(150));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("started.txt"))));

        old.end();
        QVERIFY(helper.waitForFinished(10000));
        QCOMPARE(helper.exitStatus(), QProcess::NormalExit);
        // What the helper says of a refusal is the clue to it.
        QVERIFY2(helper.exitCode() == 0,
                 qPrintable(QStringLiteral("exit code %1: %2")
                                .arg(helper.exitCode())
                                .arg(QString::fromLocal8Bit(helper.readAllStandardError()))));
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
        const QString helperPath = placeHelper(dir);
        placeStandInProgram(dir);
        QProcess helper;
        startHelper(helper, helperPath, dir.path(), given ? &value : nullptr);
        QVERIFY(helper.waitForFinished(10000));
        QCOMPARE(helper.exitCode(), 2);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("started.txt"))));
    }

    void reportsAMissingProgram()
    {
        TestAppDir dir;
        const QString helperPath = placeHelper(dir);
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
        if (!runsFromAppDir()) {
            TestAppDir dir;
            QCOMPARE(runCaseFromAppDir(dir), 0);
            return;
        }
        // Here this test program runs from its application directory.
        const QString helperPath = placeProgram(AppDirPath(), QStringLiteral(QZR07_RESTART_HELPER),
                                                kHelperName);
        QCOMPARE(RestartHelper::helperPath(), helperPath);
        // The helper waits for this test process, so it runs until stopped.
        QVERIFY(RestartHelper::start());
        const qint64 recorded = recordedHelper();
        QVERIFY(recorded > 0);
        QCOMPARE(processProgramPath(recorded), QFileInfo(helperPath).canonicalFilePath());
        QVERIFY(stillRuns(recorded));

        // A second start replaces the first helper instead of leaving it behind.
        QVERIFY(RestartHelper::start());
        const qint64 second = recordedHelper();
        QVERIFY(second > 0 && second != recorded);
        QVERIFY(waitForProcessEnd(recorded, 5000));
        QVERIFY(stillRuns(second));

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
        const QString helperPath = placeHelper(dir);
        // A helper of the same name that the program did not record, waiting
        // for an instance...
        OldInstance waited(placeStandInProgram(dir));
        QProcess unrecorded;
        const QString waitedId = QString::number(waited.process.processId());
        startHelper(unrecorded, helperPath, dir.path(), &waitedId);
        QVERIFY(!unrecorded.waitForFinished(150));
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

    // A process that has begun to end (here one that ended and is not yet
    // collected) is told from one that runs, whoever's it is, and from an id
    // no process has: the helper waits for the first kind only.
    void aProcessThatHasBegunToEndIsToldApart()
    {
        QVERIFY(!processIsEnding(QCoreApplication::applicationPid()));
        QVERIFY(!processIsEnding(1));
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0)
            ::_exit(0);
        // Not collected: the child stays a zombie until waitpid.
        QTRY_VERIFY_WITH_TIMEOUT(processProgramPath(child).isEmpty() && processIsEnding(child),
                                 10000);
        QVERIFY(::waitpid(child, nullptr, 0) == child);
        QVERIFY(!processIsEnding(child));
    }

    // An id that names no instance of this installation is refused at once:
    // the first process of the system, the helper itself, a program that lies
    // outside the application directory.
    void refusesAProcessThatIsNoInstance_data()
    {
        QTest::addColumn<QString>("waited");
        QTest::newRow("the first process") << QStringLiteral("first");
        QTest::newRow("the helper itself") << QStringLiteral("itself");
        QTest::newRow("a program outside the folder") << QStringLiteral("outside");
    }
    void refusesAProcessThatIsNoInstance()
    {
        QFETCH(QString, waited);
        TestAppDir dir;
        const QString helperPath = placeHelper(dir);
        placeStandInProgram(dir);
        OldInstance outside;
        QProcess helper;
        if (waited == QLatin1String("itself")) {
            // The shell's id is the helper's once the shell replaces itself.
            helper.setProcessEnvironment(helperEnvironment(dir.path(), nullptr));
            helper.start(QStringLiteral("/bin/sh"),
                         {QStringLiteral("-c"),
                          QStringLiteral("QZR07_RESTART_AFTER_PID=$$ exec \"$0\""), helperPath});
            QVERIFY(helper.waitForStarted());
        } else {
            const QString id = waited == QLatin1String("first")
                                   ? QStringLiteral("1")
                                   : QString::number(outside.process.processId());
            startHelper(helper, helperPath, dir.path(), &id);
        }
        QElapsedTimer timer;
        timer.start();
        QVERIFY2(helper.waitForFinished(10000), "the helper waits");
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(helper.exitCode(), 2);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("started.txt"))));
        QCOMPARE(outside.process.state(), QProcess::Running);
    }

    // An instance that does not end within the bound is left running, and
    // nothing is started. (The bound, 60 s, is shortened here to 1 s by the
    // tests' setting, which can only shorten it.)
    void aWaitThatLastsTooLongStartsNothing()
    {
        TestAppDir dir;
        const QString helperPath = placeHelper(dir);
        const QString programPath = placeStandInProgram(dir);
        OldInstance old(programPath);
        const QString oldId = QString::number(old.process.processId());
        QProcess helper;
        QProcessEnvironment environment = helperEnvironment(dir.path(), &oldId);
        environment.insert(QStringLiteral("QZR07_RESTART_WAIT_SECONDS"), QStringLiteral("1"));
        helper.setProcessEnvironment(environment);
        helper.start(helperPath, QStringList());
        QVERIFY(helper.waitForStarted());
        QVERIFY(!helper.waitForFinished(500));
        QVERIFY2(helper.waitForFinished(10000), "the wait has no bound");
        QCOMPARE(helper.exitCode(), 3);
        QCOMPARE(old.process.state(), QProcess::Running);
        old.end();
        QThread::msleep(200);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("started.txt"))));
    }
};

QTEST_GUILESS_MAIN(TstRestartHelper)
#include "tst_restarthelper.moc"
