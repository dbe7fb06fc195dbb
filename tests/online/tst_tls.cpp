// Certificates are checked: a server whose certificate nobody vouches for
// gets no request, from the web service client, the downloader or analytics.
#include "FileDownloader.h"
#include "GAnalytics.h"
#include "LastVersion.h"
#include "OnlineFixture.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QtTest>

namespace {
QByteArray fixtureFile(const char* name)
{
    QFile file(QStringLiteral(QZR07_TLS_DIR "/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An https server on 127.0.0.1 with a self-signed certificate: it counts the
// requests that reach it through TLS and answers each with "{}".
class SelfSignedServer : public QTcpServer
{
public:
    SelfSignedServer()
        : certificate(fixtureFile("untrusted-test.crt")),
          key(fixtureFile("untrusted-test.key"), QSsl::Rsa)
    {
        listen(QHostAddress::LocalHost, 0);
    }
    QString url() const { return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()); }

    QSslCertificate certificate;
    QSslKey key;
    int requests = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(certificate);
        socket->setPrivateKey(key);
        connect(socket, &QSslSocket::readyRead, this, [this, socket] {
            const QByteArray data = socket->readAll();
            if (!data.contains("\r\n\r\n"))
                return;
            ++requests;
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                          "Content-Length: 2\r\n\r\n{}");
        });
        socket->startServerEncryption();
    }
};

// Makes the self-signed certificate trusted for the lifetime of the object.
class TrustedFor
{
public:
    explicit TrustedFor(const QSslCertificate& certificate)
        : m_previous(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration trusting = m_previous;
        trusting.addCaCertificate(certificate);
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TrustedFor() { QSslConfiguration::setDefaultConfiguration(m_previous); }

private:
    QSslConfiguration m_previous;
};
} // namespace

class TstTls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        if (!QSslSocket::supportsSsl())
            QSKIP("this Qt has no TLS backend");
    }

    void anUntrustedCertificateStopsEveryRequest_data()
    {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("untrusted: nothing gets through") << false;
        QTest::newRow("trusted: the same server answers") << true;
    }

    void anUntrustedCertificateStopsEveryRequest()
    {
        QFETCH(bool, trusted);
        OnlineFixture online;
        SelfSignedServer tls;
        QVERIFY(!tls.certificate.isNull() && !tls.key.isNull());
        online.writeAddresses("[Service]\nWebService=" + tls.url().toUtf8() +
                              "\n[Analytics]\nEndpoint=" + tls.url().toUtf8() + "/collect\n");
        std::unique_ptr<TrustedFor> trust;
        if (trusted)
            trust = std::make_unique<TrustedFor>(tls.certificate);

        LastVersion version;
        QSignalSpy versionResult(&version, &LastVersion::sigLastVersionRet);
        version.TlLastSoftwareVersionJson("ironmantisqzr7");
        QVERIFY(versionResult.wait(5000));
        QCOMPARE(versionResult.first().at(0).toInt(), trusted ? 0 : -1);

        FileDownloader downloader;
        QSignalSpy downloaded(&downloader, &FileDownloader::downloaded);
        downloader.startDownlod(tls.url() + "/a.zip");
        QVERIFY(downloaded.wait(5000));
        QCOMPARE(downloader.lastDownloadSucceeded(), trusted);

        GAnalytics analytics;
        analytics.setTrackingID("UA-1-2");
        analytics.sendEvent("E", "A");
        analytics.setSendInterval(20);
        QTRY_COMPARE_WITH_TIMEOUT(analytics.queuedHitCount(), 0, 5000);

        QCOMPARE(tls.requests, trusted ? 3 : 0);
    }
};

QTEST_MAIN(TstTls)
#include "tst_tls.moc"
