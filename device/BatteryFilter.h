#pragma once
// Smooths the battery level of a wireless mouse before it is shown. After a
// restart three steady raw readings (each within 1 of the one before) are
// needed before a level is shown; afterwards a new level is shown only after
// five readings that each differ from the shown level by more than 2 with no
// reading equal to it in between, and then it is the second smallest of the
// five.
#include <QList>

class BatteryFilter
{
public:
    static constexpr int kNoReading = 103;
    static constexpr int kSamplesForChange = 5;

    // Full restart (a new profile read): needs three steady readings again,
    // from an empty history.
    void restart();
    // Needs three steady readings again, keeping the raw readings it has
    // (after a failed read or a read/write warning).
    void requireSteadyReadings();

    // Feeds one raw reading; true with *shown set when a level is to be shown.
    bool addReading(int value, int* shown);

    bool isWaitingForSteadyReadings() const { return m_firstReading; }
    int shownValue() const { return m_shown; }

private:
    bool addStartReading(int value, int* shown);
    bool addRunningReading(int value, int* shown);
    int secondSmallestSample() const;

    bool m_firstReading = true;
    int m_oldest = 0;
    int m_middle = 0;
    int m_newest = 0;
    int m_sampleCount = 0;
    int m_shown = 0;
    QList<int> m_samples;
};
