#pragma once
#include <QMainWindow>
#include <QSystemTrayIcon>

#include <memory>

class QAction;
class QMenu;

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
// its stacked widget, the page tabs and the configuration buttons. It answers a
// second start of the program and stops a restart helper left running by an
// earlier instance.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    int currentConfiguration() const { return m_currentConfiguration; }
    bool isLoggedIn() const { return m_loggedIn; }

signals:
    void QuitTheApplication();
    void sig_WarningTypeOnMainWindow(int warningType);
    void sig_LoadFileAndeWriteIntoMouse(int configNumber);
    void sig_stopCode();
    void sig_ResetAllConfigFile();

public slots:
    // A later start of the program sent its application id: come to the
    // front and tell the user the program is already running.
    void slotMessageReceived(const QString& message);

    // OK of the warning that the device keeps coming and going: start the
    // restart helper, which starts the program again once this instance has
    // ended. The window goes on running.
    void slot_startWattingProcess();

    void showMainSettingPage();
    // Tab 0..4 selected (any other value: none), the cloud page's password
    // fields emptied unless it is the cloud tab, the bottom row set for it.
    void SetMenuButtonStyleSheet(int button);
    void setBottomButtonShowOrHide(int state);
    // Configuration n chosen by its button: shown as current, loaded into
    // the mouse.
    void setCurrentConfigure(int configureButton);
    // Stores n as the current configuration and selects its button (1..5;
    // any other n selects none).
    void showCurrentConfigButton(int configureButton);

    // OK of the reset warning: every configuration file back to the factory
    // one (by the device controller), the button functions forgotten.
    void slot_ResetMouseToOriginal();
    // While the macro page records: both covers shown (the top one
    // transparent or black), or both hidden.
    void slot_BanTopButtonClick(bool state, bool isTransparent);
    void slot_SetHeaderButtonEnabled(bool state);
    // The pairing page, both covers over the tabs and the bottom row.
    void slot_GoToMatchCodePage();
    // The pairing page ended its pairing: back to the support page.
    void slot_stopCode();

    // A single click on the tray icon brings the window forward.
    void on_activatedSysTrayIcon(QSystemTrayIcon::ActivationReason reason);
    void on_showMainAction();
    // Ends the process with code 0.
    void on_exitAppAction();

private slots:
    void on_MainSettingButton_clicked();
    void on_LightSettingButton_clicked();
    void on_MacroEditButton_clicked();
    void on_SupportButton_clicked();
    void on_CloudSyncButton_clicked();
    void on_ConfigureButton_1_clicked();
    void on_ConfigureButton_2_clicked();
    void on_ConfigureButton_3_clicked();
    void on_ConfigureButton_4_clicked();
    void on_ConfigureButton_5_clicked();
    void on_ResetToOriginalButton_clicked();
    void on_minimumButton_clicked();
    void on_quitButton_clicked();

private:
    void initText();
    void initTray();
    void leavePairingPage();
    void styleConfigureButtons(int selected);
    void bringToFront();

    std::unique_ptr<Ui::MainWindow> ui;
    QSystemTrayIcon* m_trayIcon = nullptr;
    QMenu* m_trayMenu = nullptr;
    QAction* m_showAction = nullptr;
    QAction* m_exitAction = nullptr;
    bool m_loggedIn = false;
    int m_currentConfiguration = 1;
};
