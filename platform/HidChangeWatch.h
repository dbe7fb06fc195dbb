#pragma once
// Tells, on the thread it lives on, that the HID devices may have changed:
// the change sources of the mode's backends (HidSystem::watchChanges), each
// behind a socket notifier, so that the thread sleeps until one is readable.
// Made on the thread that is to hear it.
#include "HidChangeSource.h"
#include "HidSystem.h"

#include <QObject>
#include <memory>
#include <vector>

class QSocketNotifier;

class HidChangeWatch : public QObject
{
    Q_OBJECT
public:
    explicit HidChangeWatch(QObject* parent = nullptr);
    ~HidChangeWatch() override;

    // Whether every backend the mode lists is watched: a change of the
    // devices is then told, and they need no polling. False also once the
    // mode changed since the watch was made, or a source stopped watching.
    bool watching() const;

signals:
    // Something came or went; the listing may differ (told once for each
    // wake of the thread, however much came).
    void changed();

private:
    void take();

    const HidBackendMode m_mode;
    std::vector<std::unique_ptr<HidChangeSource>> m_sources;
    std::vector<QSocketNotifier*> m_notifiers;
};
