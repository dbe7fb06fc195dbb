/*
 * Runs the factory on a worker thread that writes m_settings, and uses the end of that thread as
 * the handover: nothing reads the pointer before wait() has returned.
 */
#include "SystemPointerSettingsLoader.h"

#include <QThread>

SystemPointerSettingsLoader::SystemPointerSettingsLoader(Factory factory, QObject* parent)
    : QObject(parent)
{
    m_thread = QThread::create([this, factory = std::move(factory)] { m_settings = factory(); });
    m_thread->setObjectName(QStringLiteral("pointer settings"));
    // Queued, so finish runs on this object's thread, even if settings() has already waited there.
    connect(m_thread, &QThread::finished, this, &SystemPointerSettingsLoader::finish,
            Qt::QueuedConnection);
    m_thread->start();
}

SystemPointerSettingsLoader::~SystemPointerSettingsLoader()
{
    // The worker writes into this object, so it must end before the members go.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

SystemPointerSettings& SystemPointerSettingsLoader::settings()
{
    if (m_thread)
        m_thread->wait();
    return *m_settings;
}

void SystemPointerSettingsLoader::finish()
{
    if (!m_thread)
        return;
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    emit ready();
}
