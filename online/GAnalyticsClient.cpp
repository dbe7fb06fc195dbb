/*
 * Adapts the AnalyticsClient interface to a GAnalytics object by passing each call on with its
 * arguments unchanged. The module's entry function and processClient() both return the same
 * wrapper.
 */
#include "GAnalyticsClient.h"

#include "GAnalytics.h"

// The pointer is borrowed: this class does not delete it, so the object must outlive the calls
// made through the wrapper.
GAnalyticsClient::GAnalyticsClient(GAnalytics* analytics) : m_analytics(analytics) {}

void GAnalyticsClient::setTrackingID(const QString& trackingId)
{
    m_analytics->setTrackingID(trackingId);
}

void GAnalyticsClient::setSendInterval(int milliseconds)
{
    m_analytics->setSendInterval(milliseconds);
}

void GAnalyticsClient::sendEvent(const QString& category, const QString& action,
                                 const QString& label, const QVariant& value,
                                 const QVariantMap& customValues)
{
    m_analytics->sendEvent(category, action, label, value, customValues);
}

void GAnalyticsClient::sendPageView(const QString& pageName, const QVariantMap& customValues)
{
    m_analytics->sendPageView(pageName, customValues);
}

AnalyticsClient* GAnalyticsClient::processClient()
{
    // The wrapper lives as long as the process; the analytics object it
    // forwards to ends with the application (GAnalytics::instance()).
    static GAnalyticsClient* const client = new GAnalyticsClient(GAnalytics::instance());
    return client;
}

// Has C linkage, so the symbol keeps this plain name for lookup.
AnalyticsClient* qzr07AnalyticsClient()
{
    return GAnalyticsClient::processClient();
}
