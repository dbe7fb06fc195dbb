#pragma once
#include "WinTypes.h"

#include <QMetaType>

#pragma pack(push, 1)
// The lighting of one zone as the pages and the device layer exchange it.
struct LightZoneParam
{
    BYTE lightMode;      // 0 off, 1 steady, 2 breathing, 3 APM breathing, 4 circle, 5 intrigue
    BYTE breathingSpeed; // code, 0 fastest
    BYTE brightness;     // 0..9
    COLORREF colors[3];
};

// Both lighting zones: the wheel light first, then the logo light.
struct LightColorParam
{
    LightZoneParam zones[2];
};
#pragma pack(pop)

static_assert(sizeof(LightZoneParam) == 15, "a zone record is 15 bytes");
static_assert(sizeof(LightColorParam) == 30, "LightColorParam is 30 bytes");

Q_DECLARE_METATYPE(LightColorParam)
