#pragma once
#include "AnalyticsClient.h"

class GAnalytics;

// The analytics client behind the program's interface: forwards to a
// GAnalytics, the process's one (instance()) unless given another.
class GAnalyticsClient : public AnalyticsClient
{
public:
    explicit GAnalyticsClient(GAnalytics* analytics);

    void setTrackingID(const QString& trackingId) override;
    void setSendInterval(int milliseconds) override;
    void sendEvent(const QString& category, const QString& action, const QString& label,
                   const QVariant& value, const QVariantMap& customValues) override;
    void sendPageView(const QString& pageName, const QVariantMap& customValues) override;

    // The process's client over GAnalytics::instance(), made on first use:
    // the module's entry (AnalyticsClientSource::kEntryName), and what a
    // program that links the client instead hands to the source.
    static AnalyticsClient* processClient();

private:
    GAnalytics* m_analytics;
};

extern "C" {
// The analytics module's entry (AnalyticsClientEntry).
__attribute__((visibility("default"))) AnalyticsClient* qzr07AnalyticsClient();
}
