// The firmware update dialog with the pointer and keyboard of a private X
// server: its close mark and Escape leave it while no transfer runs and
// not while one does; a notice of the update over the "no mouse" cover
// answers its OK; and one dialog at most, whatever arrives meanwhile, so
// that one confirmation sends one request.
#include "DialogDriver.h"
#include "MainWindow.h"
#include "NeedDeviceDialog.h"
#include "UpdateMouseDialog.h"
#include "WarningDialog.h"
#include "WarningType.h"
#include "WindowOnXServer.h"
#include "XServerSession.h"

#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
constexpr int kQzr07 = 11;
constexpr uint kBootLoaderPid = 0x3000;
constexpr uint kVendor = 0x3F7C;

// Clicks the named button of the dialog where it is on the screen.
QString clickOnScreen(QWidget* dialog, const char* name)
{
    auto* button = dialog->findChild<QPushButton*>(QLatin1String(name));
    if (!button || !button->isVisible())
        return QStringLiteral("no button ") + QLatin1String(name);
    return XServerSession::current()->click(button);
}

QString escape()
{
    return XServerSession::current()->keys({QStringLiteral("Escape")});
}

int visibleUpdateDialogs()
{
    int n = 0;
    for (QDialog* dialog : DialogDriver::visibleDialogs())
        n += qobject_cast<UpdateMouseDialog*>(dialog) ? 1 : 0;
    return n;
}
} // namespace

class TstUpdateDialogX11 : public QObject
{
    Q_OBJECT
private:
    WindowOnXServer m_start; // no mouse: the cover is up at the start
    MainWindow* m_window = nullptr;

    // Opens the dialog from the repair link and runs the check inside it.
    void withUpdateDialog(const std::function<void(UpdateMouseDialog*)>& check)
    {
        bool ran = false;
        DialogDriver driver;
        driver.act("UpdateMouseDialog", [&](QDialog* dialog) {
            auto* update = qobject_cast<UpdateMouseDialog*>(dialog);
            QVERIFY(update);
            check(update);
            ran = true;
            update->setTransferRunningCheck({});
            if (update->isVisible())
                update->done(QDialog::Rejected);
        });
        m_window->slot_ShowUpdateFirmwareWidget(true, true, 0, false);
        QVERIFY(driver.done());
        QVERIFY(ran);
        QVERIFY(!m_window->updateDialog());
    }

private slots:
    void initTestCase() { QZR07_REQUIRE_X_SERVER(); }
    void init()
    {
        m_window = m_start.start();
        QVERIFY2(m_window, "the window did not become active");
    }
    void cleanup()
    {
        m_window = nullptr;
        m_start.end();
    }

    void theDialogIsLeftUnlessATransferRuns_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("transferRuns");
        QTest::newRow("close mark") << "close mark" << false;
        QTest::newRow("Escape") << "Escape" << false;
        QTest::newRow("close mark, transfer running") << "close mark" << true;
        QTest::newRow("Escape, transfer running") << "Escape" << true;
        QTest::newRow("window's close request, transfer running") << "close" << true;
    }
    void theDialogIsLeftUnlessATransferRuns()
    {
        QFETCH(QString, how);
        QFETCH(bool, transferRuns);
        withUpdateDialog([&](UpdateMouseDialog* dialog) {
            if (transferRuns)
                dialog->setTransferRunningCheck([] { return true; });
            auto* why = dialog->findChild<QLabel*>(QStringLiteral("chooseMouseLabel"));
            QVERIFY(why && !why->isVisible());
            if (how == QLatin1String("close mark")) {
                // A real click where the user sees the mark: nothing lies
                // over it (the window's own buttons stay beside it).
                QCOMPARE(clickOnScreen(dialog, "closeButton"), QString());
            } else if (how == QLatin1String("Escape")) {
                QCOMPARE(escape(), QString());
            } else {
                dialog->close();
            }
            if (!transferRuns) {
                QTRY_VERIFY(!dialog->isVisible());
                return;
            }
            QTRY_VERIFY(why->isVisible());
            QVERIFY(dialog->isVisible());
            QVERIFY(!why->text().isEmpty());
            // Once the transfer is over, the same request leaves it.
            dialog->setTransferRunningCheck([] { return false; });
            QCOMPARE(escape(), QString());
            QTRY_VERIFY(!dialog->isVisible());
        });
    }

    // The mouse leaves (into its boot loader, or its cable pulled) while a
    // notice of the update is up: the "no mouse" cover comes, and the
    // notice stays over it and answers its OK.
    void aNoticeOverTheCoverAnswersItsButtons()
    {
        withUpdateDialog([&](UpdateMouseDialog* update) {
            bool answered = false;
            DialogDriver notices;
            notices.act("WarningDialog", [&](QDialog* notice) {
                m_window->slot_WarningDeviceNotInsert(false, 0x4130, kVendor);
                auto* cover = m_window->findChild<NeedDeviceDialog*>();
                QVERIFY(cover && cover->isVisible());
                QCOMPARE(clickOnScreen(notice, "OkButton"), QString());
                QTRY_VERIFY(!notice->isVisible());
                answered = true;
            });
            m_window->slot_showWarningDialog(Warning::FirmwareUpdateFailed);
            QVERIFY(notices.done());
            QVERIFY(answered);
            // The update dialog lies over the cover too, and is left as ever.
            QVERIFY(update->isVisible());
            QCOMPARE(escape(), QString());
            QTRY_VERIFY(!update->isVisible());
        });
    }

    // A boot loader arriving (or a second request) while the dialog is up
    // is shown in it; one confirmation then sends one request, and a
    // found boot loader is offered, not flashed unasked.
    void oneDialogAndOneRequestPerConfirmation()
    {
        m_start.bus().appDir.writeFile("Update/Local/kx860/Nuc123.bin", QByteArray(100, char(0x33)));
        withUpdateDialog([&](UpdateMouseDialog* dialog) {
            // The requests are counted here, not sent to the controller.
            QObject::disconnect(dialog, &UpdateMouseDialog::sig_UpdateFirmwareTalvo, nullptr,
                                nullptr);
            QSignalSpy requests(dialog, &UpdateMouseDialog::sig_UpdateFirmwareTalvo);
            m_window->SetCurrentPid(USHORT(kBootLoaderPid));
            m_window->slot_ShowUpdateFirmwareWidget(true, true, kQzr07, true);
            m_window->slot_ShowUpdateFirmwareWidget(true, true, 0, false);
            QCOMPARE(visibleUpdateDialogs(), 1);
            QCOMPARE(m_window->updateDialog(), dialog);
            QCOMPARE(requests.count(), 0);
            QCOMPARE(dialog->currentMouseType(), kQzr07);
            emit m_window->sig_UpdateFirmwareNow();
            emit m_window->sig_UpdateFirmwareNow();
            QCOMPARE(requests.count(), 1);
        });
    }
};

QZR07_X11_TEST_MAIN(TstUpdateDialogX11)
#include "tst_updatedialog_x11.moc"
