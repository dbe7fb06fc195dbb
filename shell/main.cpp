#include "HidSystem.h"
#include "LogHandler.h"
#include "MainWindow.h"
#include "PixmapCacheRelease.h"
#include "ProgramLog.h"
#include "QueuedTypes.h"
#include "ReadyScreenshot.h"
#include "SessionEnd.h"
#include "SingleApplication.h"
#include "StartUp.h"
#include "TerminationSignals.h"

#include <QThreadPool>
#include <memory>

int main(int argc, char* argv[])
{
    // A termination request during the start (a second start's probe may
    // see this one listening at once) ends the program through its event
    // loop as well, not by the signal's default.
    TerminationSignals::catchEarly();
    // The system's font configuration loads while the application object
    // is made (the first widget would otherwise wait for it).
    FontConfigurationWarmUp fontWarmUp;
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);

    const bool fileLog = argumentsRequestFileLog(argc, argv);
    applyMessageRules(fileLog);
    if (fileLog)
        installLogMessageHandler();

    SingleApplication app(kApplicationId, argc, argv);
    if (app.isRunning()) {
        TerminationSignals::releaseEarly();
        app.sendMessage(kApplicationId, 5000);
        return -1;
    }

    // The end of the session (SIGTERM), of the terminal (SIGHUP) or Ctrl+C
    // end the program through its event loop, so the window stops its
    // worker threads before the process goes; a request that came earlier
    // is heard when the loop starts.
    TerminationSignals termination;

    // Qt converts the start's large pictures on its global thread pool; its
    // threads then end soon after their last task, within the start, instead
    // of waking to end half a minute later in the idle program.
    QThreadPool::globalInstance()->setExpiryTimeout(kPoolThreadExpiryMs);
    registerQueuedTypes();
    QCoreApplication::setApplicationName(kApplicationName);
    QCoreApplication::setApplicationVersion(kApplicationVersion);
    // The bus is listed once while the fonts load: the window's first poll,
    // which starts the open, then finds the listing made.
    HidSystem::enumerate();
    // The window is the first widget, and its making asks for a font.
    fontWarmUp.waitUntilLoaded();

    // The fonts, texts and style sheet of the pages are set up while a mouse
    // already plugged in opens; the sheet is the application's before any
    // page exists, so each widget is styled once, as it is made.
    MainWindow window(nullptr, [&app] {
        substituteMissingFonts();
        loadFontFolder();
        loadSysLanguage();
        const QString styleSheet = readStyleSheet();
        if (!styleSheet.isEmpty())
            app.setStyleSheet(styleSheet);
    });
    // The window is built and the mouse opens on its own thread: later
    // starts are heard from here on.
    app.listenForLaterStarts();
    // Without a display (run.sh under a virtual X server): a picture of the
    // window once the mouse is on show, then the program ends.
    std::unique_ptr<ReadyScreenshot> screenshot;
    const QString screenshotPath = ReadyScreenshot::pathFromEnvironment();
    if (!screenshotPath.isEmpty()) {
        screenshot = std::make_unique<ReadyScreenshot>(&window, screenshotPath);
        QObject::connect(&window, &MainWindow::sig_DevicePageShown, screenshot.get(),
                         &ReadyScreenshot::windowReady);
        QObject::connect(&window, &MainWindow::sig_DeviceOpened, screenshot.get(),
                         &ReadyScreenshot::deviceOpened);
    }
    // A firmware update in progress is never cut: the end then waits for it
    // (and the session's end is refused meanwhile, where it may be).
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &window,
                     [&window] {
                         if (!window.exitWaitsForUpdate())
                             QCoreApplication::exit(0);
                     });
    SessionEnd::install(app, window);
    window.show();
    // The start's pictures, and those of each mouse's page, are held by the
    // widgets that show them once painted; the cache's copies then go.
    PixmapCacheRelease pixmapCacheRelease;
    pixmapCacheRelease.picturesShown();
    QObject::connect(&window, &MainWindow::sig_DevicePageShown, &pixmapCacheRelease,
                     &PixmapCacheRelease::picturesShown);
    QObject::connect(&window, &MainWindow::QuitTheApplication, &app, &QCoreApplication::quit);
    QObject::connect(&app, &SingleApplication::messageReceived, &window,
                     &MainWindow::slotMessageReceived);
    return app.exec();
}
