// The whole program from its window: the real main window with its device
// controller and presence poller on their threads, over the simulated bus in
// virtual time, offscreen. Clicks go through the window's own hit-testing, so
// whatever covers a button (the device-needed overlay) takes the click.
// Polls are driven one at a time on the poller's thread.
#include "ButtonChangeType.h"
#include "CPIForm.h"
#include "CheckDevice.h"
#include "ControllerOnThread.h"
#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "DialogDriver.h"
#include "DrawDialog.h"
#include "GearHandle.h"
#include "JsonHandle.h"
#include "LightSettingWidget.h"
#include "LoadMessageDialog.h"
#include "MainSettingWidget.h"
#include "MainWindow.h"
#include "MyPushButton.h"
#include "NeedDeviceDialog.h"
#include "Paths.h"
#include "QueuedTypes.h"
#include "SimBusFixture.h"
#include "SimFault.h"
#include "SimHidBus.h"
#include "SimKx860Mouse.h"
#include "SimKx860Receiver.h"
#include "ThreadCalls.h"
#include "TranslationFixture.h"
#include "USpinBox.h"
#include "WarningType.h"
#include "WindowDeviceSteps.h"

#include <QAbstractSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

namespace {
constexpr USHORT kWiredQzr07 = 0x4130;
constexpr USHORT kQzr07Receiver = 0x1804;
// Stage 0 of configuration 3 as the test stores it: 600 CPI (12 units of 50).
constexpr BYTE kConfig3Stage0 = 12;
} // namespace

class TstWindowEndToEnd : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<SimBusFixture> m_bus;
    std::unique_ptr<TranslationFixture> m_texts;
    std::shared_ptr<SimKx860Mouse> m_mouse;
    std::unique_ptr<MainWindow> m_window;

    template <typename T> T* child(const char* name) const
    {
        return m_window->findChild<T*>(QLatin1String(name));
    }
    MainSettingWidget* mainPage() const { return child<MainSettingWidget>("MainSettingPage"); }
    NeedDeviceDialog* overlay() const { return m_window->findChild<NeedDeviceDialog*>(); }

    void poll() { pollOnce(*m_window); }
    void settle() { settleDeviceThread(*m_window); }
    // Plugs a device and waits until the window shows it.
    void plugAndOpen(const std::shared_ptr<SimHidDevice>& device)
    {
        QSignalSpy shown(m_window.get(), &MainWindow::sig_DevicePageShown);
        SimHidBus::instance().plug(device);
        poll();
        QTRY_COMPARE(shown.count(), 1);
        settle();
    }
    // The widget the window's hit-testing finds at the centre of target.
    QWidget* widgetAt(QWidget* target) const
    {
        return m_window->childAt(target->mapTo(m_window.get(), target->rect().center()));
    }
    // A click where target is on the window, on whatever is there.
    void clickAt(QWidget* target)
    {
        const QPoint at = target->mapTo(m_window.get(), target->rect().center());
        QWidget* hit = m_window->childAt(at);
        QVERIFY(hit);
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(m_window.get(), at));
    }

    // Until the mouse has had no report for 300 ms (at most 10 s), without
    // handling events: true once it had some and then was quiet.
    static bool waitUntilTheMouseIsQuiet(const SimHidDevice& mouse)
    {
        QElapsedTimer total;
        total.start();
        QElapsedTimer quiet;
        quiet.start();
        int seen = mouse.outputCount();
        while (total.elapsed() < 10000) {
            QThread::msleep(5);
            const int now = mouse.outputCount();
            if (now != seen) {
                seen = now;
                quiet.restart();
            } else if (seen > 0 && quiet.elapsed() >= 300) {
                return true;
            }
        }
        return false;
    }

    // Configuration 3 made current, the mouse unplugged, and its first stage
    // changed to what no configuration holds (as another computer might).
    void unplugWithConfiguration3CurrentAndChangeIt()
    {
        plugAndOpen(m_mouse);
        auto* button3 = child<QPushButton>("ConfigureButton_3");
        QTRY_COMPARE(widgetAt(button3), static_cast<QWidget*>(button3));
        clickAt(button3);
        settle();
        QCOMPARE(m_window->currentConfiguration(), 3);
        SimHidBus::instance().unplug(m_mouse);
        poll();
        settle();
        m_mouse->writeMemory(0x888, QByteArray("\x20\x00", 2));
    }

    // Configuration 3 differs from the mouse in its first stage.
    static void storeConfiguration3()
    {
        MouseData_Talvo record{};
        JsonHandle().getMouseData_Talvo(record, 11, 1);
        record.settings.cpiStages[0] = kConfig3Stage0;
        QVERIFY(JsonHandle().saveMouseData_Talvo(record, 11, 3));
    }

private slots:
    void initTestCase() { registerQueuedTypes(); }

    void init()
    {
        m_bus = std::make_unique<SimBusFixture>();
        m_texts = std::make_unique<TranslationFixture>();
        CurrentMouseType = 0;
        CurrentConfigObject.clear();
        m_mouse = std::make_shared<SimKx860Mouse>(kWiredQzr07);
        ControllerOnThread::storeMatchingConfiguration(m_mouse, kWiredQzr07);
        storeConfiguration3();
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        m_window.reset();
        m_mouse.reset();
        m_texts.reset();
        m_bus.reset();
        CurrentMouseType = 0;
        CurrentConfigObject.clear();
    }

    void aPluggedMouseIsShownAndItsConfigurationsAndStagesReachIt()
    {
        auto* button3 = child<QPushButton>("ConfigureButton_3");
        // No mouse: the overlay takes every click.
        QVERIFY(overlay()->isVisible());
        QVERIFY(overlay()->isAncestorOf(widgetAt(button3)));

        plugAndOpen(m_mouse);
        QVERIFY(overlay()->isHidden());
        QCOMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), 0);
        QCOMPARE(mainPage()->mouseType(), 11);
        QCOMPARE(mainPage()->cpiList(), (QList<DWORD>{400, 800, 1600, 3200, 6400, 0, 0}));
        QCOMPARE(mainPage()->cpiForm(4)->spinBox()->value(), 6400);
        QVERIFY(mainPage()->keyButton(4)->isVisible());
        QVERIFY(child<QWidget>("WiredWidget")->styleSheet().contains("KX860/wire.png"));
        QVERIFY(child<QPushButton>("BattaryButton")->isHidden());
        QVERIFY(
            child<QLabel>("TitleLabel")->styleSheet().contains("kx860/picture/KX860/logo_talvo"));

        // Configuration 3, clicked where it shows, once the loading cover
        // has ended its turn.
        QTRY_COMPARE(widgetAt(button3), static_cast<QWidget*>(button3));
        clickAt(button3);
        settle();
        QCOMPARE(m_window->currentConfiguration(), 3);
        QTRY_COMPARE(CurrentConfigObject.configNumber(), 3); // where the gear edits go
        QCOMPARE(m_mouse->readMemory(0x888, 2), QByteArray("\x0c\x00", 2));
        QCOMPARE(mainPage()->cpiList().first(), DWORD(600));

        // One stage up on the page: 1650 in the mouse, configuration 3's file
        // and its gear file.
        QWidget* up = mainPage()->cpiForm(2)->spinBox()->upButton();
        QTRY_COMPARE(widgetAt(up), up);
        clickAt(up);
        settle();
        QCOMPARE(m_mouse->readMemory(0x88C, 2), QByteArray("\x21\x00", 2));
        MouseData_Talvo record{};
        JsonHandle().getMouseData_Talvo(record, 11, 3);
        QCOMPARE(int(record.settings.cpiStages[2]), 33);
        const QJsonArray rows = GearHandle().loadGearFile(11, 3).value("GearData").toArray();
        QCOMPARE(rows.at(2).toObject().value("GearCurrentValue").toInt(), 1650);
    }

    // A mouse plugged in before the start begins to open while the window
    // is being built: the constructor makes the poller's first poll, and the
    // device thread's answers wait for the finished window. The poller's own
    // polls then see the same mouse and ask for nothing more.
    void aMousePluggedBeforeTheStartOpensWhileTheWindowIsBuilt()
    {
        m_window.reset();
        SimHidBus::instance().plug(m_mouse);
        int prepared = 0;
        m_window = std::make_unique<MainWindow>(nullptr, [&prepared] { ++prepared; });
        QCOMPARE(prepared, 1);
        QSignalSpy shown(m_window.get(), &MainWindow::sig_DevicePageShown);
        m_window->show();
        QTRY_COMPARE(shown.count(), 1);
        settle();
        QVERIFY(overlay()->isHidden());
        QCOMPARE(mainPage()->mouseType(), 11);
        QCOMPARE(mainPage()->cpiList(), (QList<DWORD>{400, 800, 1600, 3200, 6400, 0, 0}));
        QCOMPARE(mainPage()->cpiForm(4)->spinBox()->value(), 6400);
        QVERIFY(child<QWidget>("WiredWidget")->styleSheet().contains("KX860/wire.png"));

        DCDataHandle* const dc = m_window->deviceController();
        int opens = 0;
        ThreadCalls::runBlocking(dc, [dc, &opens] { opens = dc->openCount(); });
        poll();
        poll();
        settle();
        int later = 0;
        ThreadCalls::runBlocking(dc, [dc, &later] { later = dc->openCount(); });
        QCOMPARE(opens, 1);
        QCOMPARE(later, 1);
        QCOMPARE(shown.count(), 1);
    }

    // What the open sends before the pages exist reaches them once they are
    // bound: the start waits, before the form is built, until the device
    // thread has done the open and its profile read (the mouse quiet), so the
    // stages, report rate, lighting, firmware version and the loading cover's
    // show and end are all emitted while no page exists.
    void whatTheOpenSentBeforeThePagesExistedReachesThem()
    {
        m_window.reset();
        SimHidBus::instance().plug(m_mouse);
        bool quiet = false;
        m_window = std::make_unique<MainWindow>(
            nullptr, [this, &quiet] { quiet = waitUntilTheMouseIsQuiet(*m_mouse); });
        QVERIFY(quiet);
        QSignalSpy shown(m_window.get(), &MainWindow::sig_DevicePageShown);
        m_window->show();
        QTRY_COMPARE(shown.count(), 1);
        settle();
        QCOMPARE(mainPage()->cpiList(), (QList<DWORD>{400, 800, 1600, 3200, 6400, 0, 0}));
        QVERIFY(child<QRadioButton>("USBReportRate_1000RadioButton")->isChecked());
        const LightZoneParam& logo =
            child<LightSettingWidget>("LightSettingPage")->lightParameters().zones[1];
        QCOMPARE(int(logo.lightMode), 1);
        QCOMPARE(int(logo.brightness), 9);
        const QString version =
            QStringLiteral("0.0.%1").arg(SimKx860Mouse::factoryFirmwareVersion(kWiredQzr07));
        QVERIFY2(child<QLabel>("VersionLabel")->text().contains(version),
                 qPrintable(child<QLabel>("VersionLabel")->text()));
        auto* const cover = m_window->findChild<LoadMessageDialog*>();
        QVERIFY(cover);
        QTRY_VERIFY(cover->isHidden());
    }

    // A mouse in update mode before the start: once the window runs, the
    // firmware update dialog opens (from the event loop, not inside the
    // constructor), and nothing is opened.
    void aMouseInUpdateModeBeforeTheStartGetsTheUpdateDialog()
    {
        m_window.reset();
        SimHidBus::instance().plugFromList(QStringLiteral("kx860-bootloader"));
        DialogDriver driver;
        driver.act("UpdateMouseDialog", [](QDialog* dialog) { dialog->reject(); });
        m_window = std::make_unique<MainWindow>();
        QVERIFY(driver.acted().isEmpty());
        m_window->show();
        QVERIFY(driver.waitUntilDone());
        QCOMPARE(driver.acted().size(), 1);
        settle();
        DCDataHandle* const dc = m_window->deviceController();
        int opens = -1;
        ThreadCalls::runBlocking(dc, [dc, &opens] { opens = dc->openCount(); });
        QCOMPARE(opens, 0);
        QVERIFY(overlay()->isVisible());
    }

    void unpluggingBringsTheOverlayBack()
    {
        plugAndOpen(m_mouse);
        SimHidBus::instance().unplug(m_mouse);
        poll();
        settle();
        QVERIFY(overlay()->isVisible());
        QVERIFY(overlay()->isAncestorOf(widgetAt(child<QPushButton>("ConfigureButton_3"))));
        QVERIFY(!m_window->deviceController()->manager());

        // And plugged again, it is back.
        plugAndOpen(m_mouse);
        QVERIFY(overlay()->isHidden());
    }

    // The mouse plugged out and in again between two polls: the connection
    // opened before is dead. The window shows the loss, opens the mouse anew
    // at the next poll, and the user's next change reaches it.
    void aMousePluggedOutAndInBetweenTwoPollsIsOpenedAnew()
    {
        plugAndOpen(m_mouse);
        SimHidBus::instance().unplug(m_mouse);
        SimHidBus::instance().plug(m_mouse);
        QSignalSpy shown(m_window.get(), &MainWindow::sig_DevicePageShown);
        poll();
        settle();
        QVERIFY(overlay()->isVisible());
        poll();
        QTRY_COMPARE(shown.count(), 1);
        settle();
        QVERIFY(overlay()->isHidden());

        QWidget* up = mainPage()->cpiForm(2)->spinBox()->upButton();
        QTRY_COMPARE(widgetAt(up), up);
        clickAt(up);
        settle();
        QCOMPARE(m_mouse->readMemory(0x88C, 2), QByteArray("\x21\x00", 2));
        QCOMPARE(mainPage()->cpiForm(2)->spinBox()->value(), 1650);
    }

    // The mouse unplugged while its screen dialog is open: the dialog closes
    // (as the key dialog does), so that nothing done in it goes nowhere.
    void aLossClosesTheScreenDialog()
    {
        plugAndOpen(m_mouse);
        bool ended = false;
        bool leftOpen = false;
        DialogDriver driver;
        driver.act("DrawDialog", [this, &leftOpen](QDialog* dialog) {
            SimHidBus::instance().unplug(m_mouse);
            poll();
            settle();
            // Were it left open, it is closed here, and said so.
            QTimer::singleShot(3000, dialog, [dialog, &leftOpen] {
                leftOpen = true;
                dialog->reject();
            });
        });
        QTimer::singleShot(0, this, [this, &ended] {
            mainPage()->findChild<QPushButton*>(QStringLiteral("DrawButton"))->click();
            ended = true;
        });
        QVERIFY(driver.waitUntilDone());
        QTRY_VERIFY(ended);
        QVERIFY(!leftOpen);
        QVERIFY(overlay()->isVisible());
    }

    // The profile cannot be read: warning 32, whose OK reads it again.
    void aReadFailureWarnsAndItsOkReadsTheProfileAgain()
    {
        // Every read of the answer to a memory read fails, for a while.
        m_mouse->addFault(SimFault(SimFault::FailRead, 0xA4, 100));
        DialogDriver driver;
        driver.act("WarningDialog", [this](QDialog* dialog) {
            m_mouse->clearFaults();
            dialog->findChild<QPushButton*>(QStringLiteral("OkButton"))->click();
        });
        QSignalSpy shown(m_window.get(), &MainWindow::sig_DevicePageShown);
        SimHidBus::instance().plug(m_mouse);
        poll();
        QVERIFY(driver.waitUntilDone());
        QCOMPARE(driver.acted().at(0).property("warningType").toInt(), 32);
        settle();
        QCOMPARE(mainPage()->cpiList(), (QList<DWORD>{400, 800, 1600, 3200, 6400, 0, 0}));
        QVERIFY(overlay()->isHidden());
    }

    // A mouse that equals no stored configuration (as at the first start):
    // Keep makes its settings configuration 1 and Load writes configuration
    // 1 into it; either way configuration 1 is current afterwards, marked in
    // the row and the one later changes go to, even where another one was
    // current before.
    void keepOrLoadMakesConfiguration1Current_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QByteArray>("stage0");
        QTest::newRow("Keep") << "OkButton" << QByteArray("\x20\x00", 2);
        QTest::newRow("Load") << "Cancle_Button" << QByteArray("\x08\x00", 2);
    }
    void keepOrLoadMakesConfiguration1Current()
    {
        QFETCH(QString, answer);
        QFETCH(QByteArray, stage0);
        unplugWithConfiguration3CurrentAndChangeIt();
        if (QTest::currentTestFailed())
            return;
        auto* button3 = child<QPushButton>("ConfigureButton_3");
        DialogDriver driver;
        driver.click("WarningDialog", answer);
        SimHidBus::instance().plug(m_mouse);
        poll();
        QVERIFY(driver.waitUntilDone());
        QCOMPARE(driver.acted().at(0).property("warningType").toInt(),
                 int(Warning::NoMatchingConfiguration));
        settle();
        QCOMPARE(m_window->currentConfiguration(), 1);
        QVERIFY(child<QPushButton>("ConfigureButton_1")->styleSheet().contains("_s.png"));
        QVERIFY(!button3->styleSheet().contains("_s.png"));
        DCDataHandle* const dc = m_window->deviceController();
        int current = 0;
        ThreadCalls::runBlocking(dc, [dc, &current] { current = dc->configNumber(); });
        QCOMPARE(current, 1);
        QCOMPARE(m_mouse->readMemory(0x888, 2), stage0);
        // Configuration 1 now holds what the mouse holds.
        MouseData_Talvo record{};
        JsonHandle().getMouseData_Talvo(record, 11, 1);
        QCOMPARE(int(record.settings.cpiStages[0]), int(quint8(stage0.at(0))));
    }

    // Configuration 3 current, the mouse comes back holding what no
    // configuration holds. While the question is unanswered no configuration
    // is marked (the mouse holds none of them), and a stage changed on the
    // page goes into the mouse and into no stored file; closed with its close
    // mark, the row stays unmarked.
    void whileTheQuestionIsOpenNoConfigurationIsMarkedOrWritten()
    {
        unplugWithConfiguration3CurrentAndChangeIt();
        if (QTest::currentTestFailed())
            return;
        // Every configuration's record settings and gear file.
        const auto stored = [] {
            QList<QByteArray> files;
            for (int n = 1; n <= 5; ++n) {
                MouseData_Talvo record{};
                JsonHandle().getMouseData_Talvo(record, 11, n);
                files << QByteArray(reinterpret_cast<const char*>(&record.settings),
                                    sizeof record.settings)
                      << QJsonDocument(GearHandle().loadGearFile(11, n)).toJson();
            }
            return files;
        };
        const QList<QByteArray> before = stored();

        const auto marked = [this] {
            QStringList buttons;
            for (int n = 1; n <= 5; ++n) {
                const QString name = QStringLiteral("ConfigureButton_%1").arg(n);
                if (child<QPushButton>(qPrintable(name))->styleSheet().contains("_s.png"))
                    buttons << name;
            }
            return buttons;
        };
        QStringList markedDuringQuestion{"not looked at"};
        DialogDriver driver;
        driver.act("WarningDialog", [&](QDialog* question) {
            QCOMPARE(question->property("warningType").toInt(),
                     int(Warning::NoMatchingConfiguration));
            markedDuringQuestion = marked();
            mainPage()->slot_ChangeCPIValueOnMouse(2, 1650);
            settle();
            question->findChild<QPushButton*>(QStringLiteral("CloseNoticeButton"))->click();
        });
        SimHidBus::instance().plug(m_mouse);
        poll();
        QVERIFY(driver.waitUntilDone());
        settle();
        QCOMPARE(markedDuringQuestion, QStringList{});
        QCOMPARE(marked(), QStringList{});
        QCOMPARE(m_mouse->readMemory(0x88C, 2), QByteArray("\x21\x00", 2));
        QCOMPARE(stored(), before);


        // The screen editor saves its picture as the current configuration's:
        // the question comes first.
        DialogDriver again;
        again.click("WarningDialog", QStringLiteral("CloseNoticeButton"));
        QTimer::singleShot(0, this, [this] {
            mainPage()->findChild<QPushButton*>(QStringLiteral("DrawButton"))->click();
        });
        QVERIFY(again.waitUntilDone());
        QCOMPARE(again.acted().at(0).property("warningType").toInt(),
                 int(Warning::NoMatchingConfiguration));
        QVERIFY(m_window->findChildren<DrawDialog*>().isEmpty());
        QCOMPARE(stored(), before);

        // A button the mouse took is shown, though stored nowhere.
        DCDataHandle* const dc = m_window->deviceController();
        ThreadCalls::runBlocking(dc, [dc] {
            dc->slot_ChangeButtonToKey(7, 'A', 0, MouseButtonChangeToKey);
        });
        settle();
        QCOMPARE(stored(), before);
        MyPushButton* const key = mainPage()->keyButton(7);
        QVERIFY(!key->isDefault());
        QSignalSpy asked(mainPage(), &MainSettingWidget::sig_showKeySettingDialog);
        DialogDriver keyDialog;
        keyDialog.act("KeySettingDialog", [](QDialog* dialog) { dialog->reject(); });
        key->slot_SendShowKeySettingMessage();
        QVERIFY(keyDialog.waitUntilDone());
        QCOMPARE(asked.size(), 1);
        QCOMPARE(asked.at(0).at(1).toInt(), int(MouseButtonChangeToKey));
        QCOMPARE(asked.at(0).at(2).toInt(), int('A'));
    }

    void aReceiverShowsTheMousesBattery()
    {
        m_mouse->setBatteryWord(648); // the mouse's reading for 81 %
        plugAndOpen(std::make_shared<SimKx860Receiver>(kQzr07Receiver, m_mouse));
        QVERIFY(child<QWidget>("WiredWidget")->styleSheet().contains("KX860/wireless.png"));
        QVERIFY(child<QPushButton>("BattaryButton")->isVisible());
        // What the battery timer asks every 3000 ms.
        emit m_window->sig_GetBatteryPower();
        settle();
        QCOMPARE(child<QLabel>("BatteryLabel")->text(), QStringLiteral("81%"));
        QVERIFY(child<QPushButton>("BattaryButton")
                    ->styleSheet()
                    .contains(":/picture/picture/top_icon_battery5.png"));
    }

    // After a download the former files are converted on the device thread,
    // never on the GUI thread, and before the configuration is loaded.
    void aDownloadConvertsTheFormerFilesOnTheDeviceThread()
    {
        plugAndOpen(m_mouse);
        const QString folder = ConfigFilesDir() + QStringLiteral("/MouseFile/kx860");
        const QString factoryFormer = folder + QStringLiteral("/OriginalFile/Config0.txt");
        m_bus->appDir.writeFile(QDir(m_bus->appDir.path()).relativeFilePath(factoryFormer), "x");
        m_bus->appDir.writeFile(
            QDir(m_bus->appDir.path()).relativeFilePath(folder + "/AFile/Config1.txt"), "x");

        std::atomic<bool> release{false};
        ThreadCalls::runQueued(m_window->deviceController(), [&release] {
            while (!release.load())
                std::this_thread::yield();
        });
        m_window->slot_LoadConfigFileAfterDownloadSucced(2);
        // The device thread is held: nothing has touched the files yet.
        QVERIFY(QFile::exists(factoryFormer));
        release = true;
        settle();
        QVERIFY(!QFile::exists(factoryFormer));
        QCOMPARE(m_window->currentConfiguration(), 2);
        int loaded = 0;
        DCDataHandle* dc = m_window->deviceController();
        ThreadCalls::runBlocking(dc, [dc, &loaded] { loaded = dc->configNumber(); });
        QCOMPARE(loaded, 2);
    }
};

QTEST_MAIN(TstWindowEndToEnd)
#include "tst_windowendtoend.moc"
