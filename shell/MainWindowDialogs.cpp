// The dialogs the window opens over itself, the software version check,
// the login state, the desktop pointer and wheel settings and the restart
// helper.
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "RestartHelper.h"
#include "SystemPointerSettings.h"

void MainWindow::slot_showWarningDialog(int) {}

void MainWindow::slot_showWarningDialogWithSpecifyMessage(int, QString) {}

void MainWindow::slot_ShowUpdateFirmwareWidget(bool, bool, int, bool) {}

void MainWindow::slot_showKeySettingDialog(int, int, int, int) {}

void MainWindow::showDrawBorder() {}

void MainWindow::slot_showEditHeadImageDialog() {}

void MainWindow::on_LoginButton_clicked() {}

void MainWindow::on_QuitUserButton_clicked() {}

void MainWindow::checkTokenIsExit() {}

void MainWindow::slot_quitUser() {}

void MainWindow::slot_SoftwareUpdateArrowsBySupprotWidget() {}

void MainWindow::slot_LastSoftWareVersionRet(int, QString, QString, QString, QString) {}

void MainWindow::slot_LastFirmWareVersionRet(int, QString, QString, QString) {}

void MainWindow::slot_SetSysPointSpeed(int) {}

void MainWindow::slot_SetSysTrolleyValue(int) {}

void MainWindow::slot_startWattingProcess()
{
    // A missing helper gives no message; the launcher logs why.
    RestartHelper::start();
}
