/*
 * Tests, colours and renders one shared disc: image asks colorAt for each pixel, and colorAt asks
 * contains first, so a pixel the test refuses stays transparent.
 */
#include "ColorDisc.h"

#include <QtMath>

#include <cmath>

namespace ColorDisc {

bool contains(int x, int y, int radius)
{
    const int dx = x - radius;
    const int dy = y - radius;
    return dx * dx + dy * dy <= radius * radius;
}

std::optional<QColor> colorAt(int x, int y, int radius)
{
    if (radius <= 0 || !contains(x, y, radius))
        return std::nullopt;
    const double dx = x - radius;
    const double dy = y - radius;
    // Clockwise from the top: the screen's y axis points down.
    double degrees = qRadiansToDegrees(std::atan2(dx, -dy));
    if (degrees < 0)
        degrees += 360.0;
    // An angle of 359.6 rounds to 360, which the remainder turns into 0 so the hue stays in
    // 0..359.
    const int hue = int(std::lround(degrees)) % 360;
    const double saturation = qMin(1.0, std::sqrt(dx * dx + dy * dy) / radius);
    return QColor::fromHsv(hue, int(std::lround(saturation * 255)), 255).toRgb();
}

QImage image(const QSize& size)
{
    QImage disc(size, QImage::Format_ARGB32);
    // A new QImage is uninitialised and the loop skips pixels outside the disc, so the fill must
    // come first.
    disc.fill(Qt::transparent);
    const int radius = qMin(size.width(), size.height()) / 2;
    for (int y = 0; y < size.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(disc.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            if (const std::optional<QColor> colour = colorAt(x, y, radius))
                line[x] = colour->rgb();
        }
    }
    return disc;
}

} // namespace ColorDisc
