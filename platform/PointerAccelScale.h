#pragma once
// The one scale between the program's pointer speed (1 slowest .. 20
// fastest, 10 the desktop's normal speed) and libinput's acceleration speed
// (-1 .. 1, 0 normal), which every desktop path holds the speed in: the X
// Input property, GNOME's setting and KWin's devices. Speed v is the
// acceleration (v - 10) / 10, clamped to -1..1; an acceleration reads as the
// nearest speed.
namespace PointerAccelScale {
double accelOfPointerSpeed(int speed);
int pointerSpeedOfAccel(double accel);
} // namespace PointerAccelScale
