// The yardstick of the idle benchmark: a bare Qt widgets window of the main
// window's size, shown, with one worker thread whose event loop wakes once a
// second and does nothing, the least a program that polls for its mouse
// once a second can do. The idle benchmark runs it the way it runs the
// program and sets the program's processor time against its own.
#include <QApplication>
#include <QThread>
#include <QTimer>
#include <QWidget>

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(960, 640);
    window.setWindowTitle(QStringLiteral("bare window"));
    window.show();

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
