#pragma once
// The firmware update of a KX860-family mouse on the device thread: counts
// the requests (more than kMaxUpdateAttempts since the program started are
// refused), picks the device ids of the model key and runs one transfer
// (FwUpdate) at a time. The controller asks for the checks and warnings
// around it and relays progress and result.
//
// What another thread may ask while the device thread is busy (the window's
// exit, which must not cut an update): whether an update is asked for or
// runs, and by which device-clock moment the step it runs ends at the
// latest.
#include <QObject>
#include <QString>
#include <atomic>

class FwUpdate;

class FirmwareUpdateRunner : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxUpdateAttempts = 35;

    explicit FirmwareUpdateRunner(QObject* parent = nullptr);
    ~FirmwareUpdateRunner() override;

    // Counts one request; false for one over the limit.
    bool countRequest();
    int requests() const { return m_requests; }

    // Sets up the transfer for the model key; the next slotUpdate runs it.
    void prepare(const QString& modelKey);
    // The model key of the last transfer prepared.
    QString modelKey() const { return m_modelKey; }

    // Any thread: an update request is on its way to the device thread (the
    // window tells it as it sends one); taken back by the controller as it
    // handles the request (requestHandled). A close meanwhile waits for it.
    void announceRequest() { m_pending.fetch_add(1); }
    void requestHandled();
    // Any thread: a request is on its way or an update runs.
    bool isBusy() const { return m_pending.load() > 0 || m_running.load(); }
    // Device thread: the update runs between these two.
    void setRunning(bool running);
    // Any thread: the device-clock moment by which the running step ends at
    // the latest; 0 while no transfer runs.
    qint64 stepDeadlineMs() const { return m_stepDeadline.load(); }
    // Device thread: the controller's own step of the update (its result's
    // pauses) ends within ms.
    void expectStepWithin(int ms);

public slots:
    // Runs the prepared transfer inside this call; nothing without one.
    void slotUpdate(QString path);

signals:
    void sigPercent(int percent);
    void sigResult(bool ok);

private:
    int m_requests = 0;
    FwUpdate* m_transfer = nullptr;
    QString m_modelKey;
    std::atomic<int> m_pending{0};
    std::atomic<bool> m_running{false};
    std::atomic<qint64> m_stepDeadline{0};
};
