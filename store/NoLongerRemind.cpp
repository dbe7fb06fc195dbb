#include "NoLongerRemind.h"

#include "SettingsFilePaths.h"
#include "StoreFileLock.h"

#include <QSettings>

namespace {
const QString kNotRemindKey = QStringLiteral("NotRemind");
}

int readNotRemind()
{
    const QString file = noLongerRemindIniPath();
    StoreFileLock lock(file);
    return QSettings(file, QSettings::IniFormat).value(kNotRemindKey, 0).toInt();
}

void writeNotRemind(int value)
{
    const QString file = noLongerRemindIniPath();
    StoreFileLock lock(file);
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(kNotRemindKey, value);
    settings.sync();
}
