#pragma once
#include <QNetworkAccessManager>
#include <QNetworkReply>

// The reply of a request that is never sent because its address is not
// allowed (or not set): it finishes on the next pass of the event loop with
// an error and no body, so that its sender evaluates it like any failed
// reply and answers with its network-error result.
class RefusedReply : public QNetworkReply
{
    Q_OBJECT
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest& request,
                 QObject* parent = nullptr);

    void abort() override {}
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char*, qint64) override { return -1; }

private:
    void finishRefused();
};
