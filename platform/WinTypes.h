#pragma once
// The fixed-width integer names the device code speaks in (BYTE, WORD, DWORD,
// COLORREF, ...). Each is pinned to the width the mouse's reports and the
// stored records give it: DWORD is 32 bits, never `unsigned long`, which is 64
// bits here.
#include <cstdint>

using BYTE = std::uint8_t;
using USHORT = std::uint16_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using COLORREF = std::uint32_t; // 0x00BBGGRR: red in the low byte
using BOOL = int;
using UINT = std::uint32_t;

static_assert(sizeof(BYTE) == 1, "BYTE is one byte");
static_assert(sizeof(USHORT) == 2, "USHORT is two bytes");
static_assert(sizeof(DWORD) == 4, "DWORD is four bytes");
static_assert(sizeof(COLORREF) == 4, "COLORREF is four bytes");

constexpr COLORREF makeColorRef(BYTE r, BYTE g, BYTE b)
{
    return COLORREF(r) | (COLORREF(g) << 8) | (COLORREF(b) << 16);
}
constexpr BYTE colorRefRed(COLORREF c)
{
    return BYTE(c & 0xFF);
}
constexpr BYTE colorRefGreen(COLORREF c)
{
    return BYTE((c >> 8) & 0xFF);
}
constexpr BYTE colorRefBlue(COLORREF c)
{
    return BYTE((c >> 16) & 0xFF);
}
