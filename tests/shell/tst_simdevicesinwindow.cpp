// The whole program from its window on simulated devices that behave as real
// ones over time: the bus set up as the program starts it (devices from the
// list, their memory from the state file), the devices handled while it
// runs through the control (unplug, plug, pair), a firmware flash with the
// mouse's return, and a receiver that must be paired through the pairing
// page, a question the mouse's loss takes away, Update offered only with a
// mouse or boot loader, and configuration clicks while a load runs. Virtual
// time; polls driven one at a time on the poller's thread; the texts are the
// program's English ones.
#include "WindowDeviceSteps.h"
#include "ButtonChangeType.h"
#include "CPIForm.h"
#include "CheckDevice.h"
#include "ControllerOnThread.h"
#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "DeviceClock.h"
#include "DialogDriver.h"
#include "ExitRecorder.h"
#include "JsonHandle.h"
#include "LightSettingWidget.h"
#include "LoadMessageDialog.h"
#include "MacroAssignments.h"
#include "MainSettingWidget.h"
#include "MainWindow.h"
#include "MouseButtonNumber.h"
#include "MyPushButton.h"
#include "NeedDeviceDialog.h"
#include "Paths.h"
#include "QueuedTypes.h"
#include "SimControl.h"
#include "SimKx860Receiver.h"
#include "SimKx860UpdatableMouse.h"
#include "UpdateMouseDialog.h"
#include "SimSessionFixture.h"
#include "ThreadCalls.h"
#include "TranslateArray.h"
#include "TranslationFixture.h"
#include "UpdateMouseDialog.h"
#include "USpinBox.h"
#include "WarningType.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QRadioButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>

#include <atomic>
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

    // After an open every key button the page shows was told what the
    // mouse's button does: none is left unread.
    void everyShownKeyIsReadAtAnOpen_data()
    {
        QTest::addColumn<QString>("devices");
        for (const char* devices : {"kx860", "kx860-receiver"})
            QTest::newRow(devices) << QString::fromLatin1(devices);
    }
    void everyShownKeyIsReadAtAnOpen()
    {
        QFETCH(QString, devices);
        SimSessionFixture session(devices);
        session.start();
        DialogDriver first; // the first start's question, where it comes
        first.act("WarningDialog", [](QDialog* dialog) { dialog->reject(); });
        startWindow();
        waitForThePage();
        int shown = 0;
        for (int key = FirstMouseButton; key <= LastMouseButton; ++key) {
            MyPushButton* const button = mainPage()->keyButton(key);
            if (!button || !button->isVisible())
                continue;
            ++shown;
            QVERIFY2(button->isReported(), qPrintable(QStringLiteral("key %1 unread").arg(key)));
        }
        QVERIFY(shown >= 5);
    }

    // Behind the first question the page shows what the mouse holds, from
    // the open's own read: its stages, report rate and lighting, none of
    // which any stored configuration has.
    void thePageBehindTheFirstQuestionShowsTheMouse()
    {
        SimSessionFixture session(QStringLiteral("kx860"));
        session.start();
        const auto mouse = session.device<SimKx860Mouse>();
        mouse->writeMemory(0x880, QByteArray("\x02\x00\x00\x00", 4)); // 500 Hz
        // 500, 1000, 1650 and 2400 CPI (50 a step), the rest off.
        mouse->writeMemory(0x888, QByteArray("\x0a\x00\x14\x00\x21\x00\x30\x00"
                                             "\x00\x00\x00\x00\x00\x00",
                                             14));
        QByteArray lightWord = mouse->readMemory(0x898, 4);
        lightWord[1] = 2; // breathing
        lightWord[2] = 3; // its speed
        lightWord[3] = 7; // brightness
        mouse->writeMemory(0x898, lightWord);
        const QByteArray colours("\x11\x22\x33\x00\x44\x55\x66\x00\x77\x88\x99\x00", 12);
        mouse->writeMemory(0x8B8, colours);

        QList<DWORD> stages;
        bool at500 = false;
        LightZoneParam light{};
        DialogDriver driver;
        driver.act("WarningDialog", [&](QDialog* question) {
            QCOMPARE(question->property("warningType").toInt(),
                     int(Warning::NoMatchingConfiguration));
            stages = mainPage()->cpiList();
            at500 = child<QRadioButton>("USBReportRate_500RadioButton")->isChecked();
            light = child<LightSettingWidget>("LightSettingPage")->lightParameters().zones[1];
            button(question, "CloseNoticeButton")->click();
        });
        startWindow();
        QVERIFY(driver.waitUntilDone());
        QCOMPARE(stages, (QList<DWORD>{500, 1000, 1650, 2400, 0, 0, 0}));
        QVERIFY(at500);
        QCOMPARE(int(light.lightMode), 2);
        QCOMPARE(int(light.breathingSpeed), 3);
        QCOMPARE(int(light.brightness), 7);
        QCOMPARE(light.colors[0], COLORREF(0x332211));
        QCOMPARE(light.colors[2], COLORREF(0x998877));
        // Left unanswered: nothing was written into the mouse.
        QCOMPARE(mouse->readMemory(0x880, 1), QByteArray("\x02", 1));
        QCOMPARE(mouse->readMemory(0x88C, 2), QByteArray("\x21\x00", 2));
    }

    // A mouse that does not answer its open: while the open waits (here
    // its first reads held 1.5 s each, in real time), the cover no longer
    // asks for a mouse but says that the mouse found does not respond;
    // once the open has given up, the notice says so.
    void aMouseThatDoesNotAnswerIsSaidNotToRespond()
    {
        SimSessionFixture session(QStringLiteral("kx860"), SimSessionFixture::Control::None,
                                  false);
        session.start();
        const auto mouse = session.device<SimKx860Mouse>();
        mouse->addFault(SimFault(SimFault::StallRead, SimFault::kAnyCommand, SimFault::kForever)
                            .withStallMs(1500));
        DialogDriver notice;
        notice.click("WarningDialog", QStringLiteral("CloseNoticeButton"));
        startWindow();
        auto* const cover = m_window->findChild<NeedDeviceDialog*>();
        // From the open's start the cover says a mouse was found, never that
        // none is there: its first reads are still held.
        QCOMPARE(cover->found(), NeedDeviceDialog::Found::Opening);
        QCOMPARE(DialogDriver::snapshot(cover).text("Title_Label"), QStringLiteral("Mouse found"));
        QTRY_COMPARE_WITH_TIMEOUT(cover->found(), NeedDeviceDialog::Found::NotResponding, 3000);
        QVERIFY(cover->isVisible());
        QCOMPARE(DialogDriver::snapshot(cover).text("Title_Label"),
                 QStringLiteral("Mouse not responding"));
        QVERIFY(notice.waitUntilDone());
        QCOMPARE(notice.acted().at(0).property("warningType").toInt(),
                 int(Warning::ReadOrWriteError));
        mouse->clearFaults();
        // Gone and back, the cover asks for a mouse again.
        SimHidBus::instance().unplug(mouse);
        poll();
        QTRY_COMPARE(cover->found(), NeedDeviceDialog::Found::None);
    }

    // A wireless mouse switched off: the battery read finds it out and says
    // so once (a notice closed stays closed while the mouse stays off); a
    // rate chosen meanwhile is refused and the page goes back to the
    // mouse's; switched on, it answers again and the next change goes in.
    void aSwitchedOffMouseIsNoticedAndItsPageStaysTrue()
    {
        SimSessionFixture session(QStringLiteral("kx860-receiver"));
        session.start();
        const auto receiver = session.device<SimKx860Receiver>();
        const auto mouse = receiver->mouse();
        matchConfiguration1(mouse);
        startWindow();
        waitForThePage();
        auto* const held = child<QRadioButton>("USBReportRate_1000RadioButton");
        auto* const chosen = child<QRadioButton>("USBReportRate_500RadioButton");
        QVERIFY(held->isChecked());
        const QByteArray rateInMouse = mouse->readMemory(0x880, 4);

        mouse->setSwitchedOn(false);
        DialogDriver off;
        off.click("WarningDialog", QStringLiteral("CloseNoticeButton"));
        emit m_window->sig_GetBatteryPower();
        QVERIFY(off.waitUntilDone());
        QCOMPARE(off.acted().at(0).property("warningType").toInt(), int(Warning::ReadOrWriteError));
        QCOMPARE(off.acted().at(0).text("Title_Label"), QStringLiteral("Mouse not responding"));
        DialogDriver quiet;
        quiet.expect("WarningDialog");
        for (int poll = 0; poll < 3; ++poll) {
            emit m_window->sig_GetBatteryPower();
            settle();
        }
        QTest::qWait(50);
        for (const DialogSnapshot& seen : quiet.seen())
            QVERIFY2(seen.className != QLatin1String("WarningDialog"),
                     qPrintable(QStringLiteral("warning %1 came back")
                                    .arg(seen.property("warningType").toInt())));

        DialogDriver refused;
        refused.click("WarningDialog", QStringLiteral("CloseNoticeButton"));
        QTest::mouseClick(chosen, Qt::LeftButton);
        QVERIFY(refused.waitUntilDone());
        settle();
        QTRY_VERIFY(held->isChecked());
        QVERIFY(!chosen->isChecked());
        QCOMPARE(mouse->readMemory(0x880, 4), rateInMouse);

        mouse->setSwitchedOn(true);
        emit m_window->sig_GetBatteryPower();
        settle();
        QTest::mouseClick(chosen, Qt::LeftButton);
        settle();
        QCOMPARE(mouse->readMemory(0x880, 4), QByteArray("\x02\x00\x00\x00", 4));
        QVERIFY(chosen->isChecked());
    }

    // A macro that a side button plays, edited on the macro page of the
    // window: the button's slot in the mouse plays it as the file now holds
    // it, with nothing asked of the user.
    void anEditedMacroReachesTheButtonThatPlaysIt()
    {
        SimSessionFixture session(QStringLiteral("kx860"));
        session.start();
        const auto mouse = session.device<SimKx860Mouse>();
        matchConfiguration1(mouse);
        startWindow();
        waitForThePage();
        const QString path = PlayerCustomDir() + QStringLiteral("/20260101000000000.json");
        QJsonArray events;
        for (int code : {'H', 'O'})
            for (int state : {0, 1})
                events.append(QJsonObject{{"ValueType", 3}, {"MouseValue", -1},
                                          {"KeyValue", code}, {"TimeLapse", 20},
                                          {"CoordinateX", -1}, {"CoordinateY", -1},
                                          {"State", state}, {"Text", QString(QChar(code))}});
        JsonHandle().writeJsonFile(path, QJsonObject{{"Name", "Hola"}, {"MacroType", 0},
                                                     {"RepeatTimes", 1}, {"Macro", events}});
        // As the key dialog puts it on the button.
        constexpr int kSideButton = 7;
        constexpr int kSideButtonSlot = 2;
        DCDataHandle* dc = m_window->deviceController();
        ThreadCalls::runBlocking(dc, [dc, path] { dc->slot_WriteSingleMacro(kSideButton, path); });
        QVERIFY(MacroAssignments::setMacros(11, 1, kSideButton, {path}));
        settle();
        const QByteArray before = mouse->buttonMacroSlot(kSideButtonSlot);
        QVERIFY(!before.isEmpty());

        DialogDriver nothing;
        nothing.expect("WarningDialog");
        QTest::mouseClick(button(m_window.get(), "MacroEditButton"), Qt::LeftButton);
        auto* macros = child<QListWidget>("MacroNameListWidget");
        QCOMPARE(macros->count(), 1);
        QTest::mouseClick(macros->viewport(), Qt::LeftButton, {},
                          macros->visualItemRect(macros->item(0)).center());
        auto* rows = child<QListWidget>("EventListWidget");
        QTRY_COMPARE(rows->count(), 8); // each key and the delay after it
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          rows->visualItemRect(rows->item(4)).center());
        QTest::mouseClick(button(m_window.get(), "ReduceEventButton"), Qt::LeftButton);
        settle();
        QCOMPARE(JsonHandle().getMacroNodeCount(path), 3);
        const QByteArray after = mouse->buttonMacroSlot(kSideButtonSlot);
        QVERIFY(after != before);
        QCOMPARE(after.size(), before.size() - 3); // one event fewer
        QTest::qWait(50);
        for (const DialogSnapshot& seen : nothing.seen())
            if (seen.className == QLatin1String("WarningDialog"))
                QFAIL(qPrintable(QStringLiteral("warning %1: %2")
                                     .arg(seen.property("warningType").toInt())
                                     .arg(seen.text("Title_Label"))));
    }

    // A receiver whose mouse is not paired: nothing is read. Past the
    // notice's close mark the page shows that (no stage ticked, no value,
    // no report rate); a stage typed in, a report rate and a configuration
    // button each say again that the mouse does not answer, write nothing
    // and leave the page unread and the current configuration as it was.
    void aReceiverWithoutItsMouseShowsAnUnreadPage()
    {
        SimSessionFixture session(QStringLiteral("kx860-receiver"));
        session.start();
        const auto receiver = session.device<SimKx860Receiver>();
        receiver->setUnpaired();
        const auto mouse = receiver->mouse();
        const QByteArray memory = mouse->memory();
        DialogDriver first;
        first.click("WarningDialog", QStringLiteral("CloseNoticeButton"));
        startWindow();
        QVERIFY(first.waitUntilDone());
        QCOMPARE(first.acted().at(0).property("warningType").toInt(), int(Warning::ReadOrWriteError));
        settle();
        MainSettingWidget* const page = mainPage();
        const char* const rates[] = {"USBReportRate_125RadioButton", "USBReportRate_250RadioButton",
                                     "USBReportRate_500RadioButton",
                                     "USBReportRate_1000RadioButton"};
        const auto expectUnread = [&] {
            QVERIFY(page->isUnread());
            for (int row = 0; row < 7; ++row) {
                CPIForm* form = page->cpiForm(row);
                QVERIFY(!form->checkBox()->isChecked());
                QCOMPARE(form->spinBox()->lineEdit()->text(), QString());
                QCOMPARE(form->spinBox()->lineEdit()->placeholderText(), QStringLiteral("\u2013"));
            }
            for (const char* rate : rates)
                QVERIFY2(!child<QRadioButton>(rate)->isChecked(), rate);
        };
        expectUnread();
        // What the keys do is unread too: the key dialog names no function.
        {
            QSignalSpy asked(page, &MainSettingWidget::sig_showKeySettingDialog);
            DialogDriver keyDialog;
            keyDialog.act("KeySettingDialog", [](QDialog* dialog) { dialog->reject(); });
            page->keyButton(ForwardKeyButton)->slot_SendShowKeySettingMessage();
            QVERIFY(keyDialog.waitUntilDone());
            QCOMPARE(asked.at(0).at(1).toInt(), kButtonAssignmentUnread);
            QCOMPARE(keyDialog.acted().at(0).text("TrueMouseValueLabel").endsWith(QChar(0x2013)),
                     true);
        }
        const auto saysItDoesNotAnswer = [this](const std::function<void()>& change) {
            DialogDriver told;
            told.click("WarningDialog", QStringLiteral("CloseNoticeButton"));
            change();
            QVERIFY(told.waitUntilDone());
            QCOMPARE(told.acted().at(0).property("warningType").toInt(),
                     int(Warning::ReadOrWriteError));
            settle();
        };

        QLineEdit* const entry = page->cpiForm(0)->spinBox()->lineEdit();
        saysItDoesNotAnswer([entry] {
            entry->setFocus();
            QTest::keyClicks(entry, QStringLiteral("800"));
            QTest::keyClick(entry, Qt::Key_Return);
        });
        expectUnread();
        saysItDoesNotAnswer(
            [this, &rates] { QTest::mouseClick(child<QRadioButton>(rates[2]), Qt::LeftButton); });
        expectUnread();
        saysItDoesNotAnswer(
            [this] { QTest::mouseClick(button(m_window.get(), "ConfigureButton_2"), Qt::LeftButton); });
        expectUnread();
        QVERIFY(m_window->currentConfiguration() != 2);
        DCDataHandle* dc = m_window->deviceController();
        int current = 0;
        ThreadCalls::runBlocking(dc, [dc, &current] { current = dc->configNumber(); });
        QCOMPARE(current, 1);
        QCOMPARE(CurrentConfigObject.configNumber(), 1);
        QCOMPARE(mouse->memory(), memory);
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

    // A flash that fails: the user answers "Firmware update failed" and
    // closes the update dialog. A mouse left in its boot loader is shown as
    // gone, under the cover that offers the repair (the window showed the
    // mouse's page and took changes no device received); a mouse that never
    // left its normal mode opens again.
    void aFailedFlashLeavesTheWindowTrue_data()
    {
        QTest::addColumn<QString>("device"); // "mouse" or "boot loader"
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("packet"); // -1: any
        QTest::addColumn<int>("times");
        QTest::addColumn<bool>("leftInItsBootLoader");
        QTest::newRow("middle packet: no acknowledgement")
            << "boot loader" << int(SimFault::NoAnswer) << 0 << 7 << 1 << true;
        QTest::newRow("wrong checksum every time")
            << "boot loader" << int(SimFault::BadChecksum) << 0 << -1 << SimFault::kForever
            << true;
        QTest::newRow("run command refused")
            << "boot loader" << int(SimFault::FailWrite) << 0xAB << -1 << 1 << true;
        QTest::newRow("switch ignored") << "mouse" << int(SimFault::NoAnswer) << 0xA8 << -1 << 1
                                        << false;
    }
    void aFailedFlashLeavesTheWindowTrue()
    {
        QFETCH(QString, device);
        QFETCH(int, kind);
        QFETCH(int, command);
        QFETCH(int, packet);
        QFETCH(int, times);
        QFETCH(bool, leftInItsBootLoader);
        SimSessionFixture session(QStringLiteral("kx860"));
        session.start();
        const auto mouse = session.device<SimKx860UpdatableMouse>();
        QVERIFY(mouse);
        const auto bootLoader = mouse->bootLoader();
        matchConfiguration1(mouse);
        session.appDir.writeFile(QStringLiteral("Update/Local/kx860/Nuc123.bin"), firmwareImage());
        startWindow();
        waitForThePage();
        SimFault fault(SimFault::Kind(kind), command, times);
        if (packet >= 0)
            fault.atAddress(packet);
        if (device == QLatin1String("mouse"))
            mouse->addFault(fault);
        else
            bootLoader->addFault(fault);

        DialogDriver driver;
        driver.act("UpdateMouseDialog",
                   [](QDialog* dialog) { button(dialog, "updateFirmwareButton")->click(); });
        // The failure is answered, then each update dialog closed, as a
        // user would; a mouse found in update mode opens the dialog again.
        bool failureAnswered = false;
        // The update's end reaches the update dialog without the user's
        // answer to the failure (the update no longer runs there), and the
        // transfer's notice is gone by the failure's.
        bool endToldFirst = true;
        int ticksUnderTheFailure = 0;
        QSet<QDialog*> updateDialogsClosed;
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [&] {
            for (QDialog* dialog : DialogDriver::visibleDialogs()) {
                if (dialog->property("warningType").toInt() == int(Warning::FirmwareUpdateFailed)) {
                    for (QDialog* other : DialogDriver::visibleDialogs())
                        if (other->property("warningType").toInt() ==
                            int(Warning::FirmwareTransferRunning))
                            endToldFirst = false;
                    if (m_window->updateDialog() && m_window->updateDialog()->isUpdateRunning() &&
                        ++ticksUnderTheFailure < 100)
                        return; // not yet told; the user reads on
                    if (ticksUnderTheFailure >= 100)
                        endToldFirst = false;
                    failureAnswered = true;
                    button(dialog, "OkButton")->click();
                    return;
                }
            }
            if (!failureAnswered)
                return;
            for (QDialog* dialog : DialogDriver::visibleDialogs()) {
                if (dialog->inherits("UpdateMouseDialog")) {
                    updateDialogsClosed << dialog;
                    dialog->close();
                }
            }
        });
        answer.start(10);
        m_window->slot_ShowUpdateFirmwareWidget(false, true, 11, false);
        QVERIFY(driver.done());
        QVERIFY(failureAnswered);
        QVERIFY(endToldFirst);
        QCOMPARE(SimSessionFixture::isOnBus(bootLoader), leftInItsBootLoader);

        // The loss, then the find.
        for (int i = 0; i < 3; ++i) {
            poll();
            settle();
        }
        answer.stop();
        if (!leftInItsBootLoader) {
            waitForThePage();
            QVERIFY(m_window->deviceController()->manager());
            QCOMPARE(updateDialogsClosed.size(), 1);
            return;
        }
        QVERIFY(!m_window->deviceController()->manager());
        QCOMPARE(updateDialogsClosed.size(), 2); // offered again for the mouse in update mode
        QVERIFY(noticeShown());
        const DialogSnapshot cover =
            DialogDriver::snapshot(m_window->findChild<NeedDeviceDialog*>());
        QCOMPARE(cover.text("Title_Label"), QStringLiteral("Mouse in update mode"));
        QVERIFY(cover.shown("FirmwareRepairPushButton"));
    }

    // An unpaired receiver: its mouse does not answer, and the notice's
    // "Mouse asleep?" and "Pair again" lead to the pairing page, whose
    // button starts the pairing. With the mouse switched to pairing it
    // succeeds and the mouse opens; without, it fails at the time-out and
    // the program ends.
    void pairingThroughThePage_data()
    {
        QTest::addColumn<bool>("mouseSwitchedToPairing");
        QTest::addColumn<bool>("configurationStored");
        QTest::newRow("the mouse switched to pairing") << true << true;
        QTest::newRow("paired, no configuration stored") << true << false;
        QTest::newRow("the mouse left alone") << false << true;
    }
    void pairingThroughThePage()
    {
        QFETCH(bool, mouseSwitchedToPairing);
        QFETCH(bool, configurationStored);
        SimSessionFixture session(QStringLiteral("kx860-receiver:unpaired"));
        session.start();
        const auto receiver = session.device<SimKx860Receiver>();
        if (configurationStored)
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
        // The pairing's ticks, one at a time, until it ends (it gives up at
        // its 200th); its result's notice opens from the event loop.
        int ends = 0;
        connect(dc, &DCDataHandle::sig_finishCode, this, [&ends] { ++ends; },
                Qt::QueuedConnection);
        const auto tickUntilResult = [&](int results) {
            for (int tick = 0; tick < 250 && ends < results - 1; ++tick) {
                ThreadCalls::runBlocking(dc, [dc] { dc->slot_codetimerout(); });
                QCoreApplication::processEvents();
            }
        };
        if (!mouseSwitchedToPairing) {
            // Failed: Retry opens the pairing page again, and the program
            // goes on; the second try, with the mouse switched to pairing,
            // succeeds.
            driver.click("WarningDialog", QStringLiteral("OkButton"));
            tickUntilResult(2);
            QTRY_VERIFY(driver.acted().size() >= 2);
            const DialogSnapshot failed = driver.acted().at(1);
            QCOMPARE(failed.property("warningType").toInt(), int(Warning::PairingFailed));
            QCOMPARE(failed.text("Title_Label"), QStringLiteral("Pairing failed"));
            QCOMPARE(failed.text("OkButton"), QStringLiteral("Retry"));
            QVERIFY(!receiver->reachesMouse());
            QTRY_COMPARE(child<QStackedWidget>("stackedWidget")->currentIndex(), kPairingPage);
            QCOMPARE(page->findChild<QStackedWidget*>("stackedWidget_Code")
                         ->currentWidget()
                         ->objectName(),
                     QStringLiteral("page_code_1"));
            QVERIFY(exits.codes().isEmpty());
            QTest::mouseClick(button(page, "pushButton_code"), Qt::LeftButton);
            settle();
            QVERIFY(receiver->isPairing());
        }
        QVERIFY(SimControl::execute(QStringLiteral("pair kx860")));
        const int results = mouseSwitchedToPairing ? 2 : 3;
        tickUntilResult(results);
        QVERIFY(driver.waitUntilDone());
        // Whatever comes after the result is recorded and closed.
        DialogDriver after;
        after.act("WarningDialog", [](QDialog* dialog) { dialog->done(QDialog::Rejected); });
        const DialogSnapshot result = driver.acted().at(results - 1);
        QCOMPARE(result.property("warningType").toInt(), int(Warning::PairingDone));
        QCOMPARE(result.text("Title_Label"), QStringLiteral("Pairing complete"));
        QVERIFY(receiver->reachesMouse());
        poll();
        waitForThePage();
        settle();
        QCOMPARE(mainPage()->mouseType(), 11);
        QVERIFY(exits.codes().isEmpty());
        // What pairing leaves behind: configuration 1 is current and in the
        // mouse, so the open that follows asks nothing.
        QCoreApplication::processEvents();
        QVERIFY2(after.acted().isEmpty(),
                 qPrintable(QStringLiteral("warning %1 after the pairing")
                                .arg(after.acted().value(0).property("warningType").toInt())));
        QCOMPARE(m_window->currentConfiguration(), 1);
        MouseData_Talvo record{};
        JsonHandle().getMouseData_Talvo(record, 11, 1);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(record.settings.cpiStages), 14),
                 receiver->mouse()->readMemory(0x888, 14));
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
            QVERIFY(SimControl::execute(QStringLiteral("unplug kx860")));
            poll();
        });
        driver.click("WarningDialog", QStringLiteral("OkButton"));
        driver.act("UpdateMouseDialog", [&, this](QDialog* dialog) {
            QPushButton* update = button(dialog, "updateFirmwareButton");
            offeredWithoutMouse = update->isEnabled();
            QVERIFY(SimControl::execute(QStringLiteral("plug kx860")));
            poll();
            QTRY_VERIFY(!noticeShown());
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
        QVERIFY(SimControl::execute(QStringLiteral("unplug kx860-bootloader")));
        startWindow();
        poll();
        QVERIFY(noticeShown());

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
            QVERIFY(SimControl::execute(QStringLiteral("plug kx860-bootloader")));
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
        // However the test ends, the thread goes on and the observer goes.
        struct Unhold
        {
            QSemaphore& release;
            ~Unhold()
            {
                release.release();
                DeviceClock::setSleepObserver({});
            }
        } unhold{release};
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
        armed = false;
        QTRY_COMPARE(m_window->currentConfiguration(), 3);
        settle();
        QTRY_VERIFY(cover->isHidden());
        QCOMPARE(m_window->currentConfiguration(), 3);
        // The load of 4, then one of the newest choice.
        QCOMPARE(marked, (QList<int>{4, 3}));
    }
};

QTEST_MAIN(TstSimDevicesInWindow)
#include "tst_simdevicesinwindow.moc"
