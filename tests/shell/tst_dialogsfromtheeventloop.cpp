// A dialog that a page, another dialog or the window's own signals ask for
// runs from the event loop, after the handler that asked has returned: its
// nested loop would otherwise run beneath that handler (and beneath whoever
// called it: a finished network reply's signal, a socket's), deleting what
// they still use. Each asks from inside a handler that, as a reply's or a
// socket's would, deletes its object later and reads it once the signal
// returns.
#include "CloudSyncWidget.h"
#include "DialogDriver.h"
#include "KeySettingDialog.h"
#include "MacroEditWidget.h"
#include "MainSettingWidget.h"
#include "MainWindow.h"
#include "NeedDeviceDialog.h"
#include "SimBusFixture.h"
#include "SupportWidget.h"
#include "TranslationFixture.h"
#include "WarningType.h"

#include <QPointer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {
struct Asking
{
    const char* name;
    const char* dialogClass; // the dialog that opens
    std::function<void(MainWindow*)> ask;
};

template <typename T> T* page(MainWindow* window)
{
    return window->findChild<T*>();
}

const QList<Asking>& askings()
{
    static const QList<Asking> list = {
        {"support page: warning", "WarningDialog",
         [](MainWindow* w) {
             emit page<SupportWidget>(w)->sig_ShowWarningWidgetOnSupportWidget(
                 Warning::FirmwareIsLatest);
         }},
        {"support page: warning with message", "WarningDialog",
         [](MainWindow* w) {
             emit page<SupportWidget>(w)->sig_ShowWarningWidgetWithSpecifyMessageOnSupportWidget(
                 Warning::FirmwareCheckFailed, QStringLiteral("m"));
         }},
        {"support page: update dialog", "UpdateMouseDialog",
         [](MainWindow* w) {
             emit page<SupportWidget>(w)->sig_ShowUpdateWidget(false, false, 11, false);
         }},
        {"cloud page: warning", "WarningDialog",
         [](MainWindow* w) {
             emit page<CloudSyncWidget>(w)->sig_ShowWarningDialogOnCloudSyncWidget(
                 Warning::UploadDone);
         }},
        {"cloud page: warning with message", "WarningDialog",
         [](MainWindow* w) {
             emit page<CloudSyncWidget>(w)
                 ->sig_ShowWarningDialogWithSpecifyMessageOnCloudSyncWidget(
                     Warning::UploadFailed, QStringLiteral("m"));
         }},
        {"macro page: warning", "WarningDialog",
         [](MainWindow* w) {
             emit page<MacroEditWidget>(w)->sig_ShowWarningWidgetOnMacroEditWidget(
                 Warning::MacroTooLong);
         }},
        {"settings page: key dialog", "KeySettingDialog",
         [](MainWindow* w) { emit page<MainSettingWidget>(w)->sig_showKeySettingDialog(4, 31, 1, 0); }},
        {"settings page: screen dialog", "DrawDialog",
         [](MainWindow* w) { emit page<MainSettingWidget>(w)->sig_showDrawDialog(); }},
        {"device-needed overlay: update dialog", "UpdateMouseDialog",
         [](MainWindow* w) { emit page<NeedDeviceDialog>(w)->sig_ShowUpdateWidget(true, true, 0, false); }},
        {"window: warning", "WarningDialog",
         [](MainWindow* w) { emit w->sig_WarningTypeOnMainWindow(Warning::PairingDone); }},
        {"window: warning with message", "WarningDialog",
         [](MainWindow* w) {
             emit w->sig_ShowWarningWidgetWithSpecifyMessage(Warning::SoftwareCheckFailed,
                                                             QStringLiteral("m"));
         }},
    };
    return list;
}
} // namespace

class TstDialogsFromTheEventLoop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qunsetenv("DISPLAY"); }

    void aDialogOpensOnceTheHandlerThatAskedHasReturned_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < askings().size(); ++i)
            QTest::newRow(askings().at(i).name) << i;
    }
    void aDialogOpensOnceTheHandlerThatAskedHasReturned()
    {
        QFETCH(int, index);
        const Asking& asking = askings().at(index);
        SimBusFixture bus; // no device, an application directory of its own
        TranslationFixture texts;
        MainWindow window;
        window.show();

        DialogDriver driver;
        driver.act(asking.dialogClass, [](QDialog* dialog) { dialog->close(); });
        // The handler's own object, deleted later as a finished reply is.
        QPointer<QObject> handlerObject = new QObject;
        bool dialogRanInside = false;
        QTimer::singleShot(0, &window, [&] {
            handlerObject->deleteLater();
            asking.ask(&window);
            dialogRanInside = driver.done() || handlerObject.isNull();
        });
        QVERIFY(driver.waitUntilDone(10000));
        QVERIFY2(!dialogRanInside, "the dialog's loop ran inside the handler that asked for it");
        QCOMPARE(driver.acted().size(), 1);
        QVERIFY(driver.errors().isEmpty());
    }

    // The same for a dialog that a dialog asks for while it runs (the key
    // dialog's warning): it opens once the asking handler has returned, over
    // the dialog that asked, which stays until the user closes it.
    void aDialogAskedForByADialogOpensOverIt()
    {
        SimBusFixture bus;
        TranslationFixture texts;
        MainWindow window;
        window.show();

        DialogDriver driver;
        bool dialogRanInside = false;
        driver.act("KeySettingDialog", [&](QDialog* dialog) {
            emit static_cast<KeySettingDialog*>(dialog)->sig_ShowWarningDialog(
                Warning::KeyDialog50);
            // Had the warning run here, its step would be taken already.
            dialogRanInside = driver.acted().size() > 1;
        });
        driver.act("WarningDialog", [](QDialog* dialog) { dialog->close(); });
        driver.act("KeySettingDialog", [](QDialog* dialog) { dialog->close(); });
        emit page<MainSettingWidget>(&window)->sig_showKeySettingDialog(4, 31, 1, 0);
        QVERIFY(driver.waitUntilDone(10000));
        QVERIFY2(!dialogRanInside, "the warning's loop ran inside the key dialog's handler");
        QCOMPARE(driver.acted().at(1).property("warningType").toInt(), int(Warning::KeyDialog50));
        QVERIFY(driver.errors().isEmpty());
    }
};

QTEST_MAIN(TstDialogsFromTheEventLoop)
#include "tst_dialogsfromtheeventloop.moc"
