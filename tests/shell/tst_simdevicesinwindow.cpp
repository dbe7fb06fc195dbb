// The whole program from its window on simulated devices that behave as real
// ones over time: the bus set up as the program starts it (devices from the
// list, their memory from the state file), the devices handled while it
// runs through the control (unplug, plug, pair), a firmware flash with the
// mouse's return, and a receiver that must be paired through the pairing
// page. Virtual time; polls driven one at a time on the poller's thread;
// the texts are the program's English ones.
#include "WindowDeviceSteps.h"
#include "CPIForm.h"
#include "CheckDevice.h"
#include "ControllerOnThread.h"
#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "DialogDriver.h"
#include "ExitRecorder.h"
#include "JsonHandle.h"
#include "MainSettingWidget.h"
#include "MainWindow.h"
#include "NeedDeviceDialog.h"
#include "QueuedTypes.h"
#include "SimControl.h"
#include "SimKx860Receiver.h"
#include "SimKx860UpdatableMouse.h"
#include "SimSessionFixture.h"
#include "ThreadCalls.h"
#include "TranslateArray.h"
#include "TranslationFixture.h"
#include "USpinBox.h"
#include "WarningType.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {
constexpr USHORT kWiredQzr07 = 0x4130;
constexpr int kEnglish = 1;
constexpr int kPairingPage = 5;

QByteArray firmwareImage()
{
    QByteArray image(4000, 0);
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 13 + 1) & 0xFF);
    return image;
}

QPushButton* button(QWidget* parent, const char* name)
{
    return parent->findChild<QPushButton*>(QLatin1String(name));
}
} // namespace

class TstSimDevicesInWindow : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TranslationFixture> m_texts;
    std::unique_ptr<MainWindow> m_window;

    template <typename T> T* child(const char* name) const
    {
        return m_window->findChild<T*>(QLatin1String(name));
    }
    MainSettingWidget* mainPage() const { return child<MainSettingWidget>("MainSettingPage"); }
    bool noticeShown() const { return m_window->findChild<NeedDeviceDialog*>()->isVisible(); }

    // A start of the window on the bus as it is.
    void startWindow()
    {
        m_window = std::make_unique<MainWindow>();
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void poll() { pollOnce(*m_window); }
    void settle() { settleDeviceThread(*m_window); }
    void waitForThePage()
    {
        QTRY_VERIFY(!noticeShown());
        QTRY_VERIFY(!mainPage()->cpiList().isEmpty() && mainPage()->cpiList().first() > 0);
        settle();
    }
    // Configuration 1 made equal to the mouse as it is; the mouse is back on
    // the bus afterwards.
    static void matchConfiguration1(const std::shared_ptr<SimKx860Mouse>& mouse)
    {
        const bool wasOnBus = SimSessionFixture::isOnBus(mouse);
        ControllerOnThread::storeMatchingConfiguration(mouse, kWiredQzr07);
        if (wasOnBus)
            SimHidBus::instance().plug(mouse);
    }

private slots:
    void initTestCase() { registerQueuedTypes(); }
    void init()
    {
        m_texts = std::make_unique<TranslationFixture>();
        JsonHandle().readTranslateArray(QStringLiteral(QZR07_TRANSLATE_JSON), TranslateArray,
                                        kEnglish);
        CurrentMouseType = 0;
        CurrentConfigObject.clear();
    }
    void cleanup()
    {
        m_window.reset();
        m_texts.reset();
        CurrentMouseType = 0;
        CurrentConfigObject.clear();
    }

    // The first start asks about the mouse's settings (kept as
    // configuration 1) and a stage is changed; the second start on the same
    // state file finds the mouse as it was left, matching, and asks nothing.
    void aSecondStartFindsTheMouseAsTheFirstLeftIt()
    {
        SimSessionFixture session(QStringLiteral("kx860"));
        session.start();
        DialogDriver first;
        first.click("WarningDialog", QStringLiteral("OkButton"));
        startWindow();
        QVERIFY(first.waitUntilDone());
        QCOMPARE(first.acted().at(0).property("warningType").toInt(),
                 int(Warning::NoMatchingConfiguration));
        waitForThePage();
        // One step up of the third stage: 1650 CPI in the mouse and in
        // configuration 1.
        QPushButton* up = mainPage()->cpiForm(2)->spinBox()->upButton();
        QTRY_VERIFY(up->isEnabled() && up->isVisible());
        QTest::mouseClick(up, Qt::LeftButton);
        settle();
        QCOMPARE(session.device<SimKx860Mouse>()->readMemory(0x88C, 2), QByteArray("\x21\x00", 2));
        m_window.reset();
        session.end();

        session.start();
        DialogDriver second;
        second.act("WarningDialog", [](QDialog* dialog) { dialog->reject(); });
        startWindow();
        waitForThePage();
        QVERIFY(second.acted().isEmpty());
        QCOMPARE(mainPage()->cpiList().at(2), DWORD(1650));
        QCOMPARE(m_window->currentConfiguration(), 1);
    }

    // Unplugged through the control, the mouse is gone at the next poll and
    // the notice covers the window; plugged again, it is back as it was.
    void unplugAndPlugShowTheNoticeAndTakeItAway()
    {
        SimSessionFixture session(QStringLiteral("kx860"));
        session.start();
        const auto mouse = session.device<SimKx860Mouse>();
        matchConfiguration1(mouse);
        startWindow();
        waitForThePage();

        QString message;
        QVERIFY(SimControl::execute(QStringLiteral("unplug kx860"), &message));
        poll();
        settle();
        QVERIFY(noticeShown());
        QVERIFY(!m_window->deviceController()->manager());

        QVERIFY(SimControl::execute(QStringLiteral("plug kx860"), &message));
        poll();
        waitForThePage();
        QCOMPARE(mainPage()->mouseType(), 11);
        QCOMPARE(mainPage()->cpiList(), (QList<DWORD>{400, 800, 1600, 3200, 6400, 0, 0}));
    }

    // The update dialog flashes the mouse; it leaves for its boot loader and
    // comes back with the next build, "Firmware updated" says so, and the
    // support page shows the new number.
    void aFlashEndsWithTheMouseBack()
    {
        SimSessionFixture session(QStringLiteral("kx860"));
        session.start();
        const auto mouse = session.device<SimKx860UpdatableMouse>();
        QVERIFY(mouse);
        const auto bootLoader = mouse->bootLoader(); // kept, to read its image afterwards
        matchConfiguration1(mouse);
        session.appDir.writeFile(QStringLiteral("Update/Local/kx860/Nuc123.bin"), firmwareImage());
        startWindow();
        waitForThePage();
        QVERIFY(child<QLabel>("VersionLabel")->text().endsWith(QLatin1String("0.0.31")));

        DialogDriver driver;
        driver.act("UpdateMouseDialog",
                   [](QDialog* dialog) { button(dialog, "updateFirmwareButton")->click(); });
        // The busy notice comes and goes by itself; the result is answered.
        DialogSnapshot done;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&done] {
            for (QDialog* dialog : DialogDriver::visibleDialogs()) {
                if (dialog->property("warningType").toInt() == int(Warning::FirmwareUpdateDone) &&
                    done.className.isEmpty()) {
                    done = DialogDriver::snapshot(dialog);
                    button(dialog, "OkButton")->click();
                }
            }
        });
        answer.start(10);
        // Returns when the update dialog has closed.
        m_window->slot_ShowUpdateFirmwareWidget(false, true, 11, false);
        QVERIFY(driver.done());
        QTRY_VERIFY(!done.className.isEmpty());
        answer.stop();
        QCOMPARE(done.text("Title_Label"), QStringLiteral("Firmware updated"));
        QCOMPARE(bootLoader->flashedImage(), firmwareImage());
        QVERIFY(SimSessionFixture::isOnBus(mouse));

        poll();
        waitForThePage();
        QCOMPARE(mouse->firmwareVersion(), DWORD(32));
        QTRY_VERIFY(child<QLabel>("VersionLabel")->text().endsWith(QLatin1String("0.0.32")));
    }

    // An unpaired receiver: its mouse does not answer, and the notice's
    // "Mouse asleep?" and "Pair again" lead to the pairing page, whose
    // button starts the pairing. With the mouse switched to pairing it
    // succeeds and the mouse opens; without, it fails at the time-out and
    // the program ends.
    void pairingThroughThePage_data()
    {
        QTest::addColumn<bool>("mouseSwitchedToPairing");
        QTest::newRow("the mouse switched to pairing") << true;
        QTest::newRow("the mouse left alone") << false;
    }
    void pairingThroughThePage()
    {
        QFETCH(bool, mouseSwitchedToPairing);
        SimSessionFixture session(QStringLiteral("kx860-receiver:unpaired"));
        session.start();
        const auto receiver = session.device<SimKx860Receiver>();
        matchConfiguration1(receiver->mouse());
        ExitRecorder exits;
        DialogDriver driver;
        driver.act("WarningDialog", [](QDialog* dialog) {
            button(dialog, "WakeUpMouseFailePushButton")->click();
            button(dialog, "OkButton")->click(); // "Pair again"
        });
        driver.click("WarningDialog", QStringLiteral("OkButton"));
        startWindow();
        QTRY_COMPARE(driver.acted().size(), 1);
        const DialogSnapshot notice = driver.acted().at(0);
        QCOMPARE(notice.property("warningType").toInt(), int(Warning::ReadOrWriteError));
        QCOMPARE(notice.text("Title_Label"), QStringLiteral("Mouse not responding"));
        QCOMPARE(notice.text("WakeUpMouseFailePushButton"), QStringLiteral("Mouse asleep?"));
        QTRY_COMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), kPairingPage);

        QWidget* page = child<QWidget>("CodePage");
        QTest::mouseClick(button(page, "pushButton_code"), Qt::LeftButton);
        settle();
        QTRY_COMPARE(
            page->findChild<QStackedWidget*>("stackedWidget_Code")->currentWidget()->objectName(),
            QStringLiteral("page_code_2"));
        QVERIFY(receiver->isPairing());

        DCDataHandle* const dc = m_window->deviceController();
        if (mouseSwitchedToPairing)
            QVERIFY(SimControl::execute(QStringLiteral("pair kx860")));
        // The pairing's ticks, one at a time, until it ends (it gives up at
        // its 200th); its result's notice opens from the event loop.
        int ends = 0;
        connect(dc, &DCDataHandle::sig_finishCode, this, [&ends] { ++ends; },
                Qt::QueuedConnection);
        for (int tick = 0; tick < 250 && ends == 0; ++tick) {
            ThreadCalls::runBlocking(dc, [dc] { dc->slot_codetimerout(); });
            QCoreApplication::processEvents();
        }
        QVERIFY(driver.waitUntilDone());
        const DialogSnapshot result = driver.acted().at(1);
        if (mouseSwitchedToPairing) {
            QCOMPARE(result.property("warningType").toInt(), int(Warning::PairingDone));
            QCOMPARE(result.text("Title_Label"), QStringLiteral("Pairing complete"));
            QVERIFY(receiver->reachesMouse());
            poll();
            waitForThePage();
            QCOMPARE(mainPage()->mouseType(), 11);
            QVERIFY(exits.codes().isEmpty());
        } else {
            QCOMPARE(result.property("warningType").toInt(), int(Warning::PairingFailed));
            QCOMPARE(result.text("Title_Label"), QStringLiteral("Pairing failed"));
            QVERIFY(!receiver->reachesMouse());
            QCOMPARE(exits.codes(), QList<int>{0});
        }
    }
};

QTEST_MAIN(TstSimDevicesInWindow)
#include "tst_simdevicesinwindow.moc"
