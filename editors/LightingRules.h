#pragma once
// What the lighting page shows and sends, as data and free functions that a
// test reads without widgets: the palette, the light modes, the per-model
// zone and breathing-speed rules and the colour value the mouse takes.
#include "LightLimits.h"
#include "WinTypes.h"

#include <QString>

#include <array>

// The text number of each mode's name, mode 0 first.
constexpr std::array<int, 6> kLightModeTexts = {156, 153, 154, 155, 152, 341};

struct PaletteColour
{
    int red;
    int green;
    int blue;
};

// The palette buttons colorButton1 .. colorButton25: button N sends colour N.
constexpr int kPaletteSize = 25;
const std::array<PaletteColour, kPaletteSize>& lightPalette();
// Colour of palette button n (1..25).
PaletteColour paletteColour(int n);
// The swatch picture of palette button n: exactly that colour.
QString paletteSwatchPath(int n);
// Where button n (1..25) sits in its grid: seven columns, row by row.
int paletteColumnX(int n);
int paletteRowY(int n);

// Red in bits 0-7, green 8-15, blue 16-23, each channel taken modulo 256.
COLORREF colorRefOf(int red, int green, int blue);

// The zone buttons' captions of a model (wheel zone first); they replace the
// translated ones once a model is known.
struct ZoneCaptions
{
    QString wheel;
    QString logo;
};
ZoneCaptions zoneCaptionsFor(int mouseType);
