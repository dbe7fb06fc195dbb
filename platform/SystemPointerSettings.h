#pragma once
// The desktop's pointer speed and wheel scroll lines, as the main settings
// page shows them and the main window sets them.
//
// Pointer speed runs 1 (slowest) to 20 (fastest), 10 the desktop's normal
// speed. Wheel lines run 1 to 30 per notch, or kWheelOneScreen for one screen
// per notch.
#include <memory>

class SystemPointerSettings
{
public:
    static constexpr int kMinSpeed = 1;
    static constexpr int kMaxSpeed = 20;
    static constexpr int kDefaultSpeed = 10;
    static constexpr int kMinWheelLines = 1;
    static constexpr int kMaxWheelLines = 30;
    static constexpr int kDefaultWheelLines = 3;
    static constexpr int kWheelOneScreen = -1;

    virtual ~SystemPointerSettings() = default;

    virtual int pointerSpeed() const = 0;
    virtual void setPointerSpeed(int speed) = 0;
    virtual int wheelScrollLines() const = 0;
    virtual void setWheelScrollLines(int lines) = 0;

    // A speed in range (values outside are clamped).
    static int boundedSpeed(int speed);
    // Wheel lines in range: kWheelOneScreen stays, anything else is clamped.
    static int boundedWheelLines(int lines);
};

// The settings of this desktop: on an X server whose pointer devices carry
// the libinput "Accel Speed" property the speed is that property's; otherwise
// the program keeps the speed itself. The wheel lines are always kept by the
// program (no desktop-wide setting exists to write them to).
std::unique_ptr<SystemPointerSettings> createSystemPointerSettings();
