/*
 * Reads or updates one integer in an INI file, each function holding a StoreFileLock on the path
 * from before the read until it returns.
 */
#include "NoLongerRemind.h"

#include "IniDocument.h"
#include "SettingsFilePaths.h"
#include "StoreFileLock.h"

#include <QVariant>

namespace {
const QString kNotRemindKey = QStringLiteral("NotRemind");
}

int readNotRemind()
{
    const QString file = noLongerRemindIniPath();
    StoreFileLock lock(file);
    const std::optional<IniDocument> document = IniDocument::readFile(file);
    if (!document)
        return 0;
    const std::optional<QString> value = document->value(kNotRemindKey);
    return value ? QVariant(*value).toInt() : 0;
}

void writeNotRemind(int value)
{
    const QString file = noLongerRemindIniPath();
    StoreFileLock lock(file);
    std::optional<IniDocument> document = IniDocument::readFile(file);
    // Returning here keeps a file that gave no document from being replaced by one with just this
    // key.
    if (!document)
        return;
    document->setValue(kNotRemindKey, QString::number(value));
    document->writeFile(file);
}
