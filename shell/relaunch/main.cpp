// The restart helper. The program starts it, without arguments, when a device
// keeps being found and lost and only a fresh start helps. It waits for the
// instance that started it to end (the environment setting
// QZR07_RESTART_AFTER_PID gives that instance's process id), then starts the
// program again from the application directory, by its full path.
//
// Exit status: 0 the program was started again; 2 no usable process id was
// given (nothing is started); 3 the program could not be started.
#include "AppDir.h"
#include "ProcessControl.h"
#include "ProgramLauncher.h"

#include <QCoreApplication>
#include <QDir>

namespace {
constexpr char kWaitedProcessSetting[] = "QZR07_RESTART_AFTER_PID";
} // namespace

int main(int argc, char* argv[])
{
    // Only for the executable's folder (the application directory).
    QCoreApplication app(argc, argv);

    const qint64 oldInstance = parseProcessId(qEnvironmentVariable(kWaitedProcessSetting));
    if (oldInstance == 0) {
        qWarning("restart helper: %s holds no process id; nothing restarted",
                 kWaitedProcessSetting);
        return 2;
    }
    waitForProcessEnd(oldInstance, -1);

    // The new instance inherits the environment; the id is of no use to it.
    qunsetenv(kWaitedProcessSetting);
    const QString program = QDir(AppDirPath()).filePath(QStringLiteral(QZR07_PROGRAM_FILE_NAME));
    const LaunchResult result = launchProgram(program);
    if (result != LaunchResult::Started) {
        qWarning("restart helper: %s %s", qPrintable(program),
                 qPrintable(launchResultText(result)));
        return 3;
    }
    return 0;
}
