// The window's minimise and close buttons and Escape while a notice covers
// the window, with the pointer and keyboard of a private X server: a click
// lands where the user sees the button, through whatever overlay is up, and
// Escape reaches the notice that has the keyboard.
#include "DialogDriver.h"
#include "ExitRecorder.h"
#include "MainWindow.h"
#include "NeedDeviceDialog.h"
#include "TrayPresenceScope.h"
#include "WarningDialog.h"
#include "WarningType.h"
#include "WindowOnXServer.h"
#include "XServerSession.h"

#include <QPushButton>
#include <QtTest>

namespace {
constexpr int kNoMouseCover = -1; // the device-needed cover, shown without exec

// Clicks the named button of the window where it is on the screen.
QString clickOnScreen(QWidget* window, const char* name)
{
    auto* button = window->findChild<QPushButton*>(QLatin1String(name));
    if (!button)
        return QStringLiteral("no button ") + QLatin1String(name);
    return XServerSession::current()->click(button);
}
} // namespace

class TstWindowButtonsX11 : public QObject
{
    Q_OBJECT
private:
    WindowOnXServer m_start; // no mouse: the cover is up at the start
    MainWindow* m_window = nullptr;

    // Runs check while the notice is up, from within its event loop where it
    // has one.
    void withNotice(int notice, const std::function<void(QDialog*)>& check)
    {
        if (notice == kNoMouseCover) {
            auto* cover = m_window->findChild<NeedDeviceDialog*>();
            QVERIFY(cover && cover->isVisible());
            check(cover);
            return;
        }
        bool ran = false;
        DialogDriver driver;
        driver.act("WarningDialog", [&](QDialog* dialog) {
            check(dialog);
            ran = true;
            if (dialog->isVisible())
                dialog->done(QDialog::Rejected);
        });
        m_window->slot_showWarningDialog(notice);
        QVERIFY(driver.done());
        QVERIFY(ran);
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

    void theButtonsActThroughTheNotice_data()
    {
        QTest::addColumn<int>("notice");
        QTest::newRow("no mouse found") << kNoMouseCover;
        QTest::newRow("mouse not responding") << int(Warning::ReadOrWriteError);
        QTest::newRow("first-start question") << int(Warning::NoMatchingConfiguration);
        QTest::newRow("transfer running") << int(Warning::FirmwareTransferRunning);
    }
    void theButtonsActThroughTheNotice()
    {
        QFETCH(int, notice);
        withNotice(notice, [this](QDialog*) {
            QCOMPARE(clickOnScreen(m_window, "minimumButton"), QString());
            QTRY_VERIFY(m_window->windowState() & Qt::WindowMinimized);
            m_window->showNormal();
            QVERIFY(XServerSession::focus(m_window));
            TrayPresenceScope noTray(false);
            ExitRecorder exits;
            QCOMPARE(clickOnScreen(m_window, "quitButton"), QString());
            QTRY_COMPARE(exits.codes(), QList<int>{0});
        });
    }

    // Escape closes a notice the user can leave and keeps the busy one.
    void escapeReachesTheNotice_data()
    {
        QTest::addColumn<int>("notice");
        QTest::addColumn<bool>("closes");
        QTest::newRow("mouse not responding") << int(Warning::ReadOrWriteError) << true;
        QTest::newRow("first-start question") << int(Warning::NoMatchingConfiguration) << true;
        QTest::newRow("transfer running") << int(Warning::FirmwareTransferRunning) << false;
    }
    void escapeReachesTheNotice()
    {
        QFETCH(int, notice);
        QFETCH(bool, closes);
        QSignalSpy loads(m_window, &MainWindow::sig_LoadFileAndeWriteIntoMouse);
        withNotice(notice, [&](QDialog* dialog) {
            QCOMPARE(XServerSession::current()->keys({QStringLiteral("Escape")}), QString());
            if (closes)
                QTRY_VERIFY(!dialog->isVisible());
            else
                QTest::qWait(100);
            QCOMPARE(dialog->isVisible(), !closes);
        });
        QCOMPARE(loads.count(), 0); // the question's Cancel did not run
    }
};

QZR07_X11_TEST_MAIN(TstWindowButtonsX11)
#include "tst_windowbuttons_x11.moc"
