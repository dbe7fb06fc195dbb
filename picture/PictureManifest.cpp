/*
 * Turns manifest text into picture entries, and fills the placeholders of a source text from a
 * parameter map such as an entry carries. load reads the file and hands its text to parse, which
 * goes line by line, remembers the groups and paths met so far and stops at the first bad line.
 * expandTemplate is independent of that state: it looks a placeholder up as a name and otherwise
 * has evaluate compute it. Failures come back as text, in error or in missing.
 */
#include "PictureManifest.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {
// Takes "330x179" as 330 by 179; each side must be 1..4096, and on failure the caller's size is
// left untouched.
bool parseSize(const QString& text, QSize* size)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return false;
    bool okW = false;
    bool okH = false;
    const int w = parts[0].toInt(&okW);
    const int h = parts[1].toInt(&okH);
    if (!okW || !okH || w <= 0 || h <= 0 || w > 4096 || h > 4096)
        return false;
    *size = QSize(w, h);
    return true;
}

// Reads "a=1; @grp; b=two words" into `out`; false with `error` set on a bad item.
bool parseParameters(const QString& text, const QMap<QString, QMap<QString, QString>>& groups,
                     QMap<QString, QString>* out, QString* error)
{
    const QStringList items = text.split(QLatin1Char(';'));
    for (const QString& raw : items) {
        const QString item = raw.trimmed();
        if (item.isEmpty())
            continue;
        if (item.startsWith(QLatin1Char('@'))) {
            const QString name = item.mid(1);
            if (!groups.contains(name)) {
                *error = QStringLiteral("unknown group %1").arg(item);
                return false;
            }
            const auto& group = groups[name];
            // Items apply in order and a later one replaces an earlier value, so "@dark;
            // fill=#ffffff" keeps the group's stroke but changes its fill.
            for (auto it = group.cbegin(); it != group.cend(); ++it)
                out->insert(it.key(), it.value());
            continue;
        }
        // Only the first '=' splits, so "a=b=c" gives a the value "b=c"; an empty value is
        // accepted, an empty name is not.
        const int eq = item.indexOf(QLatin1Char('='));
        if (eq <= 0) {
            *error = QStringLiteral("parameter without name: %1").arg(item);
            return false;
        }
        out->insert(item.left(eq).trimmed(), item.mid(eq + 1).trimmed());
    }
    return true;
}
} // namespace

PictureManifest PictureManifest::parse(const QString& text)
{
    PictureManifest manifest;
    QMap<QString, QMap<QString, QString>> groups;
    QSet<QString> seen;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        const int lineNumber = i + 1;
        // The returned copy still holds the entries read before the bad line, so a caller has to
        // look at error, not at whether entries is empty.
        auto fail = [&](const QString& why) {
            manifest.error = QStringLiteral("line %1: %2").arg(lineNumber).arg(why);
            return manifest;
        };
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1String("@group "))) {
            const int colon = line.indexOf(QLatin1Char(':'));
            if (colon < 0)
                return fail(QStringLiteral("group without ':'"));
            const QString name = line.mid(7, colon - 7).trimmed();
            QMap<QString, QString> values;
            QString error;
            // An empty name ends the test before parseParameters runs and leaves error empty,
            // which is how the two failures get different messages.
            if (name.isEmpty() || !parseParameters(line.mid(colon + 1), groups, &values, &error))
                return fail(error.isEmpty() ? QStringLiteral("group without name") : error);
            groups.insert(name, values);
            continue;
        }
        const QStringList fields = line.split(QLatin1Char('|'));
        if (fields.size() < 3 || fields.size() > 4)
            return fail(QStringLiteral("expected 3 or 4 fields"));
        PictureEntry entry;
        entry.line = lineNumber;
        entry.resourcePath = fields[0].trimmed();
        entry.source = fields[1].trimmed();
        if (!entry.resourcePath.startsWith(QLatin1String(":/")) ||
            !entry.resourcePath.endsWith(QLatin1String(".png")) ||
            entry.resourcePath.contains(QLatin1String("..")))
            return fail(QStringLiteral("resource path must be :/... .png"));
        if (entry.source.isEmpty() || entry.source.contains(QLatin1String("..")))
            return fail(QStringLiteral("bad source"));
        if (!parseSize(fields[2].trimmed(), &entry.size))
            return fail(QStringLiteral("bad size %1").arg(fields[2].trimmed()));
        QString error;
        if (fields.size() == 4 && !parseParameters(fields[3], groups, &entry.parameters, &error))
            return fail(error);
        // Inserted after the row's own parameters, so w and h match the rendered size even when
        // the row or a group sets them.
        entry.parameters.insert(QStringLiteral("w"), QString::number(entry.size.width()));
        entry.parameters.insert(QStringLiteral("h"), QString::number(entry.size.height()));
        if (seen.contains(entry.resourcePath))
            return fail(QStringLiteral("%1 listed twice").arg(entry.resourcePath));
        seen.insert(entry.resourcePath);
        manifest.entries.append(entry);
    }
    return manifest;
}

PictureManifest PictureManifest::load(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        PictureManifest manifest;
        manifest.error = QStringLiteral("cannot read %1").arg(fileName);
        return manifest;
    }
    return parse(QString::fromUtf8(file.readAll()));
}

namespace {
// Evaluates "w - cut - 0.5" left to right: numbers and numeric parameters
// joined by + - * /. False when a name is unknown or a term is not a number.
bool evaluate(const QString& expression, const QMap<QString, QString>& parameters, double* value,
              QStringList* missing)
{
    static const QRegularExpression term(
        QStringLiteral(R"(\s*([-+*/])?\s*([A-Za-z_][A-Za-z0-9_]*|-?[0-9]*\.?[0-9]+)\s*)"));
    // The running result has no operator precedence: with w=330, "w - 10 / 2" goes 330, 320, 160.
    double result = 0;
    int position = 0;
    bool first = true;
    while (position < expression.size()) {
        const QRegularExpressionMatch m =
            term.match(expression, position, QRegularExpression::NormalMatch,
                       QRegularExpression::AnchoredMatchOption);
        if (!m.hasMatch() || m.capturedLength() == 0)
            return false;
        const QString sign = m.captured(1);
        // A term after the first needs an operator, so "w h" is refused; the first may carry only
        // a minus, as in "-w".
        if (!first && sign.isEmpty())
            return false;
        if (first && !sign.isEmpty() && sign != QLatin1String("-"))
            return false;
        const QString operand = m.captured(2);
        bool ok = true;
        double v = operand.toDouble(&ok);
        if (!ok) {
            if (!parameters.contains(operand)) {
                if (missing && !missing->contains(operand))
                    missing->append(operand);
                return false;
            }
            // A parameter that exists but is not numeric fails without entering missing;
            // expandTemplate then records the whole expression.
            v = parameters.value(operand).toDouble(&ok);
            if (!ok)
                return false;
        }
        // A first term without a sign is added to the starting 0. Division by zero gives 0 rather
        // than infinity.
        const QChar op = sign.isEmpty() ? QLatin1Char('+') : sign.at(0);
        if (op == QLatin1Char('+'))
            result += v;
        else if (op == QLatin1Char('-'))
            result -= v;
        else if (op == QLatin1Char('*'))
            result *= v;
        else
            result = v != 0 ? result / v : 0;
        first = false;
        position = m.capturedEnd();
    }
    *value = result;
    // first is still true when no term was read, so an empty expression fails.
    return !first;
}
} // namespace

QString expandTemplate(const QString& source, const QMap<QString, QString>& parameters,
                       QStringList* missing)
{
    static const QRegularExpression placeholder(QStringLiteral(R"(\{\{([^{}]*)\}\})"));
    QString result;
    int last = 0;
    auto it = placeholder.globalMatch(source);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += source.mid(last, m.capturedStart() - last);
        // Moving past the placeholder here means an unresolved one vanishes from the result;
        // missing, which may be null, is the only sign of it.
        last = m.capturedEnd();
        const QString inner = m.captured(1).trimmed();
        // The exact name is tried before any arithmetic, so text values such as colours go in
        // unchanged. Inserted text is not searched for placeholders again.
        if (parameters.contains(inner)) {
            result += parameters.value(inner);
            continue;
        }
        double value = 0;
        if (evaluate(inner, parameters, &value, missing)) {
            result += QString::number(value, 'g', 10);
        } else if (missing && !missing->contains(inner)) {
            // For "w - cut" with cut unknown, evaluate has already recorded "cut", so the whole
            // expression is not added as well.
            bool named = false;
            for (const QString& name : qAsConst(*missing))
                named = named || inner.contains(name);
            if (!named)
                missing->append(inner);
        }
    }
    result += source.mid(last);
    return result;
}
