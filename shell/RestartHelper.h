#pragma once
#include <QString>

// The program's side of the restart helper (the small program in its program
// folder, AppDir.h, that starts it again once this instance has ended). A
// start records the helper's process id in a file of the application
// directory; at the next start of the
// program only the process recorded there is stopped, and only while it still
// runs the helper, never a process found by its name.
class RestartHelper
{
public:
    // Stops a helper that was started earlier and still runs, then starts the
    // helper with this instance's process id in its environment and records
    // it. False (and nothing recorded) when the helper could not be started.
    static bool start();

    // Stops the helper recorded in the file, when the recorded process still
    // runs the helper of the program folder, waits (bounded) for it to
    // end and removes the file. Anything else is left running.
    static void stopStarted();

    static QString helperPath();
    static QString processIdFilePath();
};
