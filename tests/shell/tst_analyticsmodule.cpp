// The program's analytics client comes from the module beside its
// executable, loaded while the window is built where the settings set the
// analytics up: the program as built loads it (every symbol it asks of the
// program is there); a program without it, or with a link in its place,
// still opens the mouse and says once on the terminal why it sends no usage
// reports; without the settings nothing is loaded and nothing said.
#include "AnalyticsClientSource.h"
#include "ControllerOnThread.h"
#include "ProgramOnSimulatedMouse.h"
#include "SimBusFixture.h"
#include "SimKx860Mouse.h"
#include "TestUserConfigDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kProgram = QStringLiteral(QZR07_EXECUTABLE);
const QString kModule = QFileInfo(kProgram).absolutePath() + QLatin1Char('/') +
                        QLatin1String(AnalyticsClientSource::kModuleFileName);

struct Run
{
    int exitCode = -1;
    QByteArray err;
    QString log;
};

enum class Analytics
{
    NotSetUp,
    SetUp, // an endpoint (on this machine, never answering) and a tracking id
};

// The program at the given path on a simulated QZR07 that matches
// configuration 1, until its ready window is saved.
Run runProgram(const QString& program, const QStringList& arguments, Analytics analytics)
{
    SimBusFixture bus(SimBusFixture::Time::Real);
    const TestUserConfigDir userConfig; // the client's ids file
    if (analytics == Analytics::SetUp)
        bus.appDir.writeFile("ServiceAddresses.ini",
                             "[Analytics]\nEndpoint=http://127.0.0.1:9/collect\n"
                             "TrackingId=UA-9-9\n");
    ControllerOnThread::storeMatchingConfiguration(std::make_shared<SimKx860Mouse>(0x4130), 0x4130);
    QProcess process;
    process.setProcessEnvironment(
        programOnSimulatedMouse(bus.appDir.path(), bus.appDir.filePath("shot.png")));
    process.start(program, arguments);
    Run run;
    if (!process.waitForStarted())
        return run;
    if (!process.waitForFinished(45000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.err = process.readAllStandardError();
    run.log = logFilesText(bus.appDir.path());
    return run;
}
} // namespace

class TstAnalyticsModule : public QObject
{
    Q_OBJECT
private slots:
    void theProgramLoadsItsModule()
    {
        QVERIFY2(QFileInfo(kModule).isFile(), qPrintable(kModule));
        const Run run = runProgram(kProgram, {QStringLiteral("-d")}, Analytics::SetUp);
        QCOMPARE(run.exitCode, int(ReadyScreenshot::kSaved));
        QVERIFY2(!run.err.contains("No usage reports"), run.err.constData());
        QVERIFY2(run.log.contains(QStringLiteral("analytics client ") +
                                  QFileInfo(kModule).canonicalFilePath()),
                 qPrintable(run.log.left(3000)));
    }

    // A copy of the program in a folder of its own: there without a module,
    // or with a link to the real one, which is not followed. The warning is
    // the one line on its terminal.
    void aProgramWithoutItsModuleStillOpensTheMouse_data()
    {
        QTest::addColumn<bool>("linkToModule");
        QTest::newRow("no module") << false;
        QTest::newRow("a link in its place") << true;
    }
    void aProgramWithoutItsModuleStillOpensTheMouse()
    {
        QFETCH(bool, linkToModule);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString copy = folder.filePath(QFileInfo(kProgram).fileName());
        QVERIFY(QFile::copy(kProgram, copy));
        QVERIFY(QFile::setPermissions(copy, QFile::permissions(kProgram)));
        const QString module = folder.filePath(AnalyticsClientSource::kModuleFileName);
        if (linkToModule)
            QVERIFY(QFile::link(kModule, module));

        const Run run = runProgram(copy, {}, Analytics::SetUp);
        QCOMPARE(run.exitCode, int(ReadyScreenshot::kSaved));
        const QByteArray why = "No usage reports: the analytics module cannot be loaded: " +
                               QFile::encodeName(module) + ": no such regular file";
        QVERIFY2(run.err.contains(why), run.err.constData());
        QCOMPARE(run.err.count("No usage reports"), 1);
    }

    // Without an endpoint and a tracking id the client would send nothing:
    // the program then loads neither the module nor Qt Qml, and says nothing.
    void withoutAnalyticsSettingsTheModuleIsNotLoaded()
    {
        const Run run = runProgram(kProgram, {QStringLiteral("-d")}, Analytics::NotSetUp);
        QCOMPARE(run.exitCode, int(ReadyScreenshot::kSaved));
        QVERIFY2(run.log.contains(QStringLiteral("analytics not set up: no client")),
                 qPrintable(run.log.left(3000)));
        QVERIFY(!run.log.contains(QStringLiteral("analytics client ")));
        QVERIFY(!run.log.contains(QStringLiteral("No usage reports")));
    }
};

QTEST_MAIN(TstAnalyticsModule)
#include "tst_analyticsmodule.moc"
