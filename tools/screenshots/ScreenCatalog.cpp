#include "ScreenCatalog.h"

#include "CodeWidget.h"
#include "KeySettingDialog.h"
#include "LoadMessageDialog.h"
#include "MainSettingWidget.h"
#include "MouseButtonNumber.h"
#include "MouseModels.h"
#include "NeedDeviceDialog.h"
#include "UpdateMouseDialog.h"
#include "WarningDialog.h"
#include "WarningTable.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

namespace {

constexpr ushort kWiredPid = 0x4130;
constexpr ushort kReceiverPid = 0x1804;
constexpr int kQzr07 = 11;
constexpr int kKx410 = 4;

// A timer interval that never ends during a screenshot.
constexpr int kNever = 3600 * 1000;

// The main settings page as it shows the QZR07: its default stages, 1000 Hz
// and every key with its own function, where the main window puts its pages.
Screen mainSettingsPage()
{
    return {QStringLiteral("main-settings"), [](QWidget* window) -> QWidget* {
                constexpr int kPageTop = 100;
                auto* area = new QWidget(window);
                area->resize(window->size());
                auto* page = new MainSettingWidget(area);
                page->move(0, kPageTop);
                page->setMouseType(kQzr07);
                QList<DWORD> stages;
                for (int stage = 0; stage < 7; ++stage)
                    stages << DWORD(defaultGearCpi(kQzr07, stage));
                page->slot_SetCpidListValueOnPage(stages);
                page->slot_SetUSBReportRateOnPage(3);
                for (int key = FirstMouseButton; key <= LastMouseButton; ++key)
                    page->slot_SetMouseButtonStyleSheetIsOriginal(true, key);
                return area;
            }};
}

// The pairing page at one of its two steps, where the main window puts it.
Screen pairingPage(int step)
{
    return {QStringLiteral("pairing-%1").arg(step), [step](QWidget* window) -> QWidget* {
                constexpr int kPageTop = 100;
                auto* area = new QWidget(window);
                area->resize(window->size());
                auto* page = new CodeWidget(area);
                page->move(0, kPageTop);
                if (step == 1)
                    page->showCodePage1();
                else
                    page->showCodePage2();
                return area;
            }};
}

// The firmware update dialog for an attached QZR07 that reports firmware 12.
Screen updateDialog()
{
    return {QStringLiteral("update-firmware"), [](QWidget* window) -> QWidget* {
                auto* dialog = new UpdateMouseDialog(window);
                dialog->setUpdateState(false, true);
                dialog->changeMouseType(kQzr07);
                dialog->setVersion(QStringLiteral("12"));
                return dialog;
            }};
}

// The key setting dialog of the QZR07's forward button: on the key page with
// Ctrl+Shift+F and the current assignment, or on the basic-function page.
Screen keySettingDialog(bool basicPage)
{
    const QString name =
        basicPage ? QStringLiteral("key-setting-basic") : QStringLiteral("key-setting");
    return {name, [basicPage](QWidget* window) -> QWidget* {
                auto* dialog = new KeySettingDialog(window);
                dialog->setMouseType(kQzr07);
                dialog->setChangedButton(ForwardKeyButton);
                dialog->setTrueMouseValue(29, 'F', 3);
                if (basicPage) {
                    dialog->on_BasicFunctionButton_clicked();
                    dialog->findChild<QListWidget*>(QStringLiteral("BasicFuctionListWidget"))
                        ->setCurrentRow(2);
                    return dialog;
                }
                dialog->findChild<QCheckBox*>(QStringLiteral("CtrlCheckBox"))->setChecked(true);
                dialog->findChild<QCheckBox*>(QStringLiteral("ShiftCheckBox"))->setChecked(true);
                QKeyEvent press(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier);
                QCoreApplication::sendEvent(dialog, &press);
                return dialog;
            }};
}

Screen warning(int type, ushort pid = kWiredPid, int mouseType = kQzr07,
               const QString& suffix = QString())
{
    const QString name =
        QStringLiteral("warning-%1%2").arg(type, 2, 10, QLatin1Char('0')).arg(suffix);
    return {name, [type, pid, mouseType](QWidget* window) -> QWidget* {
                auto* dialog = new WarningDialog(window);
                dialog->SetPid(pid);
                dialog->SetMouseType(mouseType);
                if (Warning::entry(type).layout == Warning::Layout::Busy)
                    dialog->setUpdatingType(type);
                else
                    dialog->setWarningType(type);
                return dialog;
            }};
}

Screen warningWithMessage(int type, const QString& message, const QString& suffix)
{
    return {QStringLiteral("warning-%1-%2").arg(type, 2, 10, QLatin1Char('0')).arg(suffix),
            [type, message](QWidget* window) -> QWidget* {
                auto* dialog = new WarningDialog(window);
                dialog->setWarningMessage(type, message);
                return dialog;
            }};
}

} // namespace

QVector<Screen> screenCatalog()
{
    QVector<Screen> screens;
    screens << Screen{QStringLiteral("need-device"), [](QWidget* window) -> QWidget* {
                          return new NeedDeviceDialog(window, kNever);
                      }};
    screens << Screen{QStringLiteral("need-device-repair"), [](QWidget* window) -> QWidget* {
                          auto* cover = new NeedDeviceDialog(window, kNever);
                          cover->slot_TimeOut();
                          return cover;
                      }};
    screens << Screen{QStringLiteral("loading"), [](QWidget* window) -> QWidget* {
                          auto* cover = new LoadMessageDialog(window, kNever);
                          cover->transform();
                          return cover;
                      }};
    for (int type = 0; type < Warning::kCount; ++type)
        screens << warning(type);
    screens << warning(Warning::ReadOrWriteError, kReceiverPid, kQzr07,
                       QStringLiteral("-receiver"));
    screens << warning(Warning::MacroListWritten, kWiredPid, kKx410, QStringLiteral("-kx410"));
    screens << warningWithMessage(Warning::UploadFailed,
                                  QStringLiteral("Network Error, please try again later"),
                                  QStringLiteral("network"));
    screens << warningWithMessage(Warning::SoftwareCheckFailed,
                                  QStringLiteral("The service did not answer in time."),
                                  QStringLiteral("message"));
    screens << mainSettingsPage();
    screens << pairingPage(1) << pairingPage(2);
    screens << updateDialog();
    screens << keySettingDialog(false) << keySettingDialog(true);
    return screens;
}
