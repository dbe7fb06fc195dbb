// The window's worker threads, the connections between the pages and the
// workers, and what the window does when a device comes, goes or reports.
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "CheckDevice.h"
#include "DCDataHandle.h"
#include "LastVersion.h"
#include "NeedDeviceDialog.h"

#include <QThread>
#include <QTimerEvent>

void MainWindow::initMouseDataHandle() {}

void MainWindow::connectPageSignals() {}

void MainWindow::initLastVersion() {}

void MainWindow::initCheckDevice() {}

void MainWindow::initNeedDeviceDialog() {}

void MainWindow::stopWorkerThreads() {}

void MainWindow::slot_WarningDeviceNotInsert(bool, uint, uint) {}

bool MainWindow::checkIsVortaneMouseEnter(USHORT)
{
    return false;
}

void MainWindow::slot_OpenDeviceResult(bool, int, bool) {}

void MainWindow::applyMouseTypeToPages(int) {}

void MainWindow::wiredMouseOnSupportPage(bool) {}

void MainWindow::startTimeCount() {}

void MainWindow::stopTimeCount() {}

void MainWindow::timerEvent(QTimerEvent* event)
{
    QMainWindow::timerEvent(event);
}

void MainWindow::slot_BatteryPower(DWORD) {}

void MainWindow::slot_GetCurrentFirmVersion(int) {}

void MainWindow::compareFirmWareVersion() {}

void MainWindow::slot_SetTalvoMouseBooltDescriptor(int) {}

void MainWindow::needDeviceDialogShow() {}

void MainWindow::needDeviceDialogHide() {}

void MainWindow::slot_startCode(bool) {}

void MainWindow::slot_finishCode(bool) {}

void MainWindow::SetCurrentPid(USHORT currentPid)
{
    m_currentPid = currentPid;
}

bool MainWindow::checkIsInsertMoreThan6Times()
{
    return false;
}

void MainWindow::slot_LoadConfigFileAfterDownloadSucced(int configureButton)
{
    setCurrentConfigButton(configureButton);
}
