/*
 * Answers where the key buttons, picture markers and CPI rows of a page go, from constant tables
 * chosen by mouse type. The type is first turned into a layout family; the family then picks a
 * column of points, and the key number is the index into it. The CPI part bypasses the family: the
 * type gives the section titles and a row layout, and the layout with a level gives a point. The
 * functions keep no state, so the only order is that the family or layout must be obtained before
 * positions are asked for.
 */
#include "MainPageLayouts.h"

#include "MouseModels.h"
#include "OneOf.h"

#include <array>

namespace {
using KeyColumn = std::array<QPoint, kKeyCount>; // keys 4..17
// Marks a key or row without a place. lookUp turns it into an empty optional, but cpiRowPosition
// hands it out as it is, so no real position may be (-1, -1).
const QPoint kNone(-1, -1);

// Key 4 gives 0 and key 17 gives 13. The key must have passed isMouseButton: a smaller one would
// make the difference negative, which wraps to a huge index.
size_t keyIndex(int key)
{
    return size_t(key - FirstMouseButton);
}

// Key button positions. Families D and E share one placement.
const KeyColumn kButtonsA = {{{30, 436},
                              {166, 436},
                              {301, 436},
                              {437, 406},
                              {572, 406},
                              kNone,
                              kNone,
                              {166, 406},
                              {301, 406},
                              {437, 436},
                              {572, 436},
                              {30, 406},
                              kNone,
                              kNone}};
// Entries run in key order, not in screen order: the twelfth is key 15 at (142, 406), and the gaps
// at the sixth and seventh are keys 9 and 10. A gap must stay in the list, or every later key
// would take its neighbour's place.
const KeyColumn kButtonsB = {{{142, 436},
                              {255, 436},
                              {367, 436},
                              {591, 406},
                              {30, 436},
                              kNone,
                              kNone,
                              {367, 406},
                              {480, 406},
                              {480, 436},
                              {592, 436},
                              {142, 406},
                              {30, 406},
                              {255, 406}}};
// Keys 9, 10 and 14 have no button here although kMarkersC has points for them, so a marker
// position does not imply a button.
const KeyColumn kButtonsC = {{{197, 436},
                              {362, 436},
                              {530, 436},
                              {30, 406},
                              {197, 406},
                              kNone,
                              kNone,
                              {363, 406},
                              {529, 406},
                              {30, 436},
                              kNone,
                              kNone,
                              kNone,
                              kNone}};
// Sharing this column means that moving a button for one family moves it for the other; their
// markers are separate.
const KeyColumn kButtonsDE = {{{30, 436},
                               {160, 436},
                               {290, 436},
                               {30, 406},
                               {142, 406},
                               {255, 406},
                               {367, 406},
                               {480, 406},
                               {591, 406},
                               {430, 436},
                               {567, 436},
                               kNone,
                               kNone,
                               kNone}};
const KeyColumn kButtonsF = {{{142, 436},
                              {255, 436},
                              {367, 436},
                              {480, 436},
                              {592, 436},
                              {255, 406},
                              {367, 406},
                              {480, 406},
                              {591, 406},
                              {30, 436},
                              kNone,
                              {142, 406},
                              {30, 406},
                              kNone}};

// Marker positions in the mouse picture area.
const KeyColumn kMarkersA = {{{80, 70},
                              {130, 90},
                              {180, 70},
                              {40, 190},
                              {40, 230},
                              kNone,
                              kNone,
                              {130, 60},
                              {130, 120},
                              {50, 70},
                              {50, 120},
                              {35, 142},
                              kNone,
                              kNone}};
const KeyColumn kMarkersB = {{{100, 110},
                              {138, 110},
                              {170, 110},
                              {50, 190},
                              {50, 250},
                              kNone,
                              kNone,
                              {138, 80},
                              {138, 140},
                              {138, 160},
                              {138, 190},
                              {60, 80},
                              {60, 140},
                              {40, 160}}};
// Follows the same key order as the button columns, but in coordinates of the mouse picture.
const KeyColumn kMarkersC = {{{80, 90},
                              {114, 90},
                              {160, 90},
                              {30, 170},
                              {30, 220},
                              {40, 60},
                              {40, 110},
                              {114, 60},
                              {114, 120},
                              {114, 145},
                              {122, 170},
                              kNone,
                              kNone,
                              kNone}};
const KeyColumn kMarkersD = {{{82, 102},
                              {124, 92},
                              {172, 102},
                              {32, 182},
                              {35, 232},
                              {42, 72},
                              {42, 122},
                              {124, 75},
                              {124, 122},
                              {124, 152},
                              {124, 178},
                              kNone,
                              kNone,
                              kNone}};
// Differs from kMarkersD, which is why D and E remain two families: key 9 is at (190, 180) here
// and at (42, 72) there.
const KeyColumn kMarkersE = {{{60, 80},
                              {107, 93},
                              {160, 80},
                              {30, 180},
                              {30, 220},
                              {190, 180},
                              {190, 220},
                              {107, 68},
                              {107, 113},
                              {108, 141},
                              {108, 171},
                              kNone,
                              kNone,
                              kNone}};
// Keys 7 and 8 share one point, and so do keys 15 and 16, so a point does not identify a key.
const KeyColumn kMarkersF = {{{83, 103},
                              {121, 103},
                              {164, 103},
                              {35, 215},
                              {35, 215},
                              {45, 86},
                              {45, 126},
                              {121, 87},
                              {121, 112},
                              {123, 163},
                              kNone,
                              {40, 185},
                              {40, 185},
                              kNone}};

// Returns a pointer to a constant table, so nothing is copied or owned by the caller. None gives
// nullptr, which lookUp accepts. A new family needs a case here and in markerColumn, otherwise it
// has no positions.
const KeyColumn* buttonColumn(PageLayoutFamily family)
{
    switch (family) {
    case PageLayoutFamily::A:
        return &kButtonsA;
    case PageLayoutFamily::B:
        return &kButtonsB;
    case PageLayoutFamily::C:
        return &kButtonsC;
    case PageLayoutFamily::D:
    case PageLayoutFamily::E:
        return &kButtonsDE;
    case PageLayoutFamily::F:
        return &kButtonsF;
    case PageLayoutFamily::None:
        break;
    }
    return nullptr;
}

const KeyColumn* markerColumn(PageLayoutFamily family)
{
    switch (family) {
    case PageLayoutFamily::A:
        return &kMarkersA;
    case PageLayoutFamily::B:
        return &kMarkersB;
    case PageLayoutFamily::C:
        return &kMarkersC;
    case PageLayoutFamily::D:
        return &kMarkersD;
    case PageLayoutFamily::E:
        return &kMarkersE;
    case PageLayoutFamily::F:
        return &kMarkersF;
    case PageLayoutFamily::None:
        break;
    }
    return nullptr;
}

// The checks come before the indexing, which needs both a table and a valid key. With kButtonsA,
// key 11 is index 7 and gives (166, 406), while key 9 is index 5, a gap, and gives nullopt.
std::optional<QPoint> lookUp(const KeyColumn* column, int key)
{
    if (!column || !isMouseButton(key))
        return std::nullopt;
    const QPoint point = (*column)[keyIndex(key)];
    if (point == kNone)
        return std::nullopt;
    return point;
}

// CPI section titles: text numbers by type (the rows' number is the
// model's, cpiRowsShown).
struct CpiSectionRow
{
    // An initializer_list only refers to its elements. That works for the static table below,
    // whose element arrays live as long as it does; a row filled from a temporary list would be
    // left dangling.
    std::initializer_list<int> types;
    std::initializer_list<int> titleTexts;
};
// Each type stands in one row only, so the order of rows does not matter. A type added twice would
// get the titles of the first match.
const CpiSectionRow kCpiSections[] = {
    {{2, 7, 8, 9, 12, 13, 17}, {178, 185}},
    {{5}, {178, 184}},
    {{16}, {178}},
    {{3, 6, 10, 11}, {177, 184}},
    {{4, 18}, {177, 185}},
    {{14, 15}, {177}},
};

// Only counts of 5 and 7 have a position table; any other count from cpiRowsShown gives None.
CpiRowLayout rowLayoutOf(int mouseType)
{
    switch (cpiRowsShown(mouseType)) {
    case 5:
        return CpiRowLayout::FiveRows;
    case 7:
        return CpiRowLayout::SevenRows;
    default:
        return CpiRowLayout::None;
    }
}

// Levels 0 to 2 fill the left column, 40 apart, and levels 3 and 4 the right one. The last two
// entries pad the array to kCpiRowCount, so a level of 5 or 6 reads as no place.
const std::array<QPoint, kCpiRowCount> kFiveRowPositions = {
    {{50, 57}, {50, 97}, {50, 137}, {400, 57}, {400, 97}, kNone, kNone}};
const std::array<QPoint, kCpiRowCount> kSevenRowPositions = {
    {{50, 57}, {50, 97}, {50, 137}, {50, 177}, {387, 57}, {387, 97}, {387, 137}}};
} // namespace

// The lists share no type, so their order is free, but they are tested before isKW640 and would
// win over it. Types of one family may still differ in their CPI titles, as 2 and 5 do, so
// cpiSection must be given the type.
PageLayoutFamily pageLayoutFamily(int mouseType)
{
    if (oneOf(mouseType, {2, 5, 13, 16, 17}))
        return PageLayoutFamily::A;
    if (oneOf(mouseType, {3, 15}))
        return PageLayoutFamily::B;
    if (oneOf(mouseType, {4, 6}))
        return PageLayoutFamily::C;
    if (oneOf(mouseType, {7, 8, 12}))
        return PageLayoutFamily::D;
    if (oneOf(mouseType, {9, 10, 11, 14}))
        return PageLayoutFamily::E;
    if (isKW640(mouseType))
        return PageLayoutFamily::F;
    return PageLayoutFamily::None;
}

// Empty for family None, for a number that is no mouse button and for a key without a button in
// this family. Family E and key 9 read kButtonsDE at index 5 and give (255, 406).
std::optional<QPoint> keyButtonPosition(PageLayoutFamily family, int key)
{
    return lookUp(buttonColumn(family), key);
}

std::optional<QPoint> markerPosition(PageLayoutFamily family, int key)
{
    return lookUp(markerColumn(family), key);
}

// Each list holds exactly the keys that have a point in the family's button column, so a key added
// to one must be added to the other. The order carries meaning: for A to E it follows the buttons
// from left to right, upper row first, so B starts with 16, 15, 17. F has an order of its own.
QVector<int> markerNumbering(PageLayoutFamily family)
{
    switch (family) {
    case PageLayoutFamily::A:
        return {15, 11, 12, 7, 8, 4, 5, 6, 13, 14};
    case PageLayoutFamily::B:
        return {16, 15, 17, 11, 12, 7, 8, 4, 5, 6, 13, 14};
    case PageLayoutFamily::C:
        return {7, 8, 11, 12, 13, 4, 5, 6};
    case PageLayoutFamily::D:
    case PageLayoutFamily::E:
        return {7, 8, 9, 10, 11, 12, 4, 5, 6, 13, 14};
    case PageLayoutFamily::F:
        return {4, 5, 6, 7, 8, 9, 10, 13, 16, 15, 11, 12};
    case PageLayoutFamily::None:
        break;
    }
    return {};
}

// The number goes into the file name unchecked: 3 gives icon_um3.png, so a picture must exist in
// the resources for each number used.
QString markerStyle(int number)
{
    return QStringLiteral("border-image: url(:/picture/picture/icon_um%1.png);").arg(number);
}

// Titles and layout come from two sources, kCpiSections and cpiRowsShown, which must be kept in
// step for a new type. A type in no row gets a default CpiSection, whatever cpiRowsShown says of
// it.
CpiSection cpiSection(int mouseType)
{
    for (const CpiSectionRow& row : kCpiSections) {
        if (oneOf(mouseType, row.types))
            return CpiSection{QVector<int>(row.titleTexts), rowLayoutOf(mouseType)};
    }
    return CpiSection{};
}

// Every layout except FiveRows gives kCpiRowCount, None included.
int visibleCpiRows(CpiRowLayout layout)
{
    return layout == CpiRowLayout::FiveRows ? 5 : kCpiRowCount;
}

// Levels count from 0. FiveRows with level 3 gives (400, 57) and SevenRows with level 3 gives (50,
// 177). A level out of range is stopped before it can index the table, and the caller has to
// recognise (-1, -1) as no place.
QPoint cpiRowPosition(CpiRowLayout layout, int level)
{
    if (level < 0 || level >= kCpiRowCount)
        return kNone;
    switch (layout) {
    case CpiRowLayout::FiveRows:
        return kFiveRowPositions[size_t(level)];
    case CpiRowLayout::SevenRows:
        return kSevenRowPositions[size_t(level)];
    case CpiRowLayout::None:
        break;
    }
    return kNone;
}

// The left column of five rows ends at 137 and that of seven at 177, so the widget sits 30 lower
// for seven. None uses the lower place too.
QPoint leftWidgetPosition(CpiRowLayout layout)
{
    return layout == CpiRowLayout::FiveRows ? QPoint(8, 203) : QPoint(8, 233);
}
