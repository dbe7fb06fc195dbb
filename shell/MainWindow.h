#pragma once
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

#include "NeedDeviceDialog.h"
#include "OperateToken.h"
#include "OverlayKeyboard.h"
#include "WinTypes.h"

// Marks a slot of the window that shows a dialog or an overlay over it. The
// window's test of its overlays opens every slot so marked (QMetaMethod::tag)
// over a focused page control: mark each new one.
#ifndef Q_MOC_RUN
#define QZR07_SHOWS_OVERLAY
#endif

class CheckDevice;
class ConfigurationSwitch;
class DCDataHandle;
class DrawDialog;
class FindProcess;
class FirmwareUpdateWatch;
class FirstUseWarmUp;
class PairingPageFlow;
class GoogleAnalyticsAdaptor;
class LastVersion;
class LoadMessageDialog;
class PageBindings;
class QAction;
class QMenu;
class QThread;
class QTimerEvent;
class StepQueue;
class SystemPointerSettings;
class SystemPointerSettingsLoader;
class UpdateMouseDialog;
class WarningDialog;

namespace Ui {
class MainWindow;
}

// What the row under the pages shows for a tab: the five configuration
// buttons, the reset button (support page) or the log-out button (cloud page).
struct BottomRow
{
    bool configureButtons;
    bool resetButton;
    bool quitUserButton;
};

// The row for tab 0..4; false for any other value, which changes nothing.
bool bottomRowForTab(int tab, BottomRow* row);

// The program's one window: the frameless 960 x 640 form with the six pages in
// its stacked widget, the page tabs, the configuration buttons and the header.
// It runs the device controller, the presence poller and the version request
// on threads of their own and wires every page and worker together.
//
// Its definitions are split by concern: MainWindow.cpp (form, navigation,
// tray, usage events), MainWindowDevice.cpp (worker threads, the rows
// between the controller and the window, the firmware update's window side
// with FirmwareUpdateWatch), MainWindowArrival.cpp (device arrival and loss,
// battery, pairing results) and
// MainWindowDialogs.cpp (the dialogs it opens, the version checks, the
// account state, the pointer and wheel settings, the restart helper). The
// pages' and dialogs' rows with the controller are in PageBindings.cpp.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    // The device thread starts and a mouse already plugged in begins to open
    // before the pages are built; prepareForPages (the process's fonts and
    // texts, say) runs in between, while the mouse opens.
    explicit MainWindow(QWidget* parent = nullptr,
                        const std::function<void()>& prepareForPages = {});
    ~MainWindow() override;

    // The configuration shown as current: the one the device controller
    // last reported (DCDataHandle::markedConfiguration; 0: the mouse holds
    // none of them); neither the window nor a page keeps a copy of it.
    int currentConfiguration() const;
    bool isLoggedIn() const { return m_loggedIn; }
    // The workers on their threads, for tests and tools that drive them
    // (a poll, a wait until the device thread is idle).
    DCDataHandle* deviceController() const { return m_dataHandle; }
    CheckDevice* presencePoller() const { return m_checkDevice; }
    // The firmware update dialog on show (null: none); there is at most one.
    UpdateMouseDialog* updateDialog() const;

    // Every end the user or the desktop asks for (the close without a tray,
    // the tray's Exit, the overlay's exit, SIGTERM, a session's end that
    // cannot be refused) asks this first: while a firmware update is asked
    // for or runs, the end waits until it is over (the busy notice says so,
    // again at each later request) and true is returned; the program then
    // ends by itself.
    bool exitWaitsForUpdate();
    // A firmware update is asked for or runs, on the controller's thread
    // while it runs (asked of the update's state, never of the controller).
    bool firmwareUpdateBusy() const;
    // The update's state told its end (once an update): the update's
    // dialog hears of it (an end that waited, FirmwareUpdateWatch).
    void firmwareUpdateEnded();
    // The session manager asks the program to save its data before the
    // session may end (a logout, or only a checkpoint). True: an update runs
    // and the end is to be refused (the program goes on). Where it cannot
    // be refused, the program ends once the update is over.
    bool refusesSessionEnd(bool allowsInteraction);

signals:
    void QuitTheApplication();
    void sig_WarningTypeOnMainWindow(int warningType);
    void sig_LoadFileAndeWriteIntoMouse(int configNumber);
    void sig_LoadOnlyMouseFileIntoMouse(int configNumber);
    void sig_LoadCurrentConfigImage(QString number);
    void sig_ChangeCurrentPageFile(int configNumber);
    void sig_CheckLastSoftwareVersion(QString versionType);
    void sig_UpdateFirmwareNow();
    void sig_UpdateFirmwareNow_Vortane();
    void sig_RemoveReloadWidget();
    void sig_RemoveWarningWidget();
    // The device controller's transfer has ended: its busy notice closes.
    // Relayed through the window, whose connection stands before the
    // notice is shown, so an end that comes right after the notice's
    // request still reaches the notice.
    void sig_CloseBusyNotice();
    void sig_ConstructAllThings();
    void sig_DissMissAllThings();
    void sig_ResetAllConfigFile();
    void sig_LoadSpecificConfigFileWithoutWriteIntoMouse(int configNumber);
    void sig_startCode();
    void sig_stopCode();
    void sig_OpenDevice(uint Pid, uint Vid);
    void sig_GetBatteryPower();
    void sig_GetDPIValue();
    void sig_CloseUpdateMouseDialog();
    void sig_UpdateButtonEnable();
    void sig_ShowWarningWidgetWithSpecifyMessage(int type, QString message);
    void sig_CloseKeySettingDialog();
    // An end was asked for while a firmware update runs: the busy notice
    // says that the program ends once the update is finished.
    void sig_ExitWaitsForUpdate();
    // The opened device is on show: the overlay is gone and page 0 carries
    // the mouse's values. For tools that wait for a ready window (the
    // screenshot of run.sh, the start-up benchmark).
    //
    // The device controller reports a successful open before it reads the
    // profile and pushes the stages, report rate, lighting and buttons to
    // the pages. So on the open result the window sends a queued signal to
    // the device thread, handled once that read has finished, and back:
    // its answer arrives after every page value of the open. It is emitted
    // then, if the stages came (a failed read leaves the page empty and
    // emits nothing).
    void sig_DevicePageShown();
    // A mouse has opened (the window has taken the device controller's
    // successful open result); its page values follow.
    void sig_DeviceOpened();
    // Hops to the device thread and back, connected before that thread
    // starts (MainWindowDevice.cpp).
    void sig_ConvertFormerFiles(QPrivateSignal);
    void sig_DeviceThreadBarrier(QPrivateSignal);
    void sig_DeviceThreadPassed(QPrivateSignal);

public slots:
    // ---- form and navigation (MainWindow.cpp)
    // A later start of the program sent its application id: come to the
    // front and tell the user the program is already running.
    void slotMessageReceived(const QString& message);
    void showMainSettingPage();
    // Tab 0..4 selected (any other value: none), the cloud page's password
    // fields emptied unless it is the cloud tab, the bottom row set for it.
    void SetMenuButtonStyleSheet(int button);
    void setBottomButtonShowOrHide(int state);
    // Configuration n chosen by its button: usage event, shown as current,
    // loaded into the mouse.
    void setCurrentConfigure(int configureButton);
    // The controller reported n as the current configuration: its button is
    // selected (1..5; any other n selects none).
    void showCurrentConfigButton(int configureButton);
    // setCurrentConfigure without the usage event.
    void setCurrentConfigButton(int configureButton);
    void slot_ShowCurrentConfigButton(int configureButton);
    // A cloud download replaced the configuration files: old-format files
    // converted (on the device thread), configuration n loaded.
    void slot_LoadConfigFileAfterDownloadSucced(int configureButton);
    // OK of the reset warning: every configuration file back to the factory
    // one (by the device controller), the button functions forgotten.
    void slot_ResetMouseToOriginal();
    // While the macro page records: both covers shown (the top one
    // transparent or black), or both hidden.
    void slot_BanTopButtonClick(bool state, bool isTransparent);
    void slot_SetHeaderButtonEnabled(bool state);
    // The pairing page, both covers over the tabs and the bottom row.
    void slot_GoToMatchCodePage();
    // The macro page's Delete: the question naming the macro; Delete
    // deletes it (MacroEditWidget::deleteMacro), Cancel and Escape keep it.
    QZR07_SHOWS_OVERLAY void slot_askToDeleteMacro(QString path, QString name);
    // The pairing page's way back (before its pairing starts): the pairing
    // stopped, back to the page the user came from.
    void slot_stopCode();
    // A single click on the tray icon brings the window forward.
    void on_activatedSysTrayIcon(QSystemTrayIcon::ActivationReason reason);
    void on_showMainAction();
    // Ends the process with code 0.
    void on_exitAppAction();
    // The device-needed overlay's exit button: ends the process with code 0.
    void slot_needDeviceDialogClienk();
    void slot_SendMessageToGA(QString category, QString action, QString label, QString viewScreen);
    void sendScreenView(const QString& title);
    void sendNavigationEvent(const QString& action, const QString& label);

    // ---- device events (MainWindowArrival.cpp)
    QZR07_SHOWS_OVERLAY void slot_WarningDeviceNotInsert(bool isfind, uint Pid, uint Vid);
    void slot_OpenDeviceResult(bool result, int mouseType, bool isWirelessState);
    void slot_BatteryPower(DWORD value);
    void slot_GetCurrentFirmVersion(int version);
    void slot_SetTalvoMouseBooltDescriptor(int mouseType);
    void slot_startCode(bool ok);
    void slot_finishCode(bool ok);
    void SetCurrentPid(USHORT currentPid);

    // ---- dialogs, versions, account, system settings (MainWindowDialogs.cpp)
    QZR07_SHOWS_OVERLAY void slot_showWarningDialog(int warningType);
    QZR07_SHOWS_OVERLAY void slot_showWarningDialogWithSpecifyMessage(int warningType,
                                                                      QString warningMessage);
    QZR07_SHOWS_OVERLAY void slot_ShowUpdateFirmwareWidget(bool isChangeable,
                                                           bool isLocalUpdateState, int mouseType,
                                                           bool isUpdateNow);
    QZR07_SHOWS_OVERLAY void slot_showKeySettingDialog(int changedButton, int buttonChangeType,
                                                       int buttonTrueValue, int modifyKeyValue);
    QZR07_SHOWS_OVERLAY void showDrawBorder();
    QZR07_SHOWS_OVERLAY void slot_showEditHeadImageDialog();
    void checkTokenIsExit();
    void slot_quitUser();
    void slot_SoftwareUpdateArrowsBySupprotWidget();
    void slot_LastSoftWareVersionRet(int rCode, QString rMsg, QString version, QString path,
                                     QString versionDate);
    void slot_LastFirmWareVersionRet(int rCode, QString rMsg, QString version, QString path);
    void slot_SetSysPointSpeed(int value);
    void slot_SetSysTrolleyValue(int value);
    // OK of the warning that the device keeps coming and going: start the
    // restart helper, which starts the program again once this instance has
    // ended. The window goes on running.
    void slot_startWattingProcess();

private slots:
    void on_MainSettingButton_clicked();
    void on_LightSettingButton_clicked();
    void on_MacroEditButton_clicked();
    void on_SupportButton_clicked();
    void on_CloudSyncButton_clicked();
    void on_ResetToOriginalButton_clicked();
    QZR07_SHOWS_OVERLAY void on_LoginButton_clicked();
    void on_QuitUserButton_clicked();
    void on_minimumButton_clicked();
    void on_quitButton_clicked();

protected:
    void timerEvent(QTimerEvent* event) override;
    // A close from outside (the desktop's close of the window, Alt+F4) is
    // the title bar's close.
    void closeEvent(QCloseEvent* event) override;
    // New overlays are watched, so that the window buttons stay above them.
    void childEvent(QChildEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- MainWindow.cpp
    void initText();
    void initNameLabel();
    void initTray();
    void initGoogleAnalytics();
    void leavePairingPage();
    void bringToFront();
    // The title bar's minimise and close buttons, moved onto a strip of
    // their own above every overlay of the window: whatever notice covers
    // the window, they stay reachable.
    void keepWindowButtonsOnTop();
    void watchOverlay(QObject* child);

    // ---- MainWindowDevice.cpp
    // What a found report leads to.
    enum class Arrival
    {
        None,
        UpdateDialog,  // update mode or a boot loader: the firmware update dialog
        FoundTooOften, // the found-report limit reached: warning 47, no open
        Opening        // the open was asked of the device thread
    };
    // Before the pages are built: the device controller and its thread with
    // every row from it, then the presence poller with its first poll, so
    // that a mouse already plugged in opens while the window is being built.
    void initMouseDataHandle();
    void connectDeviceToWindow();
    // Decides on a found report and asks for the open; touches no widget.
    Arrival answerArrival(uint pid, uint vid);
    // What the window shows of a found report.
    void showArrival(Arrival arrival);
    void connectPagesToDevice();
    void connectPageSignals();
    void initLastVersion();
    void initCheckDevice();
    // One more found report; true once the limit is reached (no more opens).
    bool checkIsInsertMoreThan6Times();
    void initNeedDeviceDialog();
    bool checkIsVortaneMouseEnter(USHORT pid);
    // A successful open on show, spread over turns of the event loop.
    void showOpenedMouse(int mouseType, bool isWirelessState);
    // The mouse's model on every page but the mouse settings page and the
    // macro page (a step of its own).
    void applyMouseTypeToOtherPages(int mouseType);
    void wiredMouseOnSupportPage(bool isWirelessState);
    void startTimeCount();
    void stopTimeCount();
    void compareFirmWareVersion();
    void needDeviceDialogShow();
    // The cover of a found mouse says what its open came to (m_openOnCover).
    void showOpenOnCover();
    void stopOpenWait();
    // The update dialog, if up, shows the mouse attached now: its note and
    // firmware version (MainWindowDialogs.cpp).
    void showMouseInUpdateDialog(int mouseType, bool foundInUpdateMode);
    // Raises the open dialogs over the device-needed cover, in the order
    // they opened: no notice that waits for an answer lies under it.
    void raiseDialogsOverCover();
    // Raises a dialog and then the dialogs stacked over it, so that they
    // stay over it.
    void raiseWithDialogsAbove(QDialog* dialog);
    // A child that is a shown dialog of those stacked over the cover (not
    // the cover or the loading cover themselves); null otherwise.
    QDialog* stackedDialog(QObject* child) const;
    void needDeviceDialogHide();
    // The device last found is a mouse in update mode or its boot loader.
    bool updateModeDeviceFound() const;
    // A pairing did not start or did not end: page 0, then warning 31, whose
    // Retry opens the pairing page again.
    void pairingFailed();
    // Quits the three worker threads and waits for them, bounded; every exit
    // path of the process runs it first. The workers are deleted on their
    // own threads as these end.
    void stopWorkerThreads();
    // After a successful open: sig_DevicePageShown once the open's page
    // values have all arrived.
    void announcePageWhenFilled();
    void connectDeviceThreadHops();

    // ---- MainWindowDialogs.cpp
    // Rows of the warning dialog's connections for a dialog of that type.
    void connectWarningDialog(WarningDialog* dialog, int warningType);
    // The desktop's pointer speed and wheel lines, created at first use.
    // The desktop's pointer settings: made off the window's thread at start
    // (startPointerSettings), the page shown them once they are ready.
    void startPointerSettings();
    SystemPointerSettings& pointerSettings();

    std::unique_ptr<Ui::MainWindow> ui;
    QWidget* m_windowButtons = nullptr;
    // The configuration buttons' row (ConfigurationSwitch.h) and the way
    // onto the pairing page and back (PairingPageFlow.h).
    ConfigurationSwitch* m_configurations = nullptr;
    PairingPageFlow* m_pairing = nullptr;
    DCDataHandle* m_dataHandle = nullptr;
    // The firmware update's window side, its state held past the
    // controller (FirmwareUpdateWatch.h).
    FirmwareUpdateWatch* m_updateWatch = nullptr;
    // The controller's page values on this thread and every page's rows
    // with the controller (PageBindings.h); made before the device thread
    // starts.
    PageBindings* m_pageBindings = nullptr;
    QThread* m_dataHandleThread = nullptr;
    LastVersion* m_lastVersion = nullptr;
    QThread* m_lastVersionThread = nullptr;
    int m_firmwareVersion = 0;
    bool m_loggedIn = false;
    CheckDevice* m_checkDevice = nullptr;
    QThread* m_checkDeviceThread = nullptr;
    OperateToken m_token;
    NeedDeviceDialog* m_needDeviceDialog = nullptr;
    QString m_softwarePath;
    int m_bootDescriptor = 0;
    USHORT m_currentPid = 0;
    // Hidden by the close button into the tray (not yet shown again).
    bool m_hiddenInTray = false;
    int m_deviceFoundCount = 0;
    FindProcess* m_findProcess = nullptr;
    LoadMessageDialog* m_loadingDialog = nullptr;
    bool m_userStartedCheck = false;
    int m_batteryTimerId = 0;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QMenu* m_trayMenu = nullptr;
    QAction* m_showAction = nullptr;
    QAction* m_exitAction = nullptr;
    GoogleAnalyticsAdaptor* m_analytics = nullptr;
    std::unique_ptr<SystemPointerSettingsLoader> m_pointerLoader;
    int m_updateDialogsOpen = 0; // firmware-update dialogs running (at most one)
    QPointer<UpdateMouseDialog> m_updateDialog;
    // The screen dialog while it runs: it closes when the mouse goes.
    QPointer<DrawDialog> m_drawDialog;
    // Runs while an open takes longer than a mouse that answers needs: the
    // cover then says that the mouse found does not respond.
    int m_openWaitTimerId = 0;
    // Since the open under way started (its wait timer's start).
    QElapsedTimer m_openStarted;
    // What the cover says of the mouse found: None while none is there (the
    // cover asks for one), Opening while its open waits, NotResponding once
    // it waited too long or ended without the mouse. The cover may be made
    // after the first open started, or even after it waited its second.
    NeedDeviceDialog::Found m_openOnCover = NeedDeviceDialog::Found::None;
    // Firmware update results on show, and whether the configuration
    // question came meanwhile (asked once they are closed).
    int m_firmwareResultsOpen = 0;
    // The question before an update is up (at most one is).
    bool m_updateQuestionOpen = false;
    bool m_questionAfterResult = false;
    // Device events (MainWindowDevice.cpp): the stages arrived since the
    // last successful open.
    bool m_stagesArrived = false;
    // What the window still has to show of an open, a part per turn; a
    // queued call to the window (a device report, a worker's answer) and
    // every page value from m_pageBindings run what is left first, so that
    // they meet the window as if the open had been shown at once.
    StepQueue* m_pageSteps = nullptr;
    // Every dialog and cover over the window owns the keyboard while it is
    // up (OverlayKeyboard.h).
    OverlayKeyboard m_overlayKeyboard{this};
    // What the window's widgets cost the first time, done while the first
    // mouse opens (FirstUseWarmUp.h); made once the pages are built.
    std::unique_ptr<FirstUseWarmUp> m_firstUse;
    bool m_openAsked = false;
};
