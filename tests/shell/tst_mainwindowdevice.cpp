// The window's side of devices arriving and leaving, its battery header, the
// pairing results, its usage events and the ends of the process, with its
// worker threads running on the simulated bus (no device unless a case plugs
// one) in virtual time.
#include "AnalyticsEventNames.h"
#include "BatteryLook.h"
#include "CheckDevice.h"
#include "DCDataHandle.h"
#include "DialogDriver.h"
#include "FirmwareUpdateState.h"
#include "GAnalytics.h"
#include "LocalHttpServer.h"
#include "MainSettingWidget.h"
#include "MainWindow.h"
#include "NeedDeviceDialog.h"
#include "QueuedTypes.h"
#include "SimBusFixture.h"
#include "SimHidBus.h"
#include "SimKx860Mouse.h"
#include "ThreadCalls.h"
#include "TranslationFixture.h"
#include "TrayPresenceScope.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QUrlQuery>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// Passed as the vendor in every simulated report and open here.
constexpr uint kVendor = 0x3F7C;
// A product the controller cannot open, so reports of it can be repeated without the window ever
// getting a mouse.
constexpr uint kUnknownPid = 0x7777;
constexpr uint kWiredQzr07 = 0x4130;
// When this environment variable is set, main runs one exit path in place of the tests; its value
// names the path.
const char* const kExitChildVariable = "QZR07_EXIT_PATH_CHILD";

// The value of a form item of an analytics hit.
QString hitItem(const QByteArray& body, const char* key)
{
    // Form encoding writes a space as a plus sign, which QUrlQuery leaves alone, so it is replaced
    // before decoding. A real plus arrives as %2B and survives: "a+b%2Bc" becomes "a b+c".
    return QUrlQuery(QString::fromUtf8(body).replace(QLatin1Char('+'), QLatin1Char(' ')))
        .queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
}
} // namespace

// Most tests call the window's slots directly with what the poller or the controller would report,
// which fixes the order of events. Signal spies then show what the window asks of its threads.
class TstMainWindowDevice : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<SimBusFixture> m_bus;
    std::unique_ptr<TranslationFixture> m_texts;
    std::unique_ptr<MainWindow> m_window;
    // Records warnings from the end of init onwards, so the counts in a test are its own.
    std::unique_ptr<QSignalSpy> m_warnings;

    NeedDeviceDialog* overlay() const { return m_window->findChild<NeedDeviceDialog*>(); }
    QStackedWidget* pages() const
    {
        return m_window->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    }
    // The window's running battery timers (its only timers of that period).
    int batteryTimers() const
    {
        // Looks at timers the window started on itself; a QTimer child would be registered under
        // its own object and not be counted. Changing the 3000 ms period in the window means
        // changing it here.
        int count = 0;
        for (const auto& timer :
             QAbstractEventDispatcher::instance()->registeredTimers(m_window.get()))
            count += timer.interval == 3000 ? 1 : 0;
        return count;
    }
    // Until the device thread has done what it was asked and its answers
    // have arrived here.
    void settle()
    {
        // Each round sends out what is waiting here, lets an empty call take its turn on the
        // device thread behind earlier work, and then receives the answers. The second round
        // covers work that those answers ask for in turn.
        for (int round = 0; round < 2; ++round) {
            QCoreApplication::processEvents();
            ThreadCalls::runBlocking(m_window->deviceController(), [] {});
            QCoreApplication::processEvents();
        }
    }

private slots:
    // Runs once before all tests: a signal crossing threads can only be queued if the types of its
    // arguments are known to Qt.
    void initTestCase() { registerQueuedTypes(); }

    void init()
    {
        // The threads start with the window, so the bus they work on must already stand.
        m_bus = std::make_unique<SimBusFixture>();
        m_texts = std::make_unique<TranslationFixture>();
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        // The warnings are looked at as numbers here; their dialogs are the
        // business of the dialog tests.
        QObject::disconnect(m_window.get(), &MainWindow::sig_WarningTypeOnMainWindow,
                            m_window.get(), &MainWindow::slot_showWarningDialog);
        m_warnings =
            std::make_unique<QSignalSpy>(m_window.get(), &MainWindow::sig_WarningTypeOnMainWindow);
    }
    void cleanup()
    {
        // The spy goes before the window it watches, and the window with its threads before the
        // bus.
        m_warnings.reset();
        m_window.reset();
        m_texts.reset();
        m_bus.reset();
    }

    void startsWithTheOverlayAndItsThreads()
    {
        QVERIFY(overlay() && overlay()->isVisible());
        QVERIFY(m_window->deviceController()->thread() != QThread::currentThread());
        QVERIFY(m_window->presencePoller()->thread() != QThread::currentThread());
        // Three different threads: a slow open on the controller's thread holds up neither the
        // window nor the poller.
        QVERIFY(m_window->presencePoller()->thread() != m_window->deviceController()->thread());
        // Without a device there is nothing to ask for a battery level.
        QCOMPARE(batteryTimers(), 0);
    }

    // A successful open is shown over turns of the event loop, the overlay
    // going and page 0 coming in the last; whatever reaches the window
    // meanwhile meets the open shown: a queued call, or the mouse's loss,
    // after which the overlay stays.
    void anOpenIsShownOverTurnsAndMetShownByWhatFollows()
    {
        auto* mainPage = m_window->findChild<MainSettingWidget*>(QStringLiteral("MainSettingPage"));
        QVERIFY(mainPage);
        // The arguments are success, the mouse type and whether the mouse is wireless. The overlay
        // is still visible right after the call, which shows that the work was put off to later
        // turns.
        m_window->slot_OpenDeviceResult(true, 11, false);
        QVERIFY(overlay()->isVisible());
        bool met = false;
        bool overlayGone = false;
        // Starting values that no correct result has, so a call that ran too early or read nothing
        // would fail the comparisons below.
        int page = -1;
        int type = 0;
        // Queued after the open result, so it stands for anything that reaches the window next. It
        // records the state it meets, which must already be the finished one: overlay hidden, page
        // 0, type 11.
        QMetaObject::invokeMethod(
            m_window.get(),
            [&] {
                met = true;
                overlayGone = overlay()->isHidden();
                page = pages()->currentIndex();
                type = mainPage->mouseType();
            },
            Qt::QueuedConnection);
        QTRY_VERIFY(met);
        QVERIFY(overlayGone);
        QCOMPARE(page, 0);
        QCOMPARE(type, 11);

        m_window->slot_OpenDeviceResult(true, 11, false);
        // The loss comes while the second open is still being shown. The wait that follows gives
        // leftover turns time to run, and none of them may hide the overlay again.
        m_window->slot_WarningDeviceNotInsert(false, kWiredQzr07, kVendor);
        QTest::qWait(50);
        QVERIFY(overlay()->isVisible());
    }

    // A row may begin with reports of a product that goes to the updater. The first row has none,
    // so both loops over firstReports are skipped.
    void foundReportsOpenUntilTheHundredth_data()
    {
        QTest::addColumn<uint>("firstPid");
        QTest::addColumn<int>("firstReports");
        QTest::newRow("unknown product only") << 0u << 0;
        // The mouse in update mode and the boot loader go to the updater and
        // are not counted.
        QTest::newRow("after update mode") << 0x3000u << 5;
        QTest::newRow("after the boot loader") << 0x1022u << 3;
    }
    void foundReportsOpenUntilTheHundredth()
    {
        QFETCH(uint, firstPid);
        QFETCH(int, firstReports);
        QSignalSpy opens(m_window.get(), &MainWindow::sig_OpenDevice);
        // Each of these reports opens the firmware update dialog.
        DialogDriver driver;
        // The answers are lined up before any report is sent, one rejection for each dialog to
        // come.
        for (int i = 0; i < firstReports; ++i)
            driver.act("UpdateMouseDialog", [](QDialog* dialog) { dialog->reject(); });
        for (int i = 0; i < firstReports; ++i)
            m_window->slot_WarningDeviceNotInsert(true, firstPid, kVendor);
        QVERIFY(driver.waitUntilDone());
        QCOMPARE(driver.acted().size(), firstReports);
        // Reports for the updater neither ask for an open nor start the battery timer.
        QCOMPARE(opens.count(), 0);
        QCOMPARE(batteryTimers(), 0);

        // Reports 1 to 99 must each ask for an open. If the five update mode reports were counted,
        // the limit would be met at the 95th pass of this loop (5 + 95 = 100) and fewer than 99
        // opens would be seen.
        for (int report = 1; report < 100; ++report)
            m_window->slot_WarningDeviceNotInsert(true, kUnknownPid, kVendor);
        QCOMPARE(opens.count(), 99);
        QCOMPARE(opens.last().at(0).toUInt(), kUnknownPid);
        // One timer after 99 reports: a new report must not add a second one beside it.
        QCOMPARE(batteryTimers(), 1);
        settle(); // the unknown product fails to open: the overlay stays
        QVERIFY(overlay()->isVisible());
        QVERIFY(!m_warnings->contains(QVariantList{47}));

        // The hundredth report changes course: no further open, warning 47, and the overlay goes.
        m_window->slot_WarningDeviceNotInsert(true, kUnknownPid, kVendor);
        QCOMPARE(opens.count(), 99);
        QCOMPARE(m_warnings->count(), 1);
        QCOMPARE(m_warnings->at(0).at(0).toInt(), 47);
        QVERIFY(overlay()->isHidden());
        // And every later report.
        m_window->slot_WarningDeviceNotInsert(true, kUnknownPid, kVendor);
        QCOMPARE(opens.count(), 99);
        QCOMPARE(m_warnings->count(), 2);
    }

    // The values sit on both sides of each step: 20 and 21, 40 and 41, 60 and 61, 80 and 81. Above
    // 100 the numbers are states without a text: 101 and 102 charging, 103 the same look as 0.
    // From 104 the percent text is back, with the fullest picture.
    void batteryTable_data()
    {
        QTest::addColumn<uint>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("picture");
        const struct
        {
            uint value;
            const char* text;
            const char* picture;
        } rows[] = {
            {0, "", "top_icon_battery0"},        {1, "1%", "top_icon_battery"},
            {20, "20%", "top_icon_battery"},     {21, "21%", "top_icon_battery2"},
            {40, "40%", "top_icon_battery2"},    {41, "41%", "top_icon_battery3"},
            {60, "60%", "top_icon_battery3"},    {61, "61%", "top_icon_battery4"},
            {80, "80%", "top_icon_battery4"},    {81, "81%", "top_icon_battery5"},
            {100, "100%", "top_icon_battery5"},  {101, "", "top_icon_charging"},
            {102, "", "top_icon_charging_full"}, {103, "", "top_icon_battery0"},
            {104, "104%", "top_icon_battery5"},
        };
        // The value names the row, and the picture becomes a full resource path, so 20 expects
        // ":/picture/picture/top_icon_battery.png".
        for (const auto& row : rows)
            QTest::newRow(qPrintable(QString::number(row.value)))
                << row.value << QString::fromLatin1(row.text)
                << QStringLiteral(":/picture/picture/%1.png").arg(QLatin1String(row.picture));
    }
    void batteryTable()
    {
        QFETCH(uint, value);
        QFETCH(QString, text);
        QFETCH(QString, picture);
        // Checks the plain function first and then the window's header, so a failure tells a wrong
        // table from a header that does not use it.
        const BatteryLook look = batteryLookFor(DWORD(value));
        QCOMPARE(look.text, text);
        QCOMPARE(look.picture, picture);

        m_window->slot_BatteryPower(DWORD(value));
        QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("BatteryLabel"))->text(), text);
        // The searched path ends in .png, so the picture top_icon_battery cannot be mistaken for
        // top_icon_battery5.
        QVERIFY(m_window->findChild<QPushButton*>(QStringLiteral("BattaryButton"))
                    ->styleSheet()
                    .contains(picture));
    }

    // The device thread deletes its controller as it ends. An end slower
    // than the window's polls of it (as under a sanitizer) is waited for,
    // and the polls ask the update's state, never the controller being
    // deleted (the sanitizers' object check caught the window calling it
    // then); the state still answers after.
    void aSlowEndOfTheDeviceThreadIsWaitedForSafely()
    {
        constexpr int kDeletionMs = 400; // several of the window's polls
        DCDataHandle* controller = m_window->deviceController();
        QVERIFY(controller);
        // A shared pointer taken while the controller lives; it keeps the state valid after the
        // controller has been deleted.
        const std::shared_ptr<FirmwareUpdateState> update = controller->firmwareUpdateState();
        std::atomic<bool> deletedOnItsThread{false};
        QThread* const windowThread = QThread::currentThread();
        // The direct connection runs the lambda on the thread that deletes the controller. With
        // the default kind it would be queued to the test's thread, and would neither see the
        // deleting thread nor slow it down.
        connect(
            controller, &QObject::destroyed, this,
            [&deletedOnItsThread, windowThread] {
                deletedOnItsThread = QThread::currentThread() != windowThread;
                // Holds up the end of the device thread in the middle of the deletion, while the
                // window is waiting for it.
                QThread::msleep(kDeletionMs);
            },
            Qt::DirectConnection);
        QElapsedTimer teardown;
        teardown.start();
        m_warnings.reset();
        // Destroying the window must take at least those 400 ms; a shorter time would mean it did
        // not wait for its thread. The later cleanup finds both pointers already empty, which does
        // no harm.
        m_window.reset();
        QVERIFY(deletedOnItsThread.load());
        QVERIFY2(teardown.elapsed() >= kDeletionMs,
                 qPrintable(QString::number(teardown.elapsed())));
        QVERIFY(!update->isBusy());
    }

    void aLossStopsTheBatteryRequestsAndDropsTheDevice()
    {
        m_window->slot_WarningDeviceNotInsert(true, kWiredQzr07, kVendor);
        QCOMPARE(batteryTimers(), 1);
        // Puts "55%" into the header, so the empty label after the loss is a real change.
        m_window->slot_BatteryPower(55);
        // The spies are set up after the device was found, so they count what the loss causes and
        // nothing earlier.
        QSignalSpy dismissals(m_window.get(), &MainWindow::sig_DissMissAllThings);
        QSignalSpy warningCloses(m_window.get(), &MainWindow::sig_RemoveWarningWidget);
        QSignalSpy keyDialogCloses(m_window.get(), &MainWindow::sig_CloseKeySettingDialog);
        QSignalSpy requests(m_window.get(), &MainWindow::sig_GetBatteryPower);

        m_window->slot_WarningDeviceNotInsert(false, kWiredQzr07, kVendor);
        QCOMPARE(batteryTimers(), 0);
        QCOMPARE(dismissals.count(), 1);
        QCOMPARE(warningCloses.count(), 1);
        QCOMPARE(keyDialogCloses.count(), 1);
        QVERIFY(overlay()->isVisible());
        QVERIFY(m_window->findChild<QLabel*>(QStringLiteral("BatteryLabel"))->text().isEmpty());
        // A timer event of the window no longer asks for the battery.
        QCoreApplication::processEvents();
        // No request may follow once the timer has stopped, since there is no mouse left to
        // answer.
        QCOMPARE(requests.count(), 0);
    }

    // The battery is asked for every 3 s only while a wireless mouse is
    // open; for any other open the timer would only wake the threads.
    void theBatteryTimerRunsForAnOpenWirelessMouseOnly_data()
    {
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("wireless");
        QTest::addColumn<int>("timers");
        QTest::newRow("wired") << true << false << 0;
        QTest::newRow("wireless") << true << true << 1;
        QTest::newRow("failed open") << false << true << 0;
    }
    void theBatteryTimerRunsForAnOpenWirelessMouseOnly()
    {
        QFETCH(bool, opened);
        QFETCH(bool, wireless);
        QFETCH(int, timers);
        // A found device starts the timer before it is known whether the open succeeds or the
        // mouse is wireless; the result then keeps or stops it.
        m_window->slot_WarningDeviceNotInsert(true, kWiredQzr07, kVendor);
        QCOMPARE(batteryTimers(), 1);
        m_window->slot_OpenDeviceResult(opened, 11, wireless);
        QCOMPARE(batteryTimers(), timers);
        // A later successful open of a wireless mouse has its timer, once.
        m_window->slot_OpenDeviceResult(true, 11, true);
        QCOMPARE(batteryTimers(), 1);
        m_window->slot_OpenDeviceResult(true, 11, true);
        QCOMPARE(batteryTimers(), 1);
    }

    void aSuccessfulPairingLeavesOneBatteryTimer()
    {
        // The window has to remember this product, because a finished pairing brings no product
        // number yet must open it again.
        m_window->slot_WarningDeviceNotInsert(true, kWiredQzr07, kVendor);
        QSignalSpy opens(m_window.get(), &MainWindow::sig_OpenDevice);
        QSignalSpy loads(m_window.get(), &MainWindow::sig_LoadFileAndeWriteIntoMouse);
        m_window->slot_finishCode(true);
        QCOMPARE(batteryTimers(), 1);
        // The spies came after the found report, so this one open is the pairing's own, followed
        // by loading configuration 1.
        QCOMPARE(opens.count(), 1);
        QCOMPARE(opens.at(0).at(0).toUInt(), kWiredQzr07);
        QCOMPARE(loads.count(), 1);
        QCOMPARE(loads.at(0).at(0).toInt(), 1);
        QCOMPARE(m_warnings->count(), 1);
        QCOMPARE(m_warnings->at(0).at(0).toInt(), 30);
        QCOMPARE(pages()->currentIndex(), 0);
    }

    // A pairing that fails to start and one that fails at its end must look the same to the user:
    // warning 31, page 0 and no attempt to open.
    void failedPairingsWarnAndGoBack_data()
    {
        QTest::addColumn<bool>("atStart");
        QTest::newRow("start") << true;
        QTest::newRow("end") << false;
    }
    void failedPairingsWarnAndGoBack()
    {
        QFETCH(bool, atStart);
        m_window->slot_GoToMatchCodePage();
        QSignalSpy opens(m_window.get(), &MainWindow::sig_OpenDevice);
        if (atStart)
            m_window->slot_startCode(false);
        else
            m_window->slot_finishCode(false);
        QCOMPARE(m_warnings->count(), 1);
        QCOMPARE(m_warnings->at(0).at(0).toInt(), 31);
        QCOMPARE(pages()->currentIndex(), 0);
        QCOMPARE(opens.count(), 0);
    }

    void unpluggingDuringPairingStopsIt()
    {
        m_window->slot_WarningDeviceNotInsert(true, kWiredQzr07, kVendor);
        m_window->slot_GoToMatchCodePage();
        QCOMPARE(pages()->currentIndex(), 5);
        QSignalSpy stops(m_window.get(), &MainWindow::sig_stopCode);
        m_window->slot_WarningDeviceNotInsert(false, kWiredQzr07, kVendor);
        // The loss ends the pairing as a stop by the user would: one stop signal and back to page
        // 3, where the window was before. The overlay then covers it.
        QCOMPARE(stops.count(), 1);
        QCOMPARE(pages()->currentIndex(), 3);
        QVERIFY(!m_window->findChild<QPushButton*>(QStringLiteral("ResetToOriginalButton"))
                     ->isHidden());
        QVERIFY(overlay()->isVisible());
        QCOMPARE(batteryTimers(), 0);
    }

    void navigationSendsUsageEvents()
    {
        const TrayPresenceScope tray(true); // close only hides the window
        LocalHttpServer server;
        GAnalytics* client = GAnalytics::instance();
        // The client is one object for the whole process; here it is pointed at a local server, so
        // the hits can be read back.
        client->setEndpoint(QUrl(server.urlText() + QStringLiteral("/collect")));
        client->setTrackingID(QStringLiteral("UA-9-9"));
        // A short interval keeps the wait for the six hits brief.
        client->setSendInterval(5);

        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("LightSettingButton")),
                          Qt::LeftButton);
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("MainSettingButton")),
                          Qt::LeftButton);
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("ConfigureButton_3")),
                          Qt::LeftButton);
        // Sent with both a category and a page name; the expected list has it as the event
        // "Cat|Act|Lab" and not as a page view.
        m_window->slot_SendMessageToGA(QStringLiteral("Cat"), QStringLiteral("Act"),
                                       QStringLiteral("Lab"), QStringLiteral("View"));
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("minimumButton")),
                          Qt::LeftButton);
        QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("quitButton")),
                          Qt::LeftButton);
        QVERIFY(server.waitForRequests(6));
        QStringList hits;
        for (const LocalHttpServer::Request& request : server.requests()) {
            const QByteArray& body = request.body;
            // A page view is written as "view" and its title, anything else as category, action
            // and label joined by bars. One list then checks the kinds, contents and order of all
            // hits.
            hits << (hitItem(body, "t") == QLatin1String("pageview")
                         ? QStringLiteral("view ") + hitItem(body, "dt")
                         : QStringLiteral("%1|%2|%3")
                               .arg(hitItem(body, "ec"), hitItem(body, "ea"), hitItem(body, "el")));
        }
        // The category is the same for all navigation events; action and label are filled in for
        // each. Button 3 carries text T195, so its action is that text followed by GA_BUTTON.
        const QString navigation = GA_UI_EVENT + QStringLiteral("|%1|%2");
        QCOMPARE(hits, (QStringList{
                           QStringLiteral("view T190"),
                           QStringLiteral("view T189"),
                           navigation.arg(QStringLiteral("T195") + GA_BUTTON, GA_PAGE_MOUSE),
                           QStringLiteral("Cat|Act|Lab"),
                           navigation.arg(QStringLiteral("最小化"), GA_PAGE_NORMAL),
                           navigation.arg(QStringLiteral("关闭"), GA_PAGE_NORMAL),
                       }));
        // The client outlives this test but the local server does not, so the identifier is
        // cleared for the tests that follow.
        client->setTrackingID(QString());
    }

    // Each end of the process, in a process of its own whose device thread
    // is busy opening a mouse: it ends with status 0 after its workers have
    // stopped.
    void exitPathsEndCleanlyWhileTheThreadsRun_data()
    {
        // The value is handed to the child as it stands. A name picks a branch in runExitChild,
        // and a plain number such as 14 is the warning whose OK is to be clicked.
        QTest::addColumn<QString>("path");
        QTest::newRow("tray exit") << "tray";
        QTest::newRow("close without a tray") << "close";
        QTest::newRow("overlay exit") << "overlay";
        QTest::newRow("event loop ends") << "quit";
        QTest::newRow("OK of warning 14") << "14";
        // The title bar's close with a notice up, answered by nobody.
        QTest::newRow("close under warning 32") << "close32";
    }
    // Really ending the process would take the test run with it, so this starts its own executable
    // again as a child and judges it by exit status and output.
    void exitPathsEndCleanlyWhileTheThreadsRun()
    {
        QFETCH(QString, path);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QLatin1String(kExitChildVariable), path);
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        // The limit turns a child that hangs at its exit into a failed test.
        QVERIFY(child.waitForFinished(30000));
        const QByteArray out = child.readAllStandardOutput();
        const QByteArray err = child.readAllStandardError();
        // A crash also ends the child, so the way it ended is checked before the code.
        QVERIFY2(child.exitStatus() == QProcess::NormalExit, err.constData());
        QCOMPARE(child.exitCode(), 0);
        // The text is printed by reportWorkers and has to be changed in both places together.
        QVERIFY2(out.contains("workers stopped after the open"), out.constData());
        // Qt prints this when a QThread object is destroyed while its thread still runs.
        QVERIFY2(!err.contains("QThread: Destroyed"), err.constData());
    }
};

// ------------------------------------------------------------ the child

namespace {
// Global because an atexit handler takes no arguments.
MainWindow* g_childWindow = nullptr;
std::shared_ptr<SimKx860Mouse> g_childMouse;
// An open of the mouse on the device thread, with its real-time sleeps:
// the exit is asked for once it has begun.
std::atomic<bool> g_openBegun{false};
// Set on the device thread and read on the main thread, hence atomic.
std::atomic<bool> g_openEnded{false};

// Tells the parent whether both workers were gone and the open had finished. It can be reached
// twice, after the event loop and from atexit, and the static flag lets the first call do the
// printing.
void reportWorkers()
{
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    // When the program ends through exit, local objects of runExitChild are not destroyed, so the
    // window can still be asked here.
    const bool stopped =
        g_childWindow && !g_childWindow->deviceController() && !g_childWindow->presencePoller();
    // The open running when the exit came was finished before the end.
    const bool afterTheOpen = g_openEnded.load();
    std::printf("%s (stopped %d, open ended %d)\n",
                stopped && afterTheOpen ? "workers stopped after the open"
                                        : "workers still running or cut off",
                int(stopped), int(afterTheOpen));
    std::fflush(stdout);
}

int runExitChild(int argc, char** argv, const QString& path)
{
    QApplication app(argc, argv);
    registerQueuedTypes();
    // Real time: the open sleeps as on a real mouse, so the device thread is
    // in the middle of it when the exit comes.
    HidSystem::setMode(HidBackendMode::Sim);
    // The mouse is on the bus before the window exists, so the open below finds it there.
    SimHidBus::instance().clear();
    g_childMouse = std::make_shared<SimKx860Mouse>(kWiredQzr07);
    SimHidBus::instance().plug(g_childMouse);
    MainWindow window;
    g_childWindow = &window;
    window.show();
    // Covers the paths that leave through exit and never return from the event loop.
    std::atexit(reportWorkers);
    DCDataHandle* dc = window.deviceController();
    // Runs on the device thread, with the flags set on either side of the open: begun without
    // ended means the thread is in the middle of it.
    ThreadCalls::runQueued(dc, [dc] {
        g_openBegun = true;
        dc->slot_OpenDevice(USHORT(kWiredQzr07), USHORT(kVendor));
        g_openEnded = true;
    });
    auto* exiter = new QTimer(&window);
    QObject::connect(exiter, &QTimer::timeout, &window, [&window, path, exiter] {
        // Tries again at the next tick until the open has begun; an earlier exit would not test
        // stopping a busy thread.
        if (!g_openBegun.load())
            return;
        // Stopped before acting, because a warning runs an event loop of its own, in which this
        // timer would fire again and ask for the exit a second time.
        exiter->stop();
        if (path == QLatin1String("tray")) {
            // Relies on Exit being the last entry of the tray's menu.
            window.findChild<QSystemTrayIcon*>()->contextMenu()->actions().last()->trigger();
        } else if (path == QLatin1String("close")) {
            // Without a tray, close has to end the program instead of hiding the window.
            setSystemTrayPresence([] { return false; });
            window.findChild<QPushButton*>(QStringLiteral("quitButton"))->click();
        } else if (path == QLatin1String("close32")) {
            setSystemTrayPresence([] { return false; });
            // Must be set before the warning opens, since slot_showWarningDialog holds this
            // function until the dialog is done; the dialog's event loop then runs the click.
            QTimer::singleShot(20, &window, [&window] {
                window.findChild<QPushButton*>(QStringLiteral("quitButton"))->click();
            });
            window.slot_showWarningDialog(32);
        } else if (path == QLatin1String("overlay")) {
            window.findChild<NeedDeviceDialog*>()
                ->findChild<QPushButton*>(QStringLiteral("OkButton"))
                ->click();
        } else if (path == QLatin1String("quit")) {
            QCoreApplication::quit();
        } else {
            // The warning's OK, clicked from its own event loop.
            auto* clicker = new QTimer(&window);
            // Tries every 20 ms, as the dialog does not exist yet when the timer starts. The
            // dialog is recognised by its class name, so its header is not needed here.
            QObject::connect(clicker, &QTimer::timeout, &window, [&window] {
                for (QDialog* dialog : window.findChildren<QDialog*>())
                    if (dialog->inherits("WarningDialog") && dialog->isVisible())
                        dialog->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
            });
            clicker->start(20);
            window.slot_showWarningDialog(path.toInt());
        }
    });
    // A tick of 1 ms catches the open soon after it has begun, while its sleeps are still running.
    exiter->start(1);
    const int status = app.exec();
    // For the paths that return from the event loop. It is called while the window still exists,
    // so the workers must have stopped by the end of the loop and not just in the window's
    // destructor.
    reportWorkers();
    // The window is about to go out of scope, so nothing that runs at exit may reach it through
    // the pointer.
    g_childWindow = nullptr;
    return status == 0 ? 0 : 3;
}
} // namespace

// Written by hand because the child has to branch off before the test application is created;
// QTEST_MAIN leaves no room for that. The attribute and the source path macro below are what
// QTEST_MAIN would have set up.
int main(int argc, char** argv)
{
    const QString childPath = qEnvironmentVariable(kExitChildVariable);
    if (!childPath.isEmpty())
        return runExitChild(argc, argv, childPath);
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TstMainWindowDevice test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_mainwindowdevice.moc"
