// What the window does when a device comes, goes or reports: the arrival
// and the loss, the opened mouse shown, the battery, the firmware version,
// the pairing's results and the dialogs kept over the device-needed cover.
// The worker threads and their connections are in MainWindowDevice.cpp.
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
#include "FirstUseWarmUp.h"
#include "FirmwareUpdateWatch.h"
#include "LastVersion.h"
#include "LatestConfiguration.h"
#include "LightSettingWidget.h"
#include "LoadMessageDialog.h"
#include "MacroEditWidget.h"
#include "MainSettingWidget.h"
#include "MouseModels.h"
#include "NeedDeviceDialog.h"
#include "PageBindings.h"
#include "PairingPageFlow.h"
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
// An open's commands before its result take some tens of ms from a mouse
// that answers; one that has not answered by then is said not to respond
// while the open waits out its deadlines.
constexpr int kOpenAnswerMs = 1000;
} // namespace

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

    if (m_pairing->isShown())
        leavePairingPage();
    ui->MacroEditPage->stopRecordIfRunning();
    stopOpenWait();
    m_openOnCover = NeedDeviceDialog::Found::None;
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
    // Timed from the open's start: the first one starts while the window is
    // still being built, and its cover may come up while it waits.
    if (m_openWaitTimerId == 0) {
        m_openWaitTimerId = startTimer(kOpenAnswerMs);
        m_openStarted.start();
    }
    // A mouse is there: the cover, where it is up, no longer asks for one.
    m_openOnCover = NeedDeviceDialog::Found::Opening;
    showOpenOnCover();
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
    // An open that waited past its second while this thread was busy (its
    // timer not run yet) did not answer in time either: the cover says so
    // as the timer would have, before the result is shown.
    if (m_openOnCover == NeedDeviceDialog::Found::Opening && m_openWaitTimerId != 0 &&
        m_openStarted.hasExpired(kOpenAnswerMs)) {
        m_openOnCover = NeedDeviceDialog::Found::NotResponding;
        showOpenOnCover();
    }
    stopOpenWait();
    // An earlier open's pages come first.
    m_pageSteps->flush();
    // The battery is read only from a wireless mouse that opened: for any
    // other the timer would only wake both threads every 3 s.
    if (!result || !isWirelessState)
        stopTimeCount();
    else if (m_batteryTimerId == 0)
        startTimeCount();
    if (!result) {
        // The mouse is still there: an open that did not end well leaves the
        // cover saying that it does not respond (the notice over it says
        // why), never that no mouse is found.
        if (m_openOnCover != NeedDeviceDialog::Found::None)
            m_openOnCover = NeedDeviceDialog::Found::NotResponding;
        showOpenOnCover();
        return;
    }
    m_openOnCover = NeedDeviceDialog::Found::None;
    // Which configuration this mouse holds is known once its profile is
    // read and matched (the controller's sig_SetCurrentConfigure, which
    // follows): until then none is marked.
    m_configurations->mark(0);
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
    if (event->timerId() == m_openWaitTimerId) {
        stopOpenWait();
        // The mouse found has not answered the open yet: the cover says so,
        // on show or once it comes up (on a slow start it is made after the
        // first open has waited its second); a loss sets it back.
        if (m_openOnCover == NeedDeviceDialog::Found::Opening)
            m_openOnCover = NeedDeviceDialog::Found::NotResponding;
        showOpenOnCover();
        return;
    }
    QMainWindow::timerEvent(event);
}

void MainWindow::showOpenOnCover()
{
    // The cover is made after the first open starts; it asks this once it is.
    if (m_needDeviceDialog && m_openOnCover != NeedDeviceDialog::Found::None &&
        !updateModeDeviceFound())
        m_needDeviceDialog->setFound(m_openOnCover, isWirelessPid(m_currentPid));
}

void MainWindow::stopOpenWait()
{
    if (m_openWaitTimerId != 0)
        killTimer(m_openWaitTimerId);
    m_openWaitTimerId = 0;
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
        m_pairing->showRunning();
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
