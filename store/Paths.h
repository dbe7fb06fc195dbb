#pragma once
// Every path under the application directory is built here, from the mouse
// type and the configuration number. Paths are always joined with "/".
#include "AppDir.h"

#include <QString>

QString ConfigFilesDir();
QString MouseTypeName(int mouseType);
QString MouseFamilyName(int mouseType);

// Configuration 0 is the model's factory configuration, 1..5 the user's.
constexpr int kUserConfigurations = 5;
QString currentConfigJsonFilePath(int mouseType, int configNumber);
QString currentConfigMouseLocalFilePath(int mouseType);
QString CpiSettingJsonPath(int mouseType, int configNumber);
QString currentPicturePath(int mouseType, const QString& configNumber);
QString currentDefaultPicturePath(int mouseType);
QString MacroFilesDir();
QString PlayerCustomDir();
QString TranslateJsonPath();
QString currentFirmWareDate(int mouseType);

// The file name of the maker's updater program, which the firmware update
// dialog starts from a model's update folder.
QString UpdaterProgramName();
