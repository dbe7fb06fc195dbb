#pragma once
#include <QString>

// The folder that holds the program and every file it keeps. It is the
// executable's folder, unless the environment setting QZR07_APP_DIR names
// another one (tests give each run a folder of its own through it).
QString AppDirPath();
