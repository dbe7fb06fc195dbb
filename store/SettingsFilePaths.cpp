/*
 * Builds each ini path by appending a fixed relative name to AppDirPath(); no function here checks
 * that the file exists.
 */
#include "SettingsFilePaths.h"

#include "AppDir.h"

QString systemIniPath()
{
    return AppDirPath() + "/system/system.ini";
}

QString noLongerRemindIniPath()
{
    return AppDirPath() + "/NoLongerRemind.ini";
}

QString highestFunctionIniPath()
{
    return AppDirPath() + "/keysetting/HighestFunction.ini";
}

QString serviceAddressesIniPath()
{
    return AppDirPath() + "/ServiceAddresses.ini";
}
