#include "SystemPointerSettings.h"

#include "DesktopPointerSettings.h"
#include "ProgramPointerSettings.h"
#include "XInputPointerSpeed.h"

#include <QtGlobal>

int SystemPointerSettings::boundedSpeed(int speed)
{
    return qBound(kMinSpeed, speed, kMaxSpeed);
}

int SystemPointerSettings::boundedWheelLines(int lines)
{
    if (lines == kWheelOneScreen)
        return lines;
    return qBound(kMinWheelLines, lines, kMaxWheelLines);
}

std::unique_ptr<SystemPointerSettings> createSystemPointerSettings()
{
    return std::make_unique<DesktopPointerSettings>(std::make_unique<ProgramPointerSettings>(),
                                                    XInputPointerSpeed::open());
}
