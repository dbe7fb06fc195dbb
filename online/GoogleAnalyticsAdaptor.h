#pragma once
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class GAnalytics;

// What the program calls to report usage: forwards events and page views to
// the analytics client with the tracking id it was given.
class GoogleAnalyticsAdaptor : public QObject
{
    Q_OBJECT
public:
    // Uses the program's analytics client (GAnalytics::instance()).
    explicit GoogleAnalyticsAdaptor(const QString& trackingId, QObject* parent = nullptr);
    // Uses the given client (tests).
    GoogleAnalyticsAdaptor(GAnalytics* client, const QString& trackingId,
                           QObject* parent = nullptr);

    // The view title is not sent.
    void sendEvent(const QString& viewTitle, const QString& category, const QString& action,
                   const QString& label, const QVariant& value = {},
                   const QVariantMap& customValues = {});
    // The screen name is not sent.
    void sendScreenView(const QString& viewTitle, const QString& screenName,
                        const QVariantMap& customValues = {});
    void setSendInterval(int milliseconds);

    GAnalytics* client() const { return m_client; }

private:
    GAnalytics* m_client;
};
