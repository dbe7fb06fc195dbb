// The restart helper. The program starts it, without arguments, when a device
// keeps being found and lost and only a fresh start helps. It waits for the
// instance that started it to end (the environment setting
// QZR07_RESTART_AFTER_PID gives that instance's process id), then starts the
// program again from the program folder (the application directory of a
// build, the installation's program folder once installed; see AppDir.h), by
// its full path.
//
// Only an instance of this installation is waited for: a process other than
// the helper whose program lies in the program folder. An id that
// names no process any more is an instance that has already ended, and so is
// one met while it ends (its program's link already gone). The wait
// is bounded; an instance that has not ended by then is left alone and
// nothing is started.
//
// Exit status: 0 the program was started again; 2 no usable process id was
// given, or it is not an instance of this installation (nothing is started);
// 3 the instance did not end in time, or the program could not be started.
#include "AppDir.h"
#include "ProcessControl.h"
#include "ProgramLauncher.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
constexpr char kWaitedProcessSetting[] = "QZR07_RESTART_AFTER_PID";
// For tests only: a shorter bound of the wait, in seconds (1 to the bound).
constexpr char kWaitBoundSetting[] = "QZR07_RESTART_WAIT_SECONDS";
constexpr int kWaitBoundSeconds = 60;

// How long a process that has begun to end is given to be gone.
constexpr int kEndingWaitMs = 5000;

enum class WaitedProcess { Running, Ended, Refused };

// The program folder, links resolved: what an instance's program path starts with.
QString canonicalProgramFolder()
{
    return QFileInfo(ProgramDirPath()).canonicalFilePath();
}

WaitedProcess classifyWaitedProcess(qint64 processId)
{
    if (processId == QCoreApplication::applicationPid())
        return WaitedProcess::Refused;
    if (waitForProcessEnd(processId, 0))
        return WaitedProcess::Ended;
    const QString program = processProgramPath(processId);
    const QString folder = canonicalProgramFolder();
    if (!program.isEmpty() && !folder.isEmpty() &&
        program.startsWith(folder + QLatin1Char('/')))
        return WaitedProcess::Running;
    // An ending process gives up its memory, and with it the link to its
    // program, before its end is reported: the old instance, which starts
    // this helper just before it ends, may be met so. Its end is at hand.
    if (program.isEmpty() && processIsEnding(processId))
        return waitForProcessEnd(processId, kEndingWaitMs) ? WaitedProcess::Ended
                                                           : WaitedProcess::Refused;
    // Its program may have gone with it in the meantime.
    return waitForProcessEnd(processId, 0) ? WaitedProcess::Ended : WaitedProcess::Refused;
}

int waitBoundMs()
{
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue(kWaitBoundSetting, &ok);
    return (ok && seconds > 0 && seconds < kWaitBoundSeconds ? seconds : kWaitBoundSeconds) *
           1000;
}
} // namespace

int main(int argc, char* argv[])
{
    // Only for the executable's folder (the program folder).
    QCoreApplication app(argc, argv);

    const qint64 oldInstance = parseProcessId(qEnvironmentVariable(kWaitedProcessSetting));
    if (oldInstance == 0) {
        qWarning("restart helper: %s holds no process id; nothing restarted",
                 kWaitedProcessSetting);
        return 2;
    }
    switch (classifyWaitedProcess(oldInstance)) {
    case WaitedProcess::Refused:
        qWarning("restart helper: process %lld (%s) is not an instance of this installation "
                 "(%s); nothing restarted",
                 oldInstance, qPrintable(processProgramPath(oldInstance)),
                 qPrintable(canonicalProgramFolder()));
        return 2;
    case WaitedProcess::Running:
        if (!waitForProcessEnd(oldInstance, waitBoundMs())) {
            qWarning("restart helper: process %lld did not end in time; nothing restarted",
                     oldInstance);
            return 3;
        }
        break;
    case WaitedProcess::Ended:
        break;
    }

    // The new instance inherits the environment; the id is of no use to it.
    qunsetenv(kWaitedProcessSetting);
    const QString program =
        QDir(ProgramDirPath()).filePath(QStringLiteral(QZR07_PROGRAM_FILE_NAME));
    const LaunchResult result = launchProgram(program);
    if (result != LaunchResult::Started) {
        qWarning("restart helper: %s %s", qPrintable(program),
                 qPrintable(launchResultText(result)));
        return 3;
    }
    return 0;
}
