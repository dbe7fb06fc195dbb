/*
 * Holds the public face of the analytics client: its settings, its single process-wide instance
 * and the building of hits. The state lives in the private object d, which the getters read and
 * the setters change. Each hit starts as d->standardQuery() with its type, gains the application's
 * name and version, its own fields and the caller's custom values, and goes to d->enqueue(). A
 * session's start and end are ordinary events that carry one extra custom value.
 */
#include "GAnalytics.h"

#include "GAnalyticsPrivate.h"
#include "ServiceAddresses.h"

#include <QCoreApplication>
#include <QQmlEngine>

namespace {
// Null until the first instance() call and again after destroyInstance().
GAnalytics* g_instance = nullptr;

// Runs as a Qt post routine when the application object is destroyed. Clearing the pointer keeps a
// later instance() call from returning the deleted object.
void destroyInstance()
{
    delete g_instance;
    g_instance = nullptr;
}

struct WindowsName
{
    int major;
    int minor;
    const char* name;
};

// The system names a hit's User-Agent may carry. The analytics property
// groups its hits by these names, so every other system (Linux included)
// reports the fixed "unknown" entry.
const WindowsName kWindowsNames[] = {
    {4, 0, "Win NT"},          {5, 0, "Windows NT 5.0"}, {5, 1, "Windows NT 5.1"},
    {5, 2, "Win Server 2003"}, {6, 0, "Windows NT 6.0"}, {6, 1, "Windows NT 6.1"},
    {6, 2, "Windows NT 6.2"},  {6, 3, "Windows NT 6.2"}, {10, 0, "Windows NT 10.0"},
};
} // namespace

GAnalytics::GAnalytics(QObject* parent) : QObject(parent), d(new GAnalyticsPrivate(this))
{
    // StrictMode turns a malformed address into an invalid QUrl, where the default tolerant mode
    // would try to repair it.
    d->endpoint = QUrl(ServiceAddresses::analyticsEndpoint(), QUrl::StrictMode);
}

GAnalytics::~GAnalytics() = default;

GAnalytics* GAnalytics::instance()
{
    if (!g_instance) {
        g_instance = new GAnalytics;
        // Registered together with the creation, so that each object made here has one matching
        // cleanup call.
        qAddPostRoutine(destroyInstance);
    }
    return g_instance;
}

// Major and minor must both match; the build number is not compared. Windows 10.0 gives "Windows;
// Windows NT 10.0", while Linux, or a Windows version that is not in the table, gives "Windows;
// unknown".
QString GAnalytics::systemText(const QOperatingSystemVersion& version)
{
    if (version.type() == QOperatingSystemVersion::Windows)
        for (const WindowsName& entry : kWindowsNames)
            if (entry.major == version.majorVersion() && entry.minor == version.minorVersion())
                return QStringLiteral("Windows; ") + QLatin1String(entry.name);
    return QStringLiteral("Windows; unknown");
}

GAnalytics::LogLevel GAnalytics::logLevel() const
{
    return d->logLevel;
}

void GAnalytics::setLogLevel(LogLevel level)
{
    // An unchanged value emits no signal, which keeps QML properties bound to each other from
    // notifying in a loop. The other setters that emit a signal begin with the same test.
    if (d->logLevel == level)
        return;
    d->logLevel = level;
    emit logLevelChanged();
}

QString GAnalytics::viewportSize() const
{
    return d->viewportSize;
}

void GAnalytics::setViewportSize(const QString& viewportSize)
{
    if (d->viewportSize == viewportSize)
        return;
    d->viewportSize = viewportSize;
    emit viewportSizeChanged();
}

QString GAnalytics::language() const
{
    return d->language;
}

void GAnalytics::setLanguage(const QString& language)
{
    if (d->language == language)
        return;
    d->language = language;
    emit languageChanged();
}

QString GAnalytics::trackingID() const
{
    return d->trackingID;
}

void GAnalytics::setTrackingID(const QString& trackingId)
{
    if (d->trackingID == trackingId)
        return;
    d->trackingID = trackingId;
    emit trackingIDChanged();
}

int GAnalytics::sendInterval() const
{
    return d->timer.interval();
}

void GAnalytics::setSendInterval(int milliseconds)
{
    if (d->timer.interval() == milliseconds)
        return;
    // start() stores the new interval and begins a fresh wait, so time already waited under the
    // old interval is lost. The timer is the only place the interval is kept.
    d->timer.start(milliseconds);
    emit sendIntervalChanged();
}

QString GAnalytics::userID() const
{
    return d->userID;
}

QString GAnalytics::clientID() const
{
    return d->clientID;
}

QUrl GAnalytics::endpoint() const
{
    return d->endpoint;
}

void GAnalytics::setEndpoint(const QUrl& endpoint)
{
    d->endpoint = endpoint;
}

bool GAnalytics::isSendingEnabled() const
{
    return d->sendingEnabled();
}

qint64 GAnalytics::maximumAge() const
{
    return d->maximumAge;
}

void GAnalytics::setMaximumAge(qint64 milliseconds)
{
    d->maximumAge = milliseconds;
}

void GAnalytics::setClock(std::function<QDateTime()> clock)
{
    d->clock = std::move(clock);
}

int GAnalytics::queuedHitCount() const
{
    return d->queuedHitCount();
}

bool GAnalytics::isSendTimerRunning() const
{
    return d->timer.isActive();
}

QString GAnalytics::userAgent() const
{
    return d->userAgent;
}

// For an object that no QML engine created, qmlEngine() returns null and the network manager stays
// as it was.
void GAnalytics::classBegin()
{
    // Created by a QML engine: post through the engine's network access.
    if (QQmlEngine* engine = qmlEngine(this))
        d->networkManager = engine->networkAccessManager();
}

void GAnalytics::sendEvent(const QString& category, const QString& action, const QString& label,
                           const QVariant& value, const QVariantMap& customValues)
{
    QUrlQuery query = d->standardQuery(QStringLiteral("event"));
    query.addQueryItem(QStringLiteral("an"), d->appName);
    query.addQueryItem(QStringLiteral("av"), d->appVersion);
    query.addQueryItem(QStringLiteral("ec"), category);
    query.addQueryItem(QStringLiteral("ea"), action);
    if (!label.isEmpty())
        query.addQueryItem(QStringLiteral("el"), label);
    // Validity decides, not the value: a default QVariant() adds no "ev" item, while QVariant(0)
    // is valid and is sent as ev=0.
    if (value.isValid())
        query.addQueryItem(QStringLiteral("ev"), value.toString());
    // addQueryItem appends and does not replace, so a custom key "ec" would stand as a second item
    // beside the category set above.
    for (auto it = customValues.begin(); it != customValues.end(); ++it)
        query.addQueryItem(it.key(), it.value().toString());
    d->logMessage(Info, QStringLiteral("[Analytics]"));
    // The three-argument arg() fills all the places in one pass, so a category that itself
    // contains "%2" is logged as it is.
    d->logMessage(Info, QStringLiteral("event: %1-%2-%3").arg(category, action, label));
    d->enqueue(query);
}

void GAnalytics::sendPageView(const QString& pageName, const QVariantMap& customValues)
{
    QUrlQuery query = d->standardQuery(QStringLiteral("pageview"));
    query.addQueryItem(QStringLiteral("cd"), pageName);
    query.addQueryItem(QStringLiteral("an"), d->appName);
    query.addQueryItem(QStringLiteral("av"), d->appVersion);
    // An empty page name still sends "cd", but leaves out "dp" and "dt".
    if (!pageName.isEmpty()) {
        query.addQueryItem(QStringLiteral("dp"), pageName);
        query.addQueryItem(QStringLiteral("dt"), pageName);
    }
    for (auto it = customValues.begin(); it != customValues.end(); ++it)
        query.addQueryItem(it.key(), it.value().toString());
    d->logMessage(Info, QStringLiteral("pageview: %1").arg(pageName));
    d->enqueue(query);
}

void GAnalytics::sendException(const QString& exceptionDescription, bool exceptionFatal,
                               const QVariantMap& customValues)
{
    QUrlQuery query = d->standardQuery(QStringLiteral("exception"));
    query.addQueryItem(QStringLiteral("an"), d->appName);
    query.addQueryItem(QStringLiteral("av"), d->appVersion);
    query.addQueryItem(QStringLiteral("exd"), exceptionDescription);
    query.addQueryItem(QStringLiteral("exf"),
                       exceptionFatal ? QStringLiteral("1") : QStringLiteral("0"));
    for (auto it = customValues.begin(); it != customValues.end(); ++it)
        query.addQueryItem(it.key(), it.value().toString());
    d->enqueue(query);
}

// Goes out as ec=Session, ea=Start and sc=start; the empty label and the invalid value add no
// items.
void GAnalytics::startSession()
{
    sendEvent(QStringLiteral("Session"), QStringLiteral("Start"), QString(), QVariant(),
              {{QStringLiteral("sc"), QStringLiteral("start")}});
}

// Takes the same path as startSession(), with ea=End and sc=end. The hit is queued like the
// others, so returning from here does not mean that it has been posted.
void GAnalytics::endSession()
{
    sendEvent(QStringLiteral("Session"), QStringLiteral("End"), QString(), QVariant(),
              {{QStringLiteral("sc"), QStringLiteral("end")}});
}
