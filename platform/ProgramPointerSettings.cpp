/*
 * Keeps two integers in an INI file, opening the file anew for each read and write, so no value is
 * cached in the object. Values are bounded both when written and when read, so a hand-edited speed
 * of 50 reads as 20.
 */
#include "ProgramPointerSettings.h"

#include "AppDir.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
const char* const kSpeedKey = "PointerSpeed";
const char* const kWheelKey = "WheelScrollLines";
} // namespace

ProgramPointerSettings::ProgramPointerSettings() = default;

QString ProgramPointerSettings::filePath()
{
    return AppDirPath() + "/system/PointerSettings.ini";
}

int ProgramPointerSettings::readValue(const char* key, int fallback) const
{
    const QSettings settings(filePath(), QSettings::IniFormat);
    bool ok = false;
    const int value = settings.value(QString::fromLatin1(key)).toInt(&ok);
    // A missing key gives an invalid value whose conversion fails, so it takes the fallback just
    // as text that is no number does.
    return ok ? value : fallback;
}

void ProgramPointerSettings::writeValue(const char* key, int value)
{
    // The folder may not exist yet on the first write.
    QDir().mkpath(QFileInfo(filePath()).path());
    QSettings settings(filePath(), QSettings::IniFormat);
    settings.setValue(QString::fromLatin1(key), value);
    settings.sync();
}

int ProgramPointerSettings::pointerSpeed() const
{
    return boundedSpeed(readValue(kSpeedKey, kDefaultSpeed));
}

bool ProgramPointerSettings::setPointerSpeed(int speed)
{
    writeValue(kSpeedKey, boundedSpeed(speed));
    // False because the value went to the program's file and not to the desktop.
    return false;
}

int ProgramPointerSettings::wheelScrollLines() const
{
    return boundedWheelLines(readValue(kWheelKey, kDefaultWheelLines));
}

bool ProgramPointerSettings::setWheelScrollLines(int lines)
{
    writeValue(kWheelKey, boundedWheelLines(lines));
    return false;
}
