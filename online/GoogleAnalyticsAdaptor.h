#pragma once
#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class AnalyticsClient;

// What the program calls to report usage: forwards events and page views to
// the analytics client with the tracking id it was given. Without a client
// (the program found none, see AnalyticsClientSource) nothing is sent.
class GoogleAnalyticsAdaptor : public QObject
{
    Q_OBJECT
public:
    // Uses the program's analytics client (AnalyticsClientSource::client()).
    explicit GoogleAnalyticsAdaptor(const QString& trackingId, QObject* parent = nullptr);
    // Uses the given client (tests); it may be null.
    GoogleAnalyticsAdaptor(AnalyticsClient* client, const QString& trackingId,
                           QObject* parent = nullptr);

    // The view title is not sent.
    void sendEvent(const QString& viewTitle, const QString& category, const QString& action,
                   const QString& label, const QVariant& value = {},
                   const QVariantMap& customValues = {});
    // The screen name is not sent.
    void sendScreenView(const QString& viewTitle, const QString& screenName,
                        const QVariantMap& customValues = {});
    void setSendInterval(int milliseconds);

    AnalyticsClient* client() const { return m_client; }

private:
    AnalyticsClient* m_client;
};
