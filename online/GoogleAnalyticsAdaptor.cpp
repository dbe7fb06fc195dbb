#include "GoogleAnalyticsAdaptor.h"

#include "GAnalytics.h"

GoogleAnalyticsAdaptor::GoogleAnalyticsAdaptor(const QString& trackingId, QObject* parent)
    : GoogleAnalyticsAdaptor(GAnalytics::instance(), trackingId, parent)
{
}

GoogleAnalyticsAdaptor::GoogleAnalyticsAdaptor(GAnalytics* client, const QString& trackingId,
                                               QObject* parent)
    : QObject(parent), m_client(client)
{
    m_client->setTrackingID(trackingId);
}

void GoogleAnalyticsAdaptor::sendEvent(const QString&, const QString& category,
                                       const QString& action, const QString& label,
                                       const QVariant& value, const QVariantMap& customValues)
{
    m_client->sendEvent(category, action, label, value, customValues);
}

void GoogleAnalyticsAdaptor::sendScreenView(const QString& viewTitle, const QString&,
                                            const QVariantMap& customValues)
{
    m_client->sendPageView(viewTitle, customValues);
}

void GoogleAnalyticsAdaptor::setSendInterval(int milliseconds)
{
    m_client->setSendInterval(milliseconds);
}
