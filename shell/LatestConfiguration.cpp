#include "LatestConfiguration.h"

LatestConfiguration::LatestConfiguration(QObject* deviceSide, std::function<void(int)> load,
                                         QObject* parent)
    : QObject(parent), m_load(std::move(load))
{
    // Made before the device thread can run it; only the atomic choice is
    // shared between the threads.
    connect(
        this, &LatestConfiguration::sig_Chosen, deviceSide, [this] { loadNewest(); },
        Qt::QueuedConnection);
}

void LatestConfiguration::choose(int configuration)
{
    // A request already on its way takes the newest choice when it runs.
    if (m_waiting.exchange(configuration) == 0)
        emit sig_Chosen(QPrivateSignal());
}

void LatestConfiguration::loadNewest()
{
    const int configuration = m_waiting.exchange(0);
    if (configuration != 0)
        m_load(configuration);
}
