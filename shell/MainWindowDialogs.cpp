// The dialogs the window opens over itself, the software version check,
// the login state, the desktop pointer and wheel settings and the restart
// helper.
//
// Every dialog is a local object of the slot that opens it, a child overlay
// of the window run with exec. While it runs, queued signals still arrive and
// further dialogs open on top of it, in a deeper frame; so dialogs always end
// in the reverse order of their opening. A dialog that another object asks
// for (a page, a dialog, the device controller) is opened through a queued
// connection, so that its nested loop never runs inside that object's
// handler: what the loop deletes meanwhile (a finished network reply, a
// socket that disconnected) is never used again by a handler beneath it. Every connection into a dialog uses
// the dialog as its receiver, never a lambda holding its address, so that a
// close request arriving after the dialog has gone reaches nothing.
#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "AnalyticsEventNames.h"
#include "CloudSyncWidget.h"
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "DrawDialog.h"
#include "FirmwareUpdateWatch.h"
#include "EditHeadImageDialog.h"
#include "KeySettingDialog.h"
#include "LoadMessageDialog.h"
#include "LogHandler.h"
#include "MainSettingWidget.h"
#include "MouseModels.h"
#include "NeedDeviceDialog.h"
#include "NoLongerRemind.h"
#include "OutsideText.h"
#include "PageBindings.h"
#include "ProgramLog.h"
#include "RestartHelper.h"
#include "SoftwareVersionReply.h"
#include "SupportWidget.h"
#include "SystemPointerSettings.h"
#include "SystemPointerSettingsLoader.h"
#include "TranslateArray.h"
#include "UpdateMouseDialog.h"
#include "UserDialog.h"
#include "WarningDialog.h"
#include "WarningTable.h"
#include "WarningType.h"

#include <QCoreApplication>
#include <QDebug>
#include <QScopedValueRollback>
#include <utility>

namespace {
constexpr int kTokenMinimumLength = 11; // a shorter token means logged out
constexpr int kNickNameShownLength = 7;
constexpr int kLoginText = 212;
constexpr int kRegisterText = 213;
constexpr int kQuitUserText = 199;

// Shows the overlay over the window's client area and runs it.
int runOverlay(QDialog& dialog)
{
    dialog.show();
    dialog.move(0, 0);
    return dialog.exec();
}

// The nickname comes from the web service: shown in its own order.
QString shortenedNickName(const QString& storedNickName)
{
    const QString nickName = OutsideText::withoutBidiControls(storedNickName);
    if (nickName.size() <= kNickNameShownLength)
        return nickName;
    return nickName.left(kNickNameShownLength) + QStringLiteral("...");
}

bool tokenMeansLoggedIn(const QString& token)
{
    return token.size() >= kTokenMinimumLength;
}

// The download address is not written to the log, only whether one came.
QString addressLogText(const QString& path)
{
    return path.isEmpty() ? QStringLiteral("(no address)") : QStringLiteral("(address given)");
}

bool isBusyWarning(int type)
{
    return type == Warning::DownloadRunning || type == Warning::FirmwareTransferRunning ||
           type == Warning::Busy42;
}
} // namespace

// ------------------------------------------------------------------ warnings

void MainWindow::slot_showWarningDialog(int warningType)
{
    // The configuration question of the mouse back from its update waits
    // until the user has closed the update's result.
    if (warningType == Warning::NoMatchingConfiguration && m_firmwareResultsOpen > 0) {
        m_questionAfterResult = true;
        return;
    }
    // The program ends as soon as the update it waited for is over: its
    // result is not shown first.
    if (m_updateWatch && m_updateWatch->endWaits() && (warningType == Warning::FirmwareUpdateDone ||
                              warningType == Warning::FirmwareUpdateFailed))
        return;
    // One question before an update: a second click on Update while it is
    // up asks nothing more (a question left over would start a second
    // transfer after the first).
    const bool updateQuestion = warningType == Warning::UpdateFirmwareConfirm;
    if (updateQuestion && m_updateQuestionOpen)
        return;
    // A window hidden in the tray comes back for every warning.
    m_hiddenInTray = false;
    show();
    if (warningType == Warning::ReadOrWriteError)
        emit sig_RemoveReloadWidget(); // an older read/write warning gives way

    WarningDialog dialog(this);
    dialog.show();
    dialog.move(0, 0);
    dialog.SetPid(m_currentPid);
    dialog.SetDownloadAddress(m_softwarePath);
    dialog.SetMouseType(CurrentMouseType.load());
    connectWarningDialog(&dialog, warningType);
    if (isBusyWarning(warningType))
        dialog.setUpdatingType(warningType);
    else
        dialog.setWarningType(warningType);
    if (warningType == Warning::FirmwareTransferRunning && m_updateWatch &&
        m_updateWatch->endWaits())
        dialog.slot_NoteEndAfterUpdate();
    const bool firmwareResult = Warning::entry(warningType).staysWhenDeviceGoes;
    if (!firmwareResult) {
        const QScopedValueRollback<bool> asking(m_updateQuestionOpen,
                                                m_updateQuestionOpen || updateQuestion);
        // The mouse's loss takes a question away; where no cover says so
        // (its panel gives way to the update dialog), a notice does.
        bool mouseWent = false;
        if (Warning::isQuestion(Warning::entry(warningType)))
            connect(this, &MainWindow::sig_RemoveWarningWidget, &dialog,
                    [&mouseWent] { mouseWent = true; });
        dialog.exec();
        if (mouseWent && !m_needDeviceDialog->isPanelShown())
            emit sig_WarningTypeOnMainWindow(Warning::MouseGoneBeforeAnswer);
        return;
    }
    // Continue opens the mouse again, and that open asks the question
    // itself where it still applies.
    bool opensAgain = false;
    connect(&dialog, &WarningDialog::sig_OpenMouseAgain, this, [&opensAgain] { opensAgain = true; });
    ++m_firmwareResultsOpen;
    dialog.exec();
    if (--m_firmwareResultsOpen == 0 && std::exchange(m_questionAfterResult, false) && !opensAgain)
        slot_showWarningDialog(Warning::NoMatchingConfiguration);
}

void MainWindow::connectWarningDialog(WarningDialog* dialog, int warningType)
{
    connect(dialog, &WarningDialog::sig_QuitUser, this, &MainWindow::slot_quitUser);
    connect(dialog, &WarningDialog::sig_ResetMouseToOriginal, this,
            &MainWindow::slot_ResetMouseToOriginal);
    // A download's end closes its notices; a firmware transfer's notice and
    // an update's result stay until the transfer ends or the user closes them.
    if (warningType != Warning::FirmwareTransferRunning &&
        !Warning::entry(warningType).staysWhenDeviceGoes)
        connect(ui->SupportPage, &SupportWidget::sig_closeUpdateWidget, dialog, &QDialog::close);
    // The mouse going away closes the warnings about it; the result of a
    // firmware update, after which the mouse leaves and comes back, stays
    // until the user closes it.
    if (!Warning::entry(warningType).staysWhenDeviceGoes)
        connect(this, &MainWindow::sig_RemoveWarningWidget, dialog, &QDialog::close);
    if (warningType == Warning::DownloadRunning || warningType == Warning::FirmwareTransferRunning)
        connect(this, &MainWindow::sig_CloseBusyNotice, dialog, &QDialog::close);
    if (warningType == Warning::FirmwareTransferRunning)
        connect(this, &MainWindow::sig_ExitWaitsForUpdate, dialog,
                &WarningDialog::slot_NoteEndAfterUpdate);
    // Also once the wake-up link has turned it into warning 33.
    if (warningType == Warning::ReadOrWriteError)
        connect(this, &MainWindow::sig_RemoveReloadWidget, dialog, &QDialog::close);
    if (m_dataHandle)
        PageBindings::bindWarningDialog(dialog, m_dataHandle);
    connect(dialog, &WarningDialog::sig_StarToDownloadFile, ui->CloudSyncPage,
            &CloudSyncWidget::slot_startToDownLoadFiles);
    connect(dialog, &WarningDialog::sig_DownloadAndUpdateFirmwareNow, ui->SupportPage,
            &SupportWidget::slot_StartUpdateFirmWare);
    if (warningType == Warning::DownloadRunning)
        connect(dialog, &WarningDialog::sig_CancelBusyWork, ui->SupportPage,
                &SupportWidget::slot_CancelFirmwareDownload);
    connect(dialog, &WarningDialog::sig_UpdateFirmwareNow, this,
            &MainWindow::sig_UpdateFirmwareNow);
    connect(dialog, &WarningDialog::sig_UpdateFirmwareNow_Vortane, this,
            &MainWindow::sig_UpdateFirmwareNow_Vortane);
    connect(dialog, &WarningDialog::sig_ConfigRevcover, this, [this] { setCurrentConfigure(1); });
    connect(dialog, &WarningDialog::sig_GoToMatchCodePage, this,
            &MainWindow::slot_GoToMatchCodePage);
    connect(dialog, &WarningDialog::sig_GoToSupportWidget, this,
            &MainWindow::on_SupportButton_clicked);
    connect(dialog, &WarningDialog::sig_ShowUpdateWidget, this,
            &MainWindow::slot_ShowUpdateFirmwareWidget, Qt::QueuedConnection);
    connect(dialog, &WarningDialog::sig_UpdateButtonEnable, this,
            &MainWindow::sig_UpdateButtonEnable);
    connect(dialog, &WarningDialog::sig_exitSoftware, this, &MainWindow::on_exitAppAction);
    connect(dialog, &WarningDialog::sig_RestartSoftware, this,
            &MainWindow::slot_startWattingProcess);
    connect(dialog, &WarningDialog::sig_SendUIEventMessageToGA, this,
            &MainWindow::slot_SendMessageToGA);
}

void MainWindow::slot_showWarningDialogWithSpecifyMessage(int warningType, QString warningMessage)
{
    WarningDialog dialog(this);
    dialog.show();
    dialog.move(0, 0);
    dialog.setWarningMessage(warningType, warningMessage);
    dialog.exec();
}

void MainWindow::slot_askToDeleteMacro(QString path, QString name)
{
    WarningDialog dialog(this);
    dialog.show();
    dialog.move(0, 0);
    connectWarningDialog(&dialog, Warning::MacroDeleteConfirm);
    dialog.setWarningType(Warning::MacroDeleteConfirm, name);
    if (dialog.exec() == QDialog::Accepted)
        ui->MacroEditPage->deleteMacro(path);
}

// ------------------------------------------------------------ other dialogs

void MainWindow::slot_ShowUpdateFirmwareWidget(bool isChangeable, bool isLocalUpdateState,
                                               int mouseType, bool isUpdateNow)
{
    qCDebug(programLog) << "slot_ShowUpdateFirmwareWidget";
    // At most one update dialog: a mouse found in update mode while one is
    // up (or a second request) is shown in it, and one confirmation reaches
    // one dialog, so it starts one transfer.
    if (m_updateDialog) {
        // A firmware just downloaded (the cloud folder) is the one the user
        // asked for: an idle dialog flashes it, not the local folder's file
        // it was opened with. The other requests ask for the local folder by
        // default and leave the dialog's choice alone.
        if (!isLocalUpdateState && !m_updateDialog->isUpdateRunning())
            m_updateDialog->setUpdateState(m_updateDialog->isChangeable(), false);
        showMouseInUpdateDialog(mouseType, isUpdateNow);
        raiseWithDialogsAbove(m_updateDialog);
        return;
    }
    // The device-needed overlay keeps its dark cover; only its panel would
    // show through.
    if (m_needDeviceDialog)
        m_needDeviceDialog->SetWarningWidgetHidden(true);
    ++m_updateDialogsOpen;

    UpdateMouseDialog dialog(this);
    m_updateDialog = &dialog;
    dialog.show();
    dialog.move(0, 0);
    dialog.setUpdateState(isChangeable, isLocalUpdateState);
    connect(this, &MainWindow::sig_UpdateFirmwareNow, &dialog,
            &UpdateMouseDialog::slot_UpdateFirmware);
    connect(this, &MainWindow::sig_UpdateFirmwareNow_Vortane, &dialog,
            &UpdateMouseDialog::slot_runUpdateExe);
    connect(&dialog, &UpdateMouseDialog::sig_ShowWarningDialog, this,
            &MainWindow::slot_showWarningDialog, Qt::QueuedConnection);
    connect(&dialog, &UpdateMouseDialog::sig_ShowWarningDialogWithMessage, this,
            &MainWindow::slot_showWarningDialogWithSpecifyMessage, Qt::QueuedConnection);
    if (m_dataHandle)
        PageBindings::bindUpdateMouseDialog(&dialog, m_dataHandle);
    // Asked of the update's state as long as the controller's thread runs
    // (an exit stops it and drops the pointer).
    dialog.setTransferRunningCheck([this] { return firmwareUpdateBusy(); });
    connect(this, &MainWindow::sig_UpdateButtonEnable, &dialog,
            &UpdateMouseDialog::slot_UpdateButtonEnable);
    connect(this, &MainWindow::sig_CloseUpdateMouseDialog, &dialog, &QDialog::close);
    connect(&dialog, &UpdateMouseDialog::sig_SendUIEventMessageToGA, this,
            &MainWindow::slot_SendMessageToGA);
    if (mouseType == 0) {
        // No model given (the repair link, a boot loader that did not name
        // its mouse): the only model the dialog offers is the one to update.
        dialog.chooseOnlyOfferedModel();
    }
    showMouseInUpdateDialog(mouseType, isUpdateNow);
    // The maker's updater of another family starts at once; a mouse this
    // program flashes is offered, and flashed only on the user's Update.
    if (mouseType != 0 && isUpdateNow && !isTalvoMouse(mouseType))
        dialog.slot_runUpdateExe();
    dialog.exec();
    m_updateDialog = nullptr;

    // The panel comes back, saying that the mouse is in update mode where
    // it still is.
    if (--m_updateDialogsOpen == 0 && m_needDeviceDialog) {
        m_needDeviceDialog->setUpdateModeFound(updateModeDeviceFound());
        m_needDeviceDialog->SetWarningWidgetHidden(false);
    }
}

UpdateMouseDialog* MainWindow::updateDialog() const
{
    return m_updateDialog.data();
}

void MainWindow::showMouseInUpdateDialog(int mouseType, bool foundInUpdateMode)
{
    UpdateMouseDialog* const dialog = m_updateDialog;
    if (!dialog)
        return;
    // A found update mode or boot loader is always a mouse in update mode;
    // a mouse open in its normal mode is the connected one.
    const bool inUpdateMode = foundInUpdateMode || updateModeDeviceFound();
    const bool connected = m_firmwareVersion != 0;
    dialog->setMouseState(inUpdateMode ? UpdateMouseDialog::MouseState::InUpdateMode
                          : connected  ? UpdateMouseDialog::MouseState::Connected
                                       : UpdateMouseDialog::mouseStateFor(mouseType, false));
    if (mouseType != 0 && !dialog->isUpdateRunning()) {
        dialog->setUpdateState(false, dialog->isLocalUpdateState());
        dialog->changeMouseType(mouseType);
    }
    if (connected && !inUpdateMode)
        dialog->setVersion(QString::number(m_firmwareVersion));
    else
        dialog->setVersionUnread();
}

void MainWindow::slot_showKeySettingDialog(int changedButton, int buttonChangeType,
                                           int buttonTrueValue, int modifyKeyValue)
{
    KeySettingDialog dialog(this);
    dialog.show();
    dialog.move(0, 0);
    dialog.setMouseType(CurrentMouseType.load());
    dialog.setChangedButton(changedButton);
    dialog.setTrueMouseValue(buttonChangeType, buttonTrueValue, modifyKeyValue);
    // The mouse went away: nothing left to assign.
    connect(this, &MainWindow::sig_CloseKeySettingDialog, &dialog, &QDialog::close);
    if (m_dataHandle)
        PageBindings::bindKeySettingDialog(&dialog, m_dataHandle);
    connect(&dialog, &KeySettingDialog::sig_ShowWarningDialog, this,
            &MainWindow::slot_showWarningDialog, Qt::QueuedConnection);
    connect(&dialog, &KeySettingDialog::sig_SendEventMessageToGA, this,
            &MainWindow::slot_SendMessageToGA);
    dialog.exec();
}

void MainWindow::showDrawBorder()
{
    // Its picture is saved as the current configuration's: while the mouse
    // holds none of them, the question which comes first.
    if (currentConfiguration() < 1) {
        slot_showWarningDialog(Warning::NoMatchingConfiguration);
        return;
    }
    DrawDialog dialog(this);
    m_drawDialog = &dialog;
    if (m_dataHandle)
        dialog.setOLEDScreenLightIntensity(m_dataHandle->getOLEDScreenLightIntensity());
    dialog.show();
    dialog.move(0, 0);
    dialog.setMouseParameter(CurrentMouseType.load(), m_firmwareVersion, currentConfiguration());
    if (m_dataHandle)
        PageBindings::bindDrawDialog(&dialog, m_dataHandle);
    connect(&dialog, &DrawDialog::sig_WarningTypeOnMainWindow, this,
            &MainWindow::sig_WarningTypeOnMainWindow);
    connect(&dialog, &DrawDialog::sig_SendEventMessageToGA, this,
            &MainWindow::slot_SendMessageToGA);
    dialog.exec();
}

void MainWindow::on_LoginButton_clicked()
{
    sendNavigationEvent(translatedText(kLoginText) + QStringLiteral("/") +
                            translatedText(kRegisterText) + GA_BUTTON,
                        GA_PAGE_USER);
    UserDialog dialog(this);
    connect(&dialog, &UserDialog::loginSucced, this, &MainWindow::checkTokenIsExit);
    connect(&dialog, &UserDialog::sig_ShowWarningDialog, this, &MainWindow::slot_showWarningDialog,
            Qt::QueuedConnection);
    connect(&dialog, &UserDialog::sig_SendUIEventMessageToGA, this,
            &MainWindow::slot_SendMessageToGA);
    runOverlay(dialog);
}

void MainWindow::slot_showEditHeadImageDialog()
{
    EditHeadImageDialog dialog(this);
    runOverlay(dialog);
}

// ------------------------------------------------------------------- account

void MainWindow::checkTokenIsExit()
{
    if (!tokenMeansLoggedIn(m_token.GetToken()))
        return;
    logInfo(QStringLiteral("TokenIsExit"));
    const QString nickName = shortenedNickName(m_token.GetNickName());
    ui->NameLabel->setText(nickName);
    ui->NameLabel->setToolTip(m_token.GetNickName());
    m_loggedIn = true;
    ui->LoginButton->hide();
    ui->NameLabel->show();
    ui->CloudSyncPage->setUserNameLineEdit(nickName);
    ui->CloudSyncPage->refreshDownloadButton();
}

void MainWindow::on_QuitUserButton_clicked()
{
    sendNavigationEvent(translatedText(kQuitUserText) + GA_BUTTON, GA_PAGE_USER);
    slot_showWarningDialog(Warning::LogoutConfirm);
}

void MainWindow::slot_quitUser()
{
    ui->LoginButton->show();
    ui->NameLabel->hide();
    m_loggedIn = false;
    // The account and everything else system.ini holds go with the file;
    // every reader of it (the requests' token) reads "NULL" from now on.
    m_token.RemoveSystemSettings();
    ui->CloudSyncPage->clearPasswordEdits();
    showMainSettingPage();
}

// ------------------------------------------------------------------ versions

void MainWindow::slot_SoftwareUpdateArrowsBySupprotWidget()
{
    emit sig_CheckLastSoftwareVersion(kSoftwareVersionType);
    m_userStartedCheck = true;
}

void MainWindow::slot_LastSoftWareVersionRet(int rCode, QString rMsg, QString version, QString path,
                                             QString)
{
    const QString prefix = QStringLiteral("Software slot_LastVersionRet ");
    const QString applicationVersion = QCoreApplication::applicationVersion();
    logInfo(prefix + QString::number(rCode));
    logInfo(prefix + rMsg);
    logInfo(prefix + version);
    logInfo(prefix + addressLogText(path));
    logInfo(prefix + applicationVersion);
    ui->SupportPage->setCheckSoftwareUpdateButtonEnabled(true);

    // The reminder file is read only for a check the user did not ask for.
    const int notRemind = m_userStartedCheck || rCode != 0 ? 0 : readNotRemind();
    const SoftwareVersionDecision decision = decideSoftwareVersionReply(
        rCode, version, applicationVersion, m_userStartedCheck, notRemind);
    if (decision.storesPath)
        m_softwarePath = path;
    if (decision.warning == SoftwareVersionDecision::kNoWarning)
        return;
    if (decision.withServiceMessage)
        emit sig_ShowWarningWidgetWithSpecifyMessage(decision.warning, rMsg);
    else
        emit sig_WarningTypeOnMainWindow(decision.warning);
}

void MainWindow::slot_LastFirmWareVersionRet(int rCode, QString rMsg, QString version, QString path)
{
    const QString prefix = QStringLiteral("FirmWare slot_LastVersionRet ");
    logInfo(prefix + QString::number(rCode));
    logInfo(prefix + rMsg);
    logInfo(prefix + version);
    logInfo(prefix + addressLogText(path));
    bool isNumber = false;
    const int offered = version.toInt(&isNumber);
    if (rCode == 0 && isNumber && offered > m_firmwareVersion)
        emit sig_WarningTypeOnMainWindow(Warning::FirmwareReply);
}

// ---------------------------------------------------- pointer speed and wheel

void MainWindow::startPointerSettings()
{
    m_pointerLoader = std::make_unique<SystemPointerSettingsLoader>();
    // The page shows the desktop's values, and what of them the desktop lets
    // the program change.
    connect(m_pointerLoader.get(), &SystemPointerSettingsLoader::ready, this,
            [this] { ui->MainSettingPage->initSystemMouseSettings(&pointerSettings()); });
}

SystemPointerSettings& MainWindow::pointerSettings()
{
    return m_pointerLoader->settings();
}

// The loading cover turns only for a change that reached the desktop: one
// the program only keeps has nothing to wait for.
void MainWindow::slot_SetSysPointSpeed(int value)
{
    if (pointerSettings().setPointerSpeed(value))
        m_loadingDialog->showBriefly();
}

void MainWindow::slot_SetSysTrolleyValue(int value)
{
    if (pointerSettings().setWheelScrollLines(value))
        m_loadingDialog->showBriefly();
}

// ------------------------------------------------------------ restart helper

void MainWindow::slot_startWattingProcess()
{
    if (m_needDeviceDialog)
        m_needDeviceDialog->SetDialogHidden(false);
    // A missing helper gives no message; the launcher logs why.
    RestartHelper::start();
}
