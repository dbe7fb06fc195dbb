#pragma once
// Starting the maker's outside programs (the firmware updater, the restart
// helper). They live in the application directory or the program folder
// (AppDir.h; one folder when run from the build folder) and are started by their
// full path as a detached process, never handed to the desktop's opener: a
// file named ".exe" would otherwise go to whatever the desktop associates
// with it, and "the opener was spawned" says nothing about the program.
#include <QProcessEnvironment>
#include <QString>

#include <functional>

enum class LaunchResult
{
    Started,
    OutsideAppDir, // not a path inside the application directory or the program folder
    Missing,       // no such regular file
    NotExecutable, // the file may not be run
    StartFailed,   // the system could not start it
};

// Starts the program, its folder as working directory, without arguments.
// Only Started means it runs.
LaunchResult launchProgram(const QString& programPath);

// The same start with settings added to the inherited environment; on Started
// the new process's id goes to processId (0 when a test's starter ran).
LaunchResult launchProgram(const QString& programPath, const QProcessEnvironment& added,
                           qint64* processId);

// A short English reason for the log.
QString launchResultText(LaunchResult result);

// The address of a local file as the log shows it ("file:///...").
QString fileUrlText(const QString& path);

// Replaces the final start of a checked program (tests record it instead);
// an empty starter restores the real one. Returns the one set before.
using ProgramStarter = std::function<bool(const QString& program, const QString& workingDir)>;
ProgramStarter setProgramStarter(ProgramStarter starter);
