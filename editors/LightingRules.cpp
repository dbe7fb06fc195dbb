/*
 * Answers the lighting page's questions from constant tables and keeps no state. A palette button
 * number, counted from 1, leads to a colour, a picture path and a grid position, while a model
 * number leads to two captions. Table lookups go through at(), so an index outside a table throws
 * std::out_of_range.
 */
#include "LightingRules.h"

namespace {
const std::array<PaletteColour, kPaletteSize> kPalette = {{
    {255, 69, 110}, {255, 94, 67},   {255, 150, 67}, {206, 255, 66},  {154, 255, 67},
    {67, 255, 66},  {75, 159, 96},   {68, 210, 188}, {69, 198, 233},  {67, 149, 255},
    {69, 119, 255}, {66, 103, 255},  {102, 65, 255}, {127, 74, 223},  {149, 74, 221},
    {216, 74, 221}, {186, 255, 108}, {63, 177, 87},  {255, 116, 118}, {186, 105, 80},
    {216, 71, 64},  {75, 116, 166},  {63, 177, 87},  {101, 100, 181}, {135, 101, 239},
}};

constexpr int kPaletteColumns = 7;
constexpr std::array<int, kPaletteColumns> kColumnX = {10, 46, 82, 118, 154, 190, 226};
constexpr std::array<int, 4> kRowY = {10, 46, 87, 123};

// Type 18 names its zones by what they light.
constexpr int kStripModel = 18;
} // namespace

const std::array<PaletteColour, kPaletteSize>& lightPalette()
{
    return kPalette;
}

PaletteColour paletteColour(int n)
{
    return kPalette.at(size_t(n - 1));
}

QString paletteSwatchPath(int n)
{
    // Button 1's picture carries no number: 1 gives color_btn.png, 2 gives color_btn2.png.
    const QString number = n == 1 ? QString() : QString::number(n);
    return QStringLiteral(":/picture/color/picture/color/color_btn%1.png").arg(number);
}

int paletteColumnX(int n)
{
    return kColumnX.at(size_t((n - 1) % kPaletteColumns));
}

int paletteRowY(int n)
{
    // Integer division finds the row: button 9 gives 8 / 7 = 1, so y is 46.
    return kRowY.at(size_t((n - 1) / kPaletteColumns));
}

COLORREF colorRefOf(int red, int green, int blue)
{
    return COLORREF(red & 0xFF) | COLORREF(green & 0xFF) << 8 | COLORREF(blue & 0xFF) << 16;
}

ZoneCaptions zoneCaptionsFor(int mouseType)
{
    if (mouseType == kStripModel)
        return {QString::fromUtf8("LOGO灯"), QString::fromUtf8("灯带")};
    return {QString::fromUtf8("滚轮灯"), QString::fromUtf8("Logo灯")};
}
