/*
 * Queues analytics hits in memory and posts them one at a time as form bodies. A hit goes in
 * through enqueue, which wakes the send timer; its tick runs postMessage, which posts the head of
 * the queue but leaves it there until the reply is judged. A 2xx answer removes it and emits
 * postNextMessage, so a backlog drains without waiting for ticks. A network error also removes it,
 * but the next hit then waits for the timer. m_queueLock guards the queue alone; the timer and the
 * in-flight flag belong to this object's thread.
 */
#include "GAnalyticsPrivate.h"

#include "AddressPolicy.h"
#include "NetworkLimits.h"
#include "NetworkManagerRelease.h"
#include "OperateIni.h"
#include "ProgramLog.h"
#include "RequestPolicy.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QGuiApplication>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QScreen>
#include <QStandardPaths>
#include <QUuid>

namespace {
// Only the starting interval: the later timer.start() calls take no argument and so keep whatever
// interval is set by then.
constexpr int kInitialSendIntervalMs = 30000;

QString primaryScreenResolution()
{
    // Under a plain QCoreApplication the cast gives null, so no screen is asked for and the result
    // is "0x0".
    const QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                                ? QGuiApplication::primaryScreen()
                                : nullptr;
    if (!screen)
        return QStringLiteral("0x0");
    // size() is in device-independent pixels, so 1280x720 at a ratio of 1.5 is reported as
    // 1920x1080.
    const QSize pixels = screen->size() * screen->devicePixelRatio();
    return QStringLiteral("%1x%2").arg(pixels.width()).arg(pixels.height());
}
} // namespace

GAnalyticsPrivate::GAnalyticsPrivate(GAnalytics* parent) : QObject(parent), q(parent)
{
    appName = QCoreApplication::applicationName();
    appVersion = QCoreApplication::applicationVersion();
    // Turns a locale name such as "de_DE" into "de-de".
    language = QLocale::system().name().toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
    screenResolution = primaryScreenResolution();

    userID = readOrCreateId(QStringLiteral("GAnalytics-uid"), "uid");
    clientID = readOrCreateId(QStringLiteral("GAnalytics-cid"), "cid");

    // The version goes in twice: name "App" and version "1.2" begin the text with "App_1.2/1.2".
    userAgent = QStringLiteral("%1/%2 (%3; %4) GAnalytics/1.0 (Qt/%5)")
                    .arg(appName + QLatin1Char('_') + appVersion, appVersion,
                         GAnalytics::systemText(QOperatingSystemVersion::current()),
                         QLocale::system().name(), QStringLiteral("5.9.8"));
    qCDebug(programLog).noquote() << "-----------------:" << userAgent;
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    setHeaderValue(&request, "User-Agent", userAgent.toUtf8());

    // Queued, so the next post starts from the event loop after the current handler has returned;
    // a long run of expired hits is then dropped without postMessage calling itself deeper and
    // deeper.
    connect(this, &GAnalyticsPrivate::postNextMessage, this, &GAnalyticsPrivate::postMessage,
            Qt::QueuedConnection);
    connect(&timer, &QTimer::timeout, this, &GAnalyticsPrivate::postMessage);
    timer.start(kInitialSendIntervalMs);
    logMessage(GAnalytics::Info, QStringLiteral("init GAnalytics Private!"));
}

GAnalyticsPrivate::~GAnalyticsPrivate()
{
    logMessage(GAnalytics::Info, QStringLiteral("~Private"));
}

QString GAnalyticsPrivate::idsFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
           QStringLiteral("/system/mouse.ini");
}

// Returns the id stored under key, or makes a new one and writes it back, so that later runs find
// the same id.
QString GAnalyticsPrivate::readOrCreateId(const QString& key, const char* logWord)
{
    // The folder has to exist before the ini file can be written into it.
    QDir().mkpath(QFileInfo(idsFilePath()).absolutePath());
    OperateIni ids;
    ids.OpenIniFile(idsFilePath());
    QString id = ids.ReadIniValue(key);
    // The text "NULL" counts as no stored value, just like an empty one.
    const bool created = id.isEmpty() || id == QLatin1String("NULL");
    if (created) {
        id = QUuid::createUuid().toString();
        ids.WriteIniValue(key, id);
    }
    const QString line =
        QStringLiteral("%1 %2 %3").arg(created ? "create" : "get", QLatin1String(logWord), id);
    if (qstrcmp(logWord, "uid") == 0)
        qCDebug(programLog).noquote() << line;
    else
        logMessage(GAnalytics::Info, line);
    return id;
}

void GAnalyticsPrivate::logMessage(GAnalytics::LogLevel level, const QString& message) const
{
    if (level < logLevel)
        return;
    qCDebug(programLog).noquote() << "[Analytics]" << message;
}

bool GAnalyticsPrivate::sendingEnabled() const
{
    // Asked when a hit is queued and again before it is posted, as both values are public fields
    // that can change in between.
    return !trackingID.isEmpty() && isAllowedOnlineAddress(endpoint);
}

QDateTime GAnalyticsPrivate::now() const
{
    // An empty std::function tests false, so the system clock is used unless a clock has been set.
    return clock ? clock() : QDateTime::currentDateTime();
}

int GAnalyticsPrivate::queuedHitCount() const
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return m_queue.size();
}

QUrlQuery GAnalyticsPrivate::standardQuery(const QString& hitType) const
{
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("tid"), trackingID);
    query.addQueryItem(QStringLiteral("cid"), clientID);
    if (!userID.isEmpty())
        query.addQueryItem(QStringLiteral("uid"), userID);
    query.addQueryItem(QStringLiteral("t"), hitType);
    query.addQueryItem(QStringLiteral("ul"), language);
    query.addQueryItem(QStringLiteral("ds"), dataSource);
    query.addQueryItem(QStringLiteral("vp"), viewportSize);
    query.addQueryItem(QStringLiteral("sr"), screenResolution);
    return query;
}

void GAnalyticsPrivate::enqueue(const QUrlQuery& query)
{
    if (!sendingEnabled()) {
        logMessage(GAnalytics::Debug, QStringLiteral("analytics is off; the hit is dropped"));
        return;
    }
    bool wasEmpty = false;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        // Read under the same lock as the append, so of two hits arriving together just one sees
        // the queue empty and wakes the timer. While a post is out its hit is still queued, so no
        // wake is sent then either.
        wasEmpty = m_queue.isEmpty();
        // The time of queueing is kept with the hit; postMessage works out its age from it.
        m_queue.enqueue({query, now()});
    }
    // The send timer sleeps while nothing waits; the first hit wakes it, on
    // this object's thread whichever thread sent the hit.
    if (wasEmpty)
        QMetaObject::invokeMethod(this, &GAnalyticsPrivate::wakeSendTimer, Qt::QueuedConnection);
}

void GAnalyticsPrivate::wakeSendTimer()
{
    // Starting a running timer would begin its interval anew and push the pending tick back.
    if (!timer.isActive())
        timer.start();
}

QByteArray GAnalyticsPrivate::formBody(const QUrlQuery& query)
{
    QByteArray body;
    // Items are taken fully decoded and encoded once here, so a separator inside a value cannot
    // split it: "a&b c" becomes "a%26b%20c".
    for (const auto& item : query.queryItems(QUrl::FullyDecoded)) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second);
    }
    return body;
}

void GAnalyticsPrivate::removeOldest()
{
    // The head is still the hit just handled, because enqueue appends at the tail and just one
    // post is out at a time.
    std::lock_guard<std::mutex> lock(m_queueLock);
    if (!m_queue.isEmpty())
        m_queue.dequeue();
}

void GAnalyticsPrivate::postMessage()
{
    // The hit being posted is still at the head, so going on here would send it a second time.
    if (m_postInFlight)
        return;
    QueuedHit oldest;
    QByteArray connection;
    {
        std::unique_lock<std::mutex> lock(m_queueLock);
        if (m_queue.isEmpty()) {
            // A hit queued between this unlock and the stop is not stranded: its wake call is
            // delivered through the event loop, after this method has returned, and starts the
            // timer again.
            lock.unlock();
            timer.stop(); // until the next hit wakes it
            return;
        }
        // The connection is kept open only if another hit waits behind this one: two queued give
        // "keep-alive", one gives "close".
        connection = m_queue.size() > 1 ? "keep-alive" : "close";
        oldest = m_queue.head();
    }
    // Sending may have been switched off since these hits were queued; the whole queue is then
    // discarded.
    if (!sendingEnabled()) {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_queue.clear();
        timer.stop();
        return;
    }
    const qint64 age = oldest.time.msecsTo(now());
    // With the default limit a hit aged exactly 600000 ms is still sent, and one aged 600001 ms is
    // dropped.
    if (age > maximumAge) {
        logMessage(GAnalytics::Debug, QStringLiteral("a hit waited too long and is dropped"));
        removeOldest();
        emit postNextMessage();
        return;
    }

    // The age goes into a copy: the queued hit stays as it was for a retry.
    QUrlQuery query = oldest.query;
    query.addQueryItem(QStringLiteral("qt"), QString::number(age));
    const QByteArray body = formBody(query);
    request.setUrl(endpoint);
    applyRequestPolicy(&request, NetworkLimits::analyticsTimeoutMs());
    setHeaderValue(&request, "Connection", connection);
    request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
    logMessage(GAnalytics::Info, QStringLiteral("send msg: ") + QString::fromUtf8(body));
    if (!networkManager) {
        networkManager = new QNetworkAccessManager(this);
        // Let go once its replies are done with: while it exists Qt's
        // network bearer checks the interfaces every 10 s.
        releaseWhenIdle(networkManager);
    }
    QNetworkReply* reply = networkManager->post(request, body);
    // Cleared only in postMessageFinished, so until the reply finishes each tick returns at once.
    m_postInFlight = true;
    // Nothing of the answer is used: its body is dropped as it arrives and
    // may not exceed a small bound.
    guardReply(reply, NetworkLimits::kMaxAnalyticsReplyBytes, NetworkLimits::analyticsTimeoutMs());
    connect(reply, &QNetworkReply::readyRead, reply,
            [reply] { reply->skip(reply->bytesAvailable()); });
    // Qt reports an error before it emits finished, so the hit is already dropped when
    // postMessageFinished runs.
    connect(reply, &QNetworkReply::errorOccurred, this, &GAnalyticsPrivate::postMessageError);
    connect(reply, &QNetworkReply::finished, this, [this, reply] { postMessageFinished(reply); });
}

void GAnalyticsPrivate::postMessageFinished(QNetworkReply* reply)
{
    // Cleared before the early returns below, as otherwise one failed post would stop all later
    // ones.
    m_postInFlight = false;
    // Deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    const int status = httpStatus(reply);
    logMessage(GAnalytics::Info, QStringLiteral("httpstatusCode: %1").arg(status));
    if (reply->error() != QNetworkReply::NoError) {
        // postMessageError has already dropped the hit and restarted the timer.
        return;
    }
    if (status >= 200 && status < 300) {
        logMessage(GAnalytics::Debug, QStringLiteral("Message sent"));
        removeOldest();
        emit postNextMessage();
        return;
    }
    logMessage(GAnalytics::Error, QStringLiteral("Error posting message: ") + reply->errorString());
    // The hit stays queued and is tried again after a full interval, until it is sent, fails with
    // a network error or grows too old.
    timer.start();
}

void GAnalyticsPrivate::postMessageError(QNetworkReply::NetworkError code)
{
    logMessage(GAnalytics::Error, QStringLiteral("Error posting message: %1").arg(int(code)));
    removeOldest();
    // Restarts the interval, so the next hit goes out a full interval after the failure instead of
    // at once.
    timer.start();
}
