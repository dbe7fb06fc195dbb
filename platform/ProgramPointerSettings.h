#pragma once
// Pointer speed and wheel lines kept by the program itself, in
// system/PointerSettings.ini of the application directory, so that the page
// shows the user's last choice again at the next start.
#include "SystemPointerSettings.h"

#include <QString>

class ProgramPointerSettings : public SystemPointerSettings
{
public:
    ProgramPointerSettings();

    int pointerSpeed() const override;
    void setPointerSpeed(int speed) override;
    int wheelScrollLines() const override;
    void setWheelScrollLines(int lines) override;

    static QString filePath();

private:
    int readValue(const char* key, int fallback) const;
    void writeValue(const char* key, int value);
};
