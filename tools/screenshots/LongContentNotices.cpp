#include "LongContentNotices.h"

#include "MacroInUseMessage.h"
#include "MouseButtonNumber.h"
#include "ServiceAddresses.h"
#include "WarningDialog.h"
#include "WarningType.h"

#include <utility>

namespace {

constexpr int kQzr07 = 11;

const char* const kLongProgramFolder =
    "/home/alexandra.konstantinou/Downloads/ironmantis-qzr07-driver-1.0.4/build/shell";
// Installed, the settings file lies in the user's folder of the data home,
// which may be deep.
const char* const kLongInstalledFolder =
    "/home/alexandra.konstantinou-papadopoulou/.var/app/com.ironmantis.qzr07/data/"
    "ironmantis-qzr07-driver";
// 32 characters, the most the name field takes, wide ones among them.
const QString kLongMacroName = QStringLiteral("WWW Mega combo: Shift+W+Wheel MM");

} // namespace

QVector<Screen> longContentNotices()
{
    QVector<Screen> screens;
    // Without the service's settings file: the notice names where it goes,
    // in a program folder deep in a home and in an installed user folder.
    for (const auto& [name, folder] : {std::pair{"warning-56-missing-file", kLongProgramFolder},
                                       std::pair{"warning-56-installed", kLongInstalledFolder}}) {
        const char* const appDir = folder;
        screens << Screen{QLatin1String(name), [appDir](QWidget* window) -> QWidget* {
                              const QByteArray former = qgetenv("QZR07_APP_DIR");
                              qputenv("QZR07_APP_DIR", appDir);
                              auto* dialog = new WarningDialog(window);
                              dialog->setWarningMessage(Warning::FirmwareCheckFailed,
                                                        ServiceAddresses::notSetUpMessage());
                              qputenv("QZR07_APP_DIR", former);
                              return dialog;
                          }};
    }
    // A macro that buttons of several configurations play, not deleted.
    screens << Screen{QStringLiteral("warning-58-buttons"), [](QWidget* window) -> QWidget* {
                          auto* dialog = new WarningDialog(window);
                          dialog->setWarningMessage(
                              Warning::MacroInUse,
                              macroInUseMessage(kLongMacroName,
                                                {{1, LeftKeyButton}, {3, ForwardKeyButton},
                                                 {4, BackKeyButton}, {5, MidKeyButton},
                                                 {2, RightKeyButton}},
                                                kQzr07));
                          return dialog;
                      }};
    // Delete's question.
    screens << Screen{QStringLiteral("warning-62-long-name"), [](QWidget* window) -> QWidget* {
                          auto* dialog = new WarningDialog(window);
                          dialog->setWarningType(Warning::MacroDeleteConfirm, kLongMacroName);
                          return dialog;
                      }};
    return screens;
}
