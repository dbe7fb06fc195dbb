#pragma once
// The firmware update of a KX860-family mouse on the device thread: counts
// the requests (more than kMaxUpdateAttempts since the program started are
// refused), picks the device ids of the model key and runs one transfer
// (FwUpdate) at a time. The controller asks for the checks and warnings
// around it and relays progress and result.
//
// What another thread may ask while the device thread is busy is kept in a
// FirmwareUpdateState that the window may hold past the runner.
#include "FirmwareUpdateState.h"

#include <QObject>
#include <QString>
#include <memory>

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

    // The update's state (see FirmwareUpdateState), which outlives the
    // runner as long as someone holds it.
    const std::shared_ptr<FirmwareUpdateState>& state() const { return m_state; }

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
    const std::shared_ptr<FirmwareUpdateState> m_state = std::make_shared<FirmwareUpdateState>();
};
