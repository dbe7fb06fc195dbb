#include "ControllerOnThread.h"
#include "ProgramOnSimulatedMouse.h"
#include "ReadyScreenshot.h"
#include "SimBusFixture.h"
#include "SimKx860Mouse.h"
#include "UnprivilegedRun.h"

#include <QApplication>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>

namespace {
const QString kProgram = QStringLiteral(QZR07_EXECUTABLE);

// What the end function was called with, in order.
struct EndRecord
{
    QList<int> statuses;
    ReadyScreenshot::EndFunction function()
    {
        return [this](int status) { statuses << status; };
    }
};

// A black 960 x 640 window with a green child overlay in its top-left
// quarter, as the device-needed overlay sits over the main window.
std::unique_ptr<QWidget> makeWindow()
{
    auto window = std::make_unique<QWidget>();
    window->setFixedSize(960, 640);
    window->setAutoFillBackground(true);
    QPalette black;
    black.setColor(QPalette::Window, Qt::black);
    window->setPalette(black);
    auto* overlay = new QWidget(window.get());
    overlay->setGeometry(0, 0, 480, 320);
    overlay->setAutoFillBackground(true);
    QPalette green;
    green.setColor(QPalette::Window, QColor(0x00, 0xD8, 0x62));
    overlay->setPalette(green);
    return window;
}

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

class TstReadyScreenshot : public QObject
{
    Q_OBJECT
private slots:
    void thePathComesFromTheEnvironment()
    {
        qunsetenv(ReadyScreenshot::kEnvironmentName);
        QVERIFY(ReadyScreenshot::pathFromEnvironment().isEmpty());
        qputenv(ReadyScreenshot::kEnvironmentName, "/tmp/some where/shot.png");
        QCOMPARE(ReadyScreenshot::pathFromEnvironment(), QString("/tmp/some where/shot.png"));
        qunsetenv(ReadyScreenshot::kEnvironmentName);
    }

    // The picture is taken once, of the frame painted after the window
    // became ready, with its child overlays; then the program ends saved.
    void theReadyFrameIsSavedAndTheProgramEnds()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("shot.png");
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        EndRecord end;
        ReadyScreenshot shot(window.get(), path, 10000, end.function());
        QCoreApplication::processEvents();
        QVERIFY(!QFile::exists(path)); // nothing before the window is ready

        PaintCounter counter(window.get());
        shot.windowReady();
        QVERIFY(!QFile::exists(path)); // only after the next frame
        QTRY_COMPARE(end.statuses, QList<int>{ReadyScreenshot::kSaved});
        QVERIFY(counter.paints >= 1);
        QVERIFY(shot.isFinished());

        const QImage picture(path);
        QCOMPARE(picture.size(), QSize(960, 640) * window->devicePixelRatioF());
        const qreal r = window->devicePixelRatioF();
        QCOMPARE(picture.pixelColor(QPoint(100, 100) * r), QColor(0x00, 0xD8, 0x62));
        QCOMPARE(picture.pixelColor(QPoint(800, 500) * r), QColor(Qt::black));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"shot.png"});

        // A second ready (the mouse plugged in again) takes no second picture.
        QFile::remove(path);
        shot.windowReady();
        window->update();
        QTest::qWait(50);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(end.statuses.size(), 1);
    }

    // A window that never shows the device, or shows it where nothing is
    // painted, ends the program after the time limit without a file; so
    // does a window destroyed before its picture.
    void withoutAReadyFrameTheProgramEndsUnsaved_data()
    {
        QTest::addColumn<bool>("ready");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("destroyed");
        QTest::addColumn<int>("status");
        QTest::newRow("never ready") << false << true << false << int(ReadyScreenshot::kTimedOut);
        QTest::newRow("ready, never painted")
            << true << false << false << int(ReadyScreenshot::kTimedOut);
        QTest::newRow("window destroyed")
            << true << true << true << int(ReadyScreenshot::kWindowGone);
    }
    void withoutAReadyFrameTheProgramEndsUnsaved()
    {
        QFETCH(bool, ready);
        QFETCH(bool, shown);
        QFETCH(bool, destroyed);
        QFETCH(int, status);
        QTemporaryDir dir;
        const QString path = dir.filePath("shot.png");
        auto window = makeWindow();
        if (shown) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        }
        EndRecord end;
        ReadyScreenshot shot(window.get(), path, 300, end.function());
        if (destroyed)
            window.reset();
        if (ready)
            shot.windowReady();
        QTRY_COMPARE_WITH_TIMEOUT(end.statuses, QList<int>{status}, 5000);
        QVERIFY(!QFile::exists(path));
        // The time limit does not end it a second time.
        QTest::qWait(400);
        QCOMPARE(end.statuses.size(), 1);
    }

    // An opened mouse whose window asks the user first (nobody answers
    // here) is taken as it is once the answer wait has passed; a window
    // ready within the wait is taken at once, and only once.
    void anOpenedMouseWaitingForAnAnswerIsTakenAsItIs_data()
    {
        QTest::addColumn<bool>("readyInTime");
        QTest::newRow("asks the user") << false;
        QTest::newRow("ready in time") << true;
    }
    void anOpenedMouseWaitingForAnAnswerIsTakenAsItIs()
    {
        QFETCH(bool, readyInTime);
        QTemporaryDir dir;
        const QString path = dir.filePath("shot.png");
        auto window = makeWindow();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        EndRecord end;
        ReadyScreenshot shot(window.get(), path, 10000, end.function());
        shot.setAnswerWaitMs(readyInTime ? 5000 : 200);
        QElapsedTimer clock;
        clock.start();
        shot.deviceOpened();
        if (readyInTime)
            shot.windowReady();
        QTest::qWait(100);
        QCOMPARE(QFile::exists(path), readyInTime);
        QTRY_COMPARE(end.statuses, QList<int>{ReadyScreenshot::kSaved});
        QVERIFY(readyInTime ? clock.elapsed() < 2000 : clock.elapsed() >= 200);
        QCOMPARE(QImage(path).size(), QSize(960, 640) * window->devicePixelRatioF());
        shot.deviceOpened();
        shot.windowReady();
        QTest::qWait(300);
        QCOMPARE(end.statuses.size(), 1);
    }

    // A file that cannot be written ends the program with its own status and
    // leaves nothing half-written behind. Run as an ordinary user, to whom a
    // folder's mode applies.
    void anUnwritableFileEndsNotSaved()
    {
        QZR07_RUN_UNPRIVILEGED();
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("locked"));
        QFile::setPermissions(dir.filePath("locked"),
                              QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString missingFolder = dir.filePath("missing/shot.png");
        const QString lockedFolder = dir.filePath("locked/shot.png");
        for (const QString& path : {missingFolder, lockedFolder}) {
            auto window = makeWindow();
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            EndRecord end;
            ReadyScreenshot shot(window.get(), path, 10000, end.function());
            shot.windowReady();
            QTRY_COMPARE(end.statuses, QList<int>{ReadyScreenshot::kNotSaved});
            QVERIFY(!QFile::exists(path));
        }
        QVERIFY(QDir(dir.filePath("locked")).isEmpty());
    }

    // The program itself, as run.sh starts it without a display: the
    // simulated QZR07 opened, its page filled, the picture saved, and the
    // program ended through its event loop with its threads stopped (a crash
    // or a hang in the teardown would show in the status or the time limit).
    // Without a stored configuration equal to the mouse the window asks
    // first, and the picture shows the question.
    void theProgramSavesItsReadyWindowAndEnds_data()
    {
        QTest::addColumn<bool>("matchingConfiguration");
        QTest::addColumn<QString>("line");
        QTest::newRow("page filled") << true << QString(ReadyScreenshot::kShownLine);
        QTest::newRow("first start, a question") << false << QString(ReadyScreenshot::kWaitingLine);
    }
    void theProgramSavesItsReadyWindowAndEnds()
    {
        QFETCH(bool, matchingConfiguration);
        QFETCH(QString, line);
        SimBusFixture bus(SimBusFixture::Time::Real);
        if (matchingConfiguration)
            ControllerOnThread::storeMatchingConfiguration(std::make_shared<SimKx860Mouse>(0x4130),
                                                           0x4130);
        const QString path = bus.appDir.filePath("shot.png");
        QProcess program;
        program.setProcessEnvironment(programOnSimulatedMouse(bus.appDir.path(), path));
        program.setProcessChannelMode(QProcess::SeparateChannels);
        program.start(kProgram, QStringList());
        QVERIFY(program.waitForStarted());
        const bool ended = program.waitForFinished(45000);
        if (!ended)
            program.kill();
        QVERIFY(ended);
        const QStringList out =
            QString::fromLocal8Bit(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), int(ReadyScreenshot::kSaved));
        QCOMPARE(out, (QStringList{line, "Screenshot saved: " + path}));
        QCOMPARE(QImage(path).size(), QSize(960, 640));
    }

    // By default the end goes through the event loop with the status.
    void theDefaultEndLeavesTheEventLoopWithTheStatus()
    {
        QTemporaryDir dir;
        auto window = makeWindow();
        window->show();
        ReadyScreenshot shot(window.get(), dir.filePath("missing/shot.png"));
        QTimer::singleShot(0, &shot, &ReadyScreenshot::windowReady);
        QTimer guard; // the test's own limit
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
        guard.start(10000);
        QCOMPARE(QCoreApplication::exec(), int(ReadyScreenshot::kNotSaved));
    }
};

QTEST_MAIN(TstReadyScreenshot)
#include "tst_readyscreenshot.moc"
