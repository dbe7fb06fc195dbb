#pragma once
// The ini format of every settings file of the store: the file layout that
// the Qt ini format reads and writes (sections in brackets, "key=value" lines,
// the "General" section for keys without a group, its escaping of keys and
// values), with every value kept as text.
//
// The Qt reader also turns values of the form "@Variant(...)", "@Rect(...)"
// and the like into typed data; unpacking serialised data from a file that
// other programs write can make it allocate without bound. This format never
// does: such a value, and a list of several values, is not text the program
// can use and reads as absent. It is kept as it stood when the file is
// rewritten, so that what other programs stored there survives.
//
// Keys are given as Qt settings keys: "INFO/token" (or "/INFO/token") is the
// key "token" of the section [INFO], a key without a group lies in [General].
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <optional>

class IniDocument
{
public:
    // Reads the bytes of a file. Anything it does not understand (a line
    // without "=", a comment) is skipped; nothing fails.
    static IniDocument parse(const QByteArray& bytes);
    // The file's bytes as the Qt ini writer lays them out: sections sorted by
    // name ([General] first), keys sorted within their section, "\n" line
    // ends, a blank line between sections.
    QByteArray toBytes() const;

    // The value as text; nothing when the key is absent or its value is no text.
    std::optional<QString> value(const QString& key) const;
    void setValue(const QString& key, const QString& text);
    // False when the key was not there.
    bool remove(const QString& key);
    bool isEmpty() const { return m_entries.empty(); }
    // Every key of the document, text or not, sorted.
    QStringList keys() const;

    // The text of one value as it stands after the "=", escaped and quoted
    // where the format needs it (a leading "@" doubled, a text holding a NUL
    // character wrapped in "@String(...)").
    static QByteArray escapedValue(const QString& text);
    // Keys and section names with the format's %XX escapes, "/" as "\".
    static QByteArray escapedKey(const QString& key);

    // The largest file read: a settings file holds a few hundred bytes, and a
    // bigger one is no settings file of ours.
    static constexpr qint64 kMaxFileSize = 1 << 20;
    // The document of a file; a missing file is an empty document. Nothing
    // when the file exists but cannot be read whole (unreadable, a folder,
    // larger than kMaxFileSize): its keys then read as absent, and it must
    // not be rewritten, so that what it holds is not lost.
    static std::optional<IniDocument> readFile(const QString& path);
    // Replaces the file in one atomic step, creating its folder when missing.
    // A document larger than kMaxFileSize, which readFile would refuse, is
    // not written (false, the file left as it was).
    bool writeFile(const QString& path) const;

private:
    struct Entry
    {
        std::optional<QString> text; // nothing: a value that is no text
        QByteArray raw;              // such a value as it stood in the file
    };
    static QString normalizedKey(const QString& key);

    std::map<QString, Entry> m_entries; // full key ("SECTION/key", or "key") -> value
};
