/*
 * Turns jumpy raw battery readings into a level worth showing. addReading sends each value down
 * the start path until neighbouring readings agree, then down the running path, which collects
 * deviating values until enough justify a change. Both paths update m_shown, and *shown is written
 * only when they return true.
 */
#include "BatteryFilter.h"

#include "ProgramLog.h"

#include <QDebug>
#include <cstdlib>

void BatteryFilter::restart()
{
    m_firstReading = true;
    // Enough for levels above 1: this zero stays in the three-reading window for two calls, so the
    // third is the earliest to pass.
    m_newest = 0;
    m_sampleCount = 0;
    m_shown = 0;
    m_samples.clear();
}

void BatteryFilter::requireSteadyReadings()
{
    m_firstReading = true;
}

bool BatteryFilter::addReading(int value, int* shown)
{
    qCDebug(programLog) << "FilterTheQuantityOfElectricCharge value" << value;
    return m_firstReading ? addStartReading(value, shown) : addRunningReading(value, shown);
}

bool BatteryFilter::addStartReading(int value, int* shown)
{
    m_oldest = m_middle;
    m_middle = m_newest;
    m_newest = value;
    if (m_oldest == 0 && m_middle == 0 && m_newest == 0) {
        *shown = kNoReading;
        // The start phase goes on here and m_shown keeps its value.
        return true;
    }
    if (std::abs(m_middle - m_oldest) > 1 || std::abs(m_newest - m_middle) > 1)
        return false;
    m_shown = value;
    m_firstReading = false;
    qCDebug(programLog) << "+++FilterTheQuantityOfElectricCharge getCorrectValue+++" << m_oldest
                        << m_middle << m_newest;
    *shown = value;
    return true;
}

bool BatteryFilter::addRunningReading(int value, int* shown)
{
    if (value == m_shown) {
        m_sampleCount = 0;
        m_samples.clear();
        return false;
    }
    // Neither counts nor resets: with 80 shown, 82 is ignored while 83 is collected.
    if (std::abs(value - m_shown) <= 2)
        return false;
    m_samples << value;
    ++m_sampleCount;
    qCDebug(programLog) << "Now filter times is " << m_sampleCount;
    qCDebug(programLog) << "Now current battery value is" << m_shown;
    if (m_sampleCount < kSamplesForChange)
        return false;
    m_shown = secondSmallestSample();
    m_sampleCount = 0;
    m_samples.clear();
    *shown = m_shown;
    return true;
}

int BatteryFilter::secondSmallestSample() const
{
    // Largest first; equal readings keep their order (bubble sort).
    QList<int> sorted = m_samples;
    for (int pass = 0; pass < sorted.size(); ++pass) {
        for (int i = 0; i + 1 < sorted.size() - pass; ++i) {
            if (sorted[i] < sorted[i + 1])
                sorted.swapItemsAt(i, i + 1);
        }
    }
    // Index 3 needs at least four samples; 77, 77, 76, 75, 70 gives 75.
    return sorted.at(3);
}
