#pragma once
// What the header shows for a battery value of the device controller: the
// text beside the battery button and the picture on it. The codes of
// DeviceValueCodes (charging, full, no reading) show their pictures; every
// other value is a percentage.
#include "WinTypes.h"

#include <QString>

struct BatteryLook
{
    QString text;    // "81%", or empty
    QString picture; // resource path of the button's picture
};

BatteryLook batteryLookFor(DWORD value);
