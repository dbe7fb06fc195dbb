// The dialogs the window opens over itself, the software version check, the
// login state, the pointer and wheel settings and the restart helper's start.
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "DialogDriver.h"
#include "DrawDialog.h"
#include "ExitRecorder.h"
#include "KeySettingDialog.h"
#include "JsonHandle.h"
#include "LastVersion.h"
#include "LoadMessageDialog.h"
#include "LocalHttpServer.h"
#include "MacroEditWidget.h"
#include "MainWindow.h"
#include "NeedDeviceDialog.h"
#include "Paths.h"
#include "ProgramLauncher.h"
#include "ProgramPointerSettings.h"
#include "SystemPointerSettings.h"
#include "RestartHelper.h"
#include "ServiceAddresses.h"
#include "SimBusFixture.h"
#include "SimHidBus.h"
#include "SimKx860BootLoader.h"
#include "SimKx860UpdatableMouse.h"
#include "SoftwareVersionReply.h"
#include "TrayPresenceScope.h"
#include "SessionEnd.h"
#include "TranslateArray.h"
#include "TranslationFixture.h"
#include "TestUserConfigDir.h"
#include "UpdateMouseDialog.h"
#include "UrlCapture.h"
#include "UserDialog.h"
#include "SupportWidget.h"
#include "WarningDialog.h"
#include "WarningType.h"

#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QSemaphore>
#include <QtTest>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qsessionmanager_p.h>
#include <qpa/qplatformsessionmanager.h>

#include <functional>
#include <memory>

namespace {

// A session that allows interaction, in place of the platform's (the
// offscreen platform's allows none), for as long as it lives: it records
// whether the program refused the session's end.
class InteractiveSession : public QPlatformSessionManager
{
public:
    InteractiveSession() : QPlatformSessionManager(QString(), QString())
    {
        m_slot = platformManagerSlot();
        m_previous = std::exchange(*m_slot, this);
    }
    ~InteractiveSession() override { *m_slot = m_previous; }
    bool allowsInteraction() override { return true; }
    void cancel() override { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }

private:
    // Qt exports no type information for its private class, which the
    // sanitizer's check of a cast or member access to it would need.
#if defined(__clang__)
    __attribute__((no_sanitize("vptr")))
#endif
    static QPlatformSessionManager** platformManagerSlot()
    {
        QSessionManager* manager = QGuiApplicationPrivate::instance()->session_manager;
        auto* d = static_cast<QSessionManagerPrivate*>(QObjectPrivate::get(manager));
        return &d->platformSessionManager;
    }
    QPlatformSessionManager** m_slot = nullptr;
    QPlatformSessionManager* m_previous = nullptr;
    bool m_cancelled = false;
};
const QString kAppVersion = QStringLiteral("0.9.013950.0311");
constexpr USHORT kQzr07Receiver = 0x1804;

QString systemIni(const QString& token, const QString& nickName)
{
    return QStringLiteral("[INFO]\ntoken=%1\nnickName=%2\nemail=user@example.com\n")
        .arg(token, nickName);
}

QPushButton* button(QWidget* parent, const char* name)
{
    return parent->findChild<QPushButton*>(QLatin1String(name));
}

// Closes the first warning dialog of the window from the event loop, after
// noting whether it was on screen: for dialogs that run while the window is
// hidden, which no driver can see.
void closeWarningSoon(MainWindow* window, bool* wasVisible, bool* found)
{
    QTimer::singleShot(20, window, [=] {
        auto* dialog = window->findChild<WarningDialog*>();
        *found = dialog != nullptr;
        if (dialog) {
            *wasVisible = dialog->isVisible();
            dialog->close();
        }
    });
}

// The controller's report of the current configuration, as it makes one:
// the window marks what the controller holds.
void reportConfiguration(MainWindow* window, int configNumber)
{
    emit window->deviceController()->sig_SetCurrentConfigure(configNumber);
    QCoreApplication::processEvents();
}
} // namespace

class TstMainWindowDialogs : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<SimBusFixture> m_bus; // no device, an application directory of its own
    std::unique_ptr<TranslationFixture> m_texts;
    std::unique_ptr<MainWindow> m_window;

    MainWindow* window()
    {
        if (!m_window) {
            m_window = std::make_unique<MainWindow>();
            m_window->show();
        }
        return m_window.get();
    }
    template <typename T> T* child(const char* name)
    {
        return window()->findChild<T*>(QLatin1String(name));
    }
    QStackedWidget* pages() { return child<QStackedWidget>("stackedWidget"); }
    // The window's own answer to its warning signals is left out, so that a
    // test sees which warning a reply asks for without a dialog running.
    void observeWarningSignalsOnly()
    {
        disconnect(window(), &MainWindow::sig_WarningTypeOnMainWindow, nullptr, nullptr);
        disconnect(window(), &MainWindow::sig_ShowWarningWidgetWithSpecifyMessage, nullptr,
                   nullptr);
        disconnect(window(), &MainWindow::sig_CheckLastSoftwareVersion, nullptr, nullptr);
    }
    void pointServiceAt(const LocalHttpServer& server)
    {
        m_bus->appDir.writeFile(QStringLiteral("ServiceAddresses.ini"),
                                "[Service]\nWebService=" + server.urlText().toUtf8() + "\n");
        QCOMPARE(ServiceAddresses::webService(), server.urlText());
    }
    // A kx860 mouse in update mode on the bus, its boot loader writing
    // without packet delays, and the image to write in the update folder.
    // A mouse in update mode flashed on the user's confirmation, its device
    // thread held while `whileHeld` runs inside the update dialog; then the
    // program is ended (as the tray's Exit would, where `endIt`; otherwise
    // it ends by itself), so that the update's result needs no answer.
    void duringAHeldUpdate(ExitRecorder& exits, bool endIt,
                           const std::function<void(QDialog*)>& whileHeld)
    {
        const auto mouse = plugMouseInUpdateMode(); // comes back once updated
        DialogDriver driver;
        driver.act("UpdateMouseDialog", [&](QDialog* dialog) {
            QSemaphore held; // the device thread, until the request was answered
            holdDeviceThread(held);
            emit window()->sig_UpdateFirmwareNow(); // the user's confirmation
            whileHeld(dialog);
            if (endIt)
                window()->on_exitAppAction();
            held.release();
            QTRY_COMPARE_WITH_TIMEOUT(exits.codes(), QList<int>{0}, 60000);
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        });
        window()->slot_ShowUpdateFirmwareWidget(true, true, 11, true);
        QVERIFY(driver.done());
    }
    std::shared_ptr<SimKx860UpdatableMouse> plugMouseInUpdateMode()
    {
        qputenv("QZR07_SIM_BOOTLOADER_PACKET_MS", "0");
        auto mouse = std::make_shared<SimKx860UpdatableMouse>(0x4130);
        const auto bootLoader = mouse->bootLoader();
        qunsetenv("QZR07_SIM_BOOTLOADER_PACKET_MS");
        m_bus->appDir.writeFile(QStringLiteral("Update/Local/kx860/Nuc123.bin"),
                                QByteArray(300, char(0x42)));
        SimHidBus::instance().plug(bootLoader);
        return mouse;
    }
    // The device thread waits, with what is queued behind, until `held` is
    // released.
    void holdDeviceThread(QSemaphore& held)
    {
        QMetaObject::invokeMethod(
            window()->deviceController(), [&held] { held.acquire(); }, Qt::QueuedConnection);
    }

private slots:
    void initTestCase()
    {
        // Nothing here may reach a real desktop's pointer devices.
        qunsetenv("DISPLAY");
        QCoreApplication::setApplicationVersion(kAppVersion);
    }
    void init()
    {
        m_bus = std::make_unique<SimBusFixture>();
        m_texts = std::make_unique<TranslationFixture>();
        CurrentMouseType = 0;
    }
    void cleanup()
    {
        m_window.reset();
        m_texts.reset();
        m_bus.reset();
        CurrentMouseType = 0;
    }

    // ------------------------------------------------------------- versions

    void versionReplyDecision_data()
    {
        QTest::addColumn<int>("rCode");
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("userStarted");
        QTest::addColumn<int>("notRemind");
        QTest::addColumn<int>("warning");
        QTest::addColumn<bool>("storesPath");
        QTest::addColumn<bool>("withMessage");
        const QString newer = QStringLiteral("0.9.014000.0101");
        const QString older = QStringLiteral("0.9.010000.0101");
        QTest::newRow("newer, automatic") << 0 << newer << false << 0 << 1 << true << false;
        QTest::newRow("newer, asked") << 0 << newer << true << 0 << 52 << true << false;
        QTest::newRow("older counts as new") << 0 << older << false << 0 << 1 << true << false;
        QTest::newRow("older, asked") << 0 << older << true << 0 << 52 << true << false;
        QTest::newRow("equal, automatic") << 0 << kAppVersion << false << 0 << -1 << false << false;
        QTest::newRow("equal, asked") << 0 << kAppVersion << true << 0 << 53 << false << false;
        QTest::newRow("empty, automatic") << 0 << QString() << false << 0 << -1 << false << false;
        QTest::newRow("empty, asked") << 0 << QString() << true << 0 << 53 << false << false;
        QTest::newRow("failed, automatic") << -1 << newer << false << 0 << -1 << false << false;
        QTest::newRow("failed, asked") << -1 << QString() << true << 0 << 54 << false << true;
        QTest::newRow("service code, asked") << 10011 << newer << true << 0 << 54 << false << true;
        QTest::newRow("not remind quiets 1") << 0 << newer << false << 1 << -1 << false << false;
        QTest::newRow("not remind keeps 52") << 0 << newer << true << 1 << 52 << true << false;
        QTest::newRow("other remind value") << 0 << newer << false << 2 << 1 << true << false;
    }
    void versionReplyDecision()
    {
        QFETCH(int, rCode);
        QFETCH(QString, server);
        QFETCH(bool, userStarted);
        QFETCH(int, notRemind);
        QFETCH(int, warning);
        QFETCH(bool, storesPath);
        QFETCH(bool, withMessage);
        const SoftwareVersionDecision decision =
            decideSoftwareVersionReply(rCode, server, kAppVersion, userStarted, notRemind);
        QCOMPARE(decision.warning, warning);
        QCOMPARE(decision.storesPath, storesPath);
        QCOMPARE(decision.withServiceMessage, withMessage);
    }

    // The window reads the reminder file, keeps the offered address for the
    // next warning dialog and asks for the warning the decision names.
    void versionReplyInTheWindow()
    {
        observeWarningSignalsOnly();
        QSignalSpy warnings(window(), &MainWindow::sig_WarningTypeOnMainWindow);
        QSignalSpy withMessage(window(), &MainWindow::sig_ShowWarningWidgetWithSpecifyMessage);
        const QString newer = QStringLiteral("0.9.014000.0101");
        const QString address = QStringLiteral("https://downloads.example.com/new.zip");

        m_bus->appDir.writeFile(QStringLiteral("NoLongerRemind.ini"), "NotRemind=1\n");
        window()->slot_LastSoftWareVersionRet(0, QString(), newer, address, QString());
        QCOMPARE(warnings.count(), 0); // quieted: automatic check

        QSignalSpy asked(window(), &MainWindow::sig_CheckLastSoftwareVersion);
        window()->slot_SoftwareUpdateArrowsBySupprotWidget();
        QCOMPARE(asked.count(), 1);
        QCOMPARE(asked.at(0).at(0).toString(), QStringLiteral("ironmantisqzr7"));
        window()->slot_LastSoftWareVersionRet(0, QString(), newer, address, QString());
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.at(0).at(0).toInt(), 52);
        window()->slot_LastSoftWareVersionRet(-1, QStringLiteral("down"), QString(), QString(),
                                              QString());
        QCOMPARE(withMessage.count(), 1);
        QCOMPARE(withMessage.at(0).at(0).toInt(), 54);
        QCOMPARE(withMessage.at(0).at(1).toString(), QStringLiteral("down"));

        // The stored address is what the next warning 52 opens.
        UrlCapture urls;
        DialogDriver driver;
        driver.click("WarningDialog", QStringLiteral("OkButton"));
        window()->slot_showWarningDialog(Warning::NewerSoftwareAsked);
        QVERIFY(driver.done());
        QVERIFY2(driver.errors().isEmpty(), qPrintable(driver.errors().join('\n')));
        QCOMPARE(urls.urls(), QList<QUrl>{QUrl(address)});
    }

    // Without a service address (the default) the support page's checks do
    // not blame the network: warning 56 says the service is not set up and
    // names the file. A real network failure keeps the network text.
    void withoutTheServiceTheChecksSayItIsNotSetUp_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("serviceDown");
        QTest::addColumn<int>("warning");
        QTest::addColumn<QString>("message");
        // No settings file at all: the message says where it goes.
        QTest::newRow("firmware, not set up") << "CheckUpdateButton" << false << 56 << "T492 ";
        QTest::newRow("program, not set up")
            << "CheckSoftwareUpdateButton" << false << 56 << "T492 ";
        QTest::newRow("firmware, network down") << "CheckUpdateButton" << true << 9 << "T359";
        QTest::newRow("program, network down")
            << "CheckSoftwareUpdateButton" << true << 54 << "T359";
    }
    void withoutTheServiceTheChecksSayItIsNotSetUp()
    {
        QFETCH(QString, button);
        QFETCH(bool, serviceDown);
        QFETCH(int, warning);
        QFETCH(QString, message);
        LocalHttpServer server;
        server.answerAlways(LocalHttpServer::Response::withStatus(502));
        if (serviceDown)
            pointServiceAt(server);
        m_texts->setText(492, QStringLiteral("T492 %1"));
        if (message == QLatin1String("T492 "))
            message += QDir::toNativeSeparators(m_bus->appDir.filePath("ServiceAddresses.ini"));
        DialogDriver driver;
        driver.click("WarningDialog", QStringLiteral("OkButton"));
        QTest::mouseClick(child<QPushButton>(qPrintable(button)), Qt::LeftButton);
        QVERIFY(driver.waitUntilDone(10000));
        QVERIFY2(driver.errors().isEmpty(), qPrintable(driver.errors().join('\n')));
        QCOMPARE(driver.acted().at(0).property("warningType").toInt(), warning);
        QCOMPARE(driver.acted().at(0).text("WarningTextEdit"), message);
        QCOMPARE(server.requestCount() > 0, serviceDown);
    }

    // The end of a firmware update stays while the mouse leaves and comes
    // back (the boot loader goes, the updated mouse arrives); other warnings
    // about the mouse close with it.
    void aFirmwareResultOutlivesTheMousesLeaving_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("stays");
        QTest::newRow("8 firmware updated") << 8 << true;
        QTest::newRow("7 firmware update failed") << 7 << true;
        QTest::newRow("32 read or write error") << 32 << false;
        QTest::newRow("38 no matching configuration") << 38 << false;
    }
    void aFirmwareResultOutlivesTheMousesLeaving()
    {
        QFETCH(int, type);
        QFETCH(bool, stays);
        bool visibleAfter = false;
        DialogDriver driver;
        driver.act("WarningDialog", [&](QDialog* dialog) {
            window()->slot_WarningDeviceNotInsert(false, 0x3000, 0x0603);
            window()->slot_WarningDeviceNotInsert(true, 0x4130, 0x3F7C);
            QCoreApplication::processEvents();
            visibleAfter = dialog->isVisible();
            dialog->close();
        });
        window()->slot_showWarningDialog(type);
        QVERIFY(driver.done());
        QCOMPARE(visibleAfter, stays);
    }

    void firmwareReplyNewerThanTheMouseAsksForWarning35()
    {
        observeWarningSignalsOnly();
        QSignalSpy warnings(window(), &MainWindow::sig_WarningTypeOnMainWindow);
        window()->slot_LastFirmWareVersionRet(0, QString(), QStringLiteral("2"), QString());
        window()->slot_LastFirmWareVersionRet(0, QString(), QString(), QString());
        window()->slot_LastFirmWareVersionRet(-1, QString(), QStringLiteral("9"), QString());
        QCOMPARE(warnings.count(), 1);
        QCOMPARE(warnings.at(0).at(0).toInt(), 35);
    }

    // ------------------------------------------------------------- account

    void loginStateFromTheStoredToken_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("nickName");
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("shown");
        QTest::newRow("token of 10") << "0123456789"
                                     << "player" << false << "";
        QTest::newRow("token of 11") << "0123456789a"
                                     << "player" << true << "player";
        QTest::newRow("nickname of 7") << "0123456789ab"
                                       << "player7" << true << "player7";
        QTest::newRow("nickname of 8") << "0123456789ab"
                                       << "player78" << true << "player7...";
        QTest::newRow("nickname of 10") << "0123456789ab"
                                        << "abcdefghij" << true << "abcdefg...";
    }
    void loginStateFromTheStoredToken()
    {
        QFETCH(QString, token);
        QFETCH(QString, nickName);
        QFETCH(bool, loggedIn);
        QFETCH(QString, shown);
        m_bus->appDir.writeFile(QStringLiteral("system/system.ini"),
                                systemIni(token, nickName).toUtf8());
        QCOMPARE(window()->isLoggedIn(), loggedIn);
        QCOMPARE(child<QPushButton>("LoginButton")->isHidden(), loggedIn);
        QCOMPARE(child<QLabel>("NameLabel")->isHidden(), !loggedIn);
        if (!loggedIn)
            return;
        auto* name = child<QLabel>("NameLabel");
        QCOMPARE(name->text(), shown);
        QCOMPARE(name->toolTip(), nickName);
        // Readable on the black header (the device notice, which dims the
        // whole window while no mouse is there, put aside): light text
        // where the label is.
        window()->findChild<NeedDeviceDialog*>()->SetDialogHidden(true);
        const QImage picture = window()->grab(name->geometry()).toImage();
        int light = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                light += qGray(picture.pixel(x, y)) > 160 ? 1 : 0;
        QVERIFY2(light > 10, qPrintable(QString::number(light)));
    }

    // Logging out asks first (warning 3), then forgets the account with the
    // whole settings file; the next request of the service carries "NULL".
    void logoutDeletesTheSettingsAndTheNextRequestCarriesNoToken()
    {
        const QString token = QStringLiteral("token-of-the-account");
        m_bus->appDir.writeFile(QStringLiteral("system/system.ini"),
                                systemIni(token, QStringLiteral("player")).toUtf8());
        LocalHttpServer server;
        server.answerAlways(LocalHttpServer::Response::json("{\"code\":0,\"data\":{}}"));
        pointServiceAt(server);
        LastVersion request;
        request.TlLastSoftwareVersionJson(QStringLiteral("ironmantisqzr7"));
        QVERIFY(server.waitForRequests(1));
        QCOMPARE(server.requests().at(0).header("Authorization"), token.toUtf8());

        QVERIFY(window()->isLoggedIn());
        window()->SetMenuButtonStyleSheet(4);
        DialogDriver driver;
        driver.click("WarningDialog", QStringLiteral("OkButton"));
        QTest::mouseClick(child<QPushButton>("QuitUserButton"), Qt::LeftButton);
        QVERIFY(driver.done());
        QCOMPARE(driver.acted().at(0).property("warningType").toInt(), 3);
        QVERIFY(!window()->isLoggedIn());
        QVERIFY(!QFile::exists(m_bus->appDir.filePath(QStringLiteral("system/system.ini"))));
        QVERIFY(!child<QPushButton>("LoginButton")->isHidden());
        QVERIFY(child<QLabel>("NameLabel")->isHidden());
        QCOMPARE(pages()->currentIndex(), 0);

        // The login also asked the cloud page's service for its files: only
        // version requests count.
        const auto versionRequests = [&server] {
            QList<QByteArray> tokens;
            for (const LocalHttpServer::Request& r : server.requests())
                if (r.path == "/v1/driver/version")
                    tokens << r.header("Authorization");
            return tokens;
        };
        request.TlLastSoftwareVersionJson(QStringLiteral("ironmantisqzr7"));
        QTRY_COMPARE(versionRequests().size(), 2);
        QCOMPARE(versionRequests().at(1), QByteArray("NULL"));
    }

    void aLoginInTheAccountDialogShowsTheUser()
    {
        QVERIFY(!window()->isLoggedIn());
        DialogDriver driver;
        driver.act("UserDialog", [this](QDialog* dialog) {
            m_bus->appDir.writeFile(
                QStringLiteral("system/system.ini"),
                systemIni(QStringLiteral("0123456789ab"), QStringLiteral("gamer")).toUtf8());
            emit static_cast<UserDialog*>(dialog)->loginSucced();
            dialog->close();
        });
        QTest::mouseClick(child<QPushButton>("LoginButton"), Qt::LeftButton);
        QVERIFY(driver.done());
        QVERIFY(window()->isLoggedIn());
        QCOMPARE(child<QLabel>("NameLabel")->text(), QStringLiteral("gamer"));
    }

    // ------------------------------------------------------------- warnings

    void aWarningBringsTheHiddenWindowBack()
    {
        window()->hide();
        DialogDriver driver;
        driver.click("WarningDialog", QStringLiteral("OkButton"));
        window()->slot_showWarningDialog(Warning::CloudNeedsLogin);
        QVERIFY(driver.done());
        QVERIFY(window()->isVisible());
        const DialogSnapshot& shown = driver.acted().at(0);
        QCOMPARE(shown.text(QStringLiteral("Title_Label")), QStringLiteral("T11"));
        QCOMPARE(shown.widgets.value(QStringLiteral("WarningWidget")).geometry.topLeft(),
                 WarningDialog::kPanelPosition);
    }

    void aWarningWithAMessageLeavesTheWindowHidden()
    {
        window()->hide();
        bool visible = true, found = false;
        closeWarningSoon(window(), &visible, &found);
        window()->slot_showWarningDialogWithSpecifyMessage(Warning::SoftwareCheckFailed,
                                                           QStringLiteral("no service"));
        QVERIFY(found);
        QVERIFY(!visible);
        QVERIFY(window()->isHidden());
    }

    void aWarningWithAMessageHasNoFollowUps()
    {
        QSignalSpy quits(window(), &MainWindow::sig_ResetAllConfigFile);
        DialogDriver driver;
        driver.act("WarningDialog", [](QDialog* dialog) {
            // As if the type's follow-up ran: nothing of the window hears it.
            emit static_cast<WarningDialog*>(dialog)->sig_ResetMouseToOriginal();
            dialog->close();
        });
        window()->slot_showWarningDialogWithSpecifyMessage(Warning::FirmwareCheckFailed,
                                                           QStringLiteral("x"));
        QVERIFY(driver.done());
        QCOMPARE(driver.acted().at(0).text(QStringLiteral("Title_Label")), QStringLiteral("T25"));
        QCOMPARE(quits.count(), 0);
    }

    // What a button of a warning leads to in the window.
    void warningButtonsReachTheWindow_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QByteArray>("signal");
        QTest::newRow("0 OK resets")
            << 0 << "OkButton" << QByteArray(SIGNAL(sig_ResetAllConfigFile()));
        QTest::newRow("7 OK enables the update button")
            << 7 << "OkButton" << QByteArray(SIGNAL(sig_UpdateButtonEnable()));
        QTest::newRow("38 Cancel loads configuration 1")
            << 38 << "Cancle_Button" << QByteArray(SIGNAL(sig_LoadFileAndeWriteIntoMouse(int)));
        QTest::newRow("39 OK updates")
            << 39 << "OkButton" << QByteArray(SIGNAL(sig_UpdateFirmwareNow()));
        QTest::newRow("41 OK updates by the updater")
            << 41 << "OkButton" << QByteArray(SIGNAL(sig_UpdateFirmwareNow_Vortane()));
    }
    void warningButtonsReachTheWindow()
    {
        QFETCH(int, type);
        QFETCH(QString, button);
        QFETCH(QByteArray, signal);
        QSignalSpy reached(window(), signal.constData());
        DialogDriver driver;
        driver.click("WarningDialog", button);
        window()->slot_showWarningDialog(type);
        QVERIFY(driver.done());
        QVERIFY2(driver.errors().isEmpty(), qPrintable(driver.errors().join('\n')));
        QCOMPARE(reached.count(), 1);
        if (type == Warning::NoMatchingConfiguration)
            QCOMPARE(reached.at(0).at(0).toInt(), 1);
    }

    void warning0OkAsksForTheReset()
    {
        QSignalSpy resets(window(), &MainWindow::sig_ResetAllConfigFile);
        DialogDriver driver;
        driver.click("WarningDialog", QStringLiteral("OkButton"));
        window()->slot_showWarningDialog(Warning::ResetToFactory);
        QVERIFY(driver.done());
        QCOMPARE(resets.count(), 1);
    }

    void warning33GoesToPairingAndWarning35ToSupport()
    {
        DialogDriver driver;
        driver.click("WarningDialog", QStringLiteral("OkButton"));
        window()->slot_showWarningDialog(Warning::WakeUpMouse);
        QVERIFY(driver.done());
        QCOMPARE(pages()->currentIndex(), 5);

        window()->showMainSettingPage();
        DialogDriver second;
        second.click("WarningDialog", QStringLiteral("OkButton"));
        window()->slot_showWarningDialog(Warning::FirmwareReply);
        QVERIFY(second.done());
        QCOMPARE(pages()->currentIndex(), 3);
    }

    void exitWarningsEndTheProcessWithZero_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("14") << 14;
    }
    void exitWarningsEndTheProcessWithZero()
    {
        QFETCH(int, type);
        ExitRecorder exits;
        DialogDriver driver;
        driver.click("WarningDialog", QStringLiteral("OkButton"));
        window()->slot_showWarningDialog(type);
        QVERIFY(driver.done());
        QCOMPARE(exits.codes(), QList<int>{0});
    }

    // A failed pairing leaves the program running: Retry opens the pairing
    // page again, Close leaves the window as it is.
    void aFailedPairingCanBeTriedAgain_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("page");
        QTest::newRow("Retry") << "OkButton" << 5;
        QTest::newRow("Close") << "Cancle_Button" << 0;
    }
    void aFailedPairingCanBeTriedAgain()
    {
        QFETCH(QString, button);
        QFETCH(int, page);
        ExitRecorder exits;
        window()->slot_GoToMatchCodePage();
        QCOMPARE(pages()->currentIndex(), 5);
        DialogDriver driver;
        driver.click("WarningDialog", button);
        window()->slot_finishCode(false); // its notice opens from the event loop
        QVERIFY(driver.waitUntilDone());
        QVERIFY2(driver.errors().isEmpty(), qPrintable(driver.errors().join('\n')));
        QCOMPARE(driver.acted().at(0).property("warningType").toInt(), int(Warning::PairingFailed));
        QCOMPARE(pages()->currentIndex(), page);
        QVERIFY(exits.codes().isEmpty());
        const auto* codePage = child<QWidget>("CodePage");
        if (page == 5) // from its first step, with its start button
            QCOMPARE(codePage->findChild<QStackedWidget*>("stackedWidget_Code")
                         ->currentWidget()
                         ->objectName(),
                     QStringLiteral("page_code_1"));
    }

    // "Firmware updated" is not covered by the configuration question of the
    // mouse that came back: the question waits until the result is closed,
    // and is left to the open that Continue asks for.
    void theQuestionWaitsForTheFirmwareResult_data()
    {
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("askedAfter");
        QTest::newRow("8 updated: Continue opens the mouse again") << 8 << false;
        QTest::newRow("7 failed: asked once it is closed") << 7 << true;
    }
    void theQuestionWaitsForTheFirmwareResult()
    {
        QFETCH(int, result);
        QFETCH(bool, askedAfter);
        QStringList whileUp;
        DialogDriver driver;
        driver.act("WarningDialog", [&](QDialog* shown) {
            // Returns at once: nothing more is shown over the result.
            window()->slot_showWarningDialog(Warning::NoMatchingConfiguration);
            for (QDialog* dialog : DialogDriver::visibleDialogs())
                if (qobject_cast<WarningDialog*>(dialog))
                    whileUp << dialog->property("warningType").toString();
            button(shown, "OkButton")->click();
        });
        if (askedAfter)
            driver.click("WarningDialog", QStringLiteral("CloseNoticeButton"));
        window()->slot_showWarningDialog(result);
        QVERIFY(driver.done());
        QVERIFY2(driver.errors().isEmpty(), qPrintable(driver.errors().join('\n')));
        QCOMPARE(whileUp, QStringList{QString::number(result)});
        QCOMPARE(driver.acted().size(), askedAfter ? 2 : 1);
        if (askedAfter)
            QCOMPARE(driver.acted().at(1).property("warningType").toInt(),
                     int(Warning::NoMatchingConfiguration));
        // Nothing waits any more: the next question is shown at once.
        DialogDriver next;
        next.click("WarningDialog", QStringLiteral("CloseNoticeButton"));
        window()->slot_showWarningDialog(Warning::NoMatchingConfiguration);
        QVERIFY(next.done());
    }

    // Closing the update dialog while the mouse is there in update mode:
    // the cover says so and offers the repair, not "No mouse found".
    void theCoverBehindTheUpdateDialogKnowsTheUpdateMode_data()
    {
        QTest::addColumn<uint>("pid");
        QTest::addColumn<bool>("leavesWhileUp"); // the mouse goes while the dialog is up
        QTest::addColumn<bool>("updateMode");
        QTest::newRow("update mode") << 0x3000u << false << true;
        QTest::newRow("boot loader") << 0x1022u << false << true;
        QTest::newRow("no mouse") << 0u << false << false;
        QTest::newRow("update mode, left while the dialog is up") << 0x3000u << true << false;
        QTest::newRow("boot loader, left while the dialog is up") << 0x1022u << true << false;
    }
    void theCoverBehindTheUpdateDialogKnowsTheUpdateMode()
    {
        QFETCH(uint, pid);
        QFETCH(bool, leavesWhileUp);
        QFETCH(bool, updateMode);
        auto* overlay = window()->findChild<NeedDeviceDialog*>();
        window()->SetCurrentPid(USHORT(pid));
        DialogDriver driver;
        driver.act("UpdateMouseDialog", [this, pid, leavesWhileUp](QDialog* dialog) {
            if (leavesWhileUp)
                window()->slot_WarningDeviceNotInsert(false, pid, 0x3F7C);
            dialog->close();
        });
        window()->slot_ShowUpdateFirmwareWidget(true, true, 0, false);
        QVERIFY(driver.done());
        const DialogSnapshot cover = DialogDriver::snapshot(overlay);
        QVERIFY(cover.shown("WarningWidget"));
        QCOMPARE(cover.text("Title_Label"), updateMode ? QStringLiteral("T493") : QStringLiteral("T252"));
        QCOMPARE(cover.text("WarningTextEdit"), updateMode ? QStringLiteral("T494") : QStringLiteral("T253"));
        QCOMPARE(cover.shown("FirmwareRepairPushButton"), updateMode);
        // The mouse goes: the cover asks for one again.
        window()->slot_WarningDeviceNotInsert(false, pid, 0x0603);
        QCOMPARE(DialogDriver::snapshot(overlay).text("Title_Label"), QStringLiteral("T252"));
    }

    // A second request while the dialog is up and idle: a firmware just
    // downloaded (the cloud folder) is what Update then flashes; a request
    // for the local folder (the defaults of the notices and arrivals) leaves
    // the dialog's folder as it was.
    void aSecondRequestsFolderInTheOpenDialog_data()
    {
        QTest::addColumn<bool>("firstLocal");
        QTest::addColumn<bool>("secondLocal");
        QTest::addColumn<bool>("flashesLocal");
        QTest::newRow("local, then a download") << true << false << false;
        QTest::newRow("a download, then local") << false << true << false;
        QTest::newRow("local, then local") << true << true << true;
        QTest::newRow("a download, then another") << false << false << false;
    }
    void aSecondRequestsFolderInTheOpenDialog()
    {
        QFETCH(bool, firstLocal);
        QFETCH(bool, secondLocal);
        QFETCH(bool, flashesLocal);
        bool local = !flashesLocal;
        DialogDriver driver;
        driver.act("UpdateMouseDialog", [this, secondLocal, &local](QDialog* dialog) {
            window()->slot_ShowUpdateFirmwareWidget(false, secondLocal, 11, false);
            local = qobject_cast<UpdateMouseDialog*>(dialog)->isLocalUpdateState();
            dialog->close();
        });
        window()->slot_ShowUpdateFirmwareWidget(false, firstLocal, 11, false);
        QVERIFY(driver.done());
        QCOMPARE(local, flashesLocal);
    }

    // A second request while the dialog's own notice is up (the update's
    // failure, the mouse then found in update mode): the dialog is shown in
    // front, and the notice, which alone gives its Update button back, stays
    // over it.
    void aSecondRequestLeavesTheDialogsNoticeOnTop()
    {
        int noticeAbove = -1;
        DialogDriver driver;
        driver.act("UpdateMouseDialog", [this](QDialog*) {
            window()->slot_showWarningDialog(Warning::FirmwareUpdateFailed);
        });
        driver.act("WarningDialog", [this, &noticeAbove](QDialog* notice) {
            auto* update = window()->findChild<UpdateMouseDialog*>();
            window()->slot_ShowUpdateFirmwareWidget(true, true, 11, true);
            const QObjectList stacked = window()->children();
            noticeAbove = stacked.indexOf(notice) > stacked.indexOf(update) ? 1 : 0;
            notice->close();
            update->close();
        });
        window()->slot_ShowUpdateFirmwareWidget(true, true, 11, false);
        QVERIFY(driver.done());
        QCOMPARE(noticeAbove, 1);
    }

    // A second click on Update while its question is up (a double click)
    // asks nothing more: a question left over would start a second transfer
    // once the first had failed.
    void oneQuestionBeforeAnUpdate()
    {
        const auto questionsUp = [this] {
            int up = 0;
            for (WarningDialog* d : window()->findChildren<WarningDialog*>())
                up += d->isVisible() && d->property("warningType").toInt() ==
                                            int(Warning::UpdateFirmwareConfirm);
            return up;
        };
        int up = 0;
        DialogDriver driver;
        driver.act("WarningDialog", [&](QDialog* question) {
            QTimer::singleShot(0, this, [&] {
                up = questionsUp();
                for (WarningDialog* d : window()->findChildren<WarningDialog*>()) {
                    if (d != question && d->isVisible())
                        d->reject();
                }
            });
            window()->slot_showWarningDialog(Warning::UpdateFirmwareConfirm);
            QTRY_VERIFY(up > 0);
            question->reject();
        });
        window()->slot_showWarningDialog(Warning::UpdateFirmwareConfirm);
        QVERIFY(driver.done());
        QCOMPARE(up, 1);
        // Once answered, the next click asks again.
        DialogDriver again;
        again.click("WarningDialog", QStringLiteral("Cancle_Button"));
        window()->slot_showWarningDialog(Warning::UpdateFirmwareConfirm);
        QVERIFY(again.done());
    }

    // A firmware download that ends closes the download's notices, not a
    // transfer's busy notice or an update's result.
    void aDownloadsEndLeavesTheUpdatesNoticesUp_data()
    {
        QTest::addColumn<int>("warning");
        QTest::addColumn<bool>("closed");
        QTest::newRow("transfer running") << int(Warning::FirmwareTransferRunning) << false;
        QTest::newRow("update failed") << int(Warning::FirmwareUpdateFailed) << false;
        QTest::newRow("update done") << int(Warning::FirmwareUpdateDone) << false;
        QTest::newRow("download running") << int(Warning::DownloadRunning) << true;
    }
    void aDownloadsEndLeavesTheUpdatesNoticesUp()
    {
        QFETCH(int, warning);
        QFETCH(bool, closed);
        bool closedByTheEnd = false;
        DialogDriver driver;
        driver.act("WarningDialog", [&](QDialog* notice) {
            emit window()->findChild<SupportWidget*>()->sig_closeUpdateWidget();
            closedByTheEnd = !notice->isVisible();
            if (notice->isVisible())
                notice->reject();
        });
        window()->slot_showWarningDialog(warning);
        QVERIFY(driver.done());
        QCOMPARE(closedByTheEnd, closed);
    }

    // ------------------------------------------------- the window's buttons

    // Whatever covers the window, its minimise and close buttons are what
    // lies under the pointer at their place, and they act: minimise
    // minimises; close hides the window into a tray, and without one ends
    // the program through its orderly exit (code 0).
    void theWindowButtonsWorkUnderEveryNotice_data()
    {
        QTest::addColumn<QString>("notice");
        QTest::newRow("no mouse found") << "cover";
        QTest::newRow("loading") << "loading";
        QTest::newRow("mouse not responding") << "32";
        QTest::newRow("wake the mouse") << "33";
        QTest::newRow("first-start question") << "38";
        QTest::newRow("transfer running") << "13";
        QTest::newRow("pairing failed") << "31";
        QTest::newRow("update dialog") << "update";
        QTest::newRow("key dialog") << "key";
    }
    void theWindowButtonsWorkUnderEveryNotice()
    {
        QFETCH(QString, notice);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        const auto check = [this] {
            QPushButton* const minimise = child<QPushButton>("minimumButton");
            QPushButton* const close = child<QPushButton>("quitButton");
            for (QPushButton* b : {minimise, close})
                QCOMPARE(window()->childAt(b->mapTo(window(), b->rect().center())), b);
            QTest::mouseClick(minimise, Qt::LeftButton);
            QVERIFY(window()->isMinimized());
            window()->showNormal();
            {
                TrayPresenceScope tray(true);
                QTest::mouseClick(close, Qt::LeftButton);
                QVERIFY(window()->isHidden());
                window()->show();
            }
            TrayPresenceScope noTray(false);
            ExitRecorder exits;
            QTest::mouseClick(close, Qt::LeftButton);
            QCOMPARE(exits.codes(), QList<int>{0});
        };
        if (notice == QLatin1String("cover")) {
            QVERIFY(window()->findChild<NeedDeviceDialog*>()->isVisible());
            check();
            return;
        }
        if (notice == QLatin1String("loading")) {
            window()->findChild<LoadMessageDialog*>()->slot_StartLoadingDialog();
            check();
            return;
        }
        window()->SetCurrentPid(kQzr07Receiver);
        bool checked = false;
        DialogDriver driver;
        const char* const kind = notice == QLatin1String("update") ? "UpdateMouseDialog"
                                 : notice == QLatin1String("key")  ? "KeySettingDialog"
                                                                   : "WarningDialog";
        driver.act(kind, [&](QDialog* dialog) {
            check();
            checked = true;
            dialog->done(QDialog::Rejected);
        });
        if (notice == QLatin1String("update"))
            window()->slot_ShowUpdateFirmwareWidget(true, true, 0, false);
        else if (notice == QLatin1String("key"))
            window()->slot_showKeySettingDialog(4, 31, 1, 0);
        else
            window()->slot_showWarningDialog(notice.toInt());
        QVERIFY(driver.done());
        QVERIFY(checked);
    }

    // A window hidden in the tray comes back by itself for a notice: the
    // cover of a mouse unplugged meanwhile, and a second start's notice,
    // which is the program's own warning (not a system message box).
    void aWindowInTheTrayComesBackForItsNotices_data()
    {
        QTest::addColumn<bool>("secondStart");
        QTest::newRow("mouse unplugged") << false;
        QTest::newRow("second start") << true;
    }
    void aWindowInTheTrayComesBackForItsNotices()
    {
        QFETCH(bool, secondStart);
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        const TrayPresenceScope tray(true);
        QTest::mouseClick(child<QPushButton>("quitButton"), Qt::LeftButton);
        QVERIFY(window()->isHidden());
        if (!secondStart) {
            window()->slot_WarningDeviceNotInsert(false, kQzr07Receiver, 0);
            QVERIFY(!window()->isHidden());
            QVERIFY(window()->findChild<NeedDeviceDialog*>()->isVisible());
            return;
        }
        // A message box would wait for its own OK: it is taken away again,
        // and the check below fails.
        bool messageBox = false;
        QTimer sweeper;
        connect(&sweeper, &QTimer::timeout, this, [&messageBox] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    messageBox = true;
                    box->reject();
                }
        });
        sweeper.start(20);
        DialogDriver driver;
        driver.click("WarningDialog", QStringLiteral("OkButton"));
        window()->slotMessageReceived(QStringLiteral("started again"));
        QVERIFY(!window()->isHidden());
        QVERIFY(driver.waitUntilDone());
        QVERIFY(!messageBox);
        QCOMPARE(driver.acted().at(0).property("warningType").toInt(),
                 int(Warning::AlreadyRunning));
        QCOMPARE(driver.acted().at(0).text(QStringLiteral("Title_Label")), QStringLiteral("T343"));
        QCOMPARE(driver.acted().at(0).text(QStringLiteral("WarningTextEdit")),
                 QStringLiteral("T342"));
    }

    // The macro page's Delete asks first, naming the macro: Delete deletes
    // it, Cancel and Escape keep file and row.
    void deletingAMacroAsksFirst_data()
    {
        QTest::addColumn<QString>("answer"); // a button, or "Escape"
        QTest::addColumn<bool>("deleted");
        QTest::newRow("Delete") << "OkButton" << true;
        QTest::newRow("Cancel") << "Cancle_Button" << false;
        QTest::newRow("Escape") << "Escape" << false;
    }
    void deletingAMacroAsksFirst()
    {
        QFETCH(QString, answer);
        QFETCH(bool, deleted);
        m_texts->setText(413, QStringLiteral("T413 %1"));
        const QString path = PlayerCustomDir() + QStringLiteral("/20261201093000120.json");
        QVERIFY(JsonHandle().writeJsonFile(path, {{"Name", "Crouch jump"}}));
        auto* page = window()->findChild<MacroEditWidget*>();
        page->slot_reLoadMacroNamelist();
        page->selectMacro(0);
        DialogDriver driver;
        if (answer == QLatin1String("Escape"))
            driver.act("WarningDialog",
                       [](QDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
        else
            driver.click("WarningDialog", answer);
        QMetaObject::invokeMethod(page->findChild<QPushButton*>(QStringLiteral("DeleteButton")),
                                  "click");
        QVERIFY(QFile::exists(path)); // nothing goes before the answer
        QVERIFY(driver.waitUntilDone());
        QVERIFY2(driver.errors().isEmpty(), qPrintable(driver.errors().join('\n')));
        const DialogSnapshot& asked = driver.acted().at(0);
        QCOMPARE(asked.property("warningType").toInt(), int(Warning::MacroDeleteConfirm));
        QCOMPARE(asked.text(QStringLiteral("Title_Label")), QStringLiteral("T414"));
        QCOMPARE(asked.text(QStringLiteral("WarningTextEdit")), QStringLiteral("T413 Crouch jump"));
        QCOMPARE(asked.text(QStringLiteral("OkButton")), QStringLiteral("T412"));
        QCOMPARE(QFile::exists(path), !deleted);
        const auto* list = page->findChild<QListWidget*>(QStringLiteral("MacroNameListWidget"));
        QCOMPARE(list->count(), deleted ? 0 : 1);
    }

    void warning47OkStartsTheRestartHelper()
    {
        // An executable in the helper's place; its start is recorded.
        m_bus->appDir.writeFile(QFileInfo(RestartHelper::helperPath()).fileName(), "#!/bin/sh\n");
        QFile(RestartHelper::helperPath())
            .setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QStringList started;
        const ProgramStarter previous =
            setProgramStarter([&started](const QString& program, const QString&) {
                started << program;
                return true;
            });
        DialogDriver driver;
        driver.click("WarningDialog", QStringLiteral("OkButton"));
        window()->slot_showWarningDialog(Warning::DeviceFoundTooOften);
        setProgramStarter(previous);
        QVERIFY(driver.done());
        QCOMPARE(driver.acted().at(0).text(QStringLiteral("OkButton")), QStringLiteral("T347"));
        QCOMPARE(started, QStringList{RestartHelper::helperPath()});
        QVERIFY(window()->isVisible());
    }

    // The dialog takes the open mouse's type and product id.
    void theWarningKnowsTheOpenMouse()
    {
        CurrentMouseType = 4;
        DialogDriver driver;
        driver.click("WarningDialog", QStringLiteral("OkButton"));
        window()->slot_showWarningDialog(Warning::MacroListWritten);
        QVERIFY(driver.done());
        QCOMPARE(driver.acted().at(0).text(QStringLiteral("WarningTextEdit")),
                 QStringLiteral("T68"));

        window()->SetCurrentPid(kQzr07Receiver);
        DialogDriver second;
        second.act("WarningDialog", [](QDialog* dialog) { dialog->close(); });
        window()->slot_showWarningDialog(Warning::ReadOrWriteError);
        QVERIFY(second.done());
        QVERIFY(second.acted().at(0).shown(QStringLiteral("WakeUpMouseFailePushButton")));
    }

    // The wake-up link turns warning 32 into 33, which a newer read/write
    // warning still replaces.
    void aNewReadWriteWarningReplacesTheOldOneAlsoAfterTheWakeUpLink()
    {
        window()->SetCurrentPid(kQzr07Receiver);
        DialogDriver driver;
        driver.click("WarningDialog", QStringLiteral("WakeUpMouseFailePushButton"));
        driver.act("WarningDialog", [this](QDialog* dialog) {
            QCOMPARE(static_cast<WarningDialog*>(dialog)->warningType(), 33);
            window()->slot_showWarningDialog(Warning::ReadOrWriteError);
        });
        driver.click("WarningDialog", QStringLiteral("OkButton"));
        window()->slot_showWarningDialog(Warning::ReadOrWriteError);
        QVERIFY(driver.done());
        QVERIFY2(driver.errors().isEmpty(), qPrintable(driver.errors().join('\n')));
        QVERIFY(window()->findChildren<WarningDialog*>().isEmpty());
    }

    // Dialogs close out of order while nested ones run: each ends in its own
    // frame, and a close request after they are gone reaches nothing.
    void nestedDialogsClosedOutOfOrder()
    {
        DialogDriver driver;
        driver.act("WarningDialog",
                   [this](QDialog*) { window()->slot_showWarningDialog(Warning::ResetToFactory); });
        driver.act("WarningDialog", [this](QDialog* top) {
            QCOMPARE(static_cast<WarningDialog*>(top)->warningType(), 0);
            QCOMPARE(window()->findChildren<WarningDialog*>().size(), 2);
            emit window()->sig_RemoveReloadWidget(); // the read/write warning below
            QVERIFY(top->isVisible());
            emit window()->sig_RemoveWarningWidget(); // and this one
        });
        window()->slot_showWarningDialog(Warning::ReadOrWriteError);
        QVERIFY(driver.done());
        QVERIFY(window()->findChildren<WarningDialog*>().isEmpty());

        DialogDriver keys;
        keys.act("KeySettingDialog", [](QDialog* dialog) {
            emit static_cast<KeySettingDialog*>(dialog)->sig_ShowWarningDialog(
                Warning::MacroOnWheelButton);
        });
        keys.act("WarningDialog", [this](QDialog*) {
            // The mouse went away while both were open.
            emit window()->sig_RemoveWarningWidget();
            emit window()->sig_CloseKeySettingDialog();
        });
        window()->slot_showKeySettingDialog(4, 31, 1, 0);
        QVERIFY(keys.done());
        QVERIFY(window()->findChildren<KeySettingDialog*>().isEmpty());
        QVERIFY(window()->findChildren<WarningDialog*>().isEmpty());

        emit window()->sig_RemoveReloadWidget();
        emit window()->sig_RemoveWarningWidget();
        emit window()->sig_CloseKeySettingDialog();
        emit window()->sig_CloseUpdateMouseDialog();
        emit window()->sig_UpdateFirmwareNow();
    }

    // ------------------------------------------------------- other dialogs

    void theKeyDialogClosesWhenTheMouseGoes()
    {
        CurrentMouseType = 11;
        DialogDriver driver;
        driver.act("KeySettingDialog", [this](QDialog* dialog) {
            QCOMPARE(static_cast<KeySettingDialog*>(dialog)->changedButton(), 5);
            QCOMPARE(dialog->pos(), QPoint(0, 0));
            emit window()->sig_CloseKeySettingDialog();
        });
        window()->slot_showKeySettingDialog(5, 31, 2, 0);
        QVERIFY(driver.done());
    }

    void theUpdateDialogForTheMouseTypeGiven()
    {
        DialogDriver driver;
        driver.act("UpdateMouseDialog", [this](QDialog* dialog) {
            auto* update = static_cast<UpdateMouseDialog*>(dialog);
            QCOMPARE(update->currentMouseType(), 11);
            QVERIFY(!update->isChangeable());
            QVERIFY(!update->isUpdateRunning());
            emit window()->sig_CloseUpdateMouseDialog();
        });
        window()->slot_ShowUpdateFirmwareWidget(true, true, 11, false);
        QVERIFY(driver.done());
    }

    void theScreenDialogForTheCurrentConfiguration()
    {
        CurrentMouseType = 11;
        reportConfiguration(window(), 3);
        DialogDriver driver;
        driver.act("DrawDialog", [](QDialog* dialog) {
            QCOMPARE(static_cast<DrawDialog*>(dialog)->configNumber(), QStringLiteral("3"));
            dialog->close();
        });
        window()->showDrawBorder();
        QVERIFY(driver.done());
    }

    // ------------------------------------------------ with the device controller

    // The busy forms close when the device controller says the transfer
    // ended; other warnings do not listen to it.
    void theDeviceControllerClosesOnlyTheBusyForms_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("closes");
        QTest::newRow("12 download") << 12 << true;
        QTest::newRow("13 transfer") << 13 << true;
        QTest::newRow("42 busy without text") << 42 << false;
        QTest::newRow("0 reset") << 0 << false;
    }
    void theDeviceControllerClosesOnlyTheBusyForms()
    {
        QFETCH(int, type);
        QFETCH(bool, closes);
        DCDataHandle* controller = window()->deviceController();
        QVERIFY(controller);
        bool closedByIt = false;
        DialogDriver driver;
        driver.act("WarningDialog", [&](QDialog* dialog) {
            emit controller->sig_closeUpdatingWidget();
            closedByIt = !dialog->isVisible();
            dialog->close();
        });
        window()->slot_showWarningDialog(type);
        QVERIFY(driver.done());
        QCOMPARE(closedByIt, closes);
    }

    void theDeviceControllerClosesTheUpdateDialog()
    {
        DCDataHandle* controller = window()->deviceController();
        QVERIFY(controller);
        DialogDriver driver;
        driver.act("UpdateMouseDialog",
                   [=](QDialog*) { emit controller->sig_CloseUpdateMouseDialog(); });
        window()->slot_ShowUpdateFirmwareWidget(true, true, 0, false);
        QVERIFY(driver.done());
    }

    // The device-needed overlay's panel stays hidden while the update dialog
    // runs, through a second request meanwhile, and shows again after it.
    void theOverlayPanelIsHiddenAroundTheUpdateDialogs()
    {
        auto* overlay = window()->findChild<NeedDeviceDialog*>();
        QVERIFY(overlay);
        auto* panel = overlay->findChild<QWidget*>(QStringLiteral("WarningWidget"));
        QVERIFY(panel && !panel->isHidden());
        QList<bool> hidden;
        DialogDriver driver;
        driver.act("UpdateMouseDialog", [&](QDialog* dialog) {
            hidden << panel->isHidden();
            // A second request while it is up opens no second dialog: it
            // is shown in this one.
            window()->slot_ShowUpdateFirmwareWidget(true, true, 0, false);
            hidden << panel->isHidden();
            QCOMPARE(window()->updateDialog(), dialog);
            int shown = 0;
            for (QDialog* open : DialogDriver::visibleDialogs())
                shown += open->inherits("UpdateMouseDialog") ? 1 : 0;
            QCOMPARE(shown, 1);
            emit window()->sig_CloseUpdateMouseDialog();
        });
        window()->slot_ShowUpdateFirmwareWidget(true, true, 0, false);
        QVERIFY(driver.done());
        QCOMPARE(hidden, (QList<bool>{true, true}));
        QVERIFY(!panel->isHidden());
    }

    // An end asked for while the firmware is written (the tray's Exit, then
    // the cover's exit) does not cut the update: the busy notice
    // says the program ends once it is finished, and it ends after the
    // mouse is back with its new firmware.
    void anEndDuringTheUpdateWaitsForIt()
    {
        const auto mouse = plugMouseInUpdateMode();
        const auto bootLoader = mouse->bootLoader();
        ExitRecorder exits;
        bool endedMidUpdate = false;
        DialogDriver driver;
        driver.act("UpdateMouseDialog", [&](QDialog* dialog) {
            QSignalSpy said(window(), &MainWindow::sig_ExitWaitsForUpdate);
            // The device thread is held until both ends were asked for: on
            // the virtual clock the whole update could be over before.
            QSemaphore held;
            holdDeviceThread(held);
            emit window()->sig_UpdateFirmwareNow(); // the user's confirmation
            window()->on_exitAppAction();
            window()->slot_needDeviceDialogClienk(); // the cover's exit
            held.release();
            QCOMPARE(exits.codes(), QList<int>());
            QCOMPARE(said.count(), 2);
            QVERIFY(dialog->isVisible()); // nothing closes it meanwhile
            QTRY_COMPARE_WITH_TIMEOUT(exits.codes(), QList<int>{0}, 60000);
            endedMidUpdate = !bootLoader->isImageWhole() || bootLoader->isWaitingForImage() ||
                             !SimHidBus::instance().devices().contains(mouse);
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        });
        window()->slot_ShowUpdateFirmwareWidget(true, true, 11, true);
        QVERIFY(driver.done());
        QVERIFY2(!endedMidUpdate, "the program ended before the mouse was back updated");
        QCOMPARE(mouse->firmwareVersion(), DWORD(32));

        // What the busy notice then says (here the transfer, on the virtual
        // clock, is over before the notice could be read on screen).
        WarningDialog notice(window());
        notice.setUpdatingType(Warning::FirmwareTransferRunning);
        notice.show();
        auto* note = notice.findChild<QLabel*>(QStringLiteral("endNoteLabel"));
        QVERIFY(note && !note->isVisible());
        notice.slot_NoteEndAfterUpdate();
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), translatedText(498));
        QVERIFY(note->parentWidget()->rect().contains(note->geometry()));
    }

    // The session manager asks the program to save while the firmware is
    // written: where the user can be asked, the end is refused and nothing
    // is set to end (a checkpoint, or a logout given up, goes on with the
    // program and the update's result); where not, the program ends after
    // the update.
    void aSessionRequestDuringTheUpdate_data()
    {
        QTest::addColumn<bool>("allowsInteraction");
        QTest::newRow("the end may be refused") << true;
        QTest::newRow("the end cannot be refused") << false;
    }
    void aSessionRequestDuringTheUpdate()
    {
        QFETCH(bool, allowsInteraction);
        ExitRecorder exits;
        QSignalSpy said(window(), &MainWindow::sig_ExitWaitsForUpdate);
        duringAHeldUpdate(exits, allowsInteraction, [&](QDialog*) {
            QCOMPARE(window()->refusesSessionEnd(allowsInteraction), allowsInteraction);
            QCOMPARE(said.count(), allowsInteraction ? 0 : 1);
            QCOMPARE(exits.codes(), QList<int>());
        });
        // Without an update nothing is refused.
        QVERIFY(!window()->refusesSessionEnd(true));
    }

    // The session's save request as Qt delivers it, with a session that
    // allows interaction: the program answers it (refused while an update
    // runs) and nothing else. The window stays, and the program neither
    // ends nor waits to end: the request may be only a checkpoint, or the
    // logout may be given up.
    void aSessionSaveRequestClosesNoWindow_data()
    {
        QTest::addColumn<bool>("tray");
        QTest::addColumn<bool>("updateRunning");
        QTest::newRow("no tray, update running") << false << true;
        QTest::newRow("tray, update running") << true << true;
        QTest::newRow("no tray, idle") << false << false;
        QTest::newRow("tray, idle") << true << false;
    }
    void aSessionSaveRequestClosesNoWindow()
    {
        QFETCH(bool, tray);
        QFETCH(bool, updateRunning);
        SessionEnd::install(*qApp, *window());
        const TrayPresenceScope trayScope(tray);
        InteractiveSession session;
        ExitRecorder exits;
        QSignalSpy waits(window(), &MainWindow::sig_ExitWaitsForUpdate);
        const auto saveRequest = [&] {
            QGuiApplicationPrivate::instance()->commitData();
            QVERIFY(window()->isVisible());
            QCOMPARE(waits.count(), 0);
            QCOMPARE(exits.codes(), QList<int>());
            QCOMPARE(session.cancelled(), updateRunning);
        };
        if (!updateRunning) {
            saveRequest();
            return;
        }
        duringAHeldUpdate(exits, true, [&](QDialog* dialog) {
            saveRequest();
            QVERIFY(dialog->isVisible());
        });
    }

    void warning47OkShowsTheOverlayAgain()
    {
        auto* overlay = window()->findChild<NeedDeviceDialog*>();
        QVERIFY(overlay);
        overlay->SetDialogHidden(true);
        const ProgramStarter previous =
            setProgramStarter([](const QString&, const QString&) { return true; });
        DialogDriver driver;
        driver.click("WarningDialog", QStringLiteral("OkButton"));
        window()->slot_showWarningDialog(Warning::DeviceFoundTooOften);
        setProgramStarter(previous);
        QVERIFY(driver.done());
        QVERIFY(overlay->isVisible());
    }

    // ------------------------------------------------- pointer and wheel

    void theMainPageStartsWithTheKeptPointerSettings()
    {
        m_bus->appDir.writeFile(QStringLiteral("system/PointerSettings.ini"),
                                "[General]\nPointerSpeed=15\nWheelScrollLines=-1\n");
        // The settings are made off the window's thread, shown once ready.
        QTRY_COMPARE(child<QSlider>("PointSpeed_Slider")->value(), 15);
        QVERIFY(child<QRadioButton>("TrolleySpeed_RadioButton_2")->isChecked());
    }

    // Here no desktop takes either setting (no display, no session bus, no
    // known desktop): both controls are disabled with the note saying so, a
    // change is still kept by the program, and no loading cover turns for
    // it.
    void pointerSettingsNoDesktopTakesAreDisabledAndKept()
    {
        auto* loading = window()->findChild<LoadMessageDialog*>();
        QVERIFY(loading);
        auto* slider = child<QSlider>("PointSpeed_Slider");
        auto* speedNote = child<QLabel>("PointSpeed_DesktopNoteLabel");
        auto* wheelNote = child<QLabel>("TrolleySpeed_DesktopNoteLabel");
        QTRY_VERIFY(!slider->isEnabled());
        // (The page is not the one shown: its own visibility tells.)
        QVERIFY(!speedNote->isHidden());
        QCOMPARE(speedNote->text(), QString("T560"));
        for (const char* name : {"TrolleySpeed_RadioButton_1", "TrolleySpeed_RadioButton_2"})
            QVERIFY2(!child<QRadioButton>(name)->isEnabled(), name);
        QVERIFY(!child<QSpinBox>("spinBox")->isEnabled());
        QVERIFY(!wheelNote->isHidden());
        QCOMPARE(wheelNote->text(), QString("T561"));
        // The window's own start may show the cover: it is gone first.
        QTRY_VERIFY(!loading->isTurning());

        window()->slot_SetSysPointSpeed(15);
        QVERIFY(!loading->isTurning());
        QCOMPARE(ProgramPointerSettings().pointerSpeed(), 15);
        window()->slot_SetSysTrolleyValue(SystemPointerSettings::kWheelOneScreen);
        QCOMPARE(ProgramPointerSettings().wheelScrollLines(),
                 SystemPointerSettings::kWheelOneScreen);
        window()->slot_SetSysTrolleyValue(7);
        QCOMPARE(ProgramPointerSettings().wheelScrollLines(), 7);
        QVERIFY(!loading->isTurning());
    }

    // KDE Plasma takes the wheel lines (the KDE globals file), not one screen
    // per notch; the loading cover turns for what reached it only.
    void wheelLinesReachKdePlasma()
    {
        TestUserConfigDir config;
        qputenv("XDG_CURRENT_DESKTOP", "KDE");
        qputenv("XDG_SESSION_TYPE", "x11");
        QFile globals(config.path() + "/kdeglobals");
        QVERIFY(globals.open(QIODevice::WriteOnly));
        globals.write("[KDE]\nWheelScrollLines=5\n");
        globals.close();
        auto* loading = window()->findChild<LoadMessageDialog*>();
        auto* lines = child<QRadioButton>("TrolleySpeed_RadioButton_1");
        QTRY_VERIFY(!child<QRadioButton>("TrolleySpeed_RadioButton_2")->isEnabled());
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("XDG_SESSION_TYPE");
        // The desktop's own value, not the program's default.
        QVERIFY(lines->isEnabled());
        QVERIFY(lines->isChecked());
        QCOMPARE(child<QSpinBox>("spinBox")->value(), 5);
        QVERIFY(child<QSpinBox>("spinBox")->isEnabled());
        QCOMPARE(child<QLabel>("TrolleySpeed_DesktopNoteLabel")->text(), QString("T562"));
        QVERIFY(!child<QSlider>("PointSpeed_Slider")->isEnabled());
        QTRY_VERIFY(!loading->isTurning());

        window()->slot_SetSysTrolleyValue(SystemPointerSettings::kWheelOneScreen);
        QVERIFY(!loading->isTurning());
        window()->slot_SetSysTrolleyValue(8);
        QVERIFY(loading->isTurning());
        QVERIFY(globals.open(QIODevice::ReadOnly));
        QCOMPARE(globals.readAll(), QByteArray("[KDE]\nWheelScrollLines=8\n"));
        QCOMPARE(ProgramPointerSettings().wheelScrollLines(), 8);
        m_window.reset();
    }
};

QTEST_MAIN(TstMainWindowDialogs)
#include "tst_mainwindowdialogs.moc"
