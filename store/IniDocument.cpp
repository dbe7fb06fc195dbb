#include "IniDocument.h"

#include "AtomicFile.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>
#include <algorithm>
#include <cstring>
#include <utility>

// The grammar below is the Qt ini format's, so that files written by Qt
// programs read here as there and the other way round: logical lines may run
// on over line breaks inside quotes or after a backslash, ";" starts a comment
// outside quotes, and a value is unescaped and split at unquoted commas the
// way the Qt reader does. What differs is what a value becomes: text or
// nothing, never typed data.

namespace {
const char kHexDigits[] = "0123456789ABCDEF";

bool isLineSpace(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

bool isLineSpecial(char ch)
{
    return ch == '\n' || ch == '\r' || ch == '"' || ch == ';' || ch == '=' || ch == '\\';
}

bool isHexDigit(char ch)
{
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
}

unsigned hexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return unsigned(ch - '0');
    if (ch >= 'a' && ch <= 'f')
        return unsigned(ch - 'a' + 10);
    return unsigned(ch - 'A' + 10);
}

bool equalsIgnoringCase(const QByteArray& text, const char* word)
{
    return text.compare(QByteArray(word), Qt::CaseInsensitive) == 0;
}

// One logical line from pos on: its start and length (leading blanks and
// comment lines skipped) and where its first "=" outside quotes is (-1: none).
// False when nothing is left.
bool readLogicalLine(const QByteArray& data, int& pos, int& lineStart, int& lineLength,
                     int& equalsPos)
{
    const int size = data.size();
    bool inQuotes = false;
    equalsPos = -1;
    lineStart = pos;
    while (lineStart < size && isLineSpace(data.at(lineStart)))
        ++lineStart;
    int i = lineStart;
    while (i < size) {
        const char ch = data.at(i++);
        if (!isLineSpecial(ch))
            continue;
        if (ch == '=') {
            if (!inQuotes && equalsPos == -1)
                equalsPos = i - 1;
        } else if (ch == '\n' || ch == '\r') {
            if (i == lineStart + 1) {
                ++lineStart;
            } else if (!inQuotes) {
                --i;
                break;
            }
        } else if (ch == '\\') {
            if (i < size) {
                const char next = data.at(i++);
                // "\n", "\r", "\r\n" and "\n\r" after a backslash continue the line
                if (i < size) {
                    const char after = data.at(i);
                    if ((next == '\n' && after == '\r') || (next == '\r' && after == '\n'))
                        ++i;
                }
            }
        } else if (ch == '"') {
            inQuotes = !inQuotes;
        } else { // ';'
            if (i == lineStart + 1) {
                while (i < size && data.at(i) != '\n' && data.at(i) != '\r')
                    ++i;
                while (i < size && isLineSpace(data.at(i)))
                    ++i;
                lineStart = i;
            } else if (!inQuotes) {
                --i;
                break;
            }
        }
    }
    pos = i;
    lineLength = i - lineStart;
    return lineLength > 0;
}

// A key or section name: "\" stands for "/", %XX and %UXXXX for one
// character; every other byte is one Latin-1 character.
QString unescapedKey(const QByteArray& data, int from, int to)
{
    QString result;
    result.reserve(to - from);
    int i = from;
    while (i < to) {
        const char ch = data.at(i);
        if (ch == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        if (ch != '%' || i == to - 1) {
            result += QLatin1Char(ch);
            ++i;
            continue;
        }
        int digits = 2;
        int first = i + 1;
        if (data.at(first) == 'U') {
            ++first;
            digits = 4;
        }
        bool ok = first + digits <= to;
        unsigned code = 0;
        for (int d = 0; ok && d < digits; ++d) {
            const char digit = data.at(first + d);
            ok = isHexDigit(digit);
            code = code * 16 + (ok ? hexValue(digit) : 0);
        }
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(ushort(code));
        i = first + digits;
    }
    return result;
}

void chopTrailingBlanks(QString& text, int limit)
{
    int n = text.size();
    while (n > limit && (text.at(n - 1) == QLatin1Char(' ') || text.at(n - 1) == QLatin1Char('\t')))
        --n;
    text.truncate(n);
}

struct UnescapedValue
{
    QString text;
    bool isList = false; // unquoted commas made several values of it
};

// The value between from and to: quotes removed, backslash escapes resolved,
// unquoted surrounding blanks dropped. Escapes accumulate in an unsigned
// number, cut to one UTF-16 unit, so that no digit run can overflow.
UnescapedValue unescapedValue(const QByteArray& data, int from, int to)
{
    static const char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'},  {'f', '\f'}, {'n', '\n'},
                                       {'r', '\r'}, {'t', '\t'},  {'v', '\v'}, {'"', '"'},
                                       {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    UnescapedValue result;
    QString current;
    bool inQuotes = false;
    bool currentIsQuoted = false;
    bool endedInEscape = false; // the value ended inside an escape: no blanks are cut
    int i = from;
    const auto skipBlanks = [&] {
        while (i < to && (data.at(i) == ' ' || data.at(i) == '\t'))
            ++i;
    };
    skipBlanks();
    int chopLimit = 0;
    while (i < to) {
        const char ch = data.at(i);
        if (ch == '\\') {
            if (++i >= to) {
                endedInEscape = true;
                break;
            }
            const char code = data.at(i++);
            const auto* known = std::find_if(std::begin(kEscapes), std::end(kEscapes),
                                             [code](const char* row) { return row[0] == code; });
            if (known != std::end(kEscapes)) {
                current += QLatin1Char(known[0][1]);
            } else if (code == 'x' || (code >= '0' && code <= '7')) {
                const bool hex = code == 'x';
                if (hex && (i >= to || !isHexDigit(data.at(i)))) {
                    if (i >= to) {
                        endedInEscape = true;
                        break;
                    }
                    chopLimit = current.size(); // "\x" without digits stands for nothing
                    continue;
                }
                unsigned value = hex ? 0u : unsigned(code - '0');
                while (i < to &&
                       (hex ? isHexDigit(data.at(i)) : (data.at(i) >= '0' && data.at(i) <= '7'))) {
                    value =
                        hex ? value * 16 + hexValue(data.at(i)) : value * 8 + (data.at(i) - '0');
                    ++i;
                }
                current += QChar(ushort(value & 0xFFFF));
                if (i >= to) {
                    endedInEscape = true;
                    break;
                }
            } else if (code == '\n' || code == '\r') {
                if (i < to) {
                    const char next = data.at(i);
                    if ((next == '\n' || next == '\r') && next != code)
                        ++i;
                }
            } // any other escaped character stands for nothing
            chopLimit = current.size();
            continue;
        }
        if (ch == '"') {
            ++i;
            currentIsQuoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                skipBlanks();
                chopLimit = current.size();
            }
            continue;
        }
        if (ch == ',' && !inQuotes) {
            // Only the fact that there are several values matters here.
            result.isList = true;
            current.clear();
            currentIsQuoted = false;
            ++i;
            skipBlanks();
            chopLimit = 0;
            continue;
        }
        int end = i + 1;
        while (end < to && data.at(end) != '\\' && data.at(end) != '"' && data.at(end) != ',')
            ++end;
        current += QString::fromUtf8(data.constData() + i, end - i);
        i = end;
    }
    if (!endedInEscape && !currentIsQuoted)
        chopTrailingBlanks(current, chopLimit);
    result.text = current;
    return result;
}

// What a single value stands for: its text, or nothing for the typed forms
// ("@Variant(...)" and the others) that only a reader of typed data can use.
std::optional<QString> textOfValue(const QString& value)
{
    if (!value.startsWith(QLatin1Char('@')))
        return value;
    if (value.endsWith(QLatin1Char(')'))) {
        if (value.startsWith(QLatin1String("@ByteArray(")))
            return value.mid(11, value.size() - 12);
        if (value.startsWith(QLatin1String("@String(")))
            return value.mid(8, value.size() - 9);
        for (const char* typed : {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point("})
            if (value.startsWith(QLatin1String(typed)))
                return std::nullopt;
        if (value == QLatin1String("@Invalid()"))
            return std::nullopt;
    }
    if (value.startsWith(QLatin1String("@@")))
        return value.mid(1);
    return value;
}

// Whether a value's bytes, written back after "key=", end their line where
// they end (no open quote, no trailing backslash joining the next line).
bool staysOneLine(const QByteArray& raw)
{
    const QByteArray probe = "k=" + raw + "\nz=0\n";
    int pos = 0;
    int lineStart = 0;
    int lineLength = 0;
    int equalsPos = 0;
    return readLogicalLine(probe, pos, lineStart, lineLength, equalsPos) &&
           lineLength == raw.size() + 2;
}

void appendUtf8(QByteArray& out, const QString& text, int& i)
{
    const QChar ch = text.at(i);
    if (ch.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        out += QStringView(text).mid(i, 2).toUtf8();
        ++i;
        return;
    }
    out += QString(ch).toUtf8();
}
} // namespace

IniDocument IniDocument::parse(const QByteArray& bytes)
{
    IniDocument document;
    int pos = 0;
    if (bytes.startsWith("\xEF\xBB\xBF"))
        pos = 3; // a UTF-8 byte order mark
    QString section;
    int lineStart = 0;
    int lineLength = 0;
    int equalsPos = 0;
    while (readLogicalLine(bytes, pos, lineStart, lineLength, equalsPos)) {
        const int lineEnd = lineStart + lineLength;
        if (bytes.at(lineStart) == '[') {
            const char* begin = bytes.constData() + lineStart;
            const char* close = std::find(begin, bytes.constData() + lineEnd, ']');
            const int nameEnd = int(close - bytes.constData());
            const QByteArray name = bytes.mid(lineStart + 1, nameEnd - lineStart - 1).trimmed();
            if (equalsIgnoringCase(name, "general"))
                section.clear();
            else if (equalsIgnoringCase(name, "%general"))
                section = QString::fromLatin1(name.mid(1));
            else
                section = unescapedKey(name, 0, name.size());
            continue;
        }
        if (equalsPos == -1)
            continue;
        int keyEnd = equalsPos;
        while (keyEnd > lineStart && (bytes.at(keyEnd - 1) == ' ' || bytes.at(keyEnd - 1) == '\t'))
            --keyEnd;
        QString key = section.isEmpty() ? QString() : section + QLatin1Char('/');
        key += unescapedKey(bytes, lineStart, keyEnd);
        const UnescapedValue value = unescapedValue(bytes, equalsPos + 1, lineEnd);
        Entry entry;
        if (!value.isList)
            entry.text = textOfValue(value.text);
        if (!entry.text)
            entry.raw = bytes.mid(equalsPos + 1, lineEnd - equalsPos - 1).trimmed();
        document.m_entries[key] = std::move(entry); // a later line of a key wins
    }
    return document;
}

QByteArray IniDocument::toBytes() const
{
    std::map<QString, QVector<std::pair<QString, const Entry*>>> bySection;
    for (const auto& [key, entry] : m_entries) {
        const int slash = key.indexOf(QLatin1Char('/'));
        const QString section = slash < 0 ? QString() : key.left(slash);
        bySection[section].append({slash < 0 ? key : key.mid(slash + 1), &entry});
    }
    QByteArray out;
    bool first = true;
    for (const auto& [section, entries] : bySection) {
        QByteArray header = escapedKey(section);
        if (header.isEmpty())
            header = "[General]";
        else if (equalsIgnoringCase(header, "general"))
            header = "[%" + header + ']'; // a section of that name, not the default one
        else
            header = '[' + header + ']';
        if (!first)
            out += '\n';
        first = false;
        out += header + '\n';
        for (const auto& [key, entry] : entries) {
            if (!entry->text && !staysOneLine(entry->raw))
                continue; // a broken value of another program cannot be kept whole
            out += escapedKey(key) + '=' + (entry->text ? escapedValue(*entry->text) : entry->raw) +
                   '\n';
        }
    }
    return out;
}

std::optional<QString> IniDocument::value(const QString& key) const
{
    const auto found = m_entries.find(normalizedKey(key));
    return found == m_entries.end() ? std::nullopt : found->second.text;
}

void IniDocument::setValue(const QString& key, const QString& text)
{
    const QString full = normalizedKey(key);
    if (full.isEmpty())
        return;
    m_entries[full] = Entry{text, QByteArray()};
}

bool IniDocument::remove(const QString& key)
{
    const QString full = normalizedKey(key);
    if (full.isEmpty())
        return false;
    bool removed = m_entries.erase(full) > 0;
    // The keys below it go with it, as in a settings group.
    const QString prefix = full + QLatin1Char('/');
    for (auto it = m_entries.lower_bound(prefix);
         it != m_entries.end() && it->first.startsWith(prefix);) {
        it = m_entries.erase(it);
        removed = true;
    }
    return removed;
}

QStringList IniDocument::keys() const
{
    QStringList result;
    for (const auto& entry : m_entries)
        result << entry.first;
    return result;
}

QByteArray IniDocument::escapedKey(const QString& key)
{
    QByteArray result;
    result.reserve(key.size() * 3 / 2);
    for (const QChar qch : key) {
        const ushort ch = qch.unicode();
        if (ch == '/') {
            result += '\\';
        } else if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') ||
                   (ch >= '0' && ch <= '9') || ch == '_' || ch == '-' || ch == '.') {
            result += char(ch);
        } else if (ch <= 0xFF) {
            result += '%';
            result += kHexDigits[ch / 16];
            result += kHexDigits[ch % 16];
        } else {
            result += "%U";
            for (int shift = 12; shift >= 0; shift -= 4)
                result += kHexDigits[(ch >> shift) & 0xF];
        }
    }
    return result;
}

QByteArray IniDocument::escapedValue(const QString& text)
{
    QString value = text;
    if (value.contains(QChar::Null))
        value = QLatin1String("@String(") + value + QLatin1Char(')');
    else if (value.startsWith(QLatin1Char('@')))
        value.prepend(QLatin1Char('@'));

    QByteArray out;
    out.reserve(value.size() * 3 / 2);
    bool needsQuotes = false;
    bool escapeNextIfDigit = false; // a digit after "\0" or "\x.." would join the escape
    for (int i = 0; i < value.size(); ++i) {
        const ushort ch = value.at(i).unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        if (escapeNextIfDigit && ch < 0x80 && isHexDigit(char(ch))) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\v':
            out += "\\v";
            break;
        case '"':
        case '\\':
            out += '\\';
            out += char(ch);
            break;
        default:
            if (ch <= 0x1F) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else {
                appendUtf8(out, value, i);
            }
        }
    }
    if (needsQuotes || (!out.isEmpty() && (out.startsWith(' ') || out.endsWith(' ')))) {
        out.prepend('"');
        out += '"';
    }
    return out;
}

QString IniDocument::normalizedKey(const QString& key)
{
    const QStringList parts = key.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return parts.join(QLatin1Char('/'));
}

std::optional<IniDocument> IniDocument::readFile(const QString& path)
{
    touchStoreFolder(path);
    QFile file(path);
    if (!file.exists())
        return IniDocument();
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "settings file cannot be read" << path;
        return std::nullopt;
    }
    // One byte past the limit is read, so that a file that grows or reports
    // no size is caught as well.
    const QByteArray bytes = file.read(kMaxFileSize + 1);
    if (bytes.size() > kMaxFileSize) {
        qWarning() << "settings file is too large to be one, left alone" << path;
        return std::nullopt;
    }
    return parse(bytes);
}

bool IniDocument::writeFile(const QString& path) const
{
    const QByteArray bytes = toBytes();
    // A file the reader would refuse is not written: its keys would all
    // read as absent, and it could never be rewritten.
    if (bytes.size() > kMaxFileSize) {
        qWarning() << "settings file would be too large to be read back, not written" << path
                   << bytes.size() << "bytes";
        return false;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    return writeFileAtomically(path, bytes);
}
