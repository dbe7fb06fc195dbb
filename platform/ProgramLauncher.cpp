/*
 * Checks a program path step by step and starts the file as a detached process only when every
 * check passes; the first failed check decides the LaunchResult. The path must be absolute, name a
 * regular file, resolve to a place inside one of two folders, and be executable. The final start
 * goes through a replaceable starter held in a function-local static, so the checks also run when
 * a test records the start.
 */
#include "ProgramLauncher.h"

#include "AppDir.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

#include <utility>

namespace {
ProgramStarter& currentStarter()
{
    static ProgramStarter starter;
    return starter;
}

bool startDetached(const QString& program, const QString& workingDir,
                   const QProcessEnvironment& added, qint64* processId)
{
    // setProcessEnvironment replaces the whole environment, so the inherited one is the base; an
    // added variable wins over an inherited one of the same name.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(added);
    QProcess process;
    process.setProgram(program);
    process.setArguments({});
    process.setWorkingDirectory(workingDir);
    process.setProcessEnvironment(environment);
    return process.startDetached(processId);
}

// Inside a trusted folder once links are resolved, so that a link in the
// update folder cannot point the launcher elsewhere: the application
// directory (the maker's updater is downloaded there) or the program folder
// (the restart helper; the same folder when run from the build folder).
bool isInsideTrustedFolder(const QFileInfo& file)
{
    const QString path = file.canonicalFilePath();
    if (path.isEmpty())
        return false;
    for (const QString& folder : {AppDirPath(), ProgramDirPath()}) {
        const QString root = QDir(folder).canonicalPath();
        // The slash keeps sibling folders out: with root /opt/app, /opt/app/tool matches but
        // /opt/app2/tool does not.
        if (!root.isEmpty() && path.startsWith(root + QLatin1Char('/')))
            return true;
    }
    return false;
}
} // namespace

LaunchResult launchProgram(const QString& programPath)
{
    return launchProgram(programPath, QProcessEnvironment(), nullptr);
}

LaunchResult launchProgram(const QString& programPath, const QProcessEnvironment& added,
                           qint64* processId)
{
    // Cleared first, so every early return, and a start through a replaced starter, leaves 0.
    if (processId)
        *processId = 0;
    const QFileInfo file(programPath);
    if (programPath.isEmpty() || file.isRelative())
        return LaunchResult::OutsideAppDir;
    // Must come before the folder check: a missing file has an empty canonical path and would be
    // reported as OutsideAppDir.
    if (!file.exists() || !file.isFile())
        return LaunchResult::Missing;
    if (!isInsideTrustedFolder(file))
        return LaunchResult::OutsideAppDir;
    if (!file.isExecutable())
        return LaunchResult::NotExecutable;
    // The resolved path is started, the same one the folder check compared, not the link the
    // caller may have named.
    const QString program = file.canonicalFilePath();
    const QString folder = file.canonicalPath();
    const ProgramStarter& starter = currentStarter();
    const bool started =
        starter ? starter(program, folder) : startDetached(program, folder, added, processId);
    return started ? LaunchResult::Started : LaunchResult::StartFailed;
}

QString launchResultText(LaunchResult result)
{
    switch (result) {
    case LaunchResult::Started:
        return QStringLiteral("started");
    case LaunchResult::OutsideAppDir:
        return QStringLiteral("not in the application directory");
    case LaunchResult::Missing:
        return QStringLiteral("no such file");
    case LaunchResult::NotExecutable:
        return QStringLiteral("not executable");
    case LaunchResult::StartFailed:
        return QStringLiteral("could not be started");
    }
    return QString();
}

QString fileUrlText(const QString& path)
{
    return QUrl::fromLocalFile(path).toString();
}

ProgramStarter setProgramStarter(ProgramStarter starter)
{
    return std::exchange(currentStarter(), std::move(starter));
}
