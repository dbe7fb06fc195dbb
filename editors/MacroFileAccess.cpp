/*
 * Reads, merges and rewrites one macro's JSON file, and lists or names such files. An update holds
 * its lock object from before the read until after the write, so another writer using the same
 * lock cannot slip in between and have its members overwritten by stale ones. Listing pairs each
 * path with the name read from that file, and naming only probes the disk.
 */
#include "MacroFileAccess.h"

#include "AtomicFile.h"
#include "StoreFileLock.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonParseError>

bool MacroFileAccess::update(const QString& path, const Content& content, Members members) const
{
    StoreFileLock lock(path);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(readWholeFile(path), &error);
    QJsonObject file;
    if (isUsableObject(document, error)) {
        file = document.object();
    } else if (error.error == QJsonParseError::NoError && !document.isNull()) {
        return false; // JSON, but not a macro file
    } else {
        // The object is still empty here, so writing just the requested members would leave a
        // macro file without the others.
        members = AllMembers;
    }
    if (members & Name)
        file.insert(m_keyName, content.name);
    if (members & Events)
        file.insert(m_keyMacro, TurnMacroNodeListToJsonArray(content.nodes));
    if (members & MacroType)
        file.insert(m_keyMacroType, content.macroType);
    if (members & RepeatTimes)
        file.insert(m_keyRepeatTimes, content.repeatTimes);
    if (members & IgnoreDelayTime)
        file.insert(m_keyIgnoreDelayTime, content.ignoreDelayTime);
    if (members & Length)
        file.insert(m_keyMacroLength, content.length);
    return writeJsonFile(path, file);
}

QList<MacroFileAccess::Entry> MacroFileAccess::listMacros(const QString& folder) const
{
    QList<Entry> entries;
    const QDir dir(folder);
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                                                  QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : files) {
        if (isStoreTemporaryFile(info.fileName()))
            continue;
        const QString path = folder + QLatin1Char('/') + info.fileName();
        entries << Entry{path, getName(path)};
    }
    return entries;
}

QString MacroFileAccess::newMacroFilePath(const QString& folder, QDateTime created)
{
    QString path;
    do {
        // Both values go into one arg() call, so a "%2" inside the folder name is not replaced as
        // a placeholder.
        path = QStringLiteral("%1/%2.json")
                   .arg(folder, created.toString(QStringLiteral("yyyyMMddhhmmsszzz")));
        // Nothing is created here: until the caller writes the file, a second call with the same
        // time returns the same path.
        created = created.addMSecs(1);
    } while (QFileInfo::exists(path));
    return path;
}
