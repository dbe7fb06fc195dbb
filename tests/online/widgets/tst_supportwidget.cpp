// The support page against a web service of our own on 127.0.0.1: the
// firmware check and its three outcomes, and the firmware download into the
// model's folder, which opens the update dialog only when the file is stored.
#include "FakeCloud.h"
#include "NetworkLimits.h"
#include "OnlineFixture.h"
#include "SupportWidget.h"
#include "TranslationFixture.h"
#include "UnprivilegedRun.h"
#include "WarningType.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The mouse type a Page gets by default; the fileNames rows tie it to the kx860 folder.
constexpr int kQzr07 = 11;

// The spies are declared after the page, so they attach once it exists and go before it does. The
// mouse type is set in the constructor's body, when the spies are already listening, so a signal
// it raised would be counted too.
struct Page
{
    explicit Page(int mouseType = kQzr07) { page.setMouseType(mouseType); }
    SupportWidget page;
    QSignalSpy warnings{&page, &SupportWidget::sig_ShowWarningWidgetOnSupportWidget};
    QSignalSpy messages{&page,
                        &SupportWidget::sig_ShowWarningWidgetWithSpecifyMessageOnSupportWidget};
    QSignalSpy closeProgress{&page, &SupportWidget::sig_closeUpdateWidget};
    QSignalSpy openUpdate{&page, &SupportWidget::sig_ShowUpdateWidget};

    // The name must be that of an existing child: label() uses the pointer unchecked, and so do
    // the callers of button().
    QPushButton* button(const char* name) const { return page.findChild<QPushButton*>(name); }
    QString label(const char* name) const { return page.findChild<QLabel*>(name)->text(); }
};

// Answers the version request with the given version and a download address
// on the same server, and serves the firmware body there.
void serveFirmware(OnlineFixture& net, const QByteArray& version, const QByteArray& body,
                   int versionCode = 0, int bodyStatus = 200)
{
    const QString address = net.server.urlText() + "/fw/Nuc123.bin";
    // Captured by value, since the server runs the script long after this function has returned
    // and its parameters are gone.
    net.server.setScript([=](const LocalHttpServer::Request& request) {
        // The method tells the two requests apart: a GET is the download, whatever else comes is
        // taken as the version request.
        if (request.method == "GET")
            return LocalHttpServer::Response::withStatus(bodyStatus, body);
        return FakeCloud::reply(versionCode, {{"version", QString::fromLatin1(version)},
                                              {"downloadUrl", address},
                                              {"versionDate", "2026-11-30"}});
    });
}

// Byte i is i * 7 + 3 cut to eight bits: 3, 10, 17 and so on, 255 at i = 36, then 6 at i = 37. As
// 7 is odd, the pattern repeats only after 256 bytes, so a shifted or shortened file does not
// compare equal.
QByteArray image(int size)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i * 7 + 3);
    return bytes;
}

} // namespace

class TstSupportWidget : public QObject
{
    Q_OBJECT
private slots:
    // With the translation fixture, text number n reads "Tn". Version 32 therefore shows as text
    // 204 followed by 0.0.32.
    void versionLabel()
    {
        TranslationFixture texts;
        OnlineFixture net;
        Page p;
        p.page.setVersionNumber(32);
        QCOMPARE(p.label("VersionLabel"), QString("T204: 0.0.32"));
        QVERIFY(p.label("SoftVareLabel").startsWith("T203: "));
        // The page is never shown here, so isVisible() would be false for both labels.
        // isVisibleTo() tells whether they would appear once the page does.
        QVERIFY(!p.page.findChild<QLabel*>("TanksLabel")->isVisibleTo(&p.page));
        QVERIFY(p.page.findChild<QLabel*>("Rightext")->isVisibleTo(&p.page));
    }

    // The logo ring lies wholly inside the page, drawn at the size it was
    // rendered for, and clear of the version row below it.
    void theLogoIsWhole()
    {
        OnlineFixture net;
        Page p;
        const QLabel* logo = p.page.findChild<QLabel*>("label");
        QVERIFY(p.page.rect().contains(logo->geometry()));
        QCOMPARE(QPixmap(":/picture/picture/support_bg.png").size(), logo->size());
        QVERIFY(logo->geometry().bottom() < p.page.findChild<QLabel*>("VersionLabel")->y());
    }

    void fileNames_data()
    {
        QTest::addColumn<int>("mouseType");
        QTest::addColumn<QString>("relative");
        QTest::newRow("QZR07") << 11 << "Update/Clouds/kx860/Nuc123.bin";
        QTest::newRow("KX410") << 4 << "Update/Clouds/kx410/FlashPackTool.mtp";
    }
    void fileNames()
    {
        QFETCH(int, mouseType);
        QFETCH(QString, relative);
        TestAppDir app;
        QCOMPARE(FirmwareFiles::firmwarePath(mouseType), app.filePath(relative));
    }

    // The check through the version request on its thread.
    void versionResults_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<int>("mouseVersion");
        QTest::addColumn<int>("warning");
        // A difference in either direction is an offer: 33 and 31 both count as newer against 32,
        // and only an equal number is the latest. A version that is no number reads as 0, so "v2"
        // equals a mouse version of 0.
        QTest::newRow("newer") << 0 << QByteArray("33") << 32 << int(Warning::NewerFirmware);
        QTest::newRow("older is offered too")
            << 0 << QByteArray("31") << 32 << int(Warning::NewerFirmware);
        QTest::newRow("same") << 0 << QByteArray("32") << 32 << int(Warning::FirmwareIsLatest);
        QTest::newRow("no mouse, server 0")
            << 0 << QByteArray("0") << 0 << int(Warning::FirmwareIsLatest);
        QTest::newRow("not a number reads 0")
            << 0 << QByteArray("v2") << 0 << int(Warning::FirmwareIsLatest);
        QTest::newRow("refused") << 10020 << QByteArray("33") << 32
                                 << int(Warning::FirmwareCheckFailed);
    }
    void versionResults()
    {
        QFETCH(int, code);
        QFETCH(QByteArray, version);
        QFETCH(int, mouseVersion);
        QFETCH(int, warning);
        OnlineFixture net;
        serveFirmware(net, version, image(200), code);
        Page p;
        // With 0 the setter is left out, so these rows run on the version a fresh page starts
        // with, which has to compare equal to 0.
        if (mouseVersion)
            p.page.setVersionNumber(mouseVersion);
        p.button("CheckUpdateButton")->click();
        // The answer arrives through the event loop, so right after the click the button must
        // still be off. Its coming back on marks the end of the check, and nothing below may be
        // read earlier.
        QVERIFY(!p.button("CheckUpdateButton")->isEnabled());
        QTRY_VERIFY(p.button("CheckUpdateButton")->isEnabled());
        QCOMPARE(jsonObjectOf(net.server.requests().at(0).body).value("versionType").toString(),
                 QString("kx860-firmware"));
        // A failed check uses the signal that carries a text, here the service's own message for
        // code 10020, and must not raise the plain warning as well.
        if (warning == Warning::FirmwareCheckFailed) {
            QCOMPARE(p.messages.count(), 1);
            QCOMPARE(p.messages.at(0).at(0).toInt(), warning);
            QCOMPARE(p.messages.at(0).at(1).toString(), QString("message 10020"));
            QVERIFY(p.warnings.isEmpty());
        } else {
            QCOMPARE(p.warnings.count(), 1);
            QCOMPARE(p.warnings.at(0).at(0).toInt(), warning);
        }
        // Only an offer leaves a download address behind; after the other outcomes there is
        // nothing to start.
        QCOMPARE(!p.page.offeredDownload().isEmpty(), warning == Warning::NewerFirmware);
    }

    void unreachableService()
    {
        OnlineFixture net;
        net.server.answerAlways(LocalHttpServer::Response::withStatus(503));
        Page p;
        p.button("CheckUpdateButton")->click();
        QTRY_COMPARE(p.messages.count(), 1);
        QCOMPARE(p.messages.at(0).at(0).toInt(), int(Warning::FirmwareCheckFailed));
        // The 503 answer brings no service message, yet the user must still be given some text,
        // and the button must be usable for another try.
        QVERIFY(!p.messages.at(0).at(1).toString().isEmpty());
        QVERIFY(p.button("CheckUpdateButton")->isEnabled());
    }

    // Whether a body is taken as firmware; a refused one keeps the file
    // stored before and opens no update dialog.
    void download_data()
    {
        QTest::addColumn<int>("mouseType");
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("taken");
        // Both limits are inclusive: 99 bytes are refused and 100 taken, kMaxFirmwareBytes is
        // taken and one byte more refused. The error page has 500 bytes, a size that would pass,
        // so its status 404 alone must refuse it.
        QTest::newRow("99 bytes") << 11 << 99 << 200 << false;
        QTest::newRow("100 bytes") << 11 << 100 << 200 << true;
        QTest::newRow("the flash's size")
            << 11 << int(NetworkLimits::kMaxFirmwareBytes) << 200 << true;
        QTest::newRow("larger than the flash")
            << 11 << int(NetworkLimits::kMaxFirmwareBytes) + 1 << 200 << false;
        QTest::newRow("error page") << 11 << 500 << 404 << false;
        QTest::newRow("KX410") << 4 << 4096 << 200 << true;
    }
    void download()
    {
        QFETCH(int, mouseType);
        QFETCH(int, size);
        QFETCH(int, status);
        QFETCH(bool, taken);
        OnlineFixture net;
        const QByteArray body = image(size);
        serveFirmware(net, "40", body, 0, status);
        const QString firmware = FirmwareFiles::firmwarePath(mouseType);
        // The fixture reads and writes by paths relative to its folder, while firmwarePath gives
        // the full path.
        const QString relative = QDir(net.app.path()).relativeFilePath(firmware);
        // An older file is in place first, so that a refusal can be seen to keep it and a success
        // to replace it.
        net.app.writeFile(relative, "the firmware stored before");
        Page p(mouseType);
        p.button("CheckUpdateButton")->click();
        // The offer has to arrive before the download is started, because the address to load from
        // comes with it.
        QTRY_COMPARE(p.warnings.count(), 1);
        QCOMPARE(p.warnings.at(0).at(0).toInt(), int(Warning::NewerFirmware));

        p.page.slot_StartUpdateFirmWare();
        // Compared without waiting: the warning that the download runs is raised inside the slot
        // itself.
        QCOMPARE(p.warnings.count(), 2);
        QCOMPARE(p.warnings.at(1).at(0).toInt(), int(Warning::DownloadRunning));
        // The progress closes on success and on failure alike, so it serves as the end of the
        // download for both branches.
        QTRY_COMPARE(p.closeProgress.count(), 1);

        if (taken) {
            QCOMPARE(net.app.readFile(relative), body);
            QCOMPARE(
                net.app.readFile(QDir(net.app.path())
                                     .relativeFilePath(FirmwareFiles::versionDatePath(mouseType))),
                QByteArray("2026-11-30"));
            QCOMPARE(p.openUpdate.count(), 1);
            const QList<QVariant> open = p.openUpdate.at(0);
            // In order: not changeable, not a local file, the mouse type, and no update at once,
            // so the user still has to start it.
            QCOMPARE(open, (QList<QVariant>{false, false, mouseType, false}));
            QCOMPARE(p.warnings.count(), 2);
        } else {
            QCOMPARE(net.app.readFile(relative), QByteArray("the firmware stored before"));
            // The date belongs to the file stored with it; after a refusal it would describe
            // firmware that is not there.
            QVERIFY(!QFile::exists(FirmwareFiles::versionDatePath(mouseType)));
            QCOMPARE(p.openUpdate.count(), 0);
            QCOMPARE(p.warnings.count(), 3);
            QCOMPARE(p.warnings.at(2).at(0).toInt(), int(Warning::FirmwareCheckFailed));
        }
    }

    // A firmware file that trickles in a byte every 50 ms: the download ends
    // at its deadline with the failure, or at once when the user cancels,
    // then without any warning; the file stored before stays either way.
    void aTricklingDownloadEndsAtItsDeadlineOrOnCancel_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("deadline") << false;
        QTest::newRow("cancelled") << true;
    }
    void aTricklingDownloadEndsAtItsDeadlineOrOnCancel()
    {
        QFETCH(bool, cancel);
        // The argument is the time limit in milliseconds. With 600 the deadline ends the download;
        // with 20000 it lies far beyond the 3000 ms allowed below, so only the cancelling can have
        // ended it.
        OnlineFixture net(cancel ? 20000 : 600);
        const QString address = net.server.urlText() + "/fw/Nuc123.bin";
        net.server.setScript([=](const LocalHttpServer::Request& request) {
            if (request.method == "GET") {
                // 4096 bytes at 50 ms each would take about 205 seconds, so the body cannot be
                // complete within the test.
                auto trickle = LocalHttpServer::Response::withStatus(200, image(4096));
                trickle.dripMs = 50;
                return trickle;
            }
            return FakeCloud::reply(0, {{"version", "40"},
                                        {"downloadUrl", address},
                                        {"versionDate", "2026-11-30"}});
        });
        const QString relative =
            QDir(net.app.path()).relativeFilePath(FirmwareFiles::firmwarePath(kQzr07));
        net.app.writeFile(relative, "the firmware stored before");
        Page p;
        p.button("CheckUpdateButton")->click();
        QTRY_COMPARE(p.warnings.count(), 1);
        QElapsedTimer clock;
        clock.start();
        p.page.slot_StartUpdateFirmWare();
        QCOMPARE(p.warnings.count(), 2);
        // The second request is the download. Waiting for it makes sure that the cancelling meets
        // a transfer under way, with some four bytes sent after the 200 ms.
        QVERIFY(net.server.waitForRequests(2));
        if (cancel) {
            QTest::qWait(200);
            p.page.slot_CancelFirmwareDownload();
        }
        QTRY_COMPARE_WITH_TIMEOUT(p.closeProgress.count(), 1, 3000);
        QVERIFY(clock.elapsed() < 3000);
        // The offer and the running notice make two; the deadline adds the failure as the third,
        // cancelling adds nothing.
        QCOMPARE(p.warnings.count(), cancel ? 2 : 3);
        if (!cancel)
            QCOMPARE(p.warnings.at(2).at(0).toInt(), int(Warning::FirmwareCheckFailed));
        QCOMPARE(p.openUpdate.count(), 0);
        QCOMPARE(net.app.readFile(relative), QByteArray("the firmware stored before"));
    }

    // A stored firmware the user made read-only is kept as it was: the
    // download fails as any other, and once the file is writable again the
    // next download is stored. Run as an ordinary user, to whom a file's
    // mode applies.
    void aReadOnlyStoredFirmwareIsKept()
    {
        QZR07_RUN_UNPRIVILEGED();
        OnlineFixture net;
        const QByteArray body = image(4096);
        serveFirmware(net, "40", body, 0, 200);
        const QString firmware = FirmwareFiles::firmwarePath(11);
        const QString relative = QDir(net.app.path()).relativeFilePath(firmware);
        net.app.writeFile(relative, "the firmware stored before");
        QVERIFY(QFile::setPermissions(firmware, QFile::ReadOwner));
        Page p(11);
        p.button("CheckUpdateButton")->click();
        QTRY_COMPARE(p.warnings.count(), 1);
        p.page.slot_StartUpdateFirmWare();
        QTRY_COMPARE(p.closeProgress.count(), 1);
        QCOMPARE(net.app.readFile(relative), QByteArray("the firmware stored before"));
        QCOMPARE(p.openUpdate.count(), 0);
        QTRY_COMPARE(p.warnings.count(), 3);
        QCOMPARE(p.warnings.at(2).at(0).toInt(), int(Warning::FirmwareCheckFailed));
        // Hidden files are listed too: the failed attempt may leave neither a partly written file
        // nor a version date beside the old firmware.
        QCOMPARE(QDir(QFileInfo(firmware).absolutePath()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QFileInfo(firmware).fileName()});

        QVERIFY(QFile::setPermissions(firmware, QFile::ReadOwner | QFile::WriteOwner));
        // Started again without a new check, so the offer must have outlived the failed attempt.
        // The spies keep counting: the progress closes for the second time, while the update
        // dialog is asked for only once.
        p.page.slot_StartUpdateFirmWare();
        QTRY_COMPARE(p.closeProgress.count(), 2);
        QCOMPARE(net.app.readFile(relative), body);
        QCOMPARE(p.openUpdate.count(), 1);
    }

    void softwareCheckButton()
    {
        OnlineFixture net;
        Page p;
        QSignalSpy asked(&p.page, &SupportWidget::sig_CheckSoftwareIsLastVersion);
        // The page passes the question on by signal and sends nothing itself. Its button stays off
        // until the receiver turns it on again through the setter.
        p.button("CheckSoftwareUpdateButton")->click();
        QCOMPARE(asked.count(), 1);
        QVERIFY(!p.button("CheckSoftwareUpdateButton")->isEnabled());
        p.page.setCheckSoftwareUpdateButtonEnabled(true);
        QVERIFY(p.button("CheckSoftwareUpdateButton")->isEnabled());
        QCOMPARE(net.server.requestCount(), 0);
    }
};

QTEST_MAIN(TstSupportWidget)
#include "tst_supportwidget.moc"
