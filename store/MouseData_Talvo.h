#pragma once
// The 128-byte mouse-data record of the KX860 family: the mirror of one
// profile of the mouse, stored byte by byte in the configuration files.
// Every multi-byte value is little-endian, as in the mouse's memory.
#include "WinTypes.h"

#include <cstddef>

#pragma pack(push, 1)
struct TalvoSettingsBlock // the mouse's 68-byte settings block, in its order
{
    DWORD reportRateCode; // 1 = 1000 Hz, 2 = 500 Hz, 4 = 250 Hz, 8 = 125 Hz
    DWORD liftOff;        // lift-off distance value
    USHORT cpiStages[7];  // device units; 0 = stage off
    BYTE lastStageIndex;  // stage count - 1
    BYTE zero;
    BYTE lightWord[4];    // current stage, light mode, breathing speed, brightness
    BYTE functionWord[4]; // screen brightness, rapid-fire mode, list-macro count, unused
    DWORD pictureSource;  // 7 built-in picture, 8 uploaded picture
    BYTE screenBytes[8];  // mirrored, not interpreted
    BYTE screenWord[4];   // byte 1 behaviour, byte 2 screen-off flag
    DWORD screenWord1;    // mirrored, not interpreted
    DWORD screenWord2;    // mirrored, not interpreted
    COLORREF ledColors[3];
};

struct MouseData_Talvo
{
    DWORD currentProfile;
    DWORD reserved0; // not written by a device read
    USHORT profileWord;
    USHORT reserved1;
    DWORD batteryWord;
    DWORD buttonCodes[11]; // device slots 0..10
    TalvoSettingsBlock settings;
};
#pragma pack(pop)

static_assert(sizeof(TalvoSettingsBlock) == 68, "the settings block is 68 bytes");
static_assert(sizeof(MouseData_Talvo) == 128, "MouseData_Talvo is 128 bytes");
static_assert(offsetof(MouseData_Talvo, buttonCodes) == 16, "button codes at 16");
static_assert(offsetof(MouseData_Talvo, settings) == 60, "settings block at 60");
static_assert(offsetof(TalvoSettingsBlock, cpiStages) == 0x08, "CPI stages at 0x08");
static_assert(offsetof(TalvoSettingsBlock, lastStageIndex) == 0x16, "last stage at 0x16");
static_assert(offsetof(TalvoSettingsBlock, lightWord) == 0x18, "light word at 0x18");
static_assert(offsetof(TalvoSettingsBlock, functionWord) == 0x1C, "function word at 0x1C");
static_assert(offsetof(TalvoSettingsBlock, screenBytes) == 0x24, "screen bytes at 0x24");
static_assert(offsetof(TalvoSettingsBlock, screenWord) == 0x2C, "screen word at 0x2C");
static_assert(offsetof(TalvoSettingsBlock, ledColors) == 0x38, "LED colours at 0x38");
