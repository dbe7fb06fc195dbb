/*
 * Launches the restart helper and tracks it through a process id file, so that a later call can
 * stop that one process. A start first clears any recorded helper, then launches a new one and
 * records its id; stopping reads the id back and checks what it runs before killing it.
 */
#include "RestartHelper.h"

#include "AppDir.h"
#include "ProcessControl.h"
#include "ProgramLauncher.h"
#include "ProgramLog.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {
constexpr int kStopWaitMs = 2000;

// Gives 0 when the file cannot be opened, which stopStarted takes as no helper to kill.
qint64 readRecordedProcessId(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // A process id and a line end; a longer file is not ours.
    const QByteArray bytes = file.read(32);
    return parseProcessId(QString::fromLatin1(bytes).trimmed());
}

bool recordProcessId(const QString& path, qint64 processId)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QByteArray::number(processId) + '\n');
    return file.commit();
}

// The system reuses process ids, so the recorded one may belong to another program by now. Empty
// paths are ruled out because two failed lookups would otherwise compare equal.
bool runsHelper(qint64 processId)
{
    const QString running = processProgramPath(processId);
    const QString helper = QFileInfo(RestartHelper::helperPath()).canonicalFilePath();
    return !running.isEmpty() && !helper.isEmpty() && running == helper;
}
} // namespace

QString RestartHelper::helperPath()
{
    return QDir(ProgramDirPath()).filePath(QStringLiteral(QZR07_RESTART_HELPER_FILE_NAME));
}

QString RestartHelper::processIdFilePath()
{
    return QDir(AppDirPath()).filePath(QStringLiteral(QZR07_RESTART_HELPER_FILE_NAME ".pid"));
}

bool RestartHelper::start()
{
    // A second start would leave the first helper waiting unrecorded.
    stopStarted();
    QProcessEnvironment added;
    added.insert(QStringLiteral("QZR07_RESTART_AFTER_PID"),
                 QString::number(QCoreApplication::applicationPid()));
    qint64 helper = 0;
    const LaunchResult result = launchProgram(helperPath(), added, &helper);
    if (result != LaunchResult::Started) {
        qCDebug(programLog) << "restart helper" << helperPath() << launchResultText(result);
        return false;
    }
    // The helper already runs here, so a failed record is only logged and start still reports
    // success.
    if (helper > 0 && !recordProcessId(processIdFilePath(), helper))
        qCDebug(programLog) << "restart helper: cannot record its process id in"
                            << processIdFilePath();
    return true;
}

void RestartHelper::stopStarted()
{
    const QString file = processIdFilePath();
    if (!QFile::exists(file))
        return;
    const qint64 helper = readRecordedProcessId(file);
    if (helper > 0 && runsHelper(helper) && !killProcessAndWait(helper, kStopWaitMs))
        qCDebug(programLog) << "restart helper" << helper << "did not end";
    // Removed even when the process was not the helper or did not end in time, so a recorded id is
    // tried once.
    QFile::remove(file);
}
