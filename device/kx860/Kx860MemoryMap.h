#pragma once
// Where a KX860-family mouse keeps what, in its flat device memory. Copy c
// (0 or 1) of a settings address lies c x 0x400 above the copy-0 address
// given here; the pages always work on copy 1. Every value is little-endian.
#include "WinTypes.h"

namespace Kx860Memory {
constexpr UINT kCopyStride = 0x400;
constexpr int kCopies = 2;

constexpr UINT kProductId = 0x0004;  // 2 bytes: the mouse (or the paired mouse)
constexpr UINT kButtonBlock = 0x200; // 11 button codes of 4 bytes
constexpr UINT kButtonBlockSize = 44;
constexpr UINT kSettingsBlock = 0x480; // the 68-byte settings block
constexpr UINT kSettingsBlockSize = 68;

// Words of the settings block (copy-0 addresses).
constexpr UINT kReportRate = 0x480;
constexpr UINT kLiftOff = 0x484;
constexpr UINT kCpiStages = 0x488; // 7 stages of 16 bits, then the two bytes below
constexpr UINT kCpiTableSize = 16;
constexpr UINT kStageCountWord = 0x494; // byte 2 = index of the last active stage (0x496)
constexpr UINT kLightWord = 0x498;      // current stage, light mode, breathing speed, brightness
constexpr UINT kFunctionWord = 0x49C;   // screen brightness, rapid fire, list-macro count, -
constexpr UINT kPictureSource = 0x4A0;  // 7 built-in picture, 8 uploaded picture
constexpr UINT kScreenBytes = 0x4A4;    // 8 bytes
constexpr UINT kScreenWord = 0x4AC;     // byte 1 behaviour, byte 2 screen-off flag
constexpr UINT kScreenWord1 = 0x4B0;
constexpr UINT kScreenWord2 = 0x4B4;
constexpr UINT kLedColors = 0x4B8; // 3 COLORREF
constexpr UINT kLedColorCount = 3;

constexpr UINT kMacroSlotSize = 0x1000;
constexpr int kButtonMacroSlots = 11; // slot i at (i + 1) x 0x1000
constexpr int kListMacroBase = 16;    // list slot k at (k + 16) x 0x1000
constexpr int kPictureBase = 34;      // picture n at (n + 34) x 0x1000
constexpr UINT kPictureSize = 384;    // 64 x 48 pixels, 1 bit each

// Addresses below this one are settings: they are read and written in whole
// 4-byte words only.
constexpr UINT kWordAlignedBelow = 0x1000;

constexpr UINT inCopy(UINT copy0Address, int copy)
{
    return copy0Address + UINT(copy) * kCopyStride;
}
constexpr UINT buttonMacroSlot(int i)
{
    return UINT(i + 1) * kMacroSlotSize;
}
constexpr UINT listMacroSlot(int k)
{
    return UINT(k + kListMacroBase) * kMacroSlotSize;
}
constexpr UINT picture(int n)
{
    return UINT(n + kPictureBase) * kMacroSlotSize;
}
} // namespace Kx860Memory
