#pragma once
// A recording of the macro page as data: the keys and mouse buttons pressed
// and released, each with the gap since the event before it, within the byte
// limit of a macro.
//
// Every event comes out as the rows the page shows: a delay row with the gap
// (none before the first press), then the event's row. The running length is
// the byte length of the rows recorded so far (MacroRows::macroLength of
// their nodes). The recording keeps room for a release of every key still
// held: an event that would leave no room for them ends the recording
// instead, and every way of ending it releases the held keys, so a recorded
// macro never leaves a key down on the mouse.
//
// Releases of keys that were not pressed during the recording (held before
// it started) are not recorded, so a recording always starts with a press.
#include "MacroNode.h"

#include <QList>

class MacroEventClock;

class MacroRecorder
{
public:
    struct Step
    {
        QList<MacroNode> rows;     // what to append to the event list
        bool limitReached = false; // the recording ended at the byte limit
    };

    // The clock must outlive the recorder.
    explicit MacroRecorder(MacroEventClock& clock) : m_clock(clock) {}

    void start();
    bool isRunning() const { return m_running; }
    int length() const { return m_length; }
    QList<int> heldCodes() const { return m_held; }

    // A key (virtual-key code) or mouse button (1, 2, 4) pressed or released;
    // nothing while no recording runs.
    Step press(int code);
    Step release(int code);
    // Ends the recording: the releases of the keys still held, without delays.
    QList<MacroNode> stop();

private:
    Step record(int code, int state);
    bool fits(int length, int heldAfter) const;

    MacroEventClock& m_clock;
    bool m_running = false;
    bool m_firstEvent = true;
    int m_length = 0;
    QList<int> m_held; // in the order they went down
};
