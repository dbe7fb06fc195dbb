#include "HidChangeWatch.h"

#include <QSocketNotifier>

HidChangeWatch::HidChangeWatch(QObject* parent)
    : QObject(parent), m_mode(HidSystem::mode()), m_sources(HidSystem::watchChanges())
{
    for (const auto& source : m_sources) {
        auto* notifier = new QSocketNotifier(source->descriptor(), QSocketNotifier::Read, this);
        connect(notifier, &QSocketNotifier::activated, this, &HidChangeWatch::take);
        m_notifiers.push_back(notifier);
    }
}

HidChangeWatch::~HidChangeWatch()
{
    // The notifiers go before the descriptors they watch are closed.
    for (QSocketNotifier* notifier : m_notifiers)
        delete notifier;
}

bool HidChangeWatch::watching() const
{
    if (m_sources.empty() || HidSystem::mode() != m_mode)
        return false;
    for (const auto& source : m_sources) {
        if (!source->watching())
            return false;
    }
    return true;
}

void HidChangeWatch::take()
{
    // Every readable source is read now: the notifiers are level-triggered,
    // and one left unread would wake the thread again at once.
    bool changedNow = false;
    for (const auto& source : m_sources) {
        if (source->takeChanges())
            changedNow = true;
    }
    if (changedNow)
        emit changed();
}
