/*
 * Finds the header's text and picture for a battery value by searching a table of ranges, with a
 * full battery as the fallback.
 */
#include "BatteryLook.h"

#include "DeviceValueCodes.h"

#include <iterator>

namespace {
// Both ends of the range are included; picture is a bare file name, which batteryLookFor() puts
// behind the resource folder.
struct BatteryRow
{
    DWORD from;
    DWORD to;
    bool showsPercent;
    const char* picture;
};

// First match wins; a value no row covers (81..100, above 103) shows full.
const BatteryRow kRows[] = {
    {0, 0, false, "top_icon_battery0.png"},          {1, 20, true, "top_icon_battery.png"},
    {21, 40, true, "top_icon_battery2.png"},         {41, 60, true, "top_icon_battery3.png"},
    {61, 80, true, "top_icon_battery4.png"},
    {DeviceValueCodes::kBatteryCharging, DeviceValueCodes::kBatteryCharging, false,
     "top_icon_charging.png"},
    {DeviceValueCodes::kBatteryFull, DeviceValueCodes::kBatteryFull, false,
     "top_icon_charging_full.png"},
    {DeviceValueCodes::kBatteryNoReading, DeviceValueCodes::kBatteryNoReading, false,
     "top_icon_battery0.png"},
};
// Its range is not tested, as it is the match before the search starts: 95 fits no row and shows
// "95%" with this picture.
const BatteryRow kFull = {0, 0, true, "top_icon_battery5.png"};
} // namespace

BatteryLook batteryLookFor(DWORD value)
{
    const BatteryRow* match = &kFull;
    for (const BatteryRow& row : kRows)
        if (value >= row.from && value <= row.to) {
            match = &row;
            break;
        }
    BatteryLook look;
    // A row without a percentage leaves the text empty: 0 shows only its picture, while 20 shows
    // "20%".
    if (match->showsPercent)
        look.text = QString::number(value) + QLatin1Char('%');
    look.picture = QStringLiteral(":/picture/picture/") + QLatin1String(match->picture);
    return look;
}
