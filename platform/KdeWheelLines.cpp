/*
 * Keeps the wheel lines in the globals file through KdeConfigFile, reading the file anew at each
 * query. A change is written first and announced second, so a program that rereads the file on the
 * signal finds the new number.
 */
#include "KdeWheelLines.h"

#include "KdeConfigFile.h"
#include "SystemPointerSettings.h"

#include <QDBusMessage>

namespace {
const QStringList kGroup{QStringLiteral("KDE")};
const QString kKey = QStringLiteral("WheelScrollLines");
// The desktop's change kinds: "settings changed", of the mouse settings.
constexpr int kSettingsChanged = 3;
constexpr int kMouseSettings = 0;
} // namespace

KdeWheelLines::KdeWheelLines(const QDBusConnection& bus, QString globalsFile)
    : m_bus(bus), m_globalsFile(std::move(globalsFile))
{
}

// Always gives a number: a missing key, text that is no number, or one below 1 such as "0" yields
// the default.
std::optional<int> KdeWheelLines::wheelScrollLines() const
{
    const std::optional<QString> text = KdeConfigFile(m_globalsFile).value(kGroup, kKey);
    bool ok = false;
    const int lines = text ? text->toInt(&ok) : 0;
    if (!ok || lines < 1)
        return SystemPointerSettings::kDefaultWheelLines;
    return lines;
}

bool KdeWheelLines::setWheelScrollLines(int lines)
{
    // Refused because wheelScrollLines() would ignore such a number.
    if (lines < 1)
        return false;
    if (!KdeConfigFile(m_globalsFile).setValue(kGroup, kKey, QString::number(lines)))
        return false;
    // The file decides the result: without a bus the change still succeeds, only unannounced.
    if (m_bus.isConnected()) {
        // A signal: sent, never waited for.
        QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/KGlobalSettings"),
                                                          QStringLiteral("org.kde.KGlobalSettings"),
                                                          QStringLiteral("notifyChange"));
        changed << kSettingsChanged << kMouseSettings;
        m_bus.send(changed);
    }
    return true;
}
