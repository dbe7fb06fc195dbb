// From the support page to the mouse: a firmware check against a web service
// of our own on 127.0.0.1 offers newer firmware, the page downloads it into
// the model's folder and asks for the update dialog, and the update dialog
// flashes that file into the simulated boot loader of a wired QZR07.
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "FakeCloud.h"
#include "OnlineFixture.h"
#include "PageBindings.h"
#include "Paths.h"
#include "SimBusFixture.h"
#include "SimKx860UpdatableMouse.h"
#include "SupportWidget.h"
#include "UpdateMouseDialog.h"
#include "WarningType.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>
#include <memory>

namespace {

constexpr int kQzr07 = 11;
constexpr ushort kWiredPid = 0x4130;
constexpr ushort kVid = 0x3F7C;

QByteArray firmwareImage(int size)
{
    QByteArray image(size, 0);
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 29 + 11) & 0xFF);
    return image;
}

} // namespace

class TstFirmwareDownloadFlash : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { CurrentMouseType = 0; }

    void downloadedFirmwareIsFlashed()
    {
        SimBusFixture bus;
        OnlineFixture net;
        auto mouse = SimBusFixture::plug(std::make_shared<SimKx860UpdatableMouse>(kWiredPid));
        const auto bootLoader = mouse->bootLoader();
        DCDataHandle controller;
        controller.slot_OpenDevice(kWiredPid, kVid);
        QCOMPARE(int(CurrentMouseType), kQzr07);

        const QByteArray image = firmwareImage(4096);
        const QString address = net.server.urlText() + "/firmware/qzr07.bin";
        net.server.setScript([&](const LocalHttpServer::Request& request) {
            if (request.method == "GET")
                return LocalHttpServer::Response::withStatus(200, image);
            return FakeCloud::reply(
                0, {{"version", "40"}, {"downloadUrl", address}, {"versionDate", "2026-12-01"}});
        });

        SupportWidget page;
        page.setMouseType(kQzr07);
        page.setVersionNumber(32);
        QList<int> warnings;
        connect(&page, &SupportWidget::sig_ShowWarningWidgetOnSupportWidget, &page, [&](int type) {
            warnings << type;
            // The user accepts the offer of newer firmware.
            if (type == Warning::NewerFirmware)
                QTimer::singleShot(0, &page, &SupportWidget::slot_StartUpdateFirmWare);
        });
        QList<int> controllerWarnings;
        connect(&controller, &DCDataHandle::sig_ShowWarningDialog, &page,
                [&](int type) { controllerWarnings << type; });
        // As the window does: the update dialog opens for the downloaded
        // file, bound to the device controller by the window's binding.
        std::unique_ptr<UpdateMouseDialog> dialog;
        QList<int> dialogWarnings;
        connect(&page, &SupportWidget::sig_ShowUpdateWidget, &page,
                [&](bool isChangeable, bool isLocal, int mouseType, bool isUpdateNow) {
                    QVERIFY(!isChangeable && !isLocal && !isUpdateNow);
                    dialog = std::make_unique<UpdateMouseDialog>();
                    PageBindings::bindUpdateMouseDialog(dialog.get(), &controller);
                    connect(dialog.get(), &UpdateMouseDialog::sig_ShowWarningDialog, &page,
                            [&](int type) { dialogWarnings << type; });
                    dialog->setUpdateState(isChangeable, isLocal);
                    dialog->setCurrentMouseType(mouseType);
                    dialog->show();
                });

        page.findChild<QPushButton*>("CheckUpdateButton")->click();
        QTRY_VERIFY(dialog);
        // The user starts the update in the dialog.
        dialog->findChild<QPushButton*>("updateFirmwareButton")->click();

        QCOMPARE(warnings, (QList<int>{Warning::NewerFirmware, Warning::DownloadRunning}));
        QCOMPARE(net.app.readFile("Update/Clouds/kx860/Nuc123.bin"), image);
        QCOMPARE(net.app.readFile("Update/Clouds/kx860/versiondate.txt"), QByteArray("2026-12-01"));
        QCOMPARE(bootLoader->flashedImage(), image);
        QVERIFY(dialogWarnings.isEmpty());
        QCOMPARE(controllerWarnings,
                 (QList<int>{Warning::FirmwareTransferRunning, Warning::FirmwareUpdateDone}));
    }
};

QTEST_MAIN(TstFirmwareDownloadFlash)
#include "tst_firmwaredownloadflash.moc"
