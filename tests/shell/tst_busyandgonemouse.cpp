// The window on the simulated bus, in virtual time, where the mouse goes or
// is busy while the user acts: a question the mouse's loss takes away gives
// way to a notice that says so, the update dialog offers Update only while
// a mouse or boot loader is there to take it, and the configuration clicked
// last while a load runs is the one the mouse ends on. The texts are the
// program's English ones.
#include "ControllerOnThread.h"
#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "DeviceClock.h"
#include "DialogDriver.h"
#include "JsonHandle.h"
#include "LoadMessageDialog.h"
#include "MainSettingWidget.h"
#include "MainWindow.h"
#include "NeedDeviceDialog.h"
#include "QueuedTypes.h"
#include "SimControl.h"
#include "SimKx860Mouse.h"
#include "SimSessionFixture.h"
#include "TranslateArray.h"
#include "TranslationFixture.h"
#include "UpdateMouseDialog.h"
#include "WarningType.h"
#include "WindowDeviceSteps.h"

#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {
constexpr USHORT kWiredQzr07 = 0x4130;
constexpr int kEnglish = 1;

QPushButton* button(QWidget* parent, const char* name)
{
    return parent->findChild<QPushButton*>(QLatin1String(name));
}

QByteArray firmwareImage()
{
    QByteArray image(4000, 0);
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 7 + 3) & 0xFF);
    return image;
}

// A script that stalls (a dialog that never came) ends its dialogs, so that
// the test fails rather than waits.
void endDialogsUnlessDone(const DialogDriver& driver, QObject* context)
{
    QTimer::singleShot(10000, context, [&driver] {
        if (driver.done())
            return;
        for (QDialog* dialog : DialogDriver::visibleDialogs())
            dialog->done(QDialog::Rejected);
    });
}

bool simControl(const char* command)
{
    QString message;
    return SimControl::execute(QString::fromLatin1(command), &message);
}
} // namespace

class TstBusyAndGoneMouse : public QObject
{
    Q_OBJECT
private:
    std::unique_ptr<TranslationFixture> m_texts;
    std::unique_ptr<MainWindow> m_window;

    MainSettingWidget* mainPage() const
    {
        return m_window->findChild<MainSettingWidget*>(QStringLiteral("MainSettingPage"));
    }
    bool coverShown() const { return m_window->findChild<NeedDeviceDialog*>()->isVisible(); }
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
        QTRY_VERIFY(!coverShown());
        QTRY_VERIFY(!mainPage()->cpiList().isEmpty() && mainPage()->cpiList().first() > 0);
        settle();
    }
    // The mouse equals configuration 1 and is on the bus: no question at the open.
    static void matchConfiguration1(const std::shared_ptr<SimKx860Mouse>& mouse)
    {
        ControllerOnThread::storeMatchingConfiguration(mouse, kWiredQzr07);
        SimHidBus::instance().plug(mouse);
    }

private slots:
    void initTestCase()
    {
        registerQueuedTypes();
        qputenv("QZR07_SIM_BOOTLOADER_PACKET_MS", "0");
    }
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
        DeviceClock::setSleepObserver({});
        m_window.reset();
        m_texts.reset();
        CurrentMouseType = 0;
        CurrentConfigObject.clear();
    }

    // The mouse unplugged while "Update the firmware?" is up: the question
    // goes, and in its place a notice says that the mouse went and nothing
    // was done; the update dialog offers no Update until the mouse is back.
    void theUpdateQuestionGivesWayToANoticeWhenTheMouseGoes()
    {
        SimSessionFixture session(QStringLiteral("kx860"));
        session.start();
        matchConfiguration1(session.device<SimKx860Mouse>());
        session.appDir.writeFile(QStringLiteral("Update/Local/kx860/Nuc123.bin"), firmwareImage());
        startWindow();
        waitForThePage();

        bool offeredWithoutMouse = true;
        bool offeredWithMouseBack = false;
        DialogDriver driver;
        driver.act("UpdateMouseDialog",
                   [](QDialog* dialog) { button(dialog, "updateFirmwareButton")->click(); });
        driver.act("WarningDialog", [this](QDialog* question) {
            QCOMPARE(question->property("warningType").toInt(),
                     int(Warning::UpdateFirmwareConfirm));
            QVERIFY(simControl("unplug kx860"));
            poll();
        });
        driver.click("WarningDialog", QStringLiteral("OkButton"));
        driver.act("UpdateMouseDialog", [&, this](QDialog* dialog) {
            QPushButton* update = button(dialog, "updateFirmwareButton");
            offeredWithoutMouse = update->isEnabled();
            QVERIFY(simControl("plug kx860"));
            poll();
            QTRY_VERIFY(!coverShown());
            QTRY_VERIFY(update->isEnabled());
            offeredWithMouseBack = true;
            dialog->close();
        });
        endDialogsUnlessDone(driver, &driver);
        // As the support page opens it: the one model offered, asked first.
        m_window->slot_ShowUpdateFirmwareWidget(true, true, 0, false);
        QVERIFY(driver.waitUntilDone());
        QVERIFY2(driver.errors().isEmpty(), qPrintable(driver.errors().join('\n')));
        const DialogSnapshot notice = driver.acted().at(2);
        QCOMPARE(notice.property("warningType").toInt(), int(Warning::MouseGoneBeforeAnswer));
        QCOMPARE(notice.text("Title_Label"), QStringLiteral("Mouse disconnected"));
        QVERIFY(!offeredWithoutMouse);
        QVERIFY(offeredWithMouseBack);
        // Nothing was flashed: the mouse never left for its boot loader.
        QCOMPARE(session.device<SimKx860Mouse>()->firmwareVersion(), DWORD(31));
    }

    // The repair link of the no-mouse cover: without a mouse the dialog
    // says which mouse to connect and offers no Update; a boot loader that
    // comes is offered it.
    void theRepairDialogOffersUpdateOnlyWithAMouseOrBootLoader()
    {
        SimSessionFixture session(QStringLiteral("kx860-bootloader"));
        session.start();
        QVERIFY(simControl("unplug kx860-bootloader"));
        startWindow();
        poll();
        QVERIFY(coverShown());

        bool offeredWithoutMouse = true;
        QString noticeWithoutMouse;
        bool offeredToTheBootLoader = false;
        DialogDriver driver;
        driver.act("UpdateMouseDialog", [&, this](QDialog* dialog) {
            auto* update = static_cast<UpdateMouseDialog*>(dialog);
            offeredWithoutMouse = button(dialog, "updateFirmwareButton")->isEnabled();
            QCOMPARE(update->mouseState(), UpdateMouseDialog::MouseState::NotConnected);
            // A click where none is offered does nothing.
            QTest::mouseClick(button(dialog, "updateFirmwareButton"), Qt::LeftButton);
            QVERIFY(simControl("plug kx860-bootloader"));
            poll();
            QTRY_VERIFY(update->mouseState() == UpdateMouseDialog::MouseState::InUpdateMode);
            offeredToTheBootLoader = button(dialog, "updateFirmwareButton")->isEnabled();
            dialog->close();
        });
        endDialogsUnlessDone(driver, &driver);
        QTest::mouseClick(button(m_window->findChild<NeedDeviceDialog*>(),
                                 "FirmwareRepairPushButton"),
                          Qt::LeftButton);
        QVERIFY(driver.waitUntilDone());
        QVERIFY2(driver.errors().isEmpty(), qPrintable(driver.errors().join('\n')));
        QVERIFY(!offeredWithoutMouse);
        QVERIFY(offeredToTheBootLoader);
        // No warning came of the click while none was offered.
        for (const DialogSnapshot& seen : driver.seen())
            QVERIFY2(seen.className != QLatin1String("WarningDialog"),
                     qPrintable(seen.property("warningType").toString()));
    }

    // Configurations clicked 4, 1, 2, 3, 4, 1, 3 while the load of the first
    // runs, through the window as the user clicks: the cover is up, the
    // clicks reach the buttons, and the mouse ends on 3.
    void theConfigurationClickedLastWhileBusyIsTheOneTheMouseEndsOn()
    {
        SimSessionFixture session(QStringLiteral("kx860"));
        session.start();
        matchConfiguration1(session.device<SimKx860Mouse>());
        startWindow();
        waitForThePage();
        QCOMPARE(m_window->currentConfiguration(), 1);
        auto* cover = m_window->findChild<LoadMessageDialog*>();
        QTRY_VERIFY(cover->isHidden());

        // The device thread is held at its first pause of the first load.
        QSemaphore release;
        std::atomic<bool> held{false};
        std::atomic<bool> armed{true};
        DeviceClock::setSleepObserver([&](int) {
            if (!armed.exchange(false))
                return;
            held = true;
            release.acquire();
        });
        QList<int> marked; // the controller's reports, taken on this thread
        connect(m_window->deviceController(), &DCDataHandle::sig_SetCurrentConfigure, this,
                [&marked](int n) { marked << n; });
        const auto click = [this](int n) {
            QPushButton* b = button(m_window.get(), qPrintable(QStringLiteral("ConfigureButton_%1").arg(n)));
            QTest::mouseClick(m_window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              b->mapTo(m_window.get(), b->rect().center()));
        };
        click(4);
        QTRY_VERIFY(held.load());
        QTRY_VERIFY(cover->isVisible());
        for (int n : {1, 2, 3, 4, 1, 3}) {
            QVERIFY(cover->isVisible());
            click(n);
        }
        release.release();
        QTRY_COMPARE(m_window->currentConfiguration(), 3);
        settle();
        QTRY_VERIFY(cover->isHidden());
        QCOMPARE(m_window->currentConfiguration(), 3);
        // The load of 4, then one of the newest choice.
        QCOMPARE(marked, (QList<int>{4, 3}));
    }
};

QTEST_MAIN(TstBusyAndGoneMouse)
#include "tst_busyandgonemouse.moc"
