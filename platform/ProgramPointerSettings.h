#pragma once
// Pointer speed and wheel lines kept by the program itself, in
// system/PointerSettings.ini of the application directory, so that the page
// shows the user's last choice again at the next start. They reach no
// desktop.
#include "SystemPointerSettings.h"

#include <QString>

class ProgramPointerSettings : public SystemPointerSettings
{
public:
    ProgramPointerSettings();

    PointerCapabilities capabilities() const override { return {}; }
    int pointerSpeed() const override;
    bool setPointerSpeed(int speed) override;
    int wheelScrollLines() const override;
    bool setWheelScrollLines(int lines) override;

    static QString filePath();

private:
    int readValue(const char* key, int fallback) const;
    void writeValue(const char* key, int value);
};
