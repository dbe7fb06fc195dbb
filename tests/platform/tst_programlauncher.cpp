/*
 * Checks which programs launchProgram() agrees to start and how it starts them. One test runs a
 * real script; those that check refusals, the path passed on and a failed start put a recorder in
 * place of the starter, so nothing is executed. Each of them builds its files in a temporary app
 * folder first and then compares the result and what reached the starter. The text form of file
 * URLs is checked separately.
 */
#include "ProgramLauncher.h"
#include "TestAppDir.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Records what would be started instead of starting it.
struct StartRecorder
{
    // The answer is what the starter reports back, so false plays a start that failed. The lambda
    // holds this object's address, so a recorder must stay where it was created.
    StartRecorder(bool answer = true)
    {
        previous = setProgramStarter([this, answer](const QString& program, const QString& dir) {
            started << program;
            folders << dir;
            return answer;
        });
    }
    // Puts the earlier starter back; otherwise later launches would call into a recorder that is
    // gone.
    ~StartRecorder() { setProgramStarter(previous); }
    QStringList started;
    QStringList folders;
    ProgramStarter previous;
};

// Adds to the permissions the file already has, so the file must exist first.
void makeExecutable(const QString& path)
{
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner | QFile::ExeUser);
}
} // namespace

class TstProgramLauncher : public QObject
{
    Q_OBJECT
private slots:
    void startsAnExecutableOfTheAppDirForReal()
    {
        TestAppDir dir;
        // The program writes a marker into its working directory.
        dir.writeFile(QStringLiteral("Update/Local/kx810/TalvoUpdataOnce.exe"),
                      "#!/bin/sh\necho ran > marker\n");
        const QString program =
            dir.filePath(QStringLiteral("Update/Local/kx810/TalvoUpdataOnce.exe"));
        makeExecutable(program);
        QCOMPARE(launchProgram(program), LaunchResult::Started);
        // The launch returns without waiting for the script, so the marker is polled for. The
        // script names it by a relative path, so finding it here also proves the working
        // directory.
        QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("Update/Local/kx810/marker"))));
    }

    void refusesWhatItMayNotStart_data()
    {
        QTest::addColumn<QString>("relative"); // under the app dir; "" for the cases below
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("result");
        QTest::newRow("missing file") << "Update/Local/kx810/TalvoUpdataOnce.exe"
                                      << "missing" << int(LaunchResult::Missing);
        // Neither the .exe ending nor the content makes up for the missing execute permission.
        QTest::newRow("not executable .exe") << "Update/Local/kx810/TalvoUpdataOnce.exe"
                                             << "plain" << int(LaunchResult::NotExecutable);
        // A folder counts as missing, not as not executable, although folders normally carry the
        // execute bit.
        QTest::newRow("a folder") << "Update/Local/kx810"
                                  << "folder" << int(LaunchResult::Missing);
        QTest::newRow("outside the app dir") << ""
                                             << "outside" << int(LaunchResult::OutsideAppDir);
        // The link itself lies inside the app folder; its target decides.
        QTest::newRow("link to outside") << "Update/Local/kx810/TalvoUpdataOnce.exe"
                                         << "link" << int(LaunchResult::OutsideAppDir);
        QTest::newRow("relative path") << ""
                                       << "relative" << int(LaunchResult::OutsideAppDir);
        QTest::newRow("empty path") << ""
                                    << "empty" << int(LaunchResult::OutsideAppDir);
    }

    void refusesWhatItMayNotStart()
    {
        QFETCH(QString, relative);
        QFETCH(QString, kind);
        QFETCH(int, result);
        TestAppDir dir;
        QTemporaryDir elsewhere;
        const QString outsideProgram = elsewhere.filePath(QStringLiteral("tool"));
        QFile outside(outsideProgram);
        QVERIFY(outside.open(QIODevice::WriteOnly));
        outside.write("#!/bin/sh\n");
        outside.close();
        // Made executable so that its place is the only reason left to refuse it.
        makeExecutable(outsideProgram);

        // An empty relative part leaves the path empty, which the "empty" case passes on
        // unchanged; "missing" uses the full path without creating anything there.
        QString path = relative.isEmpty() ? QString() : dir.filePath(relative);
        if (kind == QLatin1String("plain"))
            dir.writeFile(relative, "MZ");
        else if (kind == QLatin1String("folder"))
            QDir().mkpath(path);
        else if (kind == QLatin1String("link")) {
            // A link can't be created before its folder exists.
            QDir().mkpath(QFileInfo(path).path());
            QVERIFY(QFile::link(outsideProgram, path));
        } else if (kind == QLatin1String("outside"))
            path = outsideProgram;
        else if (kind == QLatin1String("relative"))
            path = QStringLiteral("Update/tool");

        StartRecorder recorder;
        QCOMPARE(int(launchProgram(path)), result);
        // The result alone wouldn't show that the starter was never reached.
        QVERIFY(recorder.started.isEmpty());
    }

    void startsByTheCheckedPathFromItsFolder()
    {
        TestAppDir dir;
        dir.writeFile(QStringLiteral("Update/Clouds/kx810/TalvoUpdataOnce.exe"), "#!/bin/sh\n");
        const QString program =
            dir.filePath(QStringLiteral("Update/Clouds/kx810/TalvoUpdataOnce.exe"));
        makeExecutable(program);
        StartRecorder recorder;
        QCOMPARE(launchProgram(program), LaunchResult::Started);
        // The starter gets the path with its links resolved, the same form the check is about, and
        // that file's folder as working directory.
        QCOMPARE(recorder.started, QStringList{QFileInfo(program).canonicalFilePath()});
        QCOMPARE(recorder.folders, QStringList{QFileInfo(program).canonicalPath()});
    }

    void aFailedStartIsAFailure()
    {
        TestAppDir dir;
        dir.writeFile(QStringLiteral("RelaunchTool3.exe"), "#!/bin/sh\n");
        makeExecutable(dir.filePath(QStringLiteral("RelaunchTool3.exe")));
        // The program passes every check, so the failure can come only from the starter's answer.
        StartRecorder recorder(false);
        QCOMPARE(launchProgram(dir.filePath(QStringLiteral("RelaunchTool3.exe"))),
                 LaunchResult::StartFailed);
    }

    void fileUrlsComeFromTheLocalPath()
    {
        // The space stays readable in the text.
        QCOMPARE(fileUrlText(QStringLiteral("/app dir/Update/Local/kx810/TalvoUpdataOnce.exe")),
                 QStringLiteral("file:///app dir/Update/Local/kx810/TalvoUpdataOnce.exe"));
        // A plain # would begin the URL's fragment and cut the path short, so it is written as
        // %23.
        QCOMPARE(fileUrlText(QStringLiteral("/a/#b")), QStringLiteral("file:///a/%23b"));
    }
};

QTEST_GUILESS_MAIN(TstProgramLauncher)
#include "tst_programlauncher.moc"
