#include "ScreenCatalog.h"

#include "LongContentNotices.h"

#include "ButtonChangeType.h"
#include "CheckDevice.h"
#include "CloudSyncWidget.h"
#include "CodeWidget.h"
#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "DCDataHandle.h"
#include "DeviceClock.h"
#include "DrawBorderWidget.h"
#include "DrawDialog.h"
#include "EditHeadImageDialog.h"
#include "JsonHandle.h"
#include "KeySettingDialog.h"
#include "LightSettingWidget.h"
#include "LightingRules.h"
#include "LoadMessageDialog.h"
#include "MacroAssignments.h"
#include "MacroEditWidget.h"
#include "MacroInUseMessage.h"
#include "MainSettingWidget.h"
#include "ProgramPointerSettings.h"
#include "MainWindow.h"
#include "MouseButtonNumber.h"
#include "MouseModels.h"
#include "NeedDeviceDialog.h"
#include "OperateToken.h"
#include "AppDir.h"
#include "Paths.h"
#include "ServiceAddresses.h"
#include "SimHidBus.h"
#include "SimKx860Mouse.h"
#include "SupportWidget.h"
#include "TranslateArray.h"
#include "UpdateMouseDialog.h"
#include "UserDialog.h"
#include "WarningDialog.h"
#include "WarningTable.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <utility>

namespace {

constexpr ushort kWiredPid = 0x4130;
constexpr ushort kReceiverPid = 0x1804;
constexpr int kQzr07 = 11;
constexpr int kKx410 = 4;

// A timer interval that never ends during a screenshot.
constexpr int kNever = 3600 * 1000;

// The pointer settings as a desktop takes them: kept by the program, and
// reaching the desktop as the screen shows (nothing, or the wheel lines).
class ShownPointerSettings : public ProgramPointerSettings
{
public:
    explicit ShownPointerSettings(PointerCapabilities can) : m_can(can) {}
    PointerCapabilities capabilities() const override { return m_can; }

private:
    PointerCapabilities m_can;
};

// The main settings page where the main window puts its pages, every key of
// the QZR07 with its own function: as it shows the mouse (its default
// stages, 1000 Hz), or a mouse whose settings could not be read (a receiver
// whose mouse is not paired: no stage, no value, no report rate). The
// pointer settings reach the desktop, unless the screen names a desktop that
// takes none of them ("no-desktop") or only the wheel lines ("wheel-only").
Screen mainSettingsPage(bool read, const QString& desktop = QString())
{
    QString name = read ? QStringLiteral("main-settings") : QStringLiteral("main-settings-unread");
    if (!desktop.isEmpty())
        name += '-' + desktop;
    return {name, [read, desktop](QWidget* window) -> QWidget* {
                constexpr int kPageTop = 100;
                auto* area = new QWidget(window);
                area->resize(window->size());
                auto* page = new MainSettingWidget(area);
                page->move(0, kPageTop);
                page->setMouseType(kQzr07);
                if (read) {
                    QList<DWORD> stages;
                    for (int stage = 0; stage < 7; ++stage)
                        stages << DWORD(defaultGearCpi(kQzr07, stage));
                    page->slot_SetCpidListValueOnPage(stages);
                    page->slot_SetUSBReportRateOnPage(3);
                }
                for (int key = FirstMouseButton; key <= LastMouseButton; ++key)
                    page->slot_SetMouseButtonStyleSheetIsOriginal(true, key);
                if (!desktop.isEmpty()) {
                    PointerCapabilities can;
                    can.wheelLines = desktop == QLatin1String("wheel-only");
                    const ShownPointerSettings settings(can);
                    page->initSystemMouseSettings(&settings);
                }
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

// The lighting page where the main window shows it: the QZR07's logo light
// breathing in the palette's blue, or a KX410 with both zones; unread, as
// after an open whose lighting the mouse did not give.
Screen lightingPage(const QString& name, int mouseType, bool read = true)
{
    return {name, [mouseType, read](QWidget* window) -> QWidget* {
                constexpr int kPageTop = 100;
                auto* area = new QWidget(window);
                area->resize(window->size());
                auto* page = new LightSettingWidget(area);
                page->move(0, kPageTop);
                page->setMouseType(mouseType);
                page->setLightSliderRanges(lightSliderRangeKindFor(mouseType));
                LightColorParam param{};
                for (LightZoneParam& zone : param.zones) {
                    zone.lightMode = 2;
                    zone.breathingSpeed = 1;
                    zone.brightness = 7;
                    zone.colors[0] = colorRefOf(67, 149, 255);
                }
                if (read)
                    page->slot_SetLightParameter(param);
                return area;
            }};
}

// A page of the window at its place below the title bar and the tabs.
QWidget* pageArea(QWidget* window)
{
    auto* area = new QWidget(window);
    area->resize(window->size());
    return area;
}

// The account dialog on one of its pages, as the user reaches it.
Screen accountDialog(const QString& name, const char* button, int answeredPages)
{
    return {name, [button, answeredPages](QWidget* window) -> QWidget* {
                auto* dialog = new UserDialog(window);
                if (button)
                    QMetaObject::invokeMethod(dialog, button);
                if (answeredPages > 0)
                    dialog->slot_FindPasswordMessage(0, QString());
                if (answeredPages > 1)
                    dialog->slot_ValidatePasswordMessage(0, QString());
                return dialog;
            }};
}

Screen cloudPage()
{
    return {QStringLiteral("cloud-sync"), [](QWidget* window) -> QWidget* {
                constexpr int kPageTop = 100;
                auto* area = pageArea(window);
                auto* page = new CloudSyncWidget(area);
                page->move(0, kPageTop);
                page->setMouseType(kQzr07);
                page->setUserNameLineEdit(QStringLiteral("Mantis7"));
                return area;
            }};
}

Screen supportPage()
{
    return {QStringLiteral("support"), [](QWidget* window) -> QWidget* {
                constexpr int kPageTop = 100;
                constexpr int kFirmwareVersion = 32;
                // Start-up names the program's version; the catalogue stands in.
                if (QCoreApplication::applicationVersion().isEmpty())
                    QCoreApplication::setApplicationVersion(QStringLiteral("0.9.013950.0311"));
                auto* area = pageArea(window);
                auto* page = new SupportWidget(area);
                page->move(0, kPageTop);
                page->setMouseType(kQzr07);
                page->setVersionNumber(kFirmwareVersion);
                return area;
            }};
}

// A temporary application directory, kept until its owner goes.
class ScratchAppDir : public QObject
{
public:
    explicit ScratchAppDir(QObject* owner) : QObject(owner), m_former(qgetenv("QZR07_APP_DIR"))
    {
        qputenv("QZR07_APP_DIR", m_dir.path().toLocal8Bit());
    }
    // Whatever the screen did, the rows rendered after it read the
    // program's own directory (its translations) again.
    ~ScratchAppDir() override { restore(); }
    // The program's own directory again for everything after the build.
    void restore() { qputenv("QZR07_APP_DIR", m_former); }

private:
    QTemporaryDir m_dir;
    QByteArray m_former;
};

QJsonObject macroKey(int code, int state, int delay, const char* name)
{
    return QJsonObject{{"ValueType", 3},    {"MouseValue", -1},
                       {"KeyValue", code},  {"TimeLapse", delay},
                       {"CoordinateX", -1}, {"CoordinateY", -1},
                       {"State", state},    {"Text", QString::fromLatin1(name)}};
}

QJsonObject macroMove(int x, int y, int delay)
{
    return QJsonObject{{"ValueType", 6},     {"MouseValue", -1}, {"KeyValue", -1},
                       {"TimeLapse", delay}, {"CoordinateX", x}, {"CoordinateY", y},
                       {"State", -1},        {"Text", QString()}};
}

// Three macros of a user, the second selected.
void writeSampleMacros()
{
    const JsonHandle json;
    json.writeJsonFile(PlayerCustomDir() + "/20261201093000120.json",
                       {{"Name", "Reload"},
                        {"Macro", QJsonArray{macroKey(82, 0, 40, "R"), macroKey(82, 1, 0, "R")}}});
    json.writeJsonFile(
        PlayerCustomDir() + "/20261203181522007.json",
        {{"Name", "Crouch jump"},
         {"RepeatTimes", 3},
         {"MacroLength", 34},
         {"Macro", QJsonArray{macroKey(162, 0, 20, "L_Ctrl"), macroKey(32, 0, 150, "Space"),
                              macroKey(32, 1, 35, "Space"), macroMove(12, -8, 1),
                              macroKey(1, 0, 90, "Left Button"), macroKey(1, 1, 0, "Left Button"),
                              macroKey(162, 1, 0, "L_Ctrl")}}});
    json.writeJsonFile(PlayerCustomDir() + "/20261210204500999.json",
                       {{"Name", "Build ramp"}, {"MacroType", 2}});
}

// The macro page of the QZR07 with a macro selected, as it is, with the
// editor open on an event row, or recording.
enum class MacroPageState
{
    Idle,
    Editing,
    Recording
};

Screen macroPage(const QString& name, MacroPageState state)
{
    return {name, [state](QWidget* window) -> QWidget* {
                constexpr int kPageTop = 100;
                auto* area = new QWidget(window);
                area->resize(window->size());
                auto* scratch = new ScratchAppDir(area);
                writeSampleMacros();
                auto* page = new MacroEditWidget(area);
                page->move(0, kPageTop);
                page->setMouseType(kQzr07);
                page->selectMacro(1);
                if (state == MacroPageState::Editing) {
                    page->findChild<QListWidget*>("EventListWidget")->setCurrentRow(3);
                    page->findChild<QAbstractButton*>("AddEventButton")->click();
                } else if (state == MacroPageState::Recording) {
                    page->findChild<QAbstractButton*>("StartRecordButton")->click();
                }
                scratch->restore();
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

// The firmware update dialog opened without an attached mouse: for a mouse
// found in update mode, from the repair link (the only model chosen by
// itself), or with no model chosen after Update was clicked.
Screen updateDialogWithoutMouse(const QString& name, UpdateMouseDialog::MouseState state,
                                bool choose)
{
    return {name, [state, choose](QWidget* window) -> QWidget* {
                auto* dialog = new UpdateMouseDialog(window);
                dialog->setUpdateState(true, true);
                dialog->setMouseState(state);
                if (choose)
                    dialog->chooseOnlyOfferedModel();
                else
                    dialog->on_updateFirmwareButton_clicked();
                return dialog;
            }};
}

// The update dialog asked to close while the firmware is written: it stays
// and says why.
Screen updateDialogWhileWriting()
{
    return {QStringLiteral("update-firmware-writing"), [](QWidget* window) -> QWidget* {
                auto* dialog = new UpdateMouseDialog(window);
                dialog->setUpdateState(false, true);
                dialog->setMouseState(UpdateMouseDialog::MouseState::InUpdateMode);
                dialog->chooseOnlyOfferedModel();
                dialog->setTransferRunningCheck([] { return true; });
                dialog->close();
                dialog->setTransferRunningCheck({});
                return dialog;
            }};
}

// The busy notice of a firmware transfer once an end was asked for.
Screen transferNoticeWithEndNote()
{
    return {QStringLiteral("warning-13-end-waits"), [](QWidget* window) -> QWidget* {
                auto* dialog = new WarningDialog(window);
                dialog->setUpdatingType(Warning::FirmwareTransferRunning);
                dialog->slot_NoteEndAfterUpdate();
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

// The key setting dialog of a button the mouse has not reported (its read
// failed at the open): no function is named.
Screen keySettingUnread()
{
    return {QStringLiteral("key-setting-unread"), [](QWidget* window) -> QWidget* {
                auto* dialog = new KeySettingDialog(window);
                dialog->setMouseType(kQzr07);
                dialog->setChangedButton(ForwardKeyButton);
                dialog->setTrueMouseValue(kButtonAssignmentUnread, -1, -1);
                return dialog;
            }};
}

// The key setting dialog of the QZR07's left button on its macro page: the
// user's folder open and two of its macros checked for a list.
Screen keySettingMacros()
{
    return {QStringLiteral("key-setting-macros"), [](QWidget* window) -> QWidget* {
                // The macro folders are listed when the dialog is built.
                auto* scratch = new ScratchAppDir(window);
                writeSampleMacros();
                // The left button plays a list of two of them: the dialog
                // opens with them ticked and names them.
                CurrentConfigObject.replace(kQzr07, 1, QJsonObject());
                MacroAssignments::setMacros(kQzr07, 1, LeftKeyButton,
                                            {PlayerCustomDir() + "/20261201093000120.json",
                                             PlayerCustomDir() + "/20261210204500999.json"});
                auto* dialog = new KeySettingDialog(window);
                dialog->setMouseType(kQzr07);
                dialog->setChangedButton(LeftKeyButton);
                dialog->setTrueMouseValue(33, -1, 0);
                CurrentConfigObject.clear();
                scratch->restore();
                return dialog;
            }};
}

// The screen dialog with a few strokes on its canvas; its brightness as the
// mouse holds it, or unread (after a failed read).
Screen screenDialog(const QString& name, int mouseType, bool brightnessRead = true)
{
    return {name, [mouseType, brightnessRead](QWidget* window) -> QWidget* {
                auto* dialog = new DrawDialog(window);
                // Its stored picture is looked for in a directory of its own.
                auto* scratch = new ScratchAppDir(dialog);
                dialog->setOLEDScreenLightIntensity(brightnessRead ? 60 : 0);
                dialog->setMouseParameter(mouseType, 1, 1);
                scratch->restore();
                DrawBorderWidget* canvas = dialog->canvas();
                canvas->setBrushMode(true);
                const QSize size = canvas->canvasSize();
                const QPoint a(size.width() / 6, size.height() / 4);
                const QPoint b(size.width() * 5 / 6, size.height() * 3 / 4);
                for (const auto& stroke : {std::pair<QPoint, QPoint>{a, b},
                                           {QPoint(a.x(), b.y()), QPoint(b.x(), a.y())}}) {
                    QMouseEvent press(QEvent::MouseButtonPress, stroke.first, Qt::LeftButton,
                                      Qt::LeftButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(canvas, &press);
                    QMouseEvent release(QEvent::MouseButtonRelease, stroke.second, Qt::LeftButton,
                                        Qt::NoButton, Qt::NoModifier);
                    QCoreApplication::sendEvent(canvas, &release);
                }
                dialog->brushButtonSelected(true);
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

// The whole window once the simulated QZR07 on the cable has been found and
// opened: page 0 with the mouse's stages, the wired indicator, the model's
// logo. Its files go to a scratch application directory.
Screen mainWindowWithMouse()
{
    return Screen{QStringLiteral("main-window-mouse"), [](QWidget* window) -> QWidget* {
                      auto* scratch = new ScratchAppDir(nullptr);
                      auto mouse = std::make_shared<SimKx860Mouse>(kWiredPid);
                      SimHidBus::instance().plug(mouse);
                      DeviceClock::setVirtual(true);
                      {
                          // Configuration 1 equal to the mouse, as after a
                          // first use.
                          DCDataHandle opener;
                          opener.slot_OpenDevice(kWiredPid, DeviceTable::kVendorId);
                          opener.slot_SaveProfileToConfig1();
                          opener.destroyUselessThings();
                      }
                      CurrentMouseType = 0;
                      CurrentConfigObject.clear();
                      auto* main = new MainWindow(window);
                      // Removed after the window, whose destructor stops
                      // its threads; the mouse leaves the bus then.
                      scratch->setParent(main);
                      QObject::connect(scratch, &QObject::destroyed, [mouse] {
                          SimHidBus::instance().unplug(mouse);
                          DeviceClock::setVirtual(false);
                      });
                      QEventLoop shown;
                      QObject::connect(main, &MainWindow::sig_DevicePageShown, &shown,
                                       &QEventLoop::quit);
                      QTimer::singleShot(10000, &shown, &QEventLoop::quit);
                      CheckDevice* poller = main->presencePoller();
                      QMetaObject::invokeMethod(
                          poller, [poller] { poller->tick(); }, Qt::QueuedConnection);
                      shown.exec();
                      // The loading cover ends its turn.
                      auto* loading = main->findChild<LoadMessageDialog*>();
                      QElapsedTimer waited;
                      waited.start();
                      while (loading && loading->isVisible() && waited.elapsed() < 3000)
                          QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
                      return main;
                  }};
}

} // namespace

QVector<Screen> screenCatalog()
{
    QVector<Screen> screens;
    // The window's own frame before any mouse: the device-needed overlay
    // over header, tabs and support page.
    screens << Screen{QStringLiteral("main-window"),
                      [](QWidget* window) -> QWidget* { return new MainWindow(window); }};
    screens << mainWindowWithMouse();
    // Logged in: the nickname in the header where Log in was.
    screens << Screen{QStringLiteral("main-window-logged-in"), [](QWidget* window) -> QWidget* {
                          auto* scratch = new ScratchAppDir(nullptr);
                          {
                              OperateToken account;
                              account.SetToken(QStringLiteral("a-token-long-enough"));
                              account.SetNickName(QStringLiteral("Mantis7"));
                          }
                          auto* main = new MainWindow(window);
                          scratch->setParent(main);
                          scratch->restore();
                          return main;
                      }};
    // A dialog as the window runs it: a child overlay of the window itself.
    screens << Screen{QStringLiteral("main-window-warning-03"), [](QWidget* host) -> QWidget* {
                          auto* window = new MainWindow(host);
                          auto* dialog = new WarningDialog(window);
                          dialog->setWarningType(Warning::LogoutConfirm);
                          dialog->move(0, 0);
                          dialog->show();
                          return window;
                      }};
    // The first-start question over the window: its close mark, and the
    // window's own minimise and close above the cover.
    screens << Screen{QStringLiteral("main-window-question-38"), [](QWidget* host) -> QWidget* {
                          auto* window = new MainWindow(host);
                          auto* dialog = new WarningDialog(window);
                          dialog->setWarningType(Warning::NoMatchingConfiguration);
                          dialog->move(0, 0);
                          dialog->show();
                          return window;
                      }};
    screens << Screen{QStringLiteral("need-device-update-mode"), [](QWidget* window) -> QWidget* {
                          auto* cover = new NeedDeviceDialog(window, kNever);
                          cover->setUpdateModeFound(true);
                          return cover;
                      }};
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
    screens << mainSettingsPage(false);
    screens << warning(Warning::ReadOrWriteError, kReceiverPid, kQzr07,
                       QStringLiteral("-receiver"));
    screens << warning(Warning::MacroListWritten, kWiredPid, kKx410, QStringLiteral("-kx410"));
    screens << warningWithMessage(Warning::UploadFailed,
                                  QStringLiteral("Network Error, please try again later"),
                                  QStringLiteral("network"));
    screens << warningWithMessage(Warning::SoftwareCheckFailed,
                                  QStringLiteral("The service did not answer in time."),
                                  QStringLiteral("message"));
    screens << mainSettingsPage(true);
    screens << mainSettingsPage(true, QStringLiteral("no-desktop"));
    screens << mainSettingsPage(true, QStringLiteral("wheel-only"));
    screens << pairingPage(1) << pairingPage(2);
    screens << updateDialog();
    screens << updateDialogWhileWriting();
    screens << transferNoticeWithEndNote();
    screens << updateDialogWithoutMouse(QStringLiteral("update-firmware-update-mode"),
                                        UpdateMouseDialog::MouseState::InUpdateMode, true);
    screens << updateDialogWithoutMouse(QStringLiteral("update-firmware-repair"),
                                        UpdateMouseDialog::MouseState::NotConnected, true);
    screens << updateDialogWithoutMouse(QStringLiteral("update-firmware-choose"),
                                        UpdateMouseDialog::MouseState::NotConnected, false);
    // The failed update's warning naming a missing firmware file, in the
    // row's language (read when the screen is built).
    screens << Screen{QStringLiteral("warning-07-missing-file"), [](QWidget* window) -> QWidget* {
                          auto* dialog = new WarningDialog(window);
                          dialog->setWarningMessage(
                              Warning::FirmwareUpdateFailed,
                              translatedText(455).arg(QDir::toNativeSeparators(
                                  AppDirPath() + QStringLiteral("/Update/Local/kx860/Nuc123.bin"))));
                          return dialog;
                      }};
    screens << longContentNotices();
    // A changed macro whose former copy buttons of two other configurations keep.
    screens << Screen{QStringLiteral("warning-59-buttons"), [](QWidget* window) -> QWidget* {
                          auto* dialog = new WarningDialog(window);
                          dialog->setWarningMessage(
                              Warning::MacroCopiesKept,
                              olderCopiesMessage(QStringLiteral("Crouch jump"),
                                                 {{2, LeftKeyButton}, {4, ForwardKeyButton}},
                                                 kQzr07));
                          return dialog;
                      }};
    screens << keySettingDialog(false) << keySettingDialog(true) << keySettingUnread()
            << keySettingMacros();
    screens << lightingPage(QStringLiteral("lighting"), kQzr07);
    screens << lightingPage(QStringLiteral("lighting-kx410"), kKx410);
    screens << lightingPage(QStringLiteral("lighting-unread"), kQzr07, false);
    screens << screenDialog(QStringLiteral("screen-dialog"), kQzr07);
    screens << screenDialog(QStringLiteral("screen-dialog-kx810"), 3);
    screens << screenDialog(QStringLiteral("screen-dialog-unread"), kQzr07, false);
    screens << cloudPage();
    screens << supportPage();
    screens << accountDialog(QStringLiteral("account-login"), nullptr, 0);
    screens << accountDialog(QStringLiteral("account-register"), "on_ChooseRegisterButton_clicked",
                             0);
    screens << accountDialog(QStringLiteral("account-find-password"),
                             "on_ForgetPasswordButton_clicked", 0);
    screens << accountDialog(QStringLiteral("account-enter-code"),
                             "on_ForgetPasswordButton_clicked", 1);
    screens << accountDialog(QStringLiteral("account-new-password"),
                             "on_ForgetPasswordButton_clicked", 2);
    screens << Screen{QStringLiteral("avatar"),
                      [](QWidget* window) -> QWidget* { return new EditHeadImageDialog(window); }};
    screens << macroPage(QStringLiteral("macro-page"), MacroPageState::Idle);
    screens << macroPage(QStringLiteral("macro-page-editing"), MacroPageState::Editing);
    screens << macroPage(QStringLiteral("macro-page-recording"), MacroPageState::Recording);
    return screens;
}
