/*
 * Maps a mouse type to its traits through literal lists and tables, with no state kept between
 * calls. Family tests look the type up with oneOf; CPI limits come from rowFor and default stages
 * from a similar search, the first row naming the type winning; firmware numbers are indexed by
 * type. A type in no list silently gets a default answer, so adding a model means visiting each
 * list.
 */
#include "MouseModels.h"

#include "OneOf.h"
#include "ProductTable.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {
struct GearRow
{
    // An initializer_list does not own its numbers; they last here because the tables are
    // initialised in place at namespace scope.
    std::initializer_list<int> types;
    // Indexed by stage; the rows of models showing five CPI rows end in two 200s, the fallback
    // value.
    std::array<quint16, 7> cpi;
};

// Default CPI of each stage; types not listed use 200 for every stage.
const GearRow kDefaultGears[] = {
    {{3, 6, 11}, {800, 1000, 1500, 2000, 3000, 8000, 16000}},
    {{4, 18}, {400, 800, 1200, 1600, 2000, 2400, 3000}},
    {{2}, {800, 1200, 1800, 3000, 6200, 200, 200}},
    {{5}, {500, 800, 1600, 2000, 2500, 200, 200}},
    {{12}, {1000, 1500, 2000, 3000, 5000, 200, 200}},
    {{13}, {400, 800, 1200, 2000, 2500, 200, 200}},
    {{14, 15}, {800, 1000, 1500, 2000, 3000, 4000, 5000}},
    {{16}, {1000, 1500, 2000, 3000, 5000, 200, 200}},
};
constexpr quint16 kFallbackGearCpi = 200;

struct OneStepRow
{
    std::initializer_list<int> types;
    int minimum, middle, maximum, step;
};
const OneStepRow kOneStepLimits[] = {
    {{3, 5, 6, 11}, 50, 8000, 16000, 50},
    {{2, 4, 13, 18}, 200, 3000, 6200, 100},
};
const OneStepRow kOneStepFallback = {{}, 200, 2500, 5000, 100};

struct TwoStepRow
{
    std::initializer_list<int> types;
    int minimum, middle, maximum, lowerStep, upperStep, boundary;
};
const TwoStepRow kTwoStepLimits[] = {
    {{14, 16}, 200, 5000, 10000, 100, 200, 5000},
    {{15}, 200, 6200, 12400, 100, 200, 6200},
};
const TwoStepRow kTwoStepFallback = {{}, 250, 2000, 4000, 250, 2000, 2000};

// Firmware number by type, index = type; types beyond the table give 1.
constexpr std::array<int, 19> kDefaultVersions = {1, 1,  8,  10, 4, 3, 4, 5, 5, 5,
                                                  5, 32, 13, 2,  1, 1, 1, 1, 4};

// The first match wins. The result is a reference into the table or to the fallback, so both must
// outlive its use.
template <typename Row, size_t N>
const Row& rowFor(const Row (&rows)[N], int mouseType, const Row& fallback)
{
    for (const Row& row : rows)
        if (oneOf(mouseType, row.types))
            return row;
    return fallback;
}
} // namespace

int cpiRowsShown(int t)
{
    if (oneOf(t, {2, 5, 7, 8, 9, 12, 13, 16, 17}))
        return 5;
    if (oneOf(t, {3, 4, 6, 10, 11, 14, 15, 18}))
        return 7;
    return 0;
}

// Exactly the types of isKX560Series and isKX860Series together, so the three lists have to change
// together.
bool isTalvoMouse(int t)
{
    return oneOf(t, {7, 8, 9, 10, 11, 12, 14});
}
bool isKX410Series(int t)
{
    return oneOf(t, {4, 6, 18});
}
bool isKX560Series(int t)
{
    return oneOf(t, {7, 8, 12});
}
bool isKX860Series(int t)
{
    return oneOf(t, {9, 10, 11, 14});
}
bool isKX860WithScreen(int t)
{
    return oneOf(t, {10, 11});
}
bool hasOledScreen(int t)
{
    return oneOf(t, {3, 10, 11});
}
// The types of isTalvoMouse plus 15 and 16.
bool hasOnlyLogoLight(int t)
{
    return oneOf(t, {7, 8, 9, 10, 11, 12, 14, 15, 16});
}
bool isOneKindStepCpiModel(int t)
{
    return t != 14;
}
bool isKX810(int t)
{
    return t == 3;
}
bool isKW640(int t)
{
    return t == 18;
}

int defaultCpiGear(int mouseType)
{
    // Zero-based: type 12 starts on its third stage, 2000, and type 4 on its fourth, 1600.
    return mouseType == 12 ? 2 : 3;
}

bool skipBatteryFilter(int mouseType, int firmwareVersion)
{
    if (mouseType == 10 || mouseType == 14)
        return true;
    return mouseType == 11 && firmwareVersion >= 30;
}

bool isWirelessPid(quint32 productId)
{
    const ProductRow* row = ProductTable::find(quint16(productId & 0xFFFF));
    // An id without a table row counts as not wireless.
    return row && row->wireless;
}

quint16 defaultGearCpi(int mouseType, int stage)
{
    // Checked before the cast to size_t, which would turn -1 into a huge index.
    if (stage < 0 || stage > 6)
        return kFallbackGearCpi;
    for (const GearRow& row : kDefaultGears)
        if (oneOf(mouseType, row.types))
            return row.cpi[size_t(stage)];
    return kFallbackGearCpi;
}

void getOneKindStepCpiLimits(int mouseType, int& minimum, int& middle, int& maximum, int& step)
{
    // Type 5 gets 50, 8000, 16000 and 50; type 12 is in no row and gets 200, 2500, 5000 and 100.
    const OneStepRow& row = rowFor(kOneStepLimits, mouseType, kOneStepFallback);
    minimum = row.minimum;
    middle = row.middle;
    maximum = row.maximum;
    step = row.step;
}

void getTwoKindStepCpiLimits(int mouseType, int& minimum, int& middle, int& maximum, int& lowerStep,
                             int& upperStep, int& boundary)
{
    const TwoStepRow& row = rowFor(kTwoStepLimits, mouseType, kTwoStepFallback);
    minimum = row.minimum;
    middle = row.middle;
    maximum = row.maximum;
    lowerStep = row.lowerStep;
    upperStep = row.upperStep;
    boundary = row.boundary;
}

int DefaultVersionNumber(int mouseType)
{
    if (mouseType < 0 || mouseType >= int(kDefaultVersions.size()))
        return 1;
    return kDefaultVersions[size_t(mouseType)];
}

bool showsUpdateNotice(int t)
{
    return oneOf(t, {2, 3, 4, 5, 6, 13, 14, 15, 18});
}
