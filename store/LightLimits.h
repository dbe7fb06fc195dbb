#pragma once
// The light modes and the ranges of the lighting values, per model: what the
// lighting page offers and sends, and so what a mouse can hold of them (the
// device layer's read checks take their ranges from here).
#include <QtGlobal>

// Light modes as the mouse takes them (first byte of a zone record).
enum LightMode : int
{
    LightOff = 0,
    LightSteady = 1,
    LightBreathing = 2,
    LightApmBreathing = 3,
    LightCircle = 4,
    LightColorIntrigue = 5, // both zones together, KX410 series only
};
constexpr int kLastLightMode = LightColorIntrigue;

// Whether the page offers the mode to the model: 0..4 to every model,
// colour intrigue to the KX410 series only.
bool isOfferedLightMode(int mouseType, int mode);

// Largest breathing-speed code: 0..4 for the KX860 family (types 7-12 and
// 14), 0..9 for every other model. The main window gives the page the range
// kind through setLightSliderRanges: 1 for the short range, 0 otherwise.
int breathSpeedMaxFor(int mouseType);
int lightSliderRangeKindFor(int mouseType);
constexpr int kBrightnessMax = 9;
// A colour as the page sends it: red, green and blue in the low 24 bits.
constexpr quint32 kHighestColour = 0xFFFFFF;
