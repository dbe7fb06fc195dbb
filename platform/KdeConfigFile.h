#pragma once
// One of the KDE desktop's own settings files (kcminputrc, kdeglobals in the
// user's configuration folder), in the desktop's format: groups headed
// "[Outer][Inner]" (names escaped with \xNN, \\, \s, \t, \n), "key=value"
// lines, "[$i]" marking what the desktop's administrator locked.
//
// A change rewrites only the line of its key (or adds the key, or the group
// at the end), every other byte as it was, and replaces the file in one step
// (a temporary file beside it, renamed over it) under the desktop's own lock
// file (<file>.lock). A file that is a link, or not a regular file, is
// neither read nor replaced; nor is one larger than kMaxBytes.
#include <QString>
#include <QStringList>

#include <optional>

class KdeConfigFile
{
public:
    static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

    explicit KdeConfigFile(QString path);

    // The file of that name in the user's configuration folder
    // ($XDG_CONFIG_HOME, else ~/.config).
    static QString userFile(const QString& name);

    const QString& path() const { return m_path; }
    // The key's value in the group (its names from the outermost); none when
    // the file, the group or the key is missing or the file is not usable.
    std::optional<QString> value(const QStringList& group, const QString& key) const;
    // Sets the key in the group, creating the file, the group or the key.
    // False when the file is not usable, the group or the key is locked, or
    // the file could not be replaced: the file then stays as it was.
    bool setValue(const QStringList& group, const QString& key, const QString& value);

    // The group's header line as the desktop writes it.
    static QByteArray groupHeader(const QStringList& group);

private:
    QString m_path;
};
