/*
 * Drives a complete main window with simulated clicks and direct slot calls, then checks the page
 * shown, the buttons' state and the signals the window sends on. Qt Test calls init before each
 * test row and cleanup after it, so every row starts with a new simulated bus, texts and window.
 * Small helpers turn the look of the tabs and configuration buttons into strings of 0 and 1 that
 * the tests compare. Warnings are caught as numbers, because init cuts the connection that would
 * open their dialogs. The window marks a configuration when the controller reports it, and the
 * tests make that report themselves through reportConfiguration.
 */
#include "CodeWidget.h"
#include "DCDataHandle.h"
#include "ExitRecorder.h"
#include "MainWindow.h"
#include "NeedDeviceDialog.h"
#include "SimBusFixture.h"
#include "TranslationFixture.h"
#include "TrayPresenceScope.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

namespace {
// The order matters: it gives the digit positions in selectedTabs, and it matches the page indexes
// 0 to 4. Page 5, the pairing page, has no tab.
const char* const kTabs[] = {"MainSettingButton", "LightSettingButton", "MacroEditButton",
                             "SupportButton", "CloudSyncButton"};

bool showsSelected(const QPushButton* button)
{
    return button->styleSheet().contains(QLatin1String("_s.png"));
}

// The controller's report of the current configuration, as it makes one:
// the window marks what the controller holds.
void reportConfiguration(MainWindow* window, int configNumber)
{
    // Emitting on the controller's behalf needs no mouse. Processing events afterwards delivers
    // anything queued by the report, so a caller can check the window straight away.
    emit window->deviceController()->sig_SetCurrentConfigure(configNumber);
    QCoreApplication::processEvents();
}
} // namespace

class TstMainWindow : public QObject
{
    Q_OBJECT
private:
    // The simulated bus with no device, in an application directory of its
    // own: the window's poller and device controller run on their threads.
    std::unique_ptr<SimBusFixture> m_bus;
    std::unique_ptr<TranslationFixture> m_texts;
    std::unique_ptr<MainWindow> m_window;

    // Finds the button by its object name in the form, at any depth. An unknown name gives null,
    // and most callers use the result unchecked, so renaming a button in the form means renaming
    // it here.
    QPushButton* button(const char* name) const
    {
        return m_window->findChild<QPushButton*>(QLatin1String(name));
    }
    QStackedWidget* pages() const
    {
        return m_window->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    }
    // Which tabs show their selected picture, as one string ("01000").
    QString selectedTabs() const
    {
        // One digit per entry of kTabs. Building the whole string also catches a tab that wrongly
        // kept its mark: "11000" would fail where a check of the second tab alone would pass.
        QString marks;
        for (const char* tab : kTabs)
            marks += showsSelected(button(tab)) ? QLatin1Char('1') : QLatin1Char('0');
        return marks;
    }
    // Digit n stands for ConfigureButton_n, so configuration 3 gives "00100" and a number without
    // a button gives "00000".
    QString selectedConfigurations() const
    {
        QString marks;
        for (int n = 1; n <= 5; ++n)
            marks += showsSelected(button(qPrintable(QStringLiteral("ConfigureButton_%1").arg(n))))
                         ? QLatin1Char('1')
                         : QLatin1Char('0');
        return marks;
    }
    // True when none of the five buttons is hidden; a single hidden one makes it false, so false
    // does not prove that the whole row is gone. isHidden looks at the button's own state and does
    // not depend on whether its parents are on screen.
    bool configurationRowShown() const
    {
        for (int n = 1; n <= 5; ++n)
            if (button(qPrintable(QStringLiteral("ConfigureButton_%1").arg(n)))->isHidden())
                return false;
        return true;
    }

private slots:
    void init()
    {
        // The bus and the texts come before the window, whose threads start working on the bus as
        // soon as they run.
        m_bus = std::make_unique<SimBusFixture>();
        m_texts = std::make_unique<TranslationFixture>();
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        // Warnings are looked at as numbers here; their dialogs are tested
        // with the dialogs.
        QObject::disconnect(m_window.get(), &MainWindow::sig_WarningTypeOnMainWindow,
                            m_window.get(), &MainWindow::slot_showWarningDialog);
    }
    void cleanup()
    {
        // The window goes first, because its worker threads use the simulated bus; taking the bus
        // away earlier would pull it from under running threads.
        m_window.reset();
        m_texts.reset();
        m_bus.reset();
    }

    // The start differs from a click on the Support tab: page 3 is shown, yet the configuration
    // row is there and the reset button is hidden. The page order checked here is what the bare
    // page numbers in the other tests rely on.
    void formStartsOnTheSupportPageWithTheConfigurationRow()
    {
        QCOMPARE(m_window->size(), QSize(960, 640));
        QCOMPARE(pages()->count(), 6);
        const char* const names[] = {"MainSettingPage", "LightSettingPage", "MacroEditPage",
                                     "SupportPage",     "CloudSyncPage",    "CodePage"};
        for (int i = 0; i < 6; ++i)
            QCOMPARE(pages()->widget(i)->objectName(), QLatin1String(names[i]));
        QCOMPARE(pages()->currentIndex(), 3);
        // The pages take the middle of the 640 pixel high window: 130 above them, and 640 - 130 -
        // 461 = 49 below for the bottom row.
        QCOMPARE(pages()->geometry(), QRect(0, 130, 960, 461));
        QVERIFY(configurationRowShown());
        QVERIFY(button("ResetToOriginalButton")->isHidden());
        QVERIFY(button("QuitUserButton")->isHidden());
        QCOMPARE(button("MainSettingButton")->text(), QStringLiteral("T189"));
        QCOMPARE(button("ConfigureButton_5")->text(), QStringLiteral("T197"));
        QCOMPARE(m_window->currentConfiguration(), 1);
    }

    // Each row gives the tab to click, the page index and tab marks expected, and which of the two
    // bottom rows shows. The cloud tab has no row, since clicking it while logged out gives a
    // warning instead of a page.
    void tabsSwitchPagesAndTheBottomRow_data()
    {
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("configurationRow");
        QTest::addColumn<bool>("reset");
        QTest::newRow("main settings") << "MainSettingButton" << 0 << "10000" << true << false;
        QTest::newRow("lighting") << "LightSettingButton" << 1 << "01000" << true << false;
        QTest::newRow("macros") << "MacroEditButton" << 2 << "00100" << false << false;
        QTest::newRow("support") << "SupportButton" << 3 << "00010" << false << true;
    }
    void tabsSwitchPagesAndTheBottomRow()
    {
        QFETCH(QString, tab);
        QFETCH(int, page);
        QFETCH(QString, selected);
        QFETCH(bool, configurationRow);
        QFETCH(bool, reset);
        // From another page, so that every switch is a real one.
        pages()->setCurrentIndex(page == 0 ? 2 : 0);
        QTest::mouseClick(button(qPrintable(tab)), Qt::LeftButton);
        QCOMPARE(pages()->currentIndex(), page);
        QCOMPARE(selectedTabs(), selected);
        QCOMPARE(configurationRowShown(), configurationRow);
        // The reset button and the configuration row are checked apart, because on the macro page
        // neither is shown.
        QCOMPARE(!button("ResetToOriginalButton")->isHidden(), reset);
        QVERIFY(button("QuitUserButton")->isHidden());
    }

    // Logged out, the cloud tab asks for a login, or says that the online
    // service is not set up where a login could not work.
    void cloudTabWhileLoggedOutGivesWarning10_data()
    {
        QTest::addColumn<QByteArray>("settings"); // ServiceAddresses.ini, "-": none
        QTest::addColumn<int>("warning");
        QTest::newRow("service set up")
            << QByteArray("[Service]\nWebService=https://service.example.test\n") << 10;
        QTest::newRow("no settings file") << QByteArray("-") << 56;
        // The file exists here but has no address in it, which must count the same as having no
        // file.
        QTest::newRow("no address") << QByteArray("[Service]\n") << 56;
    }
    void cloudTabWhileLoggedOutGivesWarning10()
    {
        QFETCH(QByteArray, settings);
        QFETCH(int, warning);
        // The file is written after init has built the window, so warning 10 can only come if the
        // address is read later than the window's construction.
        if (settings != "-")
            m_bus->appDir.writeFile(QStringLiteral("ServiceAddresses.ini"), settings);
        QVERIFY(!m_window->isLoggedIn());
        // Moves away from the start page first, so that page 0 and "10000" at the end show that
        // the refused click changed neither the page nor the marks.
        QTest::mouseClick(button("MainSettingButton"), Qt::LeftButton);
        // Created after the first click, so the count covers the cloud tab's click alone.
        QSignalSpy warnings(m_window.get(), &MainWindow::sig_WarningTypeOnMainWindow);
        QTest::mouseClick(button("CloudSyncButton"), Qt::LeftButton);
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.at(0).at(0).toInt(), warning);
        QCOMPARE(pages()->currentIndex(), 0);
        QCOMPARE(selectedTabs(), QStringLiteral("10000"));
    }

    void onlyLeavingTheCloudTabEmptiesThePasswords()
    {
        auto* password = m_window->findChild<QLineEdit*>(QStringLiteral("UserOldPasswordLineEdit"));
        QVERIFY(password);
        password->setText(QStringLiteral("secret"));
        // Index 4 is the cloud tab. The method is called directly because a click while logged out
        // would stop at the warning. Choosing the cloud tab must keep what was typed; choosing tab
        // 1 afterwards must clear it.
        m_window->SetMenuButtonStyleSheet(4);
        QCOMPARE(password->text(), QStringLiteral("secret"));
        QVERIFY(!button("QuitUserButton")->isHidden());
        m_window->SetMenuButtonStyleSheet(1);
        QVERIFY(password->text().isEmpty());
    }

    void aTabLeavesThePairingPage()
    {
        // The page is set directly, without slot_GoToMatchCodePage, so the stop signal has to
        // follow from the page being shown and not from how it was reached.
        pages()->setCurrentIndex(5);
        QSignalSpy stops(m_window.get(), &MainWindow::sig_stopCode);
        QTest::mouseClick(button("LightSettingButton"), Qt::LeftButton);
        QCOMPARE(stops.count(), 1);
        QCOMPARE(pages()->currentIndex(), 1);
        QVERIFY(configurationRowShown());
    }

    // The first, a middle and the last button; the digit set in the marks is the one at the
    // button's number.
    void configurationButtonLoadsItsConfigurationOnce_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("selected");
        QTest::newRow("1") << 1 << "10000";
        QTest::newRow("3") << 3 << "00100";
        QTest::newRow("5") << 5 << "00001";
    }
    void configurationButtonLoadsItsConfigurationOnce()
    {
        QFETCH(int, number);
        QFETCH(QString, selected);
        QTest::mouseClick(button("MainSettingButton"), Qt::LeftButton);
        QSignalSpy loads(m_window.get(), &MainWindow::sig_LoadFileAndeWriteIntoMouse);
        // Normally 1, the number a new window starts with. In the row for button 1 the number
        // therefore cannot show a premature change, and the marks compared below do that job.
        const int before = m_window->currentConfiguration();
        QTest::mouseClick(button(qPrintable(QStringLiteral("ConfigureButton_%1").arg(number))),
                          Qt::LeftButton);
        QCOMPARE(loads.count(), 1);
        QCOMPARE(loads.at(0).at(0).toInt(), number);
        // Marked once the controller has loaded it into the mouse (here no
        // mouse is open: the mark stays where it was until it says so).
        QCOMPARE(m_window->currentConfiguration(), before);
        // Nothing is marked yet, because no report from the controller has reached this new
        // window.
        QCOMPARE(selectedConfigurations(), QStringLiteral("00000"));
        reportConfiguration(m_window.get(), number);
        QCOMPARE(m_window->currentConfiguration(), number);
        QCOMPARE(selectedConfigurations(), selected);
    }

    // A configuration downloaded from the cloud is loaded, and marked only
    // once the controller has loaded it (no mouse here: the mark stays).
    void aDownloadedConfigurationIsMarkedOnceLoaded()
    {
        // Starts from 3 so that the downloaded number 1 differs from both the marked configuration
        // and the window's starting value; a mark moved too early would show.
        reportConfiguration(m_window.get(), 3);
        QSignalSpy loads(m_window.get(), &MainWindow::sig_LoadFileAndeWriteIntoMouse);
        m_window->slot_LoadConfigFileAfterDownloadSucced(1);
        QCOMPARE(loads.count(), 1);
        QCOMPARE(loads.at(0).at(0).toInt(), 1);
        QCOMPARE(m_window->currentConfiguration(), 3);
        QCOMPARE(selectedConfigurations(), QStringLiteral("00100"));
    }

    // The window keeps the reported number even when the row has no button for it, and must not
    // leave an older mark standing or fail on the missing button.
    void configurationOutsideTheRowSelectsNone()
    {
        reportConfiguration(m_window.get(), 7);
        QCOMPARE(m_window->currentConfiguration(), 7);
        QCOMPARE(selectedConfigurations(), QStringLiteral("00000"));
    }

    // The reasons are stored as int and cast back in the test, so the enum needs no registration
    // as a test data type.
    void closeHidesAndOnlyASingleTrayClickRestores_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("restored");
        QTest::newRow("single click") << int(QSystemTrayIcon::Trigger) << true;
        QTest::newRow("double click") << int(QSystemTrayIcon::DoubleClick) << false;
        QTest::newRow("context menu") << int(QSystemTrayIcon::Context) << false;
    }
    void closeHidesAndOnlyASingleTrayClickRestores()
    {
        QFETCH(int, reason);
        QFETCH(bool, restored);
        // Makes the window believe in a tray whatever the desktop running the test has; without
        // one the same click would end the program.
        const TrayPresenceScope desktopTray(true);
        ExitRecorder exits;
        QTest::mouseClick(button("quitButton"), Qt::LeftButton);
        QVERIFY(m_window->isHidden());
        auto* tray = m_window->findChild<QSystemTrayIcon*>();
        QVERIFY(tray);
        // Stands in for the desktop's report of a click on the icon, which a test cannot produce
        // portably.
        emit tray->activated(QSystemTrayIcon::ActivationReason(reason));
        QCOMPARE(!m_window->isHidden(), restored);
        // Coming back to the front must not leave the window pinned above all others.
        QVERIFY(!(m_window->windowFlags() & Qt::WindowStaysOnTopHint));
        QVERIFY(tray->isVisible());
        QVERIFY(!exits.exited());
    }

    // Where the desktop has no tray nothing could bring a hidden window
    // back: close ends the program as the tray's Exit does (its worker
    // threads stopped first), and the window is not left hidden for nothing.
    void closeWithoutATrayEndsTheProgram()
    {
        const TrayPresenceScope noTray(false);
        ExitRecorder exits;
        QTest::mouseClick(button("quitButton"), Qt::LeftButton);
        // One entry with code 0: the program asked to end exactly once. The recorder notes the
        // exit and lets the test go on, which is how the two pointers can still be checked below.
        QCOMPARE(exits.codes(), QList<int>{0});
        // Both accessors give null once the workers are gone.
        QVERIFY(!m_window->deviceController());
        QVERIFY(!m_window->presencePoller());
    }

    void trayExitEndsWithCodeZero()
    {
        ExitRecorder exits;
        m_window->on_exitAppAction();
        QCOMPARE(exits.codes(), QList<int>{0});
    }

    void resetAsksFirstThenAsksTheControllerToReset()
    {
        QTest::mouseClick(button("SupportButton"), Qt::LeftButton);
        // The order is the point: the click sends warning 0 and no reset, and the reset signal
        // goes out after slot_ResetMouseToOriginal. With the dialog disconnected in init, the test
        // calls that slot itself in place of the user's consent.
        QSignalSpy warnings(m_window.get(), &MainWindow::sig_WarningTypeOnMainWindow);
        QSignalSpy resets(m_window.get(), &MainWindow::sig_ResetAllConfigFile);
        QTest::mouseClick(button("ResetToOriginalButton"), Qt::LeftButton);
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.at(0).at(0).toInt(), 0);
        QCOMPARE(resets.count(), 0);

        // Gives the controller a file to lose, so that its survival after the failed reset means
        // something.
        m_bus->appDir.writeFile(QStringLiteral("keysetting/HighestFunction.ini"),
                                "[Button1]\nstate=1\n");
        m_window->slot_ResetMouseToOriginal();
        QCOMPARE(resets.count(), 1);
        // No mouse took the reset: what the buttons do is kept (the
        // controller forgets it once a reset went in).
        QTest::qWait(50);
        QVERIFY(QFile::exists(
            m_bus->appDir.filePath(QStringLiteral("keysetting/HighestFunction.ini"))));
    }

    // Runs through the two covers, the enabling of the tabs and the pairing page in one window, so
    // each part starts from the state the one before left.
    void coversAndPairingPage()
    {
        auto* top = m_window->findChild<QWidget*>(QStringLiteral("HideTopButtonWidget"));
        auto* bottom = m_window->findChild<QWidget*>(QStringLiteral("HideBottomButtonWidget"));
        QVERIFY(top->isHidden() && bottom->isHidden());
        m_window->slot_BanTopButtonClick(true, true);
        QVERIFY(!top->isHidden() && !bottom->isHidden());
        // The cover blocks clicks but is transparent, so what lies under it stays visible.
        QCOMPARE(top->styleSheet(), QStringLiteral("background-color:transparent;"));
        m_window->slot_BanTopButtonClick(false, false);
        QVERIFY(top->isHidden() && bottom->isHidden());

        // Disabled tabs (while a macro event is edited) look it: none shows
        // the brand green of its text, which each tab not chosen shows when
        // it takes clicks.
        const auto greenPixels = [this](const char* tab) {
            // Renders the button into an image, so the check sees the colours really painted and
            // not just the style sheet.
            const QImage image = button(tab)->grab().toImage();
            int green = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    // Each match adds 1. A pixel of red 0x20, green 0xC0, blue 0x40 counts; white
                    // does not, as its red is 0xFF.
                    green += c.green() > 0xB0 && c.red() < 0x40 && c.blue() < 0x80;
                }
            return green;
        };
        // The main settings tab is left out of the colour checks, but it is in kTabs and so in the
        // check that all tabs are disabled.
        const QStringList notChosen{"LightSettingButton", "MacroEditButton", "SupportButton",
                                    "CloudSyncButton"};
        // The check before disabling matters: without it, finding no green afterwards would also
        // pass if the text never had that colour.
        for (const QString& tab : notChosen)
            QVERIFY2(greenPixels(qPrintable(tab)) > 0, qPrintable(tab));
        m_window->slot_SetHeaderButtonEnabled(false);
        for (const char* tab : kTabs)
            QVERIFY(!button(tab)->isEnabled());
        for (const QString& tab : notChosen)
            QVERIFY2(greenPixels(qPrintable(tab)) == 0, qPrintable(tab));
        m_window->slot_SetHeaderButtonEnabled(true);

        m_window->slot_GoToMatchCodePage();
        QCOMPARE(pages()->currentIndex(), 5);
        QVERIFY(!top->isHidden() && !bottom->isHidden());
        QSignalSpy stops(m_window.get(), &MainWindow::sig_stopCode);
        m_window->slot_stopCode();
        QCOMPARE(stops.count(), 1);
        // Back to page 3, where this window was before the pairing page opened.
        QCOMPARE(pages()->currentIndex(), 3);
        QVERIFY(!button("ResetToOriginalButton")->isHidden());
        // Elsewhere than on the pairing page it does nothing.
        m_window->slot_stopCode();
        QCOMPARE(stops.count(), 1);
    }

    // The pairing page's Back, and Escape, lead to the page the user came
    // from, its tab chosen and the tabs and bottom row free again.
    void thePairingPageLeadsBackWhereTheUserCameFrom_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Back") << false;
        QTest::newRow("Escape") << true;
    }
    void thePairingPageLeadsBackWhereTheUserCameFrom()
    {
        QFETCH(bool, escape);
        auto* top = m_window->findChild<QWidget*>(QStringLiteral("HideTopButtonWidget"));
        auto* bottom = m_window->findChild<QWidget*>(QStringLiteral("HideBottomButtonWidget"));
        // Key presses are sent to this widget, so it is the pairing page itself that must handle
        // Escape.
        auto* code = m_window->findChild<CodeWidget*>(QStringLiteral("CodePage"));
        m_window->show();
        // The pairing page is reached with a receiver open: no cover over it
        // (which would own the keyboard).
        m_window->findChild<NeedDeviceDialog*>()->SetDialogHidden(true);
        QTest::mouseClick(button("LightSettingButton"), Qt::LeftButton);
        QCOMPARE(pages()->currentIndex(), 1);
        // Kept to compare the whole style sheet later, which is stricter than looking for the
        // selected picture.
        const QString chosen = button("LightSettingButton")->styleSheet();
        m_window->slot_GoToMatchCodePage();
        QCOMPARE(pages()->currentIndex(), 5);
        QSignalSpy stops(m_window.get(), &MainWindow::sig_stopCode);
        if (escape)
            QTest::keyClick(code, Qt::Key_Escape);
        else
            QTest::mouseClick(code->findChild<QPushButton*>("pushButton_stopCode"), Qt::LeftButton);
        QCOMPARE(stops.count(), 1);
        QCOMPARE(pages()->currentIndex(), 1);
        QVERIFY(top->isHidden() && bottom->isHidden());
        QCOMPARE(button("LightSettingButton")->styleSheet(), chosen);
        // One button stands for the bottom row here; the lighting page shows the configuration
        // row.
        QVERIFY(!button("ConfigureButton_1")->isHidden());
    }
};

// Supplies main with a QApplication and runs the private slots as tests. The class is declared
// with Q_OBJECT in a .cpp file, so its generated moc code has to be included after it.
QTEST_MAIN(TstMainWindow)
#include "tst_mainwindow.moc"
