// The yardstick of the start-up benchmark: a bare Qt widgets window of the
// main window's size, started, shown and ended the way the program is under
// QZR07_SCREENSHOT (its first frame printed, grabbed and saved to that file,
// then the end through the event loop), so that both do the same work
// besides what the program itself adds.
#include "ReadyScreenshot.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(960, 640);
    window.setWindowTitle(QStringLiteral("bare window"));
    ReadyScreenshot screenshot(&window, ReadyScreenshot::pathFromEnvironment());
    // Ready at once: its first painted frame is the one that counts.
    screenshot.windowReady();
    window.show();
    return app.exec();
}
