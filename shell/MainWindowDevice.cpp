// The window's worker threads, its connections with the workers (the pages'
// own are bound through PageBindings), and what the window does when a device
// comes, goes or reports.
//
// Threads: the device controller, the presence poller and the version
// request each live on a QThread of their own. Every exit of the process
// (the tray's exit, the overlay's exit, the warnings that end the program,
// the event loop ending) first quits those threads and waits for them, so
// that no device transfer or file rewrite is cut off and no worker outlives
// the objects it talks to.
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "BatteryLook.h"
#include "CheckDevice.h"
#include "CloudSyncWidget.h"
#include "CodeWidget.h"
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "DrawDialog.h"
#include "FindProcess.h"
#include "LastVersion.h"
#include "LatestConfiguration.h"
#include "LightSettingWidget.h"
#include "LoadMessageDialog.h"
#include "MacroEditWidget.h"
#include "MainSettingWidget.h"
#include "NeedDeviceDialog.h"
#include "PageBindings.h"
#include "Paths.h"
#include "ProcessExit.h"
#include "ProcessorHandOver.h"
#include "ProductTable.h"
#include "ProgramLog.h"
#include "QueuedTypes.h"
#include "SoftwareVersionReply.h"
#include "StepQueue.h"
#include "StyleSheetChange.h"
#include "SupportWidget.h"
#include "UpdateMouseDialog.h"
#include "WarningType.h"

#include "DeviceClock.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
#include <QTimerEvent>

namespace {
// The 100th report of a found device, and every later one, no longer opens
// it: the device keeps coming and going, and a restart is offered instead.
constexpr int kFoundReportLimit = 100;
constexpr int kBatteryPollMs = 3000;
// How long an exit waits for each worker thread to finish what it runs.
constexpr unsigned long kThreadStopWaitMs = 4000;
// While a firmware update runs, the device thread is waited for as long as
// the update's steps keep within their own time-outs, and this much more.
constexpr qint64 kUpdateStepMarginMs = 2000;
constexpr unsigned long kStopPollMs = 50;

// Starts a worker's thread, named after the worker's class (what the system's
// thread list shows); the worker is deleted on that thread as it ends.
void startWorkerThread(QObject* worker, QThread* thread)
{
    thread->setObjectName(QString::fromLatin1(worker->metaObject()->className()));
    QObject::connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    thread->start(QThread::InheritPriority);
}

// Quits a worker's thread and waits for it, bounded. True when it ended
// (its worker is then gone); a thread still busy after the wait is left
// running, and so is its object.
bool stopWorkerThread(QThread* thread)
{
    if (!thread)
        return true;
    thread->quit();
    if (thread->wait(kThreadStopWaitMs)) {
        delete thread;
        return true;
    }
    qWarning() << "a worker thread did not end in time";
    return false;
}

// The device thread: as stopWorkerThread, but a firmware update it runs (or
// is about to run) is never cut: the wait goes on as long as the update's
// running step keeps within its own time-out (the published deadline).
bool stopDeviceThread(QThread* thread, const FirmwareUpdateState* update)
{
    if (!thread)
        return true;
    thread->quit();
    QElapsedTimer sinceUpdate;
    sinceUpdate.start();
    for (;;) {
        if (thread->wait(kStopPollMs)) {
            delete thread;
            return true;
        }
        // The update's state, not the controller: the thread deletes the
        // controller as it ends, which may be under way now.
        const qint64 deadline = update ? update->stepDeadlineMs() : 0;
        if (update && update->isBusy() && deadline != 0) {
            if (deviceNowMs() <= deadline + kUpdateStepMarginMs) {
                sinceUpdate.restart();
                continue;
            }
            qWarning() << "the firmware update's step overran its time-out";
            return false;
        }
        if (sinceUpdate.elapsed() >= qint64(kThreadStopWaitMs)) {
            qWarning() << "a worker thread did not end in time";
            return false;
        }
    }
}
} // namespace

// ------------------------------------------------------------ workers

void MainWindow::initMouseDataHandle()
{
    // The types the connections below carry between threads.
    registerQueuedTypes();
    m_dataHandle = new DCDataHandle;
    m_firmwareUpdate = m_dataHandle->firmwareUpdateState();
    m_dataHandleThread = new QThread;
    m_dataHandle->moveToThread(m_dataHandleThread);
    // The order of an open rests on the window's step queue alone. The
    // device side starts first, so that a mouse plugged in before the start
    // opens while the pages are built; nothing it reports reaches the window
    // or a page before the queue's waiting steps have run: the queue is held
    // until the constructor has built the pages, every queued call to the
    // window (the controller's, the poller's, a worker's) and every page
    // value (the page bindings) runs the waiting steps first, and the first
    // poll's arrival, the one report made by a direct call, runs after them
    // (runAfterWaiting). So each meets the window as if what came before it
    // (the pages built, an open shown: showOpenedMouse) had been done at once.
    m_pageBindings = new PageBindings(m_dataHandle, m_pageSteps, this);
    m_pageSteps->flushBeforeQueuedCallsTo(this);
    connectDeviceToWindow();
    connectDeviceThreadHops();
    startWorkerThread(m_dataHandle, m_dataHandleThread);

    // Every end of the process, and the event loop ending, stop the
    // threads first.
    setProcessExitPreparation([this] { stopWorkerThreads(); });
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { stopWorkerThreads(); });
}

void MainWindow::connectDeviceToWindow()
{
    // Every row from the device controller, made before its thread starts.
    // The pages and the loading cover do not exist yet: their rows go through
    // the page bindings, made just before (initMouseDataHandle), which take
    // the controller's page values on this thread and pass them on to each
    // page bound since (connectPagesToDevice). The events queued meanwhile
    // wait until the window's construction has ended and its event loop runs,
    // and by then every page is bound.
    DCDataHandle* const dc = m_dataHandle;

    connect(dc, &DCDataHandle::sig_ShowWarningDialog, this, &MainWindow::slot_showWarningDialog,
            Qt::QueuedConnection);
    connect(dc, &DCDataHandle::sig_VersionNumber, this, &MainWindow::slot_GetCurrentFirmVersion);
    // The stages of an open have reached the settings page (announcePageWhenFilled).
    connect(m_pageBindings, &PageBindings::sig_SetCurrentCpiListValueOnPage, this,
            [this] { m_stagesArrived = true; });
    connect(dc, &DCDataHandle::sig_SetCurrentConfigure, this, &MainWindow::showCurrentConfigButton,
            Qt::QueuedConnection);
    // The transfer's result closes its busy notice before the result's own
    // notice shows; the update's end is told once by its state, with its
    // result.
    connect(dc, &DCDataHandle::sig_closeUpdatingWidget, this, &MainWindow::sig_CloseBusyNotice);
    connect(m_firmwareUpdate.get(), &FirmwareUpdateState::ended, this,
            &MainWindow::firmwareUpdateEnded, Qt::QueuedConnection);
    connect(dc, &DCDataHandle::sig_startCode, this, &MainWindow::slot_startCode);
    connect(dc, &DCDataHandle::sig_finishCode, this, &MainWindow::slot_finishCode);
    connect(this, &MainWindow::sig_OpenDevice, dc, &DCDataHandle::slot_OpenDevice);
    connect(dc, &DCDataHandle::sig_OpenDeviceResult, this, &MainWindow::slot_OpenDeviceResult);
    connect(dc, &DCDataHandle::sig_BatteryPower, this, &MainWindow::slot_BatteryPower);
    connect(dc, &DCDataHandle::sig_SendOperationEventMessageToGA, this,
            &MainWindow::slot_SendMessageToGA);
    connect(dc, &DCDataHandle::sig_ShowUpdateWidget, this,
            &MainWindow::slot_ShowUpdateFirmwareWidget, Qt::QueuedConnection);
    connect(dc, &DCDataHandle::sig_RemoveReloadWidget, this, &MainWindow::sig_RemoveReloadWidget);
    // The window's requests about the device itself: open it, drop it, take
    // its reports again.
    connect(this, &MainWindow::sig_DissMissAllThings, dc, &DCDataHandle::destroyUselessThings);
    connect(this, &MainWindow::sig_ConstructAllThings, dc, &DCDataHandle::connectSignal);
}

void MainWindow::connectPagesToDevice()
{
    // Each page's rows with the controller, written once (PageBindings).
    m_pageBindings->bindMainSettingPage(ui->MainSettingPage);
    m_pageBindings->bindLightSettingPage(ui->LightSettingPage);
    m_pageBindings->bindMacroEditPage(ui->MacroEditPage);
    m_pageBindings->bindSupportPage(ui->SupportPage);
    m_pageBindings->bindCloudSyncPage(ui->CloudSyncPage);
    m_pageBindings->bindLoadingCover(m_loadingDialog);

    // The window's own requests to the controller.
    DCDataHandle* const dc = m_dataHandle;
    CloudSyncWidget* const cloudPage = ui->CloudSyncPage;
    // A configuration chosen while the mouse is busy (its buttons stay
    // clickable under the cover) waits as the newest choice.
    auto* const chosen = new LatestConfiguration(
        dc, [dc](int n) { dc->slot_LoadLocalConfigFileAndWriteIntoMouse(n); }, this);
    connect(this, &MainWindow::sig_LoadFileAndeWriteIntoMouse, chosen,
            &LatestConfiguration::choose);
    m_loadingDialog->letClicksThrough({ui->ConfigureButton_1, ui->ConfigureButton_2,
                                       ui->ConfigureButton_3, ui->ConfigureButton_4,
                                       ui->ConfigureButton_5});
    connect(this, &MainWindow::sig_LoadOnlyMouseFileIntoMouse, dc,
            &DCDataHandle::slot_LoadOnlyLocalMouseConfigFileAndWriteIntoMouse,
            Qt::QueuedConnection);
    connect(this, &MainWindow::sig_LoadCurrentConfigImage, dc,
            &DCDataHandle::slot_WriteImageToMouse);
    connect(this, &MainWindow::sig_startCode, dc, &DCDataHandle::slot_startCode);
    connect(this, &MainWindow::sig_stopCode, dc, &DCDataHandle::slot_stopCode);
    connect(this, &MainWindow::sig_ResetAllConfigFile, dc,
            &DCDataHandle::slot_ResetConfigToOriginal);
    connect(this, &MainWindow::sig_GetBatteryPower, dc, &DCDataHandle::slot_GetBatteryPower);
    // The cloud page's own rows with the window and the loading cover.
    connect(cloudPage, &CloudSyncWidget::sig_LoadConfigFileAfterDownloadSucced, this,
            &MainWindow::slot_LoadConfigFileAfterDownloadSucced);
    connect(cloudPage, &CloudSyncWidget::sig_ShowLoadingDialog, m_loadingDialog,
            &LoadMessageDialog::slot_StartLoadingDialog);
    connect(cloudPage, &CloudSyncWidget::sig_EndLoadingDialog, m_loadingDialog,
            &LoadMessageDialog::slot_StopLoadingDialog);
}

void MainWindow::connectPageSignals()
{
    MainSettingWidget* const mainPage = ui->MainSettingPage;
    SupportWidget* const supportPage = ui->SupportPage;
    CloudSyncWidget* const cloudPage = ui->CloudSyncPage;
    MacroEditWidget* const macroPage = ui->MacroEditPage;
    CodeWidget* const codePage = ui->CodePage;

    // Every dialog a page asks for runs from the event loop, once the
    // page's handler has returned: the dialog's nested loop may delete what
    // that handler, or whoever called it (a network reply's signal, a
    // socket's), would still use (see MainWindowDialogs.cpp).
    connect(mainPage, &MainSettingWidget::sig_showDrawDialog, this, &MainWindow::showDrawBorder,
            Qt::QueuedConnection);
    connect(mainPage, &MainSettingWidget::sig_showKeySettingDialog, this,
            &MainWindow::slot_showKeySettingDialog, Qt::QueuedConnection);
    connect(mainPage, &MainSettingWidget::sig_SetPointSpeed, this,
            &MainWindow::slot_SetSysPointSpeed);
    connect(mainPage, &MainSettingWidget::sig_SetTrolleySpeed, this,
            &MainWindow::slot_SetSysTrolleyValue);
    connect(supportPage, &SupportWidget::sig_ShowWarningWidgetOnSupportWidget, this,
            &MainWindow::slot_showWarningDialog, Qt::QueuedConnection);
    connect(supportPage, &SupportWidget::sig_ShowWarningWidgetWithSpecifyMessageOnSupportWidget,
            this, &MainWindow::slot_showWarningDialogWithSpecifyMessage, Qt::QueuedConnection);
    connect(this, &MainWindow::sig_ShowWarningWidgetWithSpecifyMessage, this,
            &MainWindow::slot_showWarningDialogWithSpecifyMessage, Qt::QueuedConnection);
    connect(supportPage, &SupportWidget::sig_ShowUpdateWidget, this,
            &MainWindow::slot_ShowUpdateFirmwareWidget, Qt::QueuedConnection);
    connect(cloudPage, &CloudSyncWidget::sig_ShowWarningDialogOnCloudSyncWidget, this,
            &MainWindow::slot_showWarningDialog, Qt::QueuedConnection);
    connect(cloudPage, &CloudSyncWidget::sig_ShowWarningDialogWithSpecifyMessageOnCloudSyncWidget,
            this, &MainWindow::slot_showWarningDialogWithSpecifyMessage, Qt::QueuedConnection);
    connect(cloudPage, &CloudSyncWidget::sig_LoadMacroFile, macroPage,
            &MacroEditWidget::slot_reLoadMacroNamelist);
    connect(macroPage, &MacroEditWidget::sig_ShowWarningWidgetOnMacroEditWidget, this,
            &MainWindow::slot_showWarningDialog, Qt::QueuedConnection);
    connect(macroPage, &MacroEditWidget::sig_ShowWarningWithMessageOnMacroEditWidget, this,
            &MainWindow::slot_showWarningDialogWithSpecifyMessage, Qt::QueuedConnection);
    connect(macroPage, &MacroEditWidget::sig_AskToDeleteMacro, this,
            &MainWindow::slot_askToDeleteMacro, Qt::QueuedConnection);
    connect(macroPage, &MacroEditWidget::sig_HeaderButtonEnable, this,
            &MainWindow::slot_SetHeaderButtonEnabled);
    connect(this, &MainWindow::sig_WarningTypeOnMainWindow, this,
            &MainWindow::slot_showWarningDialog, Qt::QueuedConnection);
    connect(codePage, &CodeWidget::sig_startCode, this, &MainWindow::sig_startCode);
    connect(codePage, &CodeWidget::sig_stopCode, this, &MainWindow::slot_stopCode);
}

void MainWindow::initLastVersion()
{
    m_lastVersion = new LastVersion;
    m_lastVersionThread = new QThread;
    m_lastVersion->moveToThread(m_lastVersionThread);
    connect(this, &MainWindow::sig_CheckLastSoftwareVersion, m_lastVersion,
            &LastVersion::TlLastSoftwareVersionJson, Qt::QueuedConnection);
    connect(ui->SupportPage, &SupportWidget::sig_CheckSoftwareIsLastVersion, this,
            &MainWindow::slot_SoftwareUpdateArrowsBySupprotWidget);
    connect(m_lastVersion, &LastVersion::sigLastVersionRet, this,
            &MainWindow::slot_LastSoftWareVersionRet, Qt::QueuedConnection);
    startWorkerThread(m_lastVersion, m_lastVersionThread);
}

void MainWindow::initCheckDevice()
{
    m_checkDevice = new CheckDevice;
    connect(m_checkDevice, &CheckDevice::sigFound, this, &MainWindow::slot_WarningDeviceNotInsert);
    connect(m_dataHandle, &DCDataHandle::sig_StartCheckDeviceTimer, m_checkDevice,
            &CheckDevice::startTheTimer);
    connect(m_dataHandle, &DCDataHandle::sig_StopCheckDeviceTimer, m_checkDevice,
            &CheckDevice::stopTheTimer);
    connect(m_dataHandle, &DCDataHandle::sig_ReportPresenceAgain, m_checkDevice,
            &CheckDevice::reportAgain);
    connect(m_checkDevice, &CheckDevice::sigBlootDescriptor, this,
            &MainWindow::slot_SetTalvoMouseBooltDescriptor);
    // The first poll is made here on the GUI thread, before the poller moves
    // to its own: a mouse plugged in before the start begins to open (some
    // 300 ms of protocol pauses) while the pages are being built. Its later
    // reports arrive queued, once the window's event loop runs.
    m_checkDevice->tick();
    m_checkDeviceThread = new QThread;
    m_checkDevice->moveToThread(m_checkDeviceThread);
    startWorkerThread(m_checkDevice, m_checkDeviceThread);
}

void MainWindow::initNeedDeviceDialog()
{
    m_needDeviceDialog = new NeedDeviceDialog(this);
    connect(m_needDeviceDialog, &NeedDeviceDialog::sig_closeWindow, this,
            &MainWindow::slot_needDeviceDialogClienk);
    connect(m_needDeviceDialog, &NeedDeviceDialog::sig_ShowUpdateWidget, this,
            &MainWindow::slot_ShowUpdateFirmwareWidget, Qt::QueuedConnection);
    m_needDeviceDialog->move(0, 0);
    needDeviceDialogShow();
}

void MainWindow::stopWorkerThreads()
{
    // The poller first, so that no new arrival is reported meanwhile; the
    // device thread last, after it has finished the transfer it runs.
    if (stopWorkerThread(m_checkDeviceThread))
        m_checkDevice = nullptr;
    m_checkDeviceThread = nullptr;
    if (stopWorkerThread(m_lastVersionThread))
        m_lastVersion = nullptr;
    m_lastVersionThread = nullptr;
    if (stopDeviceThread(m_dataHandleThread, m_firmwareUpdate.get()))
        m_dataHandle = nullptr;
    m_dataHandleThread = nullptr;
}

bool MainWindow::firmwareUpdateBusy() const
{
    // Only while the controller's thread runs: once it has been stopped, a
    // request it never took is not an update to wait for.
    return m_dataHandle && m_firmwareUpdate && m_firmwareUpdate->isBusy();
}

void MainWindow::firmwareUpdateEnded(FirmwareUpdateState::Result result)
{
    // The dialog that asked for the update hears that it is over, and an
    // end asked for meanwhile comes now (unless a request sent since keeps
    // the update busy: its own end follows).
    qCDebug(programLog) << "firmware update ended" << result;
    if (m_updateDialog)
        m_updateDialog->slot_UpdateEnded();
    if (m_exitAfterUpdate && !firmwareUpdateBusy())
        exitProcess(0);
}

bool MainWindow::exitWaitsForUpdate()
{
    if (!firmwareUpdateBusy())
        return false;
    // The update is never cut: the program ends once it is over. Each
    // request says so again, on top.
    m_exitAfterUpdate = true;
    show();
    raise();
    emit sig_ExitWaitsForUpdate();
    return true;
}

bool MainWindow::refusesSessionEnd(bool allowsInteraction)
{
    if (!firmwareUpdateBusy())
        return false;
    // The session's end is refused where it may be, and the program goes
    // on (the request may also be only a checkpoint, or the logout may be
    // given up): the update's result is shown as ever.
    if (allowsInteraction)
        return true;
    // It cannot be refused: the program ends once the update is over.
    exitWaitsForUpdate();
    return false;
}

// ------------------------------------------------------- arrival and loss

void MainWindow::slot_WarningDeviceNotInsert(bool isfind, uint Pid, uint Vid)
{
    qCDebug(programLog) << "slot_WarningDeviceNotInsert";
    qCDebug(programLog, "vid %x, pid %x ", Vid, Pid);
    qCDebug(programLog) << "=======================";
    // The device attached now: none after a loss (the cover and the update
    // dialog must not go on saying a mouse in update mode is there).
    m_currentPid = isfind ? USHORT(Pid & 0xFFFF) : USHORT(0);
    // An open the window is still showing comes first.
    m_pageSteps->flush();

    if (isfind) {
        const Arrival arrival = answerArrival(Pid, Vid);
        // The first poll reports before the pages exist: they learn of the
        // arrival once they are built, from the event loop (an update
        // dialog runs modally, never inside the constructor).
        m_pageSteps->runAfterWaiting([this, arrival] { showArrival(arrival); });
        return;
    }

    if (ui->stackedWidget->currentIndex() == kPairingPage)
        leavePairingPage();
    ui->MacroEditPage->stopRecordIfRunning();
    needDeviceDialogShow();
    emit sig_DissMissAllThings();
    emit sig_RemoveWarningWidget();
    emit sig_CloseKeySettingDialog();
    // What the screen dialog would send has no mouse to go to.
    if (m_drawDialog)
        m_drawDialog->reject();
    stopTimeCount();
}

MainWindow::Arrival MainWindow::answerArrival(uint pid, uint vid)
{
    const bool updateMode =
        m_currentPid == CheckDevice::kUpdateModeId && m_dataHandle && !firmwareUpdateBusy();
    if (updateMode || checkIsVortaneMouseEnter(m_currentPid))
        return Arrival::UpdateDialog;
    if (checkIsInsertMoreThan6Times())
        return Arrival::FoundTooOften;
    emit sig_OpenDevice(pid, vid);
    // The open is the longest way of a start (and of a plug-in) to the mouse
    // on show; this thread may go on building the pages meanwhile.
    letHandedWorkStart();
    // The first open's wait on the mouse does what the first showing of the
    // pages would cost (FirstUseWarmUp.h).
    m_openAsked = true;
    if (m_firstUse)
        m_firstUse->queueOnce(m_pageSteps);
    return Arrival::Opening;
}

void MainWindow::showArrival(Arrival arrival)
{
    switch (arrival) {
    case Arrival::None:
        return;
    case Arrival::UpdateDialog:
        slot_ShowUpdateFirmwareWidget(true, true, m_bootDescriptor, true);
        return;
    case Arrival::FoundTooOften:
        ui->MacroEditPage->EditArrayEditable(false);
        m_needDeviceDialog->SetDialogHidden(true);
        emit sig_WarningTypeOnMainWindow(Warning::DeviceFoundTooOften);
        return;
    case Arrival::Opening:
        ui->MacroEditPage->EditArrayEditable(false);
        startTimeCount();
        return;
    }
}

bool MainWindow::checkIsInsertMoreThan6Times()
{
    ++m_deviceFoundCount;
    return m_deviceFoundCount >= kFoundReportLimit;
}

bool MainWindow::checkIsVortaneMouseEnter(USHORT pid)
{
    // Only a boot loader needs the look at the running processes.
    if (pid != CheckDevice::kBootLoaderId)
        return false;
    const bool updaterRunning = m_findProcess->isRunning(UpdaterProgramName());
    qCDebug(programLog) << "checkIsVortaneMouseEnter" << updaterRunning;
    return !updaterRunning;
}

void MainWindow::slot_OpenDeviceResult(bool result, int mouseType, bool isWirelessState)
{
    qCDebug(programLog) << "slot_OpenDeviceResult" << result << mouseType;
    // An earlier open's pages come first.
    m_pageSteps->flush();
    // The battery is read only from a wireless mouse that opened: for any
    // other the timer would only wake both threads every 3 s.
    if (!result || !isWirelessState)
        stopTimeCount();
    else if (m_batteryTimerId == 0)
        startTimeCount();
    if (!result)
        return;
    // Which configuration this mouse holds is known once its profile is
    // read and matched (the controller's sig_SetCurrentConfigure, which
    // follows): until then none is marked.
    styleConfigureButtons(0);
    showOpenedMouse(mouseType, isWirelessState);
}

void MainWindow::showOpenedMouse(int mouseType, bool isWirelessState)
{
    // The pages take the mouse's model a part per turn of the event loop,
    // so that no turn holds the window for all of them: the pages under the
    // overlay first, the mouse settings page last; then the overlay goes and
    // page 0 is shown. Whatever the window is told meanwhile, and every page
    // value, finds this done: it runs what is left first.
    m_pageSteps->add([this, mouseType] { ui->MacroEditPage->setMouseType(mouseType); });
    m_pageSteps->add([this, mouseType] { applyMouseTypeToOtherPages(mouseType); });
    PageBindings::queueMouseType(m_pageSteps, ui->MainSettingPage, mouseType);
    m_pageSteps->add([this, isWirelessState] {
        // Asked once the open is on show: its answer, a queued call to the
        // window, would run the steps still waiting at once.
        m_userStartedCheck = false;
        emit sig_CheckLastSoftwareVersion(kSoftwareVersionType);
        needDeviceDialogHide();
        wiredMouseOnSupportPage(isWirelessState);
        showMainSettingPage();
        emit sig_DeviceOpened();
        announcePageWhenFilled();
    });
}

void MainWindow::connectDeviceThreadHops()
{
    // Made before the device thread starts, so that the functions below are
    // in place before that thread can run them.
    DCDataHandle* const dc = m_dataHandle;
    connect(
        this, &MainWindow::sig_ConvertFormerFiles, dc, [dc] { dc->turnOldTxtFileToNewJsonFile(); },
        Qt::QueuedConnection);
    connect(
        this, &MainWindow::sig_DeviceThreadBarrier, dc,
        [this] { emit sig_DeviceThreadPassed(QPrivateSignal()); }, Qt::QueuedConnection);
    connect(
        this, &MainWindow::sig_DeviceThreadPassed, this,
        [this] {
            if (m_stagesArrived && m_needDeviceDialog->isHidden())
                emit sig_DevicePageShown();
        },
        Qt::QueuedConnection);
}

void MainWindow::announcePageWhenFilled()
{
    m_stagesArrived = false;
    // Handled on the device thread after the profile read that follows the
    // open; its answer arrives here after the read's page values.
    emit sig_DeviceThreadBarrier(QPrivateSignal());
}

void MainWindow::applyMouseTypeToOtherPages(int mouseType)
{
    // The macro page's model is set a step before (showOpenedMouse).
    PageBindings::applyMouseType(ui->LightSettingPage, mouseType);
    ui->SupportPage->setMouseType(mouseType);
    ui->CloudSyncPage->setMouseType(mouseType);
    const QString family = MouseFamilyName(mouseType);
    setStyleSheetWhenChanged(
        ui->TitleLabel, QStringLiteral("border-image: url(:/picture/%1/picture/%2/logo_talvo.png);")
                            .arg(family, family.toUpper()));
}

void MainWindow::wiredMouseOnSupportPage(bool isWirelessState)
{
    ui->BattaryButton->setVisible(isWirelessState);
    ui->BatteryLabel->setVisible(isWirelessState);
    setStyleSheetWhenChanged(
        ui->WiredWidget,
        QStringLiteral("background:transparent;border-image: url(:/picture/picture/KX860/%1);")
            .arg(isWirelessState ? QStringLiteral("wireless.png") : QStringLiteral("wire.png")));
}

// ------------------------------------------------------------- battery

void MainWindow::startTimeCount()
{
    if (m_batteryTimerId != 0)
        stopTimeCount();
    m_batteryTimerId = startTimer(kBatteryPollMs, Qt::CoarseTimer);
    qCDebug(programLog) << "MainWindow::startTimeCount" << m_batteryTimerId;
}

void MainWindow::stopTimeCount()
{
    if (m_batteryTimerId != 0)
        killTimer(m_batteryTimerId);
    qCDebug(programLog) << "MainWindow::stopTimeCount" << m_batteryTimerId;
    m_batteryTimerId = 0;
}

void MainWindow::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_batteryTimerId) {
        emit sig_GetBatteryPower();
        return;
    }
    QMainWindow::timerEvent(event);
}

void MainWindow::slot_BatteryPower(DWORD value)
{
    qCDebug(programLog) << "slot_BatteryPower" << value;
    const BatteryLook look = batteryLookFor(value);
    ui->BatteryLabel->setText(look.text);
    setStyleSheetWhenChanged(ui->BattaryButton,
                             QStringLiteral("border-image: url(%1);").arg(look.picture));
}

// ------------------------------------------------------ other device events

void MainWindow::slot_GetCurrentFirmVersion(int version)
{
    qCDebug(programLog) << "slot_GetCurrentFirmVersion" << version;
    m_firmwareVersion = version;
    compareFirmWareVersion();
    showMouseInUpdateDialog(0, false);
}

void MainWindow::compareFirmWareVersion()
{
    qCDebug(programLog) << "compareFirmWareVersion" << CurrentMouseType.load() << m_firmwareVersion;
}

void MainWindow::slot_SetTalvoMouseBooltDescriptor(int mouseType)
{
    qCDebug(programLog) << "slot_SetTalvoMouseBooltDescriptor" << mouseType;
    m_bootDescriptor = mouseType;
}

bool MainWindow::updateModeDeviceFound() const
{
    return m_currentPid == CheckDevice::kUpdateModeId || m_currentPid == CheckDevice::kBootLoaderId;
}

void MainWindow::needDeviceDialogShow()
{
    // A notice: a window hidden in the tray comes back with it, as it does
    // for every warning.
    if (m_hiddenInTray && isHidden())
        bringToFront();
    emit sig_RemoveReloadWidget();
    m_needDeviceDialog->setUpdateModeFound(false);
    m_needDeviceDialog->SetDialogHidden(false);
    m_needDeviceDialog->raise();
    raiseDialogsOverCover();
    slot_BatteryPower(0);
    m_firmwareVersion = 0;
    showMouseInUpdateDialog(0, false);
}

QDialog* MainWindow::stackedDialog(QObject* child) const
{
    auto* dialog = qobject_cast<QDialog*>(child);
    if (!dialog || static_cast<QObject*>(dialog) == static_cast<QObject*>(m_needDeviceDialog) ||
        static_cast<QObject*>(dialog) == static_cast<QObject*>(m_loadingDialog) ||
        !dialog->isVisible())
        return nullptr;
    return dialog;
}

void MainWindow::raiseDialogsOverCover()
{
    // The children's order is their stacking order, bottom first (a raise
    // moves a child to the end): raised in that order, over the cover, they
    // keep it among themselves. A copy, as each raise reorders the list.
    const QObjectList stacked = children();
    for (QObject* child : stacked) {
        if (QDialog* dialog = stackedDialog(child))
            dialog->raise();
    }
}

void MainWindow::raiseWithDialogsAbove(QDialog* dialog)
{
    // The dialogs over it (the notices it opened, which run inside its own
    // loop) stay over it, in their order.
    const QObjectList stacked = children();
    dialog->raise();
    for (int i = stacked.indexOf(dialog) + 1; i > 0 && i < stacked.size(); ++i) {
        if (QDialog* above = stackedDialog(stacked.at(i)))
            above->raise();
    }
}

void MainWindow::needDeviceDialogHide()
{
    m_needDeviceDialog->SetDialogHidden(true);
}

void MainWindow::slot_startCode(bool ok)
{
    if (ok) {
        qCDebug(programLog) << "切换界面";
        ui->CodePage->showCodePage2();
        return;
    }
    pairingFailed();
}

void MainWindow::slot_finishCode(bool ok)
{
    if (!ok) {
        pairingFailed();
        return;
    }
    qCDebug(programLog) << "对码完成 slot_finishCode";
    showMainSettingPage();
    setCurrentConfigure(1);
    emit sig_WarningTypeOnMainWindow(Warning::PairingDone);
    // Open the newly paired mouse: one more found report.
    slot_WarningDeviceNotInsert(true, m_currentPid, ProductTable::kVendorId);
}

void MainWindow::pairingFailed()
{
    // The page first: the warning's Retry leads back to the pairing page.
    showMainSettingPage();
    emit sig_WarningTypeOnMainWindow(Warning::PairingFailed);
}

void MainWindow::SetCurrentPid(USHORT currentPid)
{
    m_currentPid = currentPid;
}

void MainWindow::slot_LoadConfigFileAfterDownloadSucced(int configureButton)
{
    // The conversion rewrites the files the device thread reads and writes:
    // it runs there, before the load that follows (both queued, in order).
    emit sig_ConvertFormerFiles(QPrivateSignal());
    setCurrentConfigButton(configureButton);
}
