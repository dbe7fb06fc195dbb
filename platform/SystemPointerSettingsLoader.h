#pragma once
// Makes the desktop's pointer settings off the window's thread: finding the
// desktop's path may wait on the session bus (each call with its deadline),
// which the window's first frame does not wait for. The settings are made
// once; whoever needs them before they are ready waits for them.
#include "SystemPointerSettings.h"

#include <QObject>

#include <functional>
#include <memory>

class QThread;

class SystemPointerSettingsLoader : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<std::unique_ptr<SystemPointerSettings>()>;

    // Starts making the settings at once.
    explicit SystemPointerSettingsLoader(Factory factory = createSystemPointerSettings,
                                         QObject* parent = nullptr);
    ~SystemPointerSettingsLoader() override;

    // The settings, waiting for them if they are still being made.
    SystemPointerSettings& settings();

signals:
    // Once, from the event loop, when the settings are made.
    void ready();

private:
    void finish();

    std::unique_ptr<SystemPointerSettings> m_settings; // written by the thread until it ends
    QThread* m_thread = nullptr;
};
