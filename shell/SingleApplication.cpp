/*
 * Passes the application's single-instance questions to a guard object and relays the guard's
 * messages as its own signal.
 */
#include "SingleApplication.h"

#include "AppDir.h"
#include "InstanceGuard.h"

SingleApplication::SingleApplication(const QString& applicationId, int& argc, char** argv)
    : QApplication(argc, argv),
      m_guard(
          new InstanceGuard(applicationId, AppDirPath(), InstanceGuard::Listening::WhenAsked, this))
{
    connect(m_guard, &InstanceGuard::messageReceived, this, &SingleApplication::messageReceived);
}

SingleApplication::~SingleApplication() = default;

// True in a later start, whose guard is not the primary; false in the primary itself.
bool SingleApplication::isRunning() const
{
    return !m_guard->isPrimary();
}

void SingleApplication::listenForLaterStarts()
{
    m_guard->listenForLaterStarts();
}

bool SingleApplication::sendMessage(const QString& message, int timeoutMs)
{
    return m_guard->sendMessage(message, timeoutMs);
}
