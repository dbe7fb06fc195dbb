#pragma once
#include <QString>

// Where the program's files are. Run from its build folder the program keeps
// everything beside its executable, as one folder. Installed (its executable
// in the installation's program folder, see kInstalledProgramFolder) three
// folders part:
//  - the application directory, every file the program writes: the user's
//    own folder in the data home ($XDG_DATA_HOME, else ~/.local/share),
//    created with the user's rights (mode 0700) at the first use;
//  - the program folder, the executables the program starts (the restart
//    helper) beside the program itself;
//  - the data folder, what the program reads and never writes (the
//    translation file), in the installation.
// The environment setting QZR07_APP_DIR names another application directory
// (tests give each run a folder of its own through it); run from the build
// folder the other two then follow it, as before.

// The folder of every file the program writes.
QString AppDirPath();
// The folder of the installed executables: the program and its restart
// helper. An outside program is started only from here or from the
// application directory (ProgramLauncher).
QString ProgramDirPath();
// The folder of the read-only data (Language/translate.json, Font/).
QString ReadOnlyDataPath();
// Whether this executable runs from an installation.
bool RunsInstalled();

// The name of the user's folder in the data home, of the data folder in the
// installation's share folder and of the program folder in its libexec
// folder.
QString InstalledFolderName();
// The user's folder of an installed program for the given data home setting
// and home folder: the setting when it is an absolute path (the base
// directory rules ignore a relative one), else <home>/.local/share.
QString UserDataFolder(const QString& dataHome, const QString& home);
// Whether an executable in the given folder runs installed: the folder ends
// with the installation's program folder (libexec/<InstalledFolderName()>).
bool IsInstalledProgramFolder(const QString& folder);
