#pragma once
// The desktop's pointer speed and wheel scroll lines, as the main settings
// page shows them and the main window sets them.
//
// Pointer speed runs 1 (slowest) to 20 (fastest), 10 the desktop's normal
// speed. Wheel lines run 1 to 30 per notch, or kWheelOneScreen for one screen
// per notch.
#include <memory>

// What of the page's pointer settings reaches the desktop the program runs
// on. A setting that does not is still kept by the program (and shown again
// at the next start), but changes nothing on the desktop.
struct PointerCapabilities
{
    bool speed = false;
    bool wheelLines = false;
    // One screen per notch (only where wheelLines holds).
    bool wheelOneScreen = false;
};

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

    virtual PointerCapabilities capabilities() const = 0;
    virtual int pointerSpeed() const = 0;
    // Returns whether the change reached the desktop.
    virtual bool setPointerSpeed(int speed) = 0;
    virtual int wheelScrollLines() const = 0;
    // Returns whether the change reached the desktop.
    virtual bool setWheelScrollLines(int lines) = 0;

    // A speed in range (values outside are clamped).
    static int boundedSpeed(int speed);
    // Wheel lines in range: kWheelOneScreen stays, anything else is clamped.
    static int boundedWheelLines(int lines);
};

// The settings of the desktop the program runs on, its paths chosen once from
// the session (XDG_CURRENT_DESKTOP, the session type) and what answers:
//  - GNOME (any session): the speed in GNOME's settings; GNOME has no wheel
//    lines setting;
//  - KDE Plasma on Wayland: the speed of each pointer device through KWin on
//    the session bus, kept in the desktop's input settings file;
//  - KDE Plasma (any session): the wheel lines in the KDE globals file;
//  - otherwise, on an X server whose pointer devices carry libinput's
//    "Accel Speed" property: that property.
// What reaches no desktop is kept by the program only. The choice is written
// to the debug log. It may talk to the session bus, so it runs off the
// window's thread (see SystemPointerSettingsLoader).
std::unique_ptr<SystemPointerSettings> createSystemPointerSettings();
