/*
 * Converts a CPI value to the two code bytes of a stage and back, by arithmetic or by table
 * lookup. scaleOf picks the way from the mouse type, and the caller hands that scale to cpiToCodes
 * or codesToCpi. Both directions read the same constants and rows, so a value the scale can hold
 * comes back unchanged. Nothing is stored between calls.
 */
#include "Kx810CpiCodes.h"

#include <QtGlobal>
#include <cstddef>

namespace {
struct CpiRow
{
    int cpi;
    int code;
};

// Type 2. Code 95 for 4200 lies between its neighbours (92 for 4100, 97 for
// 4300) on the table's slope of about 2.26 codes per 100 CPI.
const CpiRow kTableA[] = {
    {200, 4},    {300, 6},    {400, 9},    {500, 11},   {600, 13},   {700, 15},   {800, 18},
    {900, 20},   {1000, 22},  {1100, 24},  {1200, 27},  {1300, 29},  {1400, 31},  {1500, 33},
    {1600, 36},  {1700, 38},  {1800, 40},  {1900, 43},  {2000, 45},  {2100, 47},  {2200, 49},
    {2300, 52},  {2400, 54},  {2500, 56},  {2600, 58},  {2700, 61},  {2800, 63},  {2900, 65},
    {3000, 67},  {3100, 70},  {3200, 72},  {3300, 74},  {3400, 77},  {3500, 79},  {3600, 81},
    {3700, 83},  {3800, 86},  {3900, 88},  {4000, 90},  {4100, 92},  {4200, 95},  {4300, 97},
    {4400, 99},  {4500, 102}, {4600, 104}, {4700, 106}, {4800, 108}, {4900, 111}, {5000, 113},
    {5100, 115}, {5200, 117}, {5300, 120}, {5400, 122}, {5500, 124}, {5600, 127}, {5700, 129},
    {5800, 131}, {5900, 133}, {6000, 135}, {6100, 138}, {6200, 140},
};

// Types 4, 13 and 18: CPI 200 to 6200 in steps of 100.
const CpiRow kTableB[] = {
    {200, 4},    {300, 6},    {400, 9},    {500, 11},   {600, 14},   {700, 16},   {800, 18},
    {900, 21},   {1000, 23},  {1100, 25},  {1200, 27},  {1300, 29},  {1400, 32},  {1500, 34},
    {1600, 36},  {1700, 39},  {1800, 41},  {1900, 43},  {2000, 46},  {2100, 48},  {2200, 50},
    {2300, 52},  {2400, 55},  {2500, 57},  {2600, 59},  {2700, 62},  {2800, 64},  {2900, 66},
    {3000, 69},  {3100, 72},  {3200, 74},  {3300, 77},  {3400, 78},  {3500, 81},  {3600, 84},
    {3700, 85},  {3800, 88},  {3900, 91},  {4000, 93},  {4100, 95},  {4200, 98},  {4300, 100},
    {4400, 102}, {4500, 105}, {4600, 107}, {4700, 109}, {4800, 112}, {4900, 114}, {5000, 116},
    {5100, 119}, {5200, 121}, {5300, 123}, {5400, 126}, {5500, 128}, {5600, 130}, {5700, 133},
    {5800, 135}, {5900, 137}, {6000, 140}, {6100, 142}, {6200, 145},
};
// Steps of 100 from 200 to 6200 make (6200 - 200) / 100 + 1 = 61 rows, so a dropped or doubled row
// stops the build.
static_assert(sizeof kTableA / sizeof kTableA[0] == 61, "table A has 61 rows");
static_assert(sizeof kTableB / sizeof kTableB[0] == 61, "table B has 61 rows");

constexpr int kFiftyStep = 50;
// One unit of the high byte is a full run of the low one: 256 x 50 = 12800.
constexpr int kHighStep = 12800;

// Takes exact matches only and does not interpolate: 250 lies between two rows and gives 0.
template <std::size_t N> int codeIn(const CpiRow (&table)[N], int cpi)
{
    for (const CpiRow& row : table) {
        if (row.cpi == cpi)
            return row.code;
    }
    return 0;
}

// Codes rise strictly from row to row in both tables, so a code matches one row at most.
template <std::size_t N> int cpiIn(const CpiRow (&table)[N], int code)
{
    for (const CpiRow& row : table) {
        if (row.code == code)
            return row.cpi;
    }
    return 0;
}
} // namespace

Kx810CpiCodes::Scale Kx810CpiCodes::scaleOf(int mouseType)
{
    switch (mouseType) {
    case 2:
        return TableA;
    case 4:
    case 18:
        return TableB;
    default:
        return FiftyStep;
    }
}

int Kx810CpiCodes::tableCode(Scale table, int cpi)
{
    if (cpi == 0)
        return 0;
    // Any scale but TableA is looked up in table B, so callers deal with FiftyStep before they
    // come here.
    return table == TableA ? codeIn(kTableA, cpi) : codeIn(kTableB, cpi);
}

int Kx810CpiCodes::tableCpi(Scale table, int code)
{
    if (code == 0)
        return 0;
    return table == TableA ? cpiIn(kTableA, code) : cpiIn(kTableB, code);
}

void Kx810CpiCodes::cpiToCodes(Scale scale, int cpi, BYTE* low, BYTE* high)
{
    if (scale == FiftyStep) {
        // A negative CPI counts as 0, and a remainder below 50 is dropped. For 16000 the value is
        // 320 steps: low = 320 mod 256 = 64, high = 16000 / 12800 = 1, and codesToCpi gives 12800
        // + 3200 = 16000 again.
        const int value = qMax(0, cpi);
        *low = BYTE((value / kFiftyStep) % 256);
        *high = BYTE(value / kHighStep);
        return;
    }
    *low = BYTE(tableCode(scale, cpi));
    *high = 0;
}

int Kx810CpiCodes::codesToCpi(Scale scale, BYTE low, BYTE high)
{
    if (scale == FiftyStep)
        return high * kHighStep + low * kFiftyStep;
    return tableCpi(scale, low);
}
