/*
 * Checks how the service and analytics addresses are read from ServiceAddresses.ini. Each test
 * makes its own TestAppDir, writes the ini text through it where it needs one, and compares what
 * the static getters of ServiceAddresses return. The TestAppDir has to come first, since both the
 * file and the getters depend on it.
 */
#include "ServiceAddresses.h"
#include "SettingsFilePaths.h"
#include "TestAppDir.h"

#include <QtTest>

class TstServiceAddresses : public QObject
{
    Q_OBJECT
private slots:
    void withoutTheFileEveryAddressIsEmpty()
    {
        TestAppDir app;
        QVERIFY(ServiceAddresses::webService().isEmpty());
        QVERIFY(ServiceAddresses::site().isEmpty());
        QVERIFY(ServiceAddresses::downloadCentre().isEmpty());
        QVERIFY(ServiceAddresses::analyticsEndpoint().isEmpty());
        QVERIFY(ServiceAddresses::analyticsTrackingId().isEmpty());
        // Checked last, after all five getters have run, so a getter that creates the file is
        // caught here.
        QVERIFY2(!QFile::exists(serviceAddressesIniPath()), "reading must not create the file");
    }

    void everyAddressIsReadFromItsKey()
    {
        TestAppDir app;
        app.writeFile("ServiceAddresses.ini",
                      "[Service]\n"
                      "WebService=https://api.example.test\n"
                      "Site=https://www.example.test\n"
                      "DownloadCentre=https://www.example.test/downloadcenter\n"
                      "[Analytics]\n"
                      "Endpoint=https://collect.example.test/collect\n"
                      "TrackingId=UA-0000-1\n");
        QCOMPARE(ServiceAddresses::webService(), QString("https://api.example.test"));
        QCOMPARE(ServiceAddresses::site(), QString("https://www.example.test"));
        QCOMPARE(ServiceAddresses::downloadCentre(),
                 QString("https://www.example.test/downloadcenter"));
        QCOMPARE(ServiceAddresses::analyticsEndpoint(),
                 QString("https://collect.example.test/collect"));
        QCOMPARE(ServiceAddresses::analyticsTrackingId(), QString("UA-0000-1"));
    }

    void theWebServiceLosesTrailingSlashesAndBlanks()
    {
        TestAppDir app;
        // The blanks stand after the slashes, so they have to go first: a reader that cuts slashes
        // before blanks would find none at the end and keep both.
        app.writeFile("ServiceAddresses.ini",
                      "[Service]\nWebService=\"  https://api.example.test//  \"\n");
        QCOMPARE(ServiceAddresses::webService(), QString("https://api.example.test"));
    }

    void anEditShowsWithoutARestart()
    {
        TestAppDir app;
        app.writeFile("ServiceAddresses.ini", "[Service]\nSite=https://one.example.test\n");
        QCOMPARE(ServiceAddresses::site(), QString("https://one.example.test"));
        // Same process and same key as the read above, so a getter that holds on to its first
        // value would still answer with the address of "one".
        app.writeFile("ServiceAddresses.ini", "[Service]\nSite=https://two.example.test/x\n");
        QCOMPARE(ServiceAddresses::site(), QString("https://two.example.test/x"));
    }
};

QTEST_GUILESS_MAIN(TstServiceAddresses)
#include "tst_serviceaddresses.moc"
