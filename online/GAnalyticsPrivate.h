#pragma once
#include "GAnalytics.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QQueue>
#include <QTimer>
#include <QUrlQuery>
#include <mutex>

class QNetworkAccessManager;

// The worker of GAnalytics: the ids, the hit queue, its send timer and the
// posts. Lives on the thread of its GAnalytics (the GUI thread).
class GAnalyticsPrivate : public QObject
{
    Q_OBJECT
public:
    explicit GAnalyticsPrivate(GAnalytics* parent);
    ~GAnalyticsPrivate() override;

    struct QueuedHit
    {
        QUrlQuery query;
        QDateTime time;
    };

    // Common items of every hit, in their order.
    QUrlQuery standardQuery(const QString& hitType) const;
    void enqueue(const QUrlQuery& query);
    void logMessage(GAnalytics::LogLevel level, const QString& message) const;
    bool sendingEnabled() const;
    QDateTime now() const;
    int queuedHitCount() const;

    // The query as a form body: percent-encoded UTF-8, items joined by "&".
    static QByteArray formBody(const QUrlQuery& query);
    // The ids file: "mouse.ini" in "system" of the user's configuration location.
    static QString idsFilePath();

    GAnalytics* q;
    QNetworkAccessManager* networkManager = nullptr;
    QNetworkRequest request;
    QUrl endpoint;
    QString trackingID;
    QString clientID;
    QString userID;
    QString appName;
    QString appVersion;
    QString language;
    QString screenResolution;
    QString viewportSize;
    QString dataSource = QStringLiteral("web");
    QString userAgent;
    GAnalytics::LogLevel logLevel = GAnalytics::Error;
    qint64 maximumAge = 600000;
    std::function<QDateTime()> clock;
    QTimer timer;

signals:
    void postNextMessage();

public slots:
    void postMessage();

private:
    // Starts the send timer unless it runs (on this object's thread).
    void wakeSendTimer();
    void postMessageFinished(QNetworkReply* reply);
    void postMessageError(QNetworkReply::NetworkError code);
    void removeOldest();
    QString readOrCreateId(const QString& key, const char* logWord);

    mutable std::mutex m_queueLock;
    QQueue<QueuedHit> m_queue;
    // One post at a time: a tick that comes while a post is out waits for it.
    bool m_postInFlight = false;
};
