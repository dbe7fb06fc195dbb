/*
 * Runs real copies of sleep under chosen file names and checks which of them FindProcess reports.
 * The name list shows a running program wherever its file lies, while isRunning also wants it in
 * the application directory or a folder below. Each test starts its copy, asks, and stops it
 * before its temporary folders go.
 */
#include "FindProcess.h"
#include "TestAppDir.h"

#include <QProcess>
#include <QtTest>

namespace {
// Starts a copy of sleep under the given path; it runs until killed.
bool startCopyOfSleep(QProcess& process, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // QFile::copy does not overwrite, so a file left at this path would make the copy fail.
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral("/bin/sleep"), path))
        return false;
    QFile::setPermissions(path, QFileDevice::ExeOwner | QFileDevice::ReadOwner);
    process.start(path, {QStringLiteral("60")});
    return process.waitForStarted(5000);
}

// Waiting after the kill reaps the child, so that a check right after this does not meet a process
// still ending.
void stop(QProcess& process)
{
    process.kill();
    process.waitForFinished(5000);
}
} // namespace

class TstFindProcess : public QObject
{
    Q_OBJECT
private slots:
    void aProgramInTheApplicationDirectoryIsFound()
    {
        TestAppDir app;
        // Made before the updater starts: the same finder must notice both its start and its end.
        FindProcess finder;
        const QString name = QStringLiteral("TalvoUpdataOnce.exe"); // longer than a comm name
        QVERIFY(!finder.isRunning(name));

        QProcess updater;
        QVERIFY(startCopyOfSleep(updater, app.filePath(name)));
        QVERIFY(finder.isRunning(name));
        QVERIFY(finder.runningProcessNames().contains(name));
        QCOMPARE(finder.processFileName(DWORD(updater.processId())), name);
        QVERIFY(!finder.isRunning(QStringLiteral("talvoupdataonce.exe"))); // case counts
        // Linux cuts a comm name to 15 characters, which for this program is exactly this text.
        QVERIFY(!finder.isRunning(QStringLiteral("TalvoUpdataOnce")));
        stop(updater);
        QVERIFY(!finder.isRunning(name));
    }

    // The update dialog starts the updater from a model's update folder.
    void theUpdaterIsFoundInItsUpdateFolder()
    {
        TestAppDir app;
        const QString name = QStringLiteral("TalvoUpdataOnce.exe");
        QVERIFY(QDir().mkpath(app.filePath("Update/kx860")));
        QProcess updater;
        QVERIFY(startCopyOfSleep(updater, app.filePath("Update/kx860/" + name)));
        FindProcess finder;
        QVERIFY(finder.isRunning(name));
        QVERIFY(!finder.isRunning(QStringLiteral("kx860/") + name)); // a path is not a name
        stop(updater);
        QVERIFY(!finder.isRunning(name));
    }

    void aProgramOfTheSameNameElsewhereIsNotOurs()
    {
        TestAppDir app;
        QTemporaryDir elsewhere;
        const QString name = QStringLiteral("RelaunchTool3.exe");
        QProcess stranger;
        QVERIFY(startCopyOfSleep(stranger, elsewhere.filePath(name)));
        FindProcess finder;
        // Shows that the stranger is seen at all, so the refusal below comes from its place.
        QVERIFY(finder.runningProcessNames().contains(name));
        QVERIFY(!finder.isRunning(name));
        QVERIFY(!finder.isRunning(elsewhere.filePath(name))); // a path is not a name
        stop(stranger);
    }

    void unreadableProcessesGiveNoName()
    {
        FindProcess finder;
        // Far above the highest process id Linux gives out (4194304), so no process has it.
        QCOMPARE(finder.processFileName(DWORD(0x7FFFFFF0)), QString());
        QVERIFY(finder.runningProcessNames().size() <= FindProcess::kMaxProcesses);
    }
};

QTEST_GUILESS_MAIN(TstFindProcess)
#include "tst_findprocess.moc"
