// The device layer as the main window wires it, without a window: the
// presence poller and the device controller on threads of their own, a
// stand-in for the window and its pages on the test's (GUI) thread, and the
// simulated bus in virtual time. What reaches the pages comes through the
// window's own page bindings (PageBindings). Polls are driven one at a time
// on the poller's thread, except where the poller's own timer is the point.
#include "CheckDevice.h"
#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "GearHandle.h"
#include "JsonHandle.h"
#include "LightColorParam.h"
#include "PageBindings.h"
#include "QueuedTypes.h"
#include "SimBusFixture.h"
#include "SimHidBus.h"
#include "SimKx860Mouse.h"
#include "SimKx860Receiver.h"
#include "StepQueue.h"
#include "ThreadCalls.h"

#include <QJsonArray>
#include <QThread>
#include <QtTest>
#include <memory>

// What the main window does with the device layer's signals, and the page
// signals it relays; everything it and the pages receive is recorded.
class HeadlessWindow : public QObject
{
    Q_OBJECT
public:
    explicit HeadlessWindow(DCDataHandle* controller) : m_controller(controller) {}

    int foundCount = 0;
    int updateDialogs = 0;
    QList<QPair<bool, uint>> presence;
    QList<QList<QVariant>> results;
    QList<int> warnings;
    QList<int> configurations;
    QList<QList<DWORD>> cpiLists;
    QList<int> reportRates;
    QList<LightColorParam> lights;
    QList<QPair<bool, int>> buttonStates;
    QList<DWORD> batteryValues;
    QList<int> versions;
    int removeReloads = 0;
    int loadingShown = 0;
    int loadingEnded = 0;

signals:
    void sig_OpenDevice(uint pid, uint vid);
    void sig_DissMissAllThings();
    void sig_GetBatteryPower();
    void sig_LoadFileAndeWriteIntoMouse(int number);
    void sig_startCode();
    void sig_stopCode();
    // The main settings page.
    void sig_ChangeCPIListValue(QList<DWORD> list);
    void sig_ChangeUSBReportRate(int value);

public slots:
    void slot_WarningDeviceNotInsert(bool isfind, uint Pid, uint Vid)
    {
        presence << qMakePair(isfind, Pid);
        if (!isfind) {
            emit sig_DissMissAllThings();
            return;
        }
        if (Pid == 0x3000 && !m_controller->isUpdatingFirmware()) { // a direct call
            ++updateDialogs;
            return;
        }
        ++foundCount;
        if (foundCount < 100)
            emit sig_OpenDevice(Pid, Vid);
    }
    void slot_OpenDeviceResult(bool result, int mouseType, bool wireless)
    {
        results << QList<QVariant>{result, mouseType, wireless};
    }
    void slot_showWarningDialog(int type) { warnings << type; }
    void showCurrentConfigButton(int n) { configurations << n; }
    void slot_SetCpidListValueOnPage(QList<DWORD> list) { cpiLists << list; }
    void slot_SetUSBReportRateOnPage(int rate) { reportRates << rate; }
    void slot_SetLightParameter(LightColorParam param) { lights << param; }
    void slot_SetMouseButtonStyleSheetIsOriginal(bool state, int button)
    {
        buttonStates << qMakePair(state, button);
    }
    void slot_BatteryPower(DWORD value) { batteryValues << value; }
    void slot_GetCurrentFirmVersion(int version) { versions << version; }
    void relayRemoveReloadWidget() { ++removeReloads; }
    void slot_StartLoadingDialog() { ++loadingShown; }
    void slot_StopLoadingDialog() { ++loadingEnded; }

private:
    DCDataHandle* m_controller;
};

class TstEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerQueuedTypes(); }

    void init()
    {
        m_bus = std::make_unique<SimBusFixture>();
        CurrentMouseType = 0;
        CurrentConfigObject.clear();
        m_mouse = std::make_shared<SimKx860Mouse>(0x4130);
        m_receiver = std::make_shared<SimKx860Receiver>(0x1804, m_mouse);
        startWorkers();
    }

    void cleanup()
    {
        stopWorkers();
        m_mouse.reset();
        m_receiver.reset();
        m_bus.reset();
        CurrentMouseType = 0;
    }

    void aWiredMouseIsFoundOpenedAndPushed()
    {
        storeMatchingConfiguration(0x4130);
        SimHidBus::instance().plug(m_mouse);
        poll();
        QTRY_COMPARE(m_window->results.size(), 1);
        QCOMPARE(m_window->presence, (QList<QPair<bool, uint>>{{true, 0x4130}}));
        QCOMPARE(m_window->results.first(), (QList<QVariant>{true, 11, false}));
        waitForLoadingToEnd();
        QCOMPARE(m_window->cpiLists, (QList<QList<DWORD>>{{400, 800, 1600, 3200, 6400, 0, 0}}));
        QCOMPARE(m_window->reportRates, QList<int>{3});
        QCOMPARE(m_window->lights.size(), 1);
        const LightZoneParam& logo = m_window->lights.first().zones[1];
        QCOMPARE(int(logo.lightMode), 1);
        QCOMPARE(int(logo.brightness), 9);
        QCOMPARE(logo.colors[0], COLORREF(0x000000FF));
        QCOMPARE(m_window->versions,
                 QList<int>{int(SimKx860Mouse::factoryFirmwareVersion(0x4130))});
        QCOMPARE(m_window->configurations, QList<int>{1});
        QCOMPARE(CurrentMouseType.load(), 11);
        QVERIFY(m_window->warnings.isEmpty());
        QVERIFY(!m_window->buttonStates.isEmpty());

        // Unplugging is seen at the next poll and drops the device.
        SimHidBus::instance().unplug(m_mouse);
        poll();
        QTRY_COMPARE(m_window->removeReloads, 1);
        QCOMPARE(m_window->presence.last(), qMakePair(false, uint(0x4130)));
        USBDriverManger* manager = reinterpret_cast<USBDriverManger*>(1);
        ThreadCalls::runBlocking(m_controller, [&] { manager = m_controller->manager(); });
        QVERIFY(!manager);
    }

    // No stored configuration equals the mouse: the pages get what the open
    // read, then warning 38; its answer saves the mouse as configuration 1
    // and pushes again.
    void aMouseThatMatchesNoConfiguration()
    {
        SimHidBus::instance().plug(m_mouse);
        poll();
        QTRY_COMPARE(m_window->warnings, QList<int>{38});
        waitForLoadingToEnd();
        QCOMPARE(m_window->results.first(), (QList<QVariant>{true, 11, false}));
        QCOMPARE(m_window->cpiLists.size(), 1);
        QCOMPARE(m_window->reportRates, QList<int>{3});
        ThreadCalls::runQueued(m_controller, [this] { m_controller->slot_SaveProfileToConfig1(); });
        QTRY_COMPARE(m_window->cpiLists.size(), 2);
        QCOMPARE(m_window->cpiLists.at(1), m_window->cpiLists.at(0));
        waitForLoadingToEnd();
        QCOMPARE(m_window->reportRates, (QList<int>{3, 3}));
        QVERIFY(!m_window->buttonStates.isEmpty());
    }

    void aMouseThroughItsReceiver()
    {
        storeMatchingConfiguration(0x4130);
        SimHidBus::instance().plug(m_receiver);
        poll();
        QTRY_COMPARE(m_window->results.size(), 1);
        QCOMPARE(m_window->results.first(), (QList<QVariant>{true, 11, true}));
        waitForLoadingToEnd();
        QCOMPARE(m_window->cpiLists, (QList<QList<DWORD>>{{400, 800, 1600, 3200, 6400, 0, 0}}));
        QCOMPARE(m_window->reportRates, QList<int>{3});
        QCOMPARE(m_window->lights.size(), 1);

        // The battery timer's request: a raw level of 95 % (the QZR07's
        // firmware reports steady levels, no smoothing).
        emit m_window->sig_GetBatteryPower();
        QTRY_COMPARE(m_window->batteryValues, QList<DWORD>{95});
    }

    void aCpiChangeReachesTheMouseAndTheFiles()
    {
        storeMatchingConfiguration(0x4130);
        SimHidBus::instance().plug(m_mouse);
        poll();
        waitForLoadingToEnd();
        QCOMPARE(m_window->configurations, QList<int>{1});
        const int config = 1;
        const int endedBefore = m_window->loadingEnded;
        emit m_window->sig_ChangeCPIListValue({800, 1600, 3200, 0, 0, 0, 0});
        QTRY_VERIFY(m_window->loadingEnded > endedBefore);
        QVERIFY(!m_window->warnings.contains(32));

        // Device memory: 16, 32, 64 (50 CPI units) in the table of copy 1.
        QCOMPARE(m_mouse->readMemory(0x888, 8), QByteArray("\x10\x00\x20\x00\x40\x00\x00\x00", 8));
        // The configuration file holds the same stages.
        JsonHandle json;
        MouseData_Talvo record{};
        json.getMouseData_Talvo(record, 11, config);
        QCOMPARE(int(record.settings.cpiStages[0]), 16);
        QCOMPARE(int(record.settings.cpiStages[2]), 64);
        QCOMPARE(int(record.settings.cpiStages[3]), 0);
        // The gear file of that configuration: three stages on.
        GearHandle gear;
        const QJsonArray rows = gear.loadGearFile(11, config).value("GearData").toArray();
        QList<bool> enables;
        for (const QJsonValue& row : rows)
            enables << row.toObject().value("GearEnable").toBool();
        QCOMPARE(enables, (QList<bool>{true, true, true, false, false, false, false}));
    }

    void anInjectedReadFailureGivesWarning32()
    {
        // Every read of the answer to a memory read fails for one whole exchange.
        m_mouse->addFault(SimFault(SimFault::FailRead, 0xA4, 100));
        SimHidBus::instance().plug(m_mouse);
        poll();
        QTRY_COMPARE(m_window->results.size(), 1);
        QCOMPARE(m_window->results.first(), (QList<QVariant>{true, 11, false}));
        QTRY_VERIFY(m_window->warnings.contains(32));
        waitForLoadingToEnd();
        QVERIFY(m_window->cpiLists.isEmpty());
    }

    void aReceiverPairedWithAnotherMouse()
    {
        m_receiver->setPairedMouseProductId(0x4137);
        SimHidBus::instance().plug(m_receiver);
        poll();
        QTRY_COMPARE(m_window->warnings, QList<int>{44});
        waitForLoadingToEnd();
        QVERIFY(m_window->results.isEmpty());
        QVERIFY(m_window->cpiLists.isEmpty());
    }

    void theUpdateModeMouseIsNotOpened()
    {
        auto updateMode = std::make_shared<SimKx860Mouse>(0x3000);
        SimHidBus::instance().plug(updateMode);
        poll();
        QTRY_COMPARE(m_window->updateDialogs, 1);
        QCOMPARE(m_window->foundCount, 0);
        QVERIFY(m_window->results.isEmpty());
    }

    void pairingThroughTheWindow()
    {
        storeMatchingConfiguration(0x4130);
        SimHidBus::instance().plug(m_receiver);
        poll();
        waitForLoadingToEnd();
        m_receiver->setWorkModeQueriesUntilPaired(2);
        // Recorded on this thread, through a queued hop from the device thread.
        QObject relay;
        QList<bool> started, finished;
        connect(m_controller, &DCDataHandle::sig_startCode, &relay,
                [&started](bool ok) { started << ok; });
        connect(m_controller, &DCDataHandle::sig_finishCode, &relay,
                [&finished](bool ok) { finished << ok; });
        emit m_window->sig_startCode();
        QTRY_COMPARE(started, QList<bool>{true});
        QTRY_COMPARE_WITH_TIMEOUT(finished, QList<bool>{true}, 3000);
    }

    // The poller's own 1000 ms timer: one real poll finds the mouse.
    void thePollerFindsTheMouseWithinOnePoll()
    {
        ThreadCalls::runBlocking(m_check, [this] { m_check->startTheTimer(); });
        SimHidBus::instance().plug(m_mouse);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->results.size(), 1, 1500);
        QCOMPARE(m_window->results.first(), (QList<QVariant>{true, 11, false}));
        ThreadCalls::runBlocking(m_check, [this] { m_check->stopTheTimer(); });
    }

private:
    // Stored configuration 1 made equal to the mouse: opened on the test's
    // thread on its cable, saved, dropped.
    void storeMatchingConfiguration(USHORT pid)
    {
        SimHidBus::instance().plug(m_mouse);
        {
            DCDataHandle controller;
            controller.slot_OpenDevice(pid, 0x3F7C);
            controller.slot_SaveProfileToConfig1();
            controller.destroyUselessThings();
        }
        SimHidBus::instance().unplug(m_mouse);
        CurrentMouseType = 0;
    }

    void startWorkers()
    {
        m_controller = new DCDataHandle;
        m_deviceThread = new QThread;
        m_controller->moveToThread(m_deviceThread);
        m_deviceThread->start();
        m_check = new CheckDevice;
        m_presenceThread = new QThread;
        m_check->moveToThread(m_presenceThread);
        m_presenceThread->start();
        // Polls come from the test, one at a time.
        ThreadCalls::runBlocking(m_check, [this] { m_check->stopTheTimer(); });
        m_window.reset(new HeadlessWindow(m_controller));
        wire();
    }

    // The connections of the main window that concern the device layer: the
    // pages' rows from the controller are the window's page bindings, and
    // the stand-in takes what a bound page would; the rows to the window
    // itself end in the stand-in's slots.
    // Copied, not called: MainWindow::connectDeviceToWindow binds to the whole window's slots.
    void wire()
    {
        HeadlessWindow* w = m_window.get();
        DCDataHandle* c = m_controller;
        m_bindings = std::make_unique<PageBindings>(c, &m_steps);
        const PageBindings* b = m_bindings.get();
        connect(b, &PageBindings::sig_SetCurrentCpiListValueOnPage, w,
                &HeadlessWindow::slot_SetCpidListValueOnPage);
        connect(b, &PageBindings::sig_SetCurrentReportRate, w,
                &HeadlessWindow::slot_SetUSBReportRateOnPage);
        connect(b, &PageBindings::sig_SetLightParameterOnPage, w,
                &HeadlessWindow::slot_SetLightParameter);
        connect(b, &PageBindings::sig_CurrentButtonIsOriginalButton, w,
                &HeadlessWindow::slot_SetMouseButtonStyleSheetIsOriginal);
        connect(b, &PageBindings::sig_ShowLoadingDialog, w,
                &HeadlessWindow::slot_StartLoadingDialog);
        connect(b, &PageBindings::sig_EndLoadingDialog, w, &HeadlessWindow::slot_StopLoadingDialog);
        // The settings page's own signals (bindMainSettingPage takes the page).
        connect(w, &HeadlessWindow::sig_ChangeCPIListValue, c,
                &DCDataHandle::slot_setCPIListValueOnMouse);
        connect(w, &HeadlessWindow::sig_ChangeUSBReportRate, c,
                &DCDataHandle::slot_ChangeUsbReportRate);

        connect(c, &DCDataHandle::sig_ShowWarningDialog, w, &HeadlessWindow::slot_showWarningDialog,
                Qt::QueuedConnection);
        connect(c, &DCDataHandle::sig_VersionNumber, w,
                &HeadlessWindow::slot_GetCurrentFirmVersion);
        connect(w, &HeadlessWindow::sig_LoadFileAndeWriteIntoMouse, c,
                &DCDataHandle::slot_LoadLocalConfigFileAndWriteIntoMouse, Qt::QueuedConnection);
        connect(c, &DCDataHandle::sig_SetCurrentConfigure, w,
                &HeadlessWindow::showCurrentConfigButton, Qt::QueuedConnection);
        connect(w, &HeadlessWindow::sig_startCode, c, &DCDataHandle::slot_startCode);
        connect(w, &HeadlessWindow::sig_stopCode, c, &DCDataHandle::slot_stopCode);
        connect(w, &HeadlessWindow::sig_OpenDevice, c, &DCDataHandle::slot_OpenDevice);
        connect(c, &DCDataHandle::sig_OpenDeviceResult, w, &HeadlessWindow::slot_OpenDeviceResult);
        connect(w, &HeadlessWindow::sig_GetBatteryPower, c, &DCDataHandle::slot_GetBatteryPower);
        connect(c, &DCDataHandle::sig_BatteryPower, w, &HeadlessWindow::slot_BatteryPower);
        connect(w, &HeadlessWindow::sig_DissMissAllThings, c, &DCDataHandle::destroyUselessThings);
        connect(c, &DCDataHandle::sig_RemoveReloadWidget, w,
                &HeadlessWindow::relayRemoveReloadWidget);
        connect(m_check, &CheckDevice::sigFound, w, &HeadlessWindow::slot_WarningDeviceNotInsert);
        connect(c, &DCDataHandle::sig_StartCheckDeviceTimer, m_check, &CheckDevice::startTheTimer);
        connect(c, &DCDataHandle::sig_StopCheckDeviceTimer, m_check, &CheckDevice::stopTheTimer);
    }

    void stopWorkers()
    {
        m_window.reset();
        m_bindings.reset();
        for (QThread* thread : {m_deviceThread, m_presenceThread}) {
            thread->quit();
            thread->wait();
        }
        delete m_controller;
        delete m_check;
        delete m_deviceThread;
        delete m_presenceThread;
    }

    // One poll of the presence thread.
    void poll()
    {
        ThreadCalls::runBlocking(m_check, [this] { m_check->tick(); });
    }

    // Waits until the device thread has finished what it was asked and its
    // signals have reached this thread.
    void waitForLoadingToEnd()
    {
        QCoreApplication::processEvents(); // the window's requests go out
        ThreadCalls::runBlocking(m_controller, [] {});
        QCoreApplication::processEvents();
        QTRY_COMPARE(m_window->loadingEnded, m_window->loadingShown);
    }

    std::unique_ptr<SimBusFixture> m_bus;
    std::shared_ptr<SimKx860Mouse> m_mouse;
    std::shared_ptr<SimKx860Receiver> m_receiver;
    DCDataHandle* m_controller = nullptr;
    CheckDevice* m_check = nullptr;
    QThread* m_deviceThread = nullptr;
    QThread* m_presenceThread = nullptr;
    std::unique_ptr<HeadlessWindow> m_window;
    StepQueue m_steps;
    std::unique_ptr<PageBindings> m_bindings;
};

QTEST_GUILESS_MAIN(TstEndToEnd)
#include "tst_endtoend.moc"
