/*
 * Looks up one button's stored function in an ini file that it parses anew on each call, and
 * deletes that file on request, both under the file's lock so that neither falls into the middle
 * of the other.
 */
#include "HighestFunction.h"

#include "ButtonNames.h"
#include "IniDocument.h"
#include "ProgramLog.h"
#include "SettingsFilePaths.h"
#include "StoreFileLock.h"

#include <QDebug>
#include <QFile>
#include <QVariant>

namespace {
QString keyOf(int button, const char* name)
{
    return buttonSectionName(button) + QLatin1Char('/') + QLatin1String(name);
}
} // namespace

bool ReadHighestFunction(int button, int* function, QString* path)
{
    const QString file = highestFunctionIniPath();
    StoreFileLock lock(file);
    const std::optional<IniDocument> settings = IniDocument::readFile(file);
    if (!settings)
        return false;
    // A value that is absent or no text reads as 0 and the empty path.
    const auto text = [&](const char* name) {
        return settings->value(keyOf(button, name)).value_or(QString());
    };
    // Text such as "on" converts to 0 and so counts as not set, just like a missing file, which
    // reads as an empty document.
    if (QVariant(text("state")).toInt() == 0)
        return false;
    if (function)
        *function = QVariant(text("function")).toInt();
    if (path)
        *path = text("path");
    return true;
}

void deleteHighestFile()
{
    qCDebug(programLog) << "deleteHighestFile";
    const QString file = highestFunctionIniPath();
    StoreFileLock lock(file);
    if (QFile::exists(file)) {
        qCDebug(programLog) << "deleteHighestFile ok";
        QFile::remove(file);
    }
}
