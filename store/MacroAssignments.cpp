/*
 * Keeps a JSON record per mouse type, read from disk for each query and rewritten whole for each
 * change; nothing is cached between calls. Paths are full outside and relative to the macro folder
 * inside: relativeToMacroFolder converts on the way in, fullPathOf on the way out, and both drop
 * what lies outside the folder. setMacros takes the record from readRecord, edits one button and
 * hands the result to writeRecord; the lookups share fullPathsOf.
 */
#include "MacroAssignments.h"

#include "AtomicFile.h"
#include "MouseButtonNumber.h"
#include "Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// A record far larger than five configurations of buttons can need is no
// record of ours.
constexpr qint64 kMaxRecordBytes = 256 * 1024;
constexpr int kMaxMacrosPerButton = 8;

QString recordPath(int mouseType)
{
    return currentConfigMouseLocalFilePath(mouseType) + QStringLiteral("/MacroAssignments.json");
}

QJsonObject readRecord(int mouseType)
{
    QFile file(recordPath(mouseType));
    // An absent file has size 0 and fails to open, so it reads as an empty record, the same as an
    // oversized or malformed one.
    if (file.size() > kMaxRecordBytes || !file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.read(kMaxRecordBytes));
    return document.isObject() ? document.object() : QJsonObject();
}

bool writeRecord(int mouseType, const QJsonObject& record)
{
    const QString path = recordPath(mouseType);
    // With no file there is nothing to clear; an existing file must still be overwritten with the
    // empty record, or its old links would survive.
    if (record.isEmpty() && !QFile::exists(path))
        return true;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    touchStoreFolder(path);
    return writeFileAtomically(path, QJsonDocument(record).toJson(QJsonDocument::Indented));
}

// The macro folder's relative form of a path; empty for a path outside it.
QString relativeToMacroFolder(const QString& path)
{
    const QString relative = QDir(MacroFilesDir()).relativeFilePath(QDir::cleanPath(path));
    // A path on another Windows drive has no relative form and comes back absolute.
    if (relative.isEmpty() || QDir::isAbsolutePath(relative) || relative.startsWith(QLatin1String("..")))
        return {};
    return relative;
}

// The full path of a recorded entry; empty for one that leaves the folder.
QString fullPathOf(const QJsonValue& entry)
{
    // Cleaning comes before the tests: "a/../../x" becomes "../x", whose leading dots give it
    // away.
    const QString relative = QDir::cleanPath(entry.toString());
    if (relative.isEmpty() || relative == QLatin1String(".") || QDir::isAbsolutePath(relative) ||
        relative.startsWith(QLatin1String("..")))
        return {};
    return MacroFilesDir() + QLatin1Char('/') + relative;
}

QStringList fullPathsOf(const QJsonValue& entries)
{
    QStringList paths;
    const QJsonArray list = entries.toArray();
    // The limit counts entries, not accepted paths: ten entries with a bad third one give seven
    // paths.
    for (int i = 0; i < list.size() && i < kMaxMacrosPerButton; ++i) {
        const QString path = fullPathOf(list.at(i));
        if (!path.isEmpty())
            paths << path;
    }
    return paths;
}

} // namespace

namespace MacroAssignments {

QStringList macrosOf(int mouseType, int configNumber, int button)
{
    const QJsonObject configuration =
        readRecord(mouseType).value(QString::number(configNumber)).toObject();
    return fullPathsOf(configuration.value(QString::number(button)));
}

bool setMacros(int mouseType, int configNumber, int button, const QStringList& paths)
{
    QJsonObject record = readRecord(mouseType);
    const QString configKey = QString::number(configNumber);
    QJsonObject configuration = record.value(configKey).toObject();
    QJsonArray entries;
    for (const QString& path : paths) {
        const QString relative = relativeToMacroFolder(path);
        if (!relative.isEmpty())
            entries.append(relative);
    }
    const QString buttonKey = QString::number(button);
    if (entries.isEmpty() && !configuration.contains(buttonKey))
        return true; // nothing recorded, nothing to forget
    if (entries.isEmpty())
        configuration.remove(buttonKey);
    else
        configuration.insert(buttonKey, entries);
    // Emptied configurations are dropped, so that forgetting the last button leaves an empty
    // record.
    if (configuration.isEmpty())
        record.remove(configKey);
    else
        record.insert(configKey, configuration);
    return writeRecord(mouseType, record);
}

QVector<Use> usesOf(int mouseType, const QString& path)
{
    const QString wanted = QDir::cleanPath(path);
    QVector<Use> uses;
    const QJsonObject record = readRecord(mouseType);
    // Counting through the numbers gives numeric order and skips foreign keys; the object's own
    // keys sort as text, "10" before "4".
    for (int config = 1; config <= kUserConfigurations; ++config) {
        const QJsonObject configuration = record.value(QString::number(config)).toObject();
        for (int button = FirstMouseButton; button <= LastMouseButton; ++button) {
            const QStringList paths = fullPathsOf(configuration.value(QString::number(button)));
            if (paths.contains(wanted))
                uses.append(Use{config, button});
        }
    }
    return uses;
}

void forgetAll(int mouseType)
{
    QFile::remove(recordPath(mouseType));
}

} // namespace MacroAssignments
