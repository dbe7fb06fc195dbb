// The main settings page bound to the device controller by the main window's
// own bindings (PageBindings), with the simulated QZR07 on the simulated bus
// in virtual time: the mouse's stages and report rate reach the page, and a
// stage the user changes on the page reaches the mouse's memory, its
// configuration file and the gear file.
#include "CPIForm.h"
#include "CPISlider.h"
#include "ControllerOnThread.h"
#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "DeviceClock.h"
#include "GearHandle.h"
#include "HidSystem.h"
#include "JsonHandle.h"
#include "MainSettingWidget.h"
#include "MouseButtonNumber.h"
#include "MyPushButton.h"
#include "PageBindings.h"
#include "QueuedTypes.h"
#include "SimBusFixture.h"
#include "SimHidBus.h"
#include "SimKx810Mouse.h"
#include "SimKx860Mouse.h"
#include "StepQueue.h"
#include "ThreadCalls.h"
#include "TranslationFixture.h"
#include "USpinBox.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QThread>
#include <QWheelEvent>
#include <QtTest>

namespace {
void turnWheel(QWidget* widget, int notches)
{
    const QPoint at(widget->width() / 2, widget->height() / 2);
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}
} // namespace

class TstMainSettingWithDevice : public QObject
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

        m_page.reset(new MainSettingWidget);
        m_device.reset(new ControllerOnThread);
        m_controller = m_device->controller;
        wire();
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

    void theMousesSettingsReachThePage()
    {
        openTheMouse();
        QCOMPARE(m_page->mouseType(), 11);
        QCOMPARE(m_controller->markedConfiguration(), 1);
        QCOMPARE(m_page->cpiList(), (QList<DWORD>{400, 800, 1600, 3200, 6400, 0, 0}));
        for (int level = 0; level < 7; ++level)
            QCOMPARE(m_page->cpiForm(level)->checkBox()->isChecked(), level < 5);
        QCOMPARE(m_page->cpiForm(4)->spinBox()->value(), 6400);
        QVERIFY(m_page->findChild<QRadioButton*>("USBReportRate_1000RadioButton")->isChecked());
        QVERIFY(m_page->keyButton(4)->isVisible());
        QVERIFY(!m_page->keyButton(15)->isVisible());
    }

    // Every key button the page shows for a model is told, at the open, what
    // the mouse's button does: none stays unread (whose key dialog would
    // name no function).
    void everyShownKeyIsReported_data()
    {
        QTest::addColumn<int>("pid");
        for (int pid : {0x4130, 0x4137, 0x4138, 0x4139, 0x413a, 0x413b, 0x4132, 0x4122, 0x4123,
                        0x4126, 0x4124, 0x4118, 0x4162, 0x4161})
            QTest::addRow("%04x", pid) << pid;
    }
    void everyShownKeyIsReported()
    {
        QFETCH(int, pid);
        SimHidBus::instance().unplug(m_mouse);
        const USHORT id = USHORT(pid);
        std::shared_ptr<SimHidDevice> mouse;
        if (SimKx860Mouse::isMouseProductId(id))
            mouse = std::make_shared<SimKx860Mouse>(id);
        else
            mouse = std::make_shared<SimKx810Mouse>(id);
        SimHidBus::instance().plug(mouse);
        m_page->show();
        m_device->open(id);
        QVERIFY(m_page->mouseType() != 0);
        int shown = 0;
        for (int key = FirstMouseButton; key <= LastMouseButton; ++key) {
            MyPushButton* const button = m_page->keyButton(key);
            if (!button || !button->isVisible())
                continue;
            ++shown;
            QVERIFY2(button->isReported(), qPrintable(QStringLiteral("key %1 unread").arg(key)));
        }
        QVERIFY(shown >= 5);
    }

    void aCpiChangeReachesTheMouseAndTheGearFile()
    {
        openTheMouse();
        const int ended = m_device->loadingEnded;
        QTest::mouseClick(m_page->cpiForm(2)->spinBox()->upButton(), Qt::LeftButton);
        m_device->waitForTheDevice(ended);
        QVERIFY(!m_device->warnings.contains(32));

        // Stage 2 is now 1650: 33 units of 50 CPI in the mouse's stage table.
        QCOMPARE(m_mouse->readMemory(0x888, 10),
                 QByteArray("\x08\x00\x10\x00\x21\x00\x40\x00\x80\x00", 10));
        MouseData_Talvo record{};
        JsonHandle().getMouseData_Talvo(record, 11, 1);
        QCOMPARE(int(record.settings.cpiStages[2]), 33);
        const QJsonArray rows = GearHandle().loadGearFile(11, 1).value("GearData").toArray();
        QCOMPARE(rows.at(2).toObject().value("GearCurrentValue").toInt(), 1650);
        QList<bool> enables;
        for (const QJsonValue& row : rows)
            enables << row.toObject().value("GearEnable").toBool();
        QCOMPARE(enables, (QList<bool>{true, true, true, true, true, false, false}));
    }

    // Turning a stage off on the page leaves the mouse with the others, in
    // order, and the gear file with that row switched off.
    void aStageTurnedOff()
    {
        openTheMouse();
        const int ended = m_device->loadingEnded;
        QTest::mouseClick(m_page->cpiForm(1)->checkBox(), Qt::LeftButton);
        m_device->waitForTheDevice(ended);
        QCOMPARE(m_mouse->readMemory(0x888, 8), QByteArray("\x08\x00\x20\x00\x40\x00\x80\x00", 8));
        const QJsonArray rows = GearHandle().loadGearFile(11, 1).value("GearData").toArray();
        QCOMPARE(rows.at(1).toObject().value("GearEnable").toBool(), false);

        // Opened again, the mouse's four stages land on the rows that are on.
        ThreadCalls::runBlocking(m_controller, [this] { m_controller->destroyUselessThings(); });
        openTheMouse();
        QCOMPARE(m_page->cpiList(), (QList<DWORD>{400, 0, 1600, 3200, 6400, 0, 0}));
        QVERIFY(!m_page->cpiForm(1)->isCheckState());
    }

    // The wheel over a stage's slider and over its focused number box:
    // every value the row shows lies on the model's grid and is what the
    // mouse then holds (the slider's value once the wheel rests, the number
    // box's at each notch).
    void theWheelShowsOnlyWhatTheMouseIsSent()
    {
        openTheMouse();
        CPIForm* const row = m_page->cpiForm(2); // 1600
        const auto stageOnMouse = [this] {
            const QByteArray word = m_mouse->readMemory(0x88C, 2);
            return 50 * int(BYTE(word[0]) | BYTE(word[1]) << 8);
        };
        QCOMPARE(stageOnMouse(), 1600);

        int ended = m_device->loadingEnded;
        turnWheel(row->slider(), 1);
        QCOMPARE(row->slider()->value(), 1650);
        QCOMPARE(row->spinBox()->value(), 1650);
        turnWheel(row->slider(), 2);
        QCOMPARE(row->slider()->value(), 1750);
        QCOMPARE(row->spinBox()->value(), 1750);
        QTest::qWait(CPISlider::kWheelRestMs + 100);
        m_device->waitForTheDevice(ended);
        QVERIFY(!m_device->warnings.contains(32));
        QCOMPARE(stageOnMouse(), 1750);
        QCOMPARE(row->slider()->value(), 1750);
        QCOMPARE(row->spinBox()->value(), 1750);

        row->spinBox()->lineEdit()->setFocus();
        QTRY_VERIFY(row->spinBox()->lineEdit()->hasFocus());
        ended = m_device->loadingEnded;
        turnWheel(row->spinBox()->lineEdit(), -1);
        QCOMPARE(row->spinBox()->value(), 1700);
        m_device->waitForTheDevice(ended);
        QCOMPARE(stageOnMouse(), 1700);
        QCOMPARE(row->slider()->value(), 1700);
        QCOMPARE(row->spinBox()->value(), 1700);
    }

    void aReportRateChange()
    {
        openTheMouse();
        const int ended = m_device->loadingEnded;
        QTest::mouseClick(m_page->findChild<QRadioButton*>("USBReportRate_500RadioButton"),
                          Qt::LeftButton, {}, QPoint(5, 8));
        m_device->waitForTheDevice(ended);
        QVERIFY(!m_device->warnings.contains(32));
        int rate = -1;
        bool read = false;
        ThreadCalls::runBlocking(
            m_controller, [&] { read = m_controller->manager()->GetUsbReportRate(&rate, 1); });
        QVERIFY(read);
        QCOMPARE(rate, 2);
    }

private:
    // The main window's bindings of this page, with the queue the window
    // shows an open in: the page takes the model a part per step, and the
    // mouse's values that follow run those steps first.
    void wire()
    {
        m_steps.reset(new StepQueue);
        m_bindings.reset(new PageBindings(m_controller, m_steps.get()));
        m_bindings->bindMainSettingPage(m_page.get());
        // The window's own row to this page (the model of
        // MainWindow::showOpenedMouse); the window's other steps are not
        // this page's.
        connect(m_controller, &DCDataHandle::sig_OpenDeviceResult, m_page.get(),
                [this](bool ok, int type, bool) {
                    if (ok)
                        PageBindings::queueMouseType(m_steps.get(), m_page.get(), type);
                });
    }

    void openTheMouse()
    {
        m_page->show();
        m_device->open(0x4130);
        QCOMPARE(m_page->mouseType(), 11);
    }

    std::unique_ptr<SimBusFixture> m_bus;
    std::unique_ptr<TranslationFixture> m_texts;
    std::shared_ptr<SimKx860Mouse> m_mouse;
    std::unique_ptr<MainSettingWidget> m_page;
    DCDataHandle* m_controller = nullptr;
    std::unique_ptr<ControllerOnThread> m_device;
    std::unique_ptr<StepQueue> m_steps;
    std::unique_ptr<PageBindings> m_bindings;
};

QTEST_MAIN(TstMainSettingWithDevice)
#include "tst_mainsettingwithdevice.moc"
