// The window's worker threads and its connections with the workers (the
// pages' own are bound through PageBindings); what the window does when a
// device comes, goes or reports is in MainWindowArrival.cpp.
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
#include "HidCancel.h"
#include "FirmwareUpdateWatch.h"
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
// Any other exchange has nothing to finish: the thread's transfers are
// cancelled, so that a mouse that does not answer holds no close.
bool stopDeviceThread(QThread* thread, const FirmwareUpdateState* update)
{
    if (!thread)
        return true;
    thread->quit();
    QElapsedTimer sinceUpdate;
    sinceUpdate.start();
    for (;;) {
        // Again at every turn: the signal that interrupts a blocked request
        // may have come just before the request began.
        if (!update || !update->isBusy())
            HidCancel::cancelTransfersOf(thread);
        if (thread->wait(kStopPollMs)) {
            HidCancel::forget(thread);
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
    m_updateWatch = new FirmwareUpdateWatch(m_dataHandle->firmwareUpdateState(), this);
    connect(m_updateWatch, &FirmwareUpdateWatch::ended, this, &MainWindow::firmwareUpdateEnded);
    connect(m_updateWatch, &FirmwareUpdateWatch::endNow, this, [] { exitProcess(0); });
    connect(m_updateWatch, &FirmwareUpdateWatch::waiting, this, [this] {
        show();
        raise();
        emit sig_ExitWaitsForUpdate();
    });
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
    // result (m_updateWatch).
    connect(dc, &DCDataHandle::sig_closeUpdatingWidget, this, &MainWindow::sig_CloseBusyNotice);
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
    showOpenOnCover();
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
    if (stopDeviceThread(m_dataHandleThread, m_updateWatch ? m_updateWatch->state() : nullptr))
        m_dataHandle = nullptr;
    if (!m_dataHandle && m_updateWatch)
        m_updateWatch->controllerStopped();
    m_dataHandleThread = nullptr;
}

bool MainWindow::firmwareUpdateBusy() const
{
    return m_dataHandle && m_updateWatch && m_updateWatch->busy();
}

void MainWindow::firmwareUpdateEnded()
{
    // The dialog that asked for the update hears that it is over.
    if (m_updateDialog)
        m_updateDialog->slot_UpdateEnded();
}

bool MainWindow::exitWaitsForUpdate()
{
    // Each request says so again, on top (m_updateWatch's waiting).
    return firmwareUpdateBusy() && m_updateWatch->holdEnd();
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
