#pragma once
#include <QDateTime>
#include <QObject>
#include <QOperatingSystemVersion>
#include <QQmlParserStatus>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <functional>

class GAnalyticsPrivate;

// The usage analytics client: every event, page view or exception becomes one
// Measurement Protocol hit, queued and posted one at a time to the collection
// endpoint by a timer, so that no user action waits on the network. A hit
// that has waited longer than the maximum age (ten minutes) is dropped
// unsent.
//
// The endpoint comes from ServiceAddresses and must be an allowed address
// (https, or a loopback host); without it, or without a tracking id, the
// client sends nothing and keeps no hits.
//
// The program uses one instance (instance()), created on first use and
// destroyed when the application ends; tests make their own.
class GAnalytics : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(LogLevel logLevel READ logLevel WRITE setLogLevel NOTIFY logLevelChanged)
    Q_PROPERTY(
        QString viewportSize READ viewportSize WRITE setViewportSize NOTIFY viewportSizeChanged)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    Q_PROPERTY(QString trackingID READ trackingID WRITE setTrackingID NOTIFY trackingIDChanged)
    Q_PROPERTY(int sendInterval READ sendInterval WRITE setSendInterval NOTIFY sendIntervalChanged)
    Q_PROPERTY(QString userID READ userID)
public:
    enum LogLevel
    {
        Debug = 0,
        Info = 1,
        Error = 2,
        None = 3
    };
    Q_ENUM(LogLevel)

    explicit GAnalytics(QObject* parent = nullptr);
    ~GAnalytics() override;

    static GAnalytics* instance();

    LogLevel logLevel() const;
    void setLogLevel(LogLevel level);
    QString viewportSize() const;
    void setViewportSize(const QString& viewportSize);
    QString language() const;
    void setLanguage(const QString& language);
    QString trackingID() const;
    void setTrackingID(const QString& trackingId);
    int sendInterval() const;
    void setSendInterval(int milliseconds);
    QString userID() const;
    QString clientID() const;

    // The collection endpoint, read from the settings at construction.
    QUrl endpoint() const;
    void setEndpoint(const QUrl& endpoint);
    // An allowed endpoint and a tracking id.
    bool isSendingEnabled() const;

    // How long a hit may wait before it is dropped (default 600000 ms).
    qint64 maximumAge() const;
    void setMaximumAge(qint64 milliseconds);
    // The clock hits are stamped and aged by (tests); empty restores the real one.
    void setClock(std::function<QDateTime()> clock);

    int queuedHitCount() const;
    // Whether the send timer runs: only while hits wait or a reply is due.
    bool isSendTimerRunning() const;
    QString userAgent() const;
    // The system part of the user agent for a system version.
    static QString systemText(const QOperatingSystemVersion& version);

    void classBegin() override;
    void componentComplete() override {}

public slots:
    void sendEvent(const QString& category, const QString& action, const QString& label = {},
                   const QVariant& value = {}, const QVariantMap& customValues = {});
    void sendPageView(const QString& pageName, const QVariantMap& customValues = {});
    void sendException(const QString& exceptionDescription, bool exceptionFatal = true,
                       const QVariantMap& customValues = {});
    void startSession();
    void endSession();

signals:
    void logLevelChanged();
    void viewportSizeChanged();
    void languageChanged();
    void trackingIDChanged();
    void sendIntervalChanged();

private:
    GAnalyticsPrivate* d;
};
