// Which addresses the online services may reach.
#include "AddressPolicy.h"

#include <QtTest>

class TstAddressPolicy : public QObject
{
    Q_OBJECT
private slots:
    // Several refused rows are near misses of allowed ones, so a policy that merely compares the
    // start of the text fails here.
    void onlyHttpsOrALoopbackHostIsAllowed_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https") << "https://api.example.test" << true;
        QTest::newRow("https with path and port") << "https://api.example.test:8443/v1/x" << true;
        // Scheme and host are case-insensitive in a URL, so capitals must not change the verdict.
        QTest::newRow("HTTPS in capitals") << "HTTPS://API.EXAMPLE.TEST/a" << true;
        QTest::newRow("http elsewhere") << "http://api.example.test" << false;
        QTest::newRow("http on 127.0.0.1") << "http://127.0.0.1:8080/v1" << true;
        QTest::newRow("http on 127.1.2.3") << "http://127.1.2.3/" << true;
        QTest::newRow("http on ::1") << "http://[::1]:80/" << true;
        QTest::newRow("http on localhost") << "http://localhost:9/" << true;
        QTest::newRow("http on a name that starts like it")
            << "http://localhost.example.test/" << false;
        // A host name that begins with the loopback digits can resolve to any machine, so the host
        // has to be judged as a whole.
        QTest::newRow("http on 127.0.0.1 as a subdomain")
            << "http://127.0.0.1.example.test/" << false;
        QTest::newRow("http on the local network") << "http://192.168.1.2/" << false;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("data") << "data:text/plain,hello" << false;
        // The host is loopback here, so only the scheme can be the reason for the refusal.
        QTest::newRow("ftp") << "ftp://127.0.0.1/a" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("no scheme") << "api.example.test/v1" << false;
        // The right scheme alone is not enough.
        QTest::newRow("https without host") << "https:///v1" << false;
        QTest::newRow("with user and password") << "https://u:p@api.example.test/" << false;
        QTest::newRow("empty") << "" << false;
    }

    void onlyHttpsOrALoopbackHostIsAllowed()
    {
        QFETCH(QString, address);
        QFETCH(bool, allowed);
        QCOMPARE(isAllowedOnlineAddress(address), allowed);
    }
};

QTEST_GUILESS_MAIN(TstAddressPolicy)
#include "tst_addresspolicy.moc"
