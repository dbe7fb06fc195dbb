#pragma once
// The values every family's manager answers in, as the pages show them: the
// battery level's three codes beside a percentage, and the screen behaviour
// that shows the uploaded picture.
#include "WinTypes.h"

struct DeviceValueCodes
{
    static constexpr DWORD kBatteryCharging = 101;
    static constexpr DWORD kBatteryFull = 102;
    static constexpr DWORD kBatteryNoReading = 103;
    static constexpr int kScreenUploadedPicture = 8;
};
