#pragma once
// The colour disc of the lighting page's colour wheel, as a formula. The
// build renders the disc picture from it (tools/svgrender), and the wheel
// reports the colour of that picture under the pointer, so the colour the
// user picks at a point is the colour this formula gives for it.
//
// A disc fills a square picture of side 2 r: the pixel (x, y) belongs to it
// when (x - r)^2 + (y - r)^2 <= r^2, the rim included. Its hue is the angle
// from the top, clockwise (red at the top, yellow to the right, then green,
// cyan at the bottom, blue, magenta); its saturation grows from white at the
// centre to the full colour at the rim; value is always full.
#include <QColor>
#include <QImage>
#include <QSize>

#include <optional>

namespace ColorDisc {

// The wheel's disc: 138 x 138, centre (69, 69), radius 69.
constexpr int kRadius = 69;
constexpr int kDiameter = 2 * kRadius;

bool contains(int x, int y, int radius = kRadius);
// The colour of pixel (x, y) of the disc of that radius; none outside it.
std::optional<QColor> colorAt(int x, int y, int radius = kRadius);
// The disc picture: the colour of each pixel inside, transparent outside.
// The radius is half the smaller side.
QImage image(const QSize& size);

} // namespace ColorDisc
