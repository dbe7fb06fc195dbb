#include "HighestFunction.h"

#include "ButtonNames.h"
#include "SettingsFilePaths.h"
#include "StoreFileLock.h"

#include <QDebug>
#include <QFile>
#include <QSettings>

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
    QSettings settings(file, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    if (settings.value(keyOf(button, "state")).toInt() == 0)
        return false;
    if (function)
        *function = settings.value(keyOf(button, "function")).toInt();
    if (path)
        *path = settings.value(keyOf(button, "path")).toString();
    return true;
}

void deleteHighestFile()
{
    qDebug() << "deleteHighestFile";
    const QString file = highestFunctionIniPath();
    StoreFileLock lock(file);
    if (QFile::exists(file)) {
        qDebug() << "deleteHighestFile ok";
        QFile::remove(file);
    }
}
