// The pairing page and the firmware update dialog wired to the device
// controller as the main window wires them (the dialog by the window's own
// binding, PageBindings), with simulated devices on the simulated bus: the
// page's pair button pairs a receiver, the dialog's update button flashes the
// mouse, and an image the transfer would refuse never reaches it.
#include "CodeWidget.h"
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "PageBindings.h"
#include "SimBusFixture.h"
#include "SimKx860BootLoader.h"
#include "SimKx860Mouse.h"
#include "SimKx860Receiver.h"
#include "SimKx860UpdatableMouse.h"
#include "TranslationFixture.h"
#include "UpdateMouseDialog.h"
#include "WarningType.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

namespace {
QByteArray imageOf(int size)
{
    QByteArray image(size, 0);
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 7 + 3) & 0xFF);
    return image;
}
} // namespace

class TstPairingAndUpdateWithDevice : public QObject
{
    Q_OBJECT
private slots:
    void init() { CurrentMouseType = 0; }
    void cleanup() { CurrentMouseType = 0; }

    void thePairButtonPairsTheReceiver()
    {
        SimBusFixture bus;
        TranslationFixture texts;
        auto mouse = std::make_shared<SimKx860Mouse>(0x4130);
        auto receiver = std::make_shared<SimKx860Receiver>(0x1804, mouse);
        SimBusFixture::plug(receiver);
        DCDataHandle controller;
        controller.slot_OpenDevice(0x1804, 0x3F7C);
        CodeWidget page;
        page.showCodePage1();
        page.show();
        // The pairing page has no row of its own with the controller: the
        // window relays its request (MainWindow::sig_startCode) and shows its
        // second step from MainWindow::slot_startCode. These two stand in.
        connect(&page, &CodeWidget::sig_startCode, &controller, &DCDataHandle::slot_startCode);
        connect(&controller, &DCDataHandle::sig_startCode, &page, [&page](bool ok) {
            if (ok)
                page.showCodePage2();
        });
        QSignalSpy started(&controller, &DCDataHandle::sig_startCode);
        QSignalSpy finished(&controller, &DCDataHandle::sig_finishCode);

        QTest::mouseClick(page.findChild<QPushButton*>("pushButton_code"), Qt::LeftButton);
        QCOMPARE(started.count(), 1);
        QCOMPARE(started.first().first().toBool(), true);
        QCOMPARE(
            page.findChild<QStackedWidget*>("stackedWidget_Code")->currentWidget()->objectName(),
            QStringLiteral("page_code_2"));
        QVERIFY(receiver->isPairing());
        // The controller's pairing timer polls the receiver until it is paired.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        QVERIFY(!receiver->isPairing());
    }

    void theUpdateButtonFlashesTheMouse_data()
    {
        QTest::addColumn<int>("imageSize");
        QTest::addColumn<bool>("flashed");
        QTest::newRow("an image of the flash's size") << 0x20000 << true;
        QTest::newRow("a small image") << 100 << true;
        QTest::newRow("one byte too many") << 0x20001 << false;
    }

    void theUpdateButtonFlashesTheMouse()
    {
        QFETCH(int, imageSize);
        QFETCH(bool, flashed);
        SimBusFixture bus;
        TranslationFixture texts;
        auto mouse = SimBusFixture::plug(std::make_shared<SimKx860UpdatableMouse>(0x4130));
        const auto bootLoader = mouse->bootLoader();
        bus.appDir.writeFile(QStringLiteral("Update/Local/kx860/Nuc123.bin"), imageOf(imageSize));
        DCDataHandle controller;
        controller.slot_OpenDevice(0x4130, 0x3F7C);

        UpdateMouseDialog dialog;
        dialog.setUpdateState(false, true);
        dialog.changeMouseType(11);
        dialog.show();
        PageBindings::bindUpdateMouseDialog(&dialog, &controller);
        QSignalSpy controllerWarnings(&controller, &DCDataHandle::sig_ShowWarningDialog);
        QSignalSpy dialogWarnings(&dialog, &UpdateMouseDialog::sig_ShowWarningDialog);
        QSignalSpy namedWarnings(&dialog, &UpdateMouseDialog::sig_ShowWarningDialogWithMessage);

        QTest::mouseClick(dialog.findChild<QPushButton*>("updateFirmwareButton"), Qt::LeftButton);
        if (flashed) {
            QCOMPARE(bootLoader->flashedImage(), imageOf(imageSize));
            QCOMPARE(controllerWarnings.last().first().toInt(), int(Warning::FirmwareUpdateDone));
            QVERIFY(!dialog.isVisible());
        } else {
            QVERIFY(bootLoader->flashedImage().isEmpty());
            QVERIFY(controllerWarnings.isEmpty());
            QCOMPARE(dialogWarnings.count(), 0);
            QCOMPARE(namedWarnings.count(), 1); // naming the file
            QCOMPARE(namedWarnings.first().first().toInt(), int(Warning::FirmwareUpdateFailed));
            QVERIFY(dialog.isVisible());
        }
    }
};

QTEST_MAIN(TstPairingAndUpdateWithDevice)
#include "tst_pairingandupdatewithdevice.moc"
