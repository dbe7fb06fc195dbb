#pragma once
// The GNOME desktop's pointer speed: its setting
// org.gnome.desktop.peripherals.mouse "speed" (-1 slowest .. 1 fastest), on
// the scale of PointerAccelScale, read and written through GIO's GSettings,
// which the desktop (Wayland or X11) applies to every mouse. GNOME has no
// setting of the wheel's lines.
#include "DesktopPointerPaths.h"

#include <QString>

#include <memory>

struct _GSettings;

class GnomePointerSpeed : public DesktopPointerSpeed
{
public:
    static constexpr const char* kSchemaId = "org.gnome.desktop.peripherals.mouse";
    static constexpr const char* kSpeedKey = "speed";

    // Null when the schema (or its double "speed" key) is not installed, the
    // key is locked, or GSettings stores nothing that outlives the program
    // (its memory backend). schemaFolder names a folder of compiled schemas
    // to look in instead of the system's (GSETTINGS_SCHEMA_DIR and the data
    // folders).
    static std::unique_ptr<GnomePointerSpeed> open(const QString& schemaFolder = QString());
    ~GnomePointerSpeed() override;
    GnomePointerSpeed(const GnomePointerSpeed&) = delete;
    GnomePointerSpeed& operator=(const GnomePointerSpeed&) = delete;

    const char* pathName() const override { return "GNOME settings (GSettings)"; }
    std::optional<int> pointerSpeed() const override;
    bool setPointerSpeed(int speed) override;

private:
    explicit GnomePointerSpeed(_GSettings* settings);

    _GSettings* m_settings;
};
