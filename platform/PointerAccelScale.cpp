#include "PointerAccelScale.h"

#include <QtGlobal>

#include <cmath>

namespace PointerAccelScale {

double accelOfPointerSpeed(int speed)
{
    return qBound(-1.0, double(speed - 10) / 10.0, 1.0);
}

int pointerSpeedOfAccel(double accel)
{
    // NaN (a damaged value) reads as the normal speed.
    const double bounded = std::isnan(accel) ? 0.0 : qBound(-1.0, accel, 1.0);
    return qBound(1, int(std::lround(bounded * 10.0 + 10.0)), 20);
}

} // namespace PointerAccelScale
