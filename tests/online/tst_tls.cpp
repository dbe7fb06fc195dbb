// Certificates are checked: a server whose certificate no trusted authority
// signed, or signed for another name, gets no request from the web service
// client, the downloader, the login or analytics, and nothing it could have
// answered is taken; a server whose certificate a trusted authority signed
// for its address answers them all.
#include "FileDownloader.h"
#include "GAnalytics.h"
#include "LastVersion.h"
#include "LoginAccount.h"
#include "OnlineFixture.h"
#include "OperateToken.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QtTest>

namespace {
// Gives an empty array if the file cannot be opened. The certificate or key built from it is then
// null, which initTestCase() and the test check for.
QByteArray fixtureFile(const QString& name)
{
    QFile file(QStringLiteral(QZR07_TLS_DIR "/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Takes the name without its extension; the matching key, where there is one, has the same name
// with ".key".
QSslCertificate certificateFile(const QString& name)
{
    return QSslCertificate(fixtureFile(name + QStringLiteral(".crt")));
}

// Trusts the certificate tests' own authority, beside the system's, for the
// lifetime of the object.
class TestAuthorityTrusted
{
public:
    // Keeps a copy of the default configuration, so that the destructor can put back exactly what
    // was there before.
    TestAuthorityTrusted() : m_previous(QSslConfiguration::defaultConfiguration())
    {
        QSslConfiguration trusting = m_previous;
        trusting.addCaCertificate(certificateFile(QStringLiteral("test-authority")));
        // The default applies to the whole process, so the clients under test pick up the extra
        // authority without being told of it.
        QSslConfiguration::setDefaultConfiguration(trusting);
    }
    ~TestAuthorityTrusted() { QSslConfiguration::setDefaultConfiguration(m_previous); }
    // A copy would restore the old default when it is destroyed, while the original is still meant
    // to be in force.
    TestAuthorityTrusted(const TestAuthorityTrusted&) = delete;
    TestAuthorityTrusted& operator=(const TestAuthorityTrusted&) = delete;

private:
    QSslConfiguration m_previous;
};

// Sent by the server in a reply header and later expected in the token store.
const QByteArray kToken = "tok-0123456789-abcdef";
} // namespace

class TstTls : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip in initTestCase() skips all the tests of the class.
        if (!QSslSocket::supportsSsl())
            QSKIP("this Qt has no TLS backend");
        // Without the authority's certificate the row "other-name" would be refused for the wrong
        // reason and still pass.
        QVERIFY(!certificateFile(QStringLiteral("test-authority")).isNull());
    }

    void onlyACertificateATrustedAuthoritySignedIsAnswered_data()
    {
        QTest::addColumn<QString>("certificate"); // the server's, in tls/
        QTest::addColumn<bool>("answered");
        QTest::newRow("self-signed, trusted by nobody") << "untrusted-test" << false;
        QTest::newRow("signed by an authority nobody trusts") << "by-unknown" << false;
        // The signature is accepted in this row, so the check of the host name alone must refuse
        // the connection.
        QTest::newRow("signed by the trusted authority for another name") << "other-name" << false;
        QTest::newRow("signed by the trusted authority for 127.0.0.1") << "by-authority" << true;
    }
    // Runs four clients in turn against one TLS server. They share its address and its single
    // reply, so the request count at the end covers them together.
    void onlyACertificateATrustedAuthoritySignedIsAnswered()
    {
        QFETCH(QString, certificate);
        QFETCH(bool, answered);
        OnlineFixture online;
        const QSslCertificate serverCertificate = certificateFile(certificate);
        const QSslKey key(fixtureFile(certificate + ".key"), QSsl::Rsa);
        QVERIFY(!serverCertificate.isNull() && !key.isNull());
        // Must come before urlText() is read, because the address written for the clients has to
        // begin with https.
        online.server.useTls(serverCertificate, key);
        const QByteArray address = online.server.urlText().toUtf8();
        QVERIFY(address.startsWith("https://127.0.0.1:"));
        online.writeAddresses("[Service]\nWebService=" + address + "\n[Analytics]\nEndpoint=" +
                              address + "/collect\n");
        // One reply serves the different clients: the nickname is for the login, the version for
        // the version request, and the downloader takes the body as it is.
        auto reply = LocalHttpServer::Response::json(
            R"({"code":0,"msg":"ok","data":{"nickname":"Nick","version":"9.9.9"}})");
        // The login takes its token from this header of the reply, not from the JSON body.
        reply.headers.append({"Authorization", kToken});
        online.server.answerAlways(reply);
        // Declared before the clients, so the authority is trusted before they connect and until
        // they are destroyed.
        const TestAuthorityTrusted trust;

        LastVersion version;
        QSignalSpy versionResult(&version, &LastVersion::sigLastVersionRet);
        version.TlLastSoftwareVersionJson("ironmantisqzr7");
        QVERIFY(versionResult.wait(5000));
        QCOMPARE(versionResult.first().at(0).toInt(), answered ? 0 : -1);
        QCOMPARE(versionResult.first().at(2).toString(),
                 answered ? QStringLiteral("9.9.9") : QString());

        FileDownloader downloader;
        QSignalSpy downloaded(&downloader, &FileDownloader::downloaded);
        downloader.startDownlod(online.server.urlText() + "/a.zip");
        QVERIFY(downloaded.wait(5000));
        QCOMPARE(downloader.lastDownloadSucceeded(), answered);
        QCOMPARE(downloader.downloadedData().isEmpty(), !answered);

        LoginAccount login;
        QSignalSpy loggedIn(&login, &LoginAccount::sigLoginRet);
        login.TlPostLoginJson("user@example.test", "pw-1");
        QVERIFY(loggedIn.wait(5000));
        QCOMPARE(loggedIn.first().at(0).toInt(), answered ? 0 : -1);
        // "NULL" is what the store returns without a token, so a refused login must leave none
        // behind.
        QCOMPARE(OperateToken().GetToken(), answered ? QString::fromLatin1(kToken) : "NULL");

        GAnalytics analytics;
        analytics.setTrackingID("UA-1-2");
        analytics.sendEvent("E", "A");
        analytics.setSendInterval(20);
        // The queue empties whether or not the server is accepted, so it cannot tell if the hit
        // arrived. The request count below does that.
        QTRY_COMPARE_WITH_TIMEOUT(analytics.queuedHitCount(), 0, 5000);

        // One request each from the version check, the download, the login and analytics. With a
        // refused certificate the handshake fails before HTTP begins, so the server counts none.
        QCOMPARE(online.server.requestCount(), answered ? 4 : 0);
    }
};

QTEST_MAIN(TstTls)
#include "tst_tls.moc"
