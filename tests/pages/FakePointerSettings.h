/*
 * Keeps both settings in memory: a setter logs and stores its value, and the matching getter
 * returns the last one stored.
 */
#pragma once
#include "SystemPointerSettings.h"

#include <QList>

// The desktop's pointer settings as a test sets them; every call is recorded.
class FakePointerSettings : public SystemPointerSettings
{
public:
    FakePointerSettings(int speed, int wheelLines) : m_speed(speed), m_wheelLines(wheelLines) {}

    PointerCapabilities capabilities() const override { return can; }
    int pointerSpeed() const override
    {
        ++reads;
        return m_speed;
    }
    // With can.speed false this returns false, yet the speed is still logged and later reads
    // return it.
    bool setPointerSpeed(int speed) override
    {
        speedsSet << speed;
        m_speed = speed;
        return can.speed;
    }
    int wheelScrollLines() const override
    {
        ++reads;
        return m_wheelLines;
    }
    bool setWheelScrollLines(int lines) override
    {
        wheelLinesSet << lines;
        m_wheelLines = lines;
        return can.wheelLines;
    }

    PointerCapabilities can{true, true, true};
    // Mutable so the const getters can count; both share this total, and capabilities() adds
    // nothing.
    mutable int reads = 0;
    QList<int> speedsSet;
    QList<int> wheelLinesSet;

private:
    int m_speed;
    int m_wheelLines;
};
