#pragma once
// How the program answers the desktop session's end (a logout, a shutdown,
// or only a checkpoint): a firmware update in progress refuses it where the
// session allows that, and otherwise ends the program once the update is
// over. Nothing else is done: the window is neither closed nor hidden, as
// the end may still be given up.
class MainWindow;
class QGuiApplication;

class SessionEnd
{
public:
    // Before the event loop runs. Qt's own answer (closing every window,
    // as if the user had, at every save request that allows interaction)
    // is turned off: a close would end the program, or hide it into the
    // tray and refuse every logout, whatever the session then decides.
    static void install(QGuiApplication& app, MainWindow& window);
};
