// The yardstick of the start-up and idle benchmarks: a bare Qt widgets
// window of the main window's size.
//
// For the start-up benchmark (QZR07_SCREENSHOT set) it is started, shown and
// ended the way the program is under that setting: its first frame printed,
// grabbed and saved to that file, then the end through the event loop, so
// that both do the same work besides what the program itself adds.
//
// For the idle benchmark (QZR07_BARE_WORKER set) it also runs one worker
// thread whose event loop wakes once a second and does nothing, the least a
// program that polls for its mouse once a second can do, until it is ended.
// With QZR07_BARE_RESIDENT_KB=<n> it also holds n KiB of anonymous memory,
// written once in 4 KiB pages and never touched again: the idle benchmark's
// bare program of the program's resident size.
#include "ReadyScreenshot.h"

#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <memory>
#include <sys/mman.h>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(960, 640);
    window.setWindowTitle(QStringLiteral("bare window"));
    std::unique_ptr<ReadyScreenshot> screenshot;
    const QString path = ReadyScreenshot::pathFromEnvironment();
    if (!path.isEmpty()) {
        screenshot = std::make_unique<ReadyScreenshot>(&window, path);
        // Ready at once: its first painted frame is the one that counts.
        screenshot->windowReady();
    }
    window.show();
    if (!qEnvironmentVariableIsSet("QZR07_BARE_WORKER"))
        return app.exec();

    const qulonglong residentKb = qEnvironmentVariable("QZR07_BARE_RESIDENT_KB").toULongLong();
    if (residentKb > 0) {
        const size_t bytes = size_t(residentKb) * 1024;
        void* memory =
            mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (memory != MAP_FAILED) {
            // In pages of 4 KiB, as the program's heap is.
            madvise(memory, bytes, MADV_NOHUGEPAGE);
            std::memset(memory, 1, bytes);
        }
    }

    QThread worker;
    worker.setObjectName(QStringLiteral("BareWorker"));
    QTimer tick; // 1 s, as coarse as the presence poller's timer
    tick.setInterval(1000);
    tick.setTimerType(Qt::CoarseTimer);
    tick.moveToThread(&worker);
    QObject::connect(&worker, &QThread::started, &tick, qOverload<>(&QTimer::start));
    QObject::connect(&tick, &QTimer::timeout, &tick, [] {});
    worker.start();
    const int status = app.exec();
    QMetaObject::invokeMethod(&tick, &QTimer::stop, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
    return status;
}
