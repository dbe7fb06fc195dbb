#include "MainWindow.h"
#include "ui_MainWindow.h"

#include "AddressPolicy.h"
#include "AnalyticsEventNames.h"
#include "FindProcess.h"
#include "FirstUseWarmUp.h"
#include "GoogleAnalyticsAdaptor.h"
#include "LoadMessageDialog.h"
#include "LogHandler.h"
#include "ProcessExit.h"
#include "ProgramLog.h"
#include "RestartHelper.h"
#include "ServiceAddresses.h"
#include "StepQueue.h"
#include "StyleSheetChange.h"
#include "SystemPointerSettingsLoader.h"
#include "SystemTrayPresence.h"
#include "TextFit.h"
#include "TranslateArray.h"
#include "WarningType.h"

#include "CloudSyncWidget.h"
#include "ConfigurationSwitch.h"
#include "DCDataHandle.h"
#include "CodeWidget.h"
#include "LightSettingWidget.h"
#include "LightingRules.h"
#include "MacroEditWidget.h"
#include "MainSettingWidget.h"
#include "PageStack.h"
#include "PairingPageFlow.h"
#include "SupportWidget.h"

#include <QAction>
#include <QChildEvent>
#include <QCloseEvent>
#include <QDebug>
#include <QMenu>

#include <utility>

namespace {
constexpr int kSupportPage = 3;
constexpr int kCloudTab = 4;
constexpr int kAnalyticsSendIntervalMs = 5000;
constexpr int kLastMouseType = 19;
const QString kNavigationView = QStringLiteral("Navigation");

// The pictures of a tab by its place in the row (left, centre, right).
QString tabStyle(const QString& picture, bool selected)
{
    const QString base = QStringLiteral(":/picture/picture/") + picture;
    const QString common =
        QStringLiteral("font:bold 23px;line-height:23px;text-align:center;border:none;");
    // A disabled tab (while a macro event is edited) shows it: grey text,
    // no hover.
    const QString disabled =
        QStringLiteral("QPushButton:disabled{border-image:url(%1.png);color:#616161;}").arg(base);
    if (selected)
        return QStringLiteral("QPushButton{border-image:url(%1_s.png);color:white;%2}"
                              "QPushButton:disabled{color:#616161;}")
            .arg(base, common);
    return QStringLiteral("QPushButton{border-image:url(%1.png);color:#00D862;%2}"
                          "QPushButton:hover{border-image:url(%1_hl.png);color:white;}%3")
        .arg(base, common, disabled);
}
} // namespace

bool bottomRowForTab(int tab, BottomRow* row)
{
    static const BottomRow rows[] = {
        {true, false, false},  // main settings
        {true, false, false},  // lighting
        {false, false, false}, // macros
        {false, true, false},  // support
        {false, false, true},  // cloud
    };
    if (tab < 0 || tab >= int(std::size(rows)))
        return false;
    *row = rows[tab];
    return true;
}

MainWindow::MainWindow(QWidget* parent, const std::function<void()>& prepareForPages)
    : QMainWindow(parent), ui(new Ui::MainWindow)
{
    // Frameless from the start: a change of the flags later would create
    // the native window again and style every widget once more.
    setWindowFlags(Qt::FramelessWindowHint);
    // Held until the pages are built (the end of the constructor); see
    // initMouseDataHandle for the order it keeps.
    m_pageSteps = new StepQueue(this);
    m_pageSteps->hold();
    m_findProcess = new FindProcess(this);
    // The device side first: a mouse already plugged in opens while the
    // pages below are built.
    initMouseDataHandle();
    initCheckDevice();
    if (prepareForPages)
        prepareForPages();
    ui->setupUi(this);
    m_configurations = new ConfigurationSwitch({ui->ConfigureButton_1, ui->ConfigureButton_2,
                                                ui->ConfigureButton_3, ui->ConfigureButton_4,
                                                ui->ConfigureButton_5},
                                               this);
    connect(m_configurations, &ConfigurationSwitch::chosen, this, &MainWindow::setCurrentConfigure);
    m_pairing = new PairingPageFlow(ui->stackedWidget, ui->HideTopButtonWidget,
                                    ui->HideBottomButtonWidget, ui->CodePage, this);
    // The form makes its pages inside the stack (see PageStack); the
    // support page is the one under the device-needed overlay.
    ui->stackedWidget->stackChildPages();
    ui->stackedWidget->setCurrentIndex(kSupportPage);
    setObjectName(QStringLiteral("MainWindow"));
    initGoogleAnalytics();
    setWindowTitle(QStringLiteral("IronmantisQZR07Driver"));
    initTray();
    m_loadingDialog = new LoadMessageDialog(this);
    m_loadingDialog->move(0, 0);
    m_loadingDialog->slot_StopLoadingDialog();
    connectPagesToDevice();
    setWindowIcon(QIcon(QStringLiteral(":/icon/picture/48-icon.png")));
    setFixedSize(960, 640);

    if (m_pairing->isShown())
        leavePairingPage();
    for (QPushButton* b : {ui->ConfigureButton_1, ui->ConfigureButton_2, ui->ConfigureButton_3,
                           ui->ConfigureButton_4, ui->ConfigureButton_5})
        b->show();
    ui->QuitUserButton->hide();
    ui->ResetToOriginalButton->hide();

    startPointerSettings();
    connectPageSignals();
    initLastVersion();
    initNameLabel();
    initNeedDeviceDialog();

    connect(ui->MacroEditPage, &MacroEditWidget::sig_BanClickTopButton, this,
            &MainWindow::slot_BanTopButtonClick);
    ui->HideTopButtonWidget->hide();
    ui->HideBottomButtonWidget->hide();
    ui->HideTopButtonWidget->setStyleSheet(QStringLiteral("background-color:black;"));
    ui->quitButton->setStyleSheet(QStringLiteral(
        "QPushButton{border-image:url(:/picture/picture/top_btn_close.png);}"
        "QPushButton:hover{border-image:url(:/picture/picture/top_btn_close_hl.png);}"));
    ui->minimumButton->setStyleSheet(
        QStringLiteral("QPushButton{border-image:url(:/picture/picture/top_btn_narrow.png);}"));
    SetMenuButtonStyleSheet(-1);
    m_configurations->mark(0);
    keepWindowButtonsOnTop();
    initText();
    // The helper an earlier instance started has done its work (or waits in
    // vain): only the one recorded by the program is stopped.
    RestartHelper::stopStarted();
    checkTokenIsExit();
    // The page an open shows and the rows around it are painted ahead; the
    // other pages' texts only measured.
    // The lighting page's zone captions come with the mouse's model.
    QStringList wheelCaptions, logoCaptions;
    for (int type = 0; type <= kLastMouseType; ++type) {
        const ZoneCaptions captions = zoneCaptionsFor(type);
        wheelCaptions << captions.wheel;
        logoCaptions << captions.logo;
    }
    const QList<FirstUseWarmUp::LaterTexts> modelTexts{
        {ui->LightSettingPage->findChild<QWidget*>(QStringLiteral("WheelLightButton")),
         wheelCaptions},
        {ui->LightSettingPage->findChild<QWidget*>(QStringLiteral("LogoLightButton")),
         logoCaptions}};
    m_firstUse = std::make_unique<FirstUseWarmUp>(
        this, QList<QWidget*>{ui->centralWidget, ui->MainSettingPage, m_loadingDialog},
        QList<QWidget*>{ui->stackedWidget}, modelTexts);
    m_firstUse->loadFontFaces();
    if (m_openAsked)
        m_firstUse->queueOnce(m_pageSteps);
    // The pages are built: what the device side reported meanwhile (the
    // first poll's arrival) takes its turn from the event loop on.
    m_pageSteps->release();
}

MainWindow::~MainWindow()
{
    setProcessExitPreparation({});
    stopWorkerThreads();
    delete m_analytics;
}

void MainWindow::initTray()
{
    m_trayIcon = new QSystemTrayIcon(this);
    m_trayIcon->setIcon(QIcon(QStringLiteral(":/icon/picture/128-128.png")));
    m_trayIcon->setToolTip(QStringLiteral("IronmantisQZR07Driver"));
    connect(m_trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::on_activatedSysTrayIcon);
    m_showAction = new QAction(translatedText(297), this);
    connect(m_showAction, &QAction::triggered, this, &MainWindow::on_showMainAction);
    m_exitAction = new QAction(translatedText(298), this);
    connect(m_exitAction, &QAction::triggered, this, &MainWindow::on_exitAppAction);
    m_trayMenu = new QMenu(this);
    m_trayMenu->addAction(m_showAction);
    m_trayMenu->addSeparator();
    m_trayMenu->addAction(m_exitAction);
    m_trayIcon->setContextMenu(m_trayMenu);
    // Where the desktop has no tray there is no icon (and closing the
    // window ends the program).
    if (systemTrayAvailable())
        m_trayIcon->show();
}

void MainWindow::initNameLabel()
{
    // Once logged in the nickname takes the place of Log in: white on the
    // black header like it, its end where the button's end is.
    QLabel* const name = ui->NameLabel;
    name->setStyleSheet(QStringLiteral("QLabel{color:white;background:transparent;}"));
    name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const int loginRight = ui->LoginButton->geometry().right();
    name->setContentsMargins(0, 0, qMax(0, name->geometry().right() - loginRight), 0);
    name->hide();
}

void MainWindow::initText()
{
    setElidedButtonText(ui->LoginButton, translatedText(212), 1.0);
    // The tabs' pictures fill their whole width: their texts may take the
    // share of most buttons.
    setElidedButtonText(ui->MainSettingButton, translatedText(189), 1.0);
    setElidedButtonText(ui->LightSettingButton, translatedText(190), 1.0);
    setElidedButtonText(ui->MacroEditButton, translatedText(191), 1.0);
    setElidedButtonText(ui->SupportButton, translatedText(192), 1.0);
    setElidedButtonText(ui->CloudSyncButton, translatedText(97), 1.0);
    shareFittedSize({ui->MainSettingButton, ui->LightSettingButton, ui->MacroEditButton,
                     ui->SupportButton, ui->CloudSyncButton});
    QPushButton* const configure[] = {ui->ConfigureButton_1, ui->ConfigureButton_2,
                                      ui->ConfigureButton_3, ui->ConfigureButton_4,
                                      ui->ConfigureButton_5};
    QStringList configurations;
    for (int i = 0; i < 5; ++i)
        configurations << translatedText(193 + i);
    // The number is what tells the five apart: it is never cut.
    for (int i = 0; i < 5; ++i)
        setElidedButtonText(configure[i], configurations.at(i), 0.8,
                            distinguishingPart(configurations.at(i), configurations));
    shareFittedSize({ui->ConfigureButton_1, ui->ConfigureButton_2, ui->ConfigureButton_3,
                     ui->ConfigureButton_4, ui->ConfigureButton_5});
    setElidedButtonText(ui->QuitUserButton, translatedText(199), 1.0);
    setElidedButtonText(ui->ResetToOriginalButton, translatedText(198), 1.0);
}

void MainWindow::leavePairingPage()
{
    emit sig_stopCode();
    m_pairing->leaveFor(kSupportPage);
    ui->ResetToOriginalButton->show();
}

void MainWindow::SetMenuButtonStyleSheet(int button)
{
    struct Tab
    {
        QPushButton* button;
        const char* picture;
    };
    const Tab tabs[] = {{ui->MainSettingButton, "tab_btn_left"},
                        {ui->LightSettingButton, "tab_btn_centre"},
                        {ui->MacroEditButton, "tab_btn_centre"},
                        {ui->SupportButton, "tab_btn_centre"},
                        {ui->CloudSyncButton, "tab_btn_right"}};
    for (int i = 0; i < int(std::size(tabs)); ++i)
        setStyleSheetWhenChanged(tabs[i].button,
                                 tabStyle(QLatin1String(tabs[i].picture), i == button));
    if (button != kCloudTab)
        ui->CloudSyncPage->clearPasswordEdits();
    setBottomButtonShowOrHide(button);
}

void MainWindow::setBottomButtonShowOrHide(int state)
{
    if (m_pairing->isShown())
        leavePairingPage();
    BottomRow row{};
    if (!bottomRowForTab(state, &row))
        return;
    for (QPushButton* b : {ui->ConfigureButton_1, ui->ConfigureButton_2, ui->ConfigureButton_3,
                           ui->ConfigureButton_4, ui->ConfigureButton_5})
        b->setVisible(row.configureButtons);
    ui->ResetToOriginalButton->setVisible(row.resetButton);
    ui->QuitUserButton->setVisible(row.quitUserButton);
}

void MainWindow::showMainSettingPage()
{
    SetMenuButtonStyleSheet(0);
    ui->stackedWidget->setCurrentIndex(0);
    ui->HideTopButtonWidget->hide();
    ui->HideBottomButtonWidget->hide();
    setStyleSheetWhenChanged(ui->HideTopButtonWidget, QStringLiteral("background-color:black;"));
}

void MainWindow::on_MainSettingButton_clicked()
{
    sendScreenView(translatedText(189));
    showMainSettingPage();
}

void MainWindow::on_LightSettingButton_clicked()
{
    sendScreenView(translatedText(190));
    SetMenuButtonStyleSheet(1);
    ui->stackedWidget->setCurrentIndex(1);
}

void MainWindow::on_MacroEditButton_clicked()
{
    sendScreenView(translatedText(191));
    SetMenuButtonStyleSheet(2);
    ui->stackedWidget->setCurrentIndex(2);
    ui->MacroEditPage->slot_reLoadMacroNamelist();
}

void MainWindow::on_SupportButton_clicked()
{
    sendScreenView(translatedText(192));
    SetMenuButtonStyleSheet(3);
    ui->stackedWidget->setCurrentIndex(3);
}

void MainWindow::on_CloudSyncButton_clicked()
{
    if (!m_loggedIn) {
        // A login needs the web service: without its address the page says
        // so rather than asking for a login that cannot succeed.
        const bool serviceSetUp = isAllowedOnlineAddress(ServiceAddresses::webService());
        emit sig_WarningTypeOnMainWindow(serviceSetUp ? Warning::CloudNeedsLogin
                                                      : Warning::ServiceNotSetUp);
        return;
    }
    sendScreenView(translatedText(97));
    SetMenuButtonStyleSheet(kCloudTab);
    ui->stackedWidget->setCurrentIndex(kCloudTab);
}

void MainWindow::setCurrentConfigure(int configureButton)
{
    sendNavigationEvent(translatedText(192 + configureButton) + GA_BUTTON, GA_PAGE_MOUSE);
    // Marked as current once the controller has loaded it into the mouse
    // (its sig_SetCurrentConfigure), not before: a load the mouse did not
    // take leaves the mark where it was.
    emit sig_LoadFileAndeWriteIntoMouse(configureButton);
}

int MainWindow::currentConfiguration() const
{
    return m_dataHandle ? m_dataHandle->markedConfiguration()
                        : USBDriverManger::kStartConfiguration;
}

void MainWindow::showCurrentConfigButton(int configureButton)
{
    // 0: the mouse holds none of the configurations, and none is marked.
    if (m_configurations)
        m_configurations->mark(configureButton);
}

void MainWindow::on_ResetToOriginalButton_clicked()
{
    sendNavigationEvent(translatedText(198), GA_PAGE_MOUSE);
    emit sig_WarningTypeOnMainWindow(0);
}

void MainWindow::slot_ResetMouseToOriginal()
{
    logInfo(QStringLiteral("ResetMouse"));
    // The controller forgets the buttons' macros and the highest function
    // once the mouse took the factory's configuration.
    emit sig_ResetAllConfigFile();
}

void MainWindow::slot_BanTopButtonClick(bool state, bool isTransparent)
{
    ui->HideTopButtonWidget->setVisible(state);
    ui->HideBottomButtonWidget->setVisible(state);
    setStyleSheetWhenChanged(ui->HideTopButtonWidget,
                             isTransparent ? QStringLiteral("background-color:transparent;")
                                           : QStringLiteral("background-color:black;"));
}

void MainWindow::slot_SetHeaderButtonEnabled(bool state)
{
    for (QPushButton* tab : {ui->MainSettingButton, ui->LightSettingButton, ui->MacroEditButton,
                             ui->SupportButton, ui->CloudSyncButton})
        tab->setEnabled(state);
}

void MainWindow::slot_GoToMatchCodePage()
{
    m_pairing->enter();
}

void MainWindow::slot_stopCode()
{
    if (!m_pairing->isShown())
        return;
    emit sig_stopCode();
    // Back to the page the user came from, its tab chosen, its bottom row
    // and the tabs free again.
    SetMenuButtonStyleSheet(m_pairing->leave());
}

void MainWindow::on_activatedSysTrayIcon(QSystemTrayIcon::ActivationReason reason)
{
    if (reason == QSystemTrayIcon::Trigger)
        bringToFront();
}

void MainWindow::on_showMainAction()
{
    m_hiddenInTray = false;
    raise();
    showNormal();
}

void MainWindow::on_exitAppAction()
{
    if (exitWaitsForUpdate())
        return;
    exitProcess(0);
}

void MainWindow::on_minimumButton_clicked()
{
    sendNavigationEvent(QStringLiteral("最小化"), GA_PAGE_NORMAL);
    showMinimized();
}

void MainWindow::on_quitButton_clicked()
{
    sendNavigationEvent(QStringLiteral("关闭"), GA_PAGE_NORMAL);
    // Without a tray nothing could bring a hidden window back: close then
    // ends the program as the tray's Exit does.
    if (!systemTrayAvailable()) {
        on_exitAppAction();
        return;
    }
    // The window goes into the tray; the program and its work on the mouse
    // go on. A tray that came after the start gets its icon now.
    if (!m_trayIcon->isVisible())
        m_trayIcon->show();
    hide();
    m_hiddenInTray = true;
}

void MainWindow::keepWindowButtonsOnTop()
{
    QPushButton* const minimise = ui->minimumButton;
    QPushButton* const close = ui->quitButton;
    const QPoint topLeft = minimise->mapTo(this, QPoint(0, 0));
    const QRect both = QRect(topLeft, minimise->size())
                           .united(QRect(close->mapTo(this, QPoint(0, 0)), close->size()));
    m_windowButtons = new QWidget(this);
    m_windowButtons->setObjectName(QStringLiteral("WindowButtons"));
    m_windowButtons->setGeometry(both);
    for (QPushButton* button : {minimise, close}) {
        const QPoint at = button->mapTo(this, QPoint(0, 0)) - both.topLeft();
        button->setParent(m_windowButtons);
        button->move(at);
        button->show();
    }
    m_windowButtons->show();
    for (QObject* child : children())
        watchOverlay(child);
    m_windowButtons->raise();
}

void MainWindow::watchOverlay(QObject* child)
{
    if (child != m_windowButtons && child->isWidgetType())
        child->installEventFilter(this);
}

void MainWindow::childEvent(QChildEvent* event)
{
    QMainWindow::childEvent(event);
    if (m_windowButtons && event->added())
        watchOverlay(event->child());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // An overlay shown or raised goes over the buttons: they go back on top.
    if (m_windowButtons && watched != m_windowButtons && watched->parent() == this &&
        (event->type() == QEvent::Show || event->type() == QEvent::ZOrderChange))
        m_windowButtons->raise();
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (!event->spontaneous()) {
        QMainWindow::closeEvent(event);
        return;
    }
    event->ignore();
    on_quitButton_clicked();
}

void MainWindow::bringToFront()
{
    m_hiddenInTray = false;
    const Qt::WindowFlags flags = windowFlags();
    setWindowFlags(flags | Qt::WindowStaysOnTopHint);
    show();
    setWindowFlags(flags);
    showNormal();
}

void MainWindow::slotMessageReceived(const QString& message)
{
    bringToFront();
    qCDebug(programLog) << message;
    // The program's own notice, from the event loop once the message is read.
    emit sig_WarningTypeOnMainWindow(Warning::AlreadyRunning);
}

void MainWindow::slot_needDeviceDialogClienk()
{
    on_exitAppAction();
}

void MainWindow::setCurrentConfigButton(int configureButton)
{
    // Marked once the controller has loaded it (its sig_SetCurrentConfigure),
    // as a click on the button is.
    emit sig_LoadFileAndeWriteIntoMouse(configureButton);
}

void MainWindow::slot_ShowCurrentConfigButton(int configureButton)
{
    setCurrentConfigButton(configureButton);
}

// ------------------------------------------------------------ usage events

void MainWindow::initGoogleAnalytics()
{
    m_analytics = new GoogleAnalyticsAdaptor(ServiceAddresses::analyticsTrackingId());
    m_analytics->setSendInterval(kAnalyticsSendIntervalMs);
    connect(ui->MainSettingPage, &MainSettingWidget::sig_SendEventMessageToGA, this,
            &MainWindow::slot_SendMessageToGA);
    connect(ui->LightSettingPage, &LightSettingWidget::sig_SendEventMessageToGA, this,
            &MainWindow::slot_SendMessageToGA);
    connect(ui->MacroEditPage, &MacroEditWidget::sig_SendEventMessageToGA, this,
            &MainWindow::slot_SendMessageToGA);
    connect(ui->SupportPage, &SupportWidget::sig_SendUIEventMessageToGA, this,
            &MainWindow::slot_SendMessageToGA);
    connect(ui->CloudSyncPage, &CloudSyncWidget::sig_SendUIEventMessageToGA, this,
            &MainWindow::slot_SendMessageToGA);
    connect(ui->CodePage, &CodeWidget::sig_SendUIEventMessageToGA, this,
            &MainWindow::slot_SendMessageToGA);
}

void MainWindow::slot_SendMessageToGA(QString category, QString action, QString label,
                                      QString viewScreen)
{
    m_analytics->sendEvent(viewScreen, category, action, label);
}

void MainWindow::sendScreenView(const QString& title)
{
    m_analytics->sendScreenView(title, QString());
}

void MainWindow::sendNavigationEvent(const QString& action, const QString& label)
{
    m_analytics->sendEvent(kNavigationView, GA_UI_EVENT, action, label);
}
