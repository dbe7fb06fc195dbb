/*
 * Passes usage reports on to an analytics client, which gets the tracking id once, at
 * construction. Each call tests the client pointer first, so without a client it does nothing.
 */
#include "GoogleAnalyticsAdaptor.h"

#include "AnalyticsClientSource.h"

GoogleAnalyticsAdaptor::GoogleAnalyticsAdaptor(const QString& trackingId, QObject* parent)
    : GoogleAnalyticsAdaptor(AnalyticsClientSource::client(), trackingId, parent)
{
}

// The client is neither reparented nor deleted here, so it has to outlive this adaptor.
GoogleAnalyticsAdaptor::GoogleAnalyticsAdaptor(AnalyticsClient* client, const QString& trackingId,
                                               QObject* parent)
    : QObject(parent), m_client(client)
{
    if (m_client)
        m_client->setTrackingID(trackingId);
}

void GoogleAnalyticsAdaptor::sendEvent(const QString&, const QString& category,
                                       const QString& action, const QString& label,
                                       const QVariant& value, const QVariantMap& customValues)
{
    if (m_client)
        m_client->sendEvent(category, action, label, value, customValues);
}

// The view title goes out as the page of a page view; the custom values are passed on unchanged.
void GoogleAnalyticsAdaptor::sendScreenView(const QString& viewTitle, const QString&,
                                            const QVariantMap& customValues)
{
    if (m_client)
        m_client->sendPageView(viewTitle, customValues);
}

void GoogleAnalyticsAdaptor::setSendInterval(int milliseconds)
{
    if (m_client)
        m_client->setSendInterval(milliseconds);
}
