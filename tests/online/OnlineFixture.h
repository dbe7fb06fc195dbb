#pragma once
// What every online test stands on: an application directory and a user
// configuration folder of its own, the local server, the service address
// pointing at it and short time-outs.
#include "LocalHttpServer.h"
#include "NetworkLimits.h"
#include "TestAppDir.h"
#include "TestUserConfigDir.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <mutex>

class OnlineFixture
{
public:
    explicit OnlineFixture(int timeoutMs = 1000)
    {
        NetworkLimits::setRequestTimeoutMs(timeoutMs);
        NetworkLimits::setDownloadTimeoutMs(timeoutMs);
        NetworkLimits::setAnalyticsTimeoutMs(timeoutMs);
        setWebService(server.urlText());
    }
    ~OnlineFixture() { NetworkLimits::resetTimeouts(); }

    void setWebService(const QString& address) const
    {
        writeAddresses("[Service]\nWebService=" + address.toUtf8() + "\n");
    }
    void writeAddresses(const QByteArray& iniText) const
    {
        app.writeFile("ServiceAddresses.ini", iniText);
    }

    TestAppDir app;
    TestUserConfigDir userConfig;
    LocalHttpServer server;
};

inline QJsonObject jsonObjectOf(const QByteArray& body)
{
    return QJsonDocument::fromJson(body).object();
}

// Collects every message written while it lives (all threads).
class LogCapture
{
public:
    LogCapture()
    {
        std::lock_guard<std::mutex> lock(mutex());
        lines().clear();
        m_previous = qInstallMessageHandler(&LogCapture::collect);
    }
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    QString all() const
    {
        std::lock_guard<std::mutex> lock(mutex());
        return lines().join('\n');
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    static void collect(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        std::lock_guard<std::mutex> lock(mutex());
        lines() << text;
    }
    QtMessageHandler m_previous;
};
