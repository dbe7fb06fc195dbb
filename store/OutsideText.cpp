/*
 * Rewrites text one UTF-16 unit at a time, for the log or for the window. Both ways share
 * isBidiControl, so a control added there is escaped in the log and dropped from the window alike.
 * Characters stored as surrogate pairs pass through whole, as neither half lies in a tested range.
 */
#include "OutsideText.h"

namespace OutsideText {

bool isBidiControl(QChar c)
{
    const char16_t u = c.unicode();
    return u == 0x061C                  // arabic letter mark
           || u == 0x200E || u == 0x200F // left-to-right and right-to-left marks
           || (u >= 0x202A && u <= 0x202E) // embeddings, overrides, pop
           || (u >= 0x2066 && u <= 0x2069); // isolates, pop
}

namespace {
bool needsLogEscape(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7F && u <= 0x9F) || u == 0x2028 || u == 0x2029 ||
           isBidiControl(c);
}

QString logEscapeOf(QChar c)
{
    switch (c.unicode()) {
    case '\n':
        return QStringLiteral("\\n");
    case '\r':
        return QStringLiteral("\\r");
    case '\t':
        return QStringLiteral("\\t");
    default:
        break;
    }
    const char16_t u = c.unicode();
    return u < 0x100 ? QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'))
                     : QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
}
} // namespace

QString escapedForLog(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text)
        escaped += needsLogEscape(c) ? logEscapeOf(c) : QString(c);
    return escaped;
}

QString withoutBidiControls(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text)
        if (!isBidiControl(c))
            shown += c;
    return shown;
}

} // namespace OutsideText
