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
    // At most a few are named, so that the notice holds them whole; the
    // rest are counted.
    constexpr int kNamedUses = 3;
    QStringList buttons;
    for (int i = 0; i < uses.size() && i < kNamedUses; ++i)
        buttons << translatedText(kButtonInConfigText)
                       .arg(getButtonName(uses.at(i).button, mouseType),
                            translatedText(kFirstConfigButtonText + uses.at(i).configNumber - 1));
    if (uses.size() > kNamedUses)
        buttons << translatedText(kMoreUsesText).arg(uses.size() - kNamedUses);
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
