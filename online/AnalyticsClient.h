#pragma once
#include <QString>
#include <QVariant>
#include <QVariantMap>

// What the program's usage reports ask of the analytics client. The program
// reaches its one client (GAnalytics::instance()) only through this
// interface, from a module it loads when the window is built
// (AnalyticsClientSource), so that the client's library and the Qt Qml
// library its class is built on are not loaded before the mouse opens.
class AnalyticsClient
{
public:
    virtual ~AnalyticsClient();

    virtual void setTrackingID(const QString& trackingId) = 0;
    virtual void setSendInterval(int milliseconds) = 0;
    virtual void sendEvent(const QString& category, const QString& action, const QString& label,
                           const QVariant& value, const QVariantMap& customValues) = 0;
    virtual void sendPageView(const QString& pageName, const QVariantMap& customValues) = 0;
};

// The function the module exports under AnalyticsClientSource::kEntryName:
// the process's client, made on its first call.
using AnalyticsClientEntry = AnalyticsClient* (*)();
