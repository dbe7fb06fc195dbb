#pragma once
#include <QApplication>

class InstanceGuard;

// The widgets application object that runs as a single instance per user and
// installation, and receives the messages of later starts.
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    SingleApplication(const QString& applicationId, int& argc, char** argv);
    ~SingleApplication() override;

    bool isRunning() const;
    // The primary hears later starts from here on (its socket is set up off
    // the start's way to the mouse; a later start waits for it meanwhile).
    void listenForLaterStarts();
    bool sendMessage(const QString& message, int timeoutMs);

signals:
    void messageReceived(const QString& message);

private:
    InstanceGuard* m_guard;
};
