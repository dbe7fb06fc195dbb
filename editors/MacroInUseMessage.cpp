#include "MacroInUseMessage.h"

#include "ButtonNames.h"
#include "MacroPageTexts.h"
#include "OutsideText.h"
#include "TranslateArray.h"

#include <QStringList>

using namespace MacroPageTexts;

namespace {
QString macroUsesMessage(int text, const QString& macroName,
                         const QVector<MacroAssignments::Use>& uses, int mouseType)
{
    QStringList buttons;
    for (const MacroAssignments::Use& use : uses)
        buttons << translatedText(kButtonInConfigText)
                       .arg(getButtonName(use.button, mouseType),
                            translatedText(kFirstConfigButtonText + use.configNumber - 1));
    // The name comes from a file, perhaps downloaded: shown in its own order.
    return translatedText(text).arg(OutsideText::withoutBidiControls(macroName),
                                    buttons.join(QStringLiteral(", ")));
}
} // namespace

QString macroInUseMessage(const QString& macroName, const QVector<MacroAssignments::Use>& uses,
                          int mouseType)
{
    return macroUsesMessage(kMacroInUseText, macroName, uses, mouseType);
}

QString olderCopiesMessage(const QString& macroName, const QVector<MacroAssignments::Use>& uses,
                           int mouseType)
{
    return macroUsesMessage(kOlderCopiesText, macroName, uses, mouseType);
}
