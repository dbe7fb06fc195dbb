#pragma once
// What the header shows for a battery value of the device controller: the
// text beside the battery button and the picture on it. Values 101, 102 and
// 103 are charging, full and no reading; every other value is a percentage.
#include "WinTypes.h"

#include <QString>

struct BatteryLook
{
    QString text;    // "81%", or empty
    QString picture; // resource path of the button's picture
};

BatteryLook batteryLookFor(DWORD value);
