// The lighting page and the screen dialog bound to the device controller by
// the main window's own bindings (PageBindings), with the simulated QZR07 on
// the simulated bus in virtual time: the mouse's lighting reaches the page,
// and what the user does on the page and in the dialog reaches the mouse's
// memory.
#include "ControllerOnThread.h"
#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "DeviceClock.h"
#include "DrawBorderWidget.h"
#include "DrawDialog.h"
#include "HidSystem.h"
#include "LightSettingWidget.h"
#include "LightingRules.h"
#include "MoveSlider.h"
#include "PageBindings.h"
#include "QueuedTypes.h"
#include "SimBusFixture.h"
#include "SimFault.h"
#include "SimHidBus.h"
#include "SimKx860Mouse.h"
#include "StepQueue.h"
#include "ThreadCalls.h"
#include "TranslationFixture.h"

#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QtEndian>
#include <QtTest>

#include <bitset>

namespace {
// Copy 1 of the settings, which the pages work on.
constexpr quint32 kLightWord = 0x898;    // stage, mode, speed, brightness
constexpr quint32 kFunctionWord = 0x89C; // screen brightness first
constexpr quint32 kPictureSource = 0x8A0;
constexpr quint32 kScreenWord = 0x8AC; // byte 1: what the screen shows
constexpr quint32 kLedColours = 0x8B8;
constexpr quint32 kPicture0 = 34 * 0x1000;
constexpr int kPictureBytes = 384;
} // namespace

class TstLightingWithDevice : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { registerQueuedTypes(); }

    void init()
    {
        m_bus.reset(new SimBusFixture);
        m_texts.reset(new TranslationFixture);
        CurrentMouseType = 0;
        CurrentConfigObject.clear();
        m_mouse = std::make_shared<SimKx860Mouse>(0x4130);
        ControllerOnThread::storeMatchingConfiguration(m_mouse, 0x4130);
        SimHidBus::instance().plug(m_mouse);

        m_page.reset(new LightSettingWidget);
        m_device.reset(new ControllerOnThread);
        m_controller = m_device->controller;
        wire();
        m_page->show();
        m_device->open(0x4130);
        QCOMPARE(m_mouseType, 11);
    }

    void cleanup()
    {
        m_bindings.reset();
        m_steps.reset();
        m_device.reset();
        m_controller = nullptr;
        m_page.reset();
        m_mouse.reset();
        m_texts.reset();
        m_bus.reset();
        CurrentMouseType = 0;
        CurrentConfigObject.clear();
    }

    // The QZR07 has only a logo light; the page shows the mouse's lighting.
    void theMousesLightingReachesThePage()
    {
        QVERIFY(!m_page->isWheelZoneSelected());
        QVERIFY(!m_page->findChild<QPushButton*>("WheelLightButton")->isVisible());
        const LightZoneParam& logo = m_page->lightParameters().zones[1];
        QCOMPARE(int(logo.lightMode), 1);
        QCOMPARE(int(logo.breathingSpeed), 2);
        QCOMPARE(int(logo.brightness), 9);
        QCOMPARE(logo.colors[0], COLORREF(0x000000FF));
        QVERIFY(m_page->findChild<QRadioButton*>("ContinueLightModeRadioButton")->isChecked());
        QCOMPARE(m_page->findChild<MoveSlider*>("BreathSlider")->value(), 4 - 2);
        QCOMPARE(m_page->breathSpeedMaximum(), 4);
    }

    void pageChangesReachTheMouse()
    {
        int ended = m_device->loadingEnded;
        QTest::mouseClick(m_page->findChild<QPushButton*>("colorButton12"), Qt::LeftButton);
        m_device->waitForTheDevice(ended);
        QCOMPARE(word(kLedColours), quint32(colorRefOf(66, 103, 255)));

        ended = m_device->loadingEnded;
        auto* breathing = m_page->findChild<QRadioButton*>("BrethModeRaioButton");
        QTest::mouseClick(breathing, Qt::LeftButton, {}, QPoint(5, breathing->height() / 2));
        m_device->waitForTheDevice(ended);
        QCOMPARE(byteAt(kLightWord + 1), 2);

        // The slider's right end is the fastest breathing: code 0.
        ended = m_device->loadingEnded;
        releaseAt(m_page->findChild<MoveSlider*>("BreathSlider"), 1.0);
        m_device->waitForTheDevice(ended);
        QCOMPARE(byteAt(kLightWord + 2), 0);

        ended = m_device->loadingEnded;
        releaseAt(m_page->findChild<MoveSlider*>("ContinueLightSlider"), 0.0);
        m_device->waitForTheDevice(ended);
        QCOMPARE(byteAt(kLightWord + 3), 0);
        QVERIFY(!m_device->warnings.contains(32));

        // Read back, the mouse's state comes to the page as the user left it.
        ThreadCalls::runBlocking(m_controller, [this] { m_controller->setLightParameterOnPage(); });
        QCoreApplication::processEvents();
        QTRY_COMPARE(int(m_page->lightParameters().zones[1].lightMode), 2);
        QCOMPARE(m_page->lightParameters().zones[1].colors[0], colorRefOf(66, 103, 255));
        QCOMPARE(int(m_page->lightParameters().zones[1].brightness), 0);
    }

    // A page that is unread (as after an open whose lighting read failed):
    // the user's mode goes into the mouse, and the mouse's lighting is read
    // and shown after it.
    void anUnreadPageIsReadAfterTheUsersChoice()
    {
        m_page->setMouseType(11);
        QVERIFY(m_page->isUnread());
        QVERIFY(!m_page->findChild<MoveSlider*>("ContinueLightSlider")->isEnabled());
        auto* breathing = m_page->findChild<QRadioButton*>("BrethModeRaioButton");
        QTest::mouseClick(breathing, Qt::LeftButton, {}, QPoint(5, breathing->height() / 2));
        QTRY_VERIFY(!m_page->isUnread());
        QCOMPARE(byteAt(kLightWord + 1), 2);
        QVERIFY(breathing->isChecked());
        const LightZoneParam& logo = m_page->lightParameters().zones[1];
        QCOMPARE(int(logo.lightMode), 2);
        QCOMPARE(int(logo.brightness), byteAt(kLightWord + 3));
        QCOMPARE(logo.colors[0], COLORREF(word(kLedColours)));
        QVERIFY(m_page->findChild<MoveSlider*>("ContinueLightSlider")->isEnabled());
        QVERIFY(!m_device->warnings.contains(32));
    }

    // After a read of the mouse that failed, the screen dialog's brightness
    // is unread: its slider shows no value and takes none (before, it showed
    // the model's default as the mouse's). A good read gives it back.
    void theScreenDialogShowsAnUnreadBrightnessAsUnread()
    {
        const auto dialogSlider = [this](bool* enabled, int* value) {
            DrawDialog dialog;
            wireDialog(&dialog);
            dialog.setOLEDScreenLightIntensity(m_controller->getOLEDScreenLightIntensity());
            dialog.setMouseParameter(CurrentMouseType, m_controller->firmwareVersion(), 1);
            dialog.show();
            auto* slider = dialog.findChild<MoveSlider*>("OLEDDegreeHorizontalSlider");
            *enabled = slider->isEnabled();
            *value = slider->value();
        };
        m_mouse->addFault(SimFault(SimFault::NoAnswer, SimFault::kAnyCommand, SimFault::kForever));
        ThreadCalls::runBlocking(m_controller, [this] { m_controller->slot_GetProfileFromMouse(); });
        QCOMPARE(m_controller->getOLEDScreenLightIntensity(), 0);
        bool enabled = true;
        int value = 0;
        dialogSlider(&enabled, &value);
        QVERIFY(!enabled);

        m_mouse->clearFaults();
        ThreadCalls::runBlocking(m_controller, [this] { m_controller->slot_GetProfileFromMouse(); });
        dialogSlider(&enabled, &value);
        QVERIFY(enabled);
        QCOMPARE(value, 50);
    }

    // A drawing goes into the mouse's picture memory; a built-in display and
    // the intensity reach their settings.
    void theScreenDialogReachesTheMouse()
    {
        {
            DrawDialog dialog;
            wireDialog(&dialog);
            dialog.setOLEDScreenLightIntensity(m_controller->getOLEDScreenLightIntensity());
            dialog.setMouseParameter(CurrentMouseType, m_controller->firmwareVersion(), 1);
            dialog.show();
            QCOMPARE(dialog.findChild<MoveSlider*>("OLEDDegreeHorizontalSlider")->value(), 50);
            drawALineAndSend(dialog);
        }
        QVERIFY(!m_device->warnings.contains(32));
        QCOMPARE(word(kPictureSource), quint32(8));
        QCOMPARE(byteAt(kScreenWord + 1), 8);
        const QByteArray picture = m_mouse->readMemory(kPicture0, kPictureBytes);
        int lit = 0;
        for (char byte : picture)
            lit += int(std::bitset<8>(quint8(byte)).count());
        QVERIFY2(lit == 20 || lit == 64 * 48 - 20, qPrintable(QString::number(lit)));

        {
            DrawDialog dialog;
            wireDialog(&dialog);
            dialog.setMouseParameter(CurrentMouseType, m_controller->firmwareVersion(), 1);
            dialog.show();
            int ended = m_device->loadingEnded;
            releaseAt(dialog.findChild<MoveSlider*>("OLEDDegreeHorizontalSlider"), 1.0);
            m_device->waitForTheDevice(ended);
            QCOMPARE(byteAt(kFunctionWord), 100);
            QCOMPARE(m_controller->getOLEDScreenLightIntensity(), 100);
            ended = m_device->loadingEnded;
            QTest::mouseClick(dialog.findChild<QPushButton*>("ShowApmButton"), Qt::LeftButton);
            m_device->waitForTheDevice(ended);
            QCOMPARE(byteAt(kScreenWord + 1), 2);
        }
    }

    // A drawing the mouse refuses warns, and the mouse keeps its picture.
    void aRefusedDrawingWarns()
    {
        const QByteArray before = m_mouse->readMemory(kPicture0, kPictureBytes);
        m_mouse->addFault(SimFault(SimFault::Refuse, 0xA5, SimFault::kForever)
                              .atAddress(kPicture0, kPictureBytes));
        {
            DrawDialog dialog;
            wireDialog(&dialog);
            dialog.setMouseParameter(CurrentMouseType, m_controller->firmwareVersion(), 1);
            dialog.show();
            drawALineAndSend(dialog);
        }
        m_mouse->clearFaults();
        QVERIFY(m_device->warnings.contains(32));
        QCOMPARE(m_mouse->readMemory(kPicture0, kPictureBytes), before);
    }

private:
    // The main window's bindings of the lighting page.
    void wire()
    {
        m_steps.reset(new StepQueue);
        m_bindings.reset(new PageBindings(m_controller, m_steps.get()));
        m_bindings->bindLightSettingPage(m_page.get());
        // What the window itself does with the open's result: a step of the
        // queue it shows the open in (MainWindow::showOpenedMouse) adapts the
        // page to the model, and the device's state that follows runs it first.
        connect(m_controller, &DCDataHandle::sig_OpenDeviceResult, m_page.get(),
                [this](bool ok, int type, bool) {
                    m_mouseType = ok ? type : 0;
                    if (ok)
                        m_steps->add([this, type] {
                            PageBindings::applyMouseType(m_page.get(), type);
                        });
                });
    }

    // A line of 20 picture pixels (canvas x 3 .. 60 on picture row 1) drawn
    // with the brush, and OK: the picture goes to the device.
    void drawALineAndSend(DrawDialog& dialog)
    {
        QTest::mouseClick(dialog.findChild<QPushButton*>("Brush_Button"), Qt::LeftButton);
        QWidget* canvas = dialog.canvas();
        QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(60, 3));
        const int ended = m_device->loadingEnded;
        QTest::mouseClick(dialog.findChild<QPushButton*>("DrawOkButton"), Qt::LeftButton);
        m_device->waitForTheDevice(ended);
    }

    // The main window's bindings of the screen dialog.
    void wireDialog(DrawDialog* dialog) { PageBindings::bindDrawDialog(dialog, m_controller); }

    void releaseAt(QSlider* slider, double share)
    {
        const QPoint at(int(share * (slider->width() - 1)), slider->height() / 2);
        QTest::mousePress(slider, Qt::LeftButton, {}, at);
        QTest::mouseRelease(slider, Qt::LeftButton, {}, at);
    }

    int byteAt(quint32 address) const { return quint8(m_mouse->readMemory(address, 1).at(0)); }
    quint32 word(quint32 address) const
    {
        return qFromLittleEndian<quint32>(m_mouse->readMemory(address, 4).constData());
    }

    std::unique_ptr<SimBusFixture> m_bus;
    std::unique_ptr<TranslationFixture> m_texts;
    std::shared_ptr<SimKx860Mouse> m_mouse;
    std::unique_ptr<LightSettingWidget> m_page;
    DCDataHandle* m_controller = nullptr;
    std::unique_ptr<ControllerOnThread> m_device;
    std::unique_ptr<StepQueue> m_steps;
    std::unique_ptr<PageBindings> m_bindings;
    int m_mouseType = 0;
};

QTEST_MAIN(TstLightingWithDevice)
#include "tst_lightingwithdevice.moc"
