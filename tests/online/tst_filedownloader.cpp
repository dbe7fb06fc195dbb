// The downloader: what counts as a download and what never becomes data.
#include "FileDownloader.h"
#include "OnlineFixture.h"

#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QtTest>

namespace {
// Downloads the address and waits for the one downloaded().
bool download(FileDownloader& downloader, const QString& address)
{
    // The spy is connected before the start so that no signal is missed. wait() sees only signals
    // that arrive while it runs, so downloaded() has to come after startDownlod() has returned,
    // also for an address that is refused at once.
    QSignalSpy done(&downloader, &FileDownloader::downloaded);
    downloader.startDownlod(address);
    if (!done.wait(3000))
        return false;
    // Running the event loop a little longer gives a second downloaded() the chance to show up; a
    // count of 2 makes the helper return false.
    QTest::qWait(10);
    return done.count() == 1;
}
} // namespace

class TstFileDownloader : public QObject
{
    Q_OBJECT
private slots:
    // Success means 200 exactly, not the whole 2xx range: 204 and 206 fail. An empty body with 200
    // does count, so callers need lastDownloadSucceeded() to tell it from a failure, because
    // downloadedData() is empty in both cases.
    void aDownloadCountsOnlyWithStatus200_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("counts");
        QTest::newRow("200") << 200 << QByteArray("PK archive bytes") << true;
        QTest::newRow("200, empty body") << 200 << QByteArray() << true;
        QTest::newRow("404 page") << 404 << QByteArray("<html>not found</html>") << false;
        QTest::newRow("500 page") << 500 << QByteArray("<html>oops</html>") << false;
        QTest::newRow("204") << 204 << QByteArray() << false;
        QTest::newRow("206 part") << 206 << QByteArray("part") << false;
    }

    void aDownloadCountsOnlyWithStatus200()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, counts);
        OnlineFixture online;
        online.server.answerAlways(LocalHttpServer::Response::withStatus(status, body));
        FileDownloader downloader;
        QVERIFY(download(downloader, online.server.urlText() + "/files/a.zip"));
        QCOMPARE(downloader.lastDownloadSucceeded(), counts);
        // For a failed row the body must be gone as well: the HTML of a 404 page may not be handed
        // on as if it were the archive.
        QCOMPARE(downloader.downloadedData(), counts ? body : QByteArray());
        const auto& request = online.server.requests().first();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QByteArray("/files/a.zip"));
        // The file request must go out without an Authorization header.
        QVERIFY(!request.hasHeader("Authorization"));
    }

    // While a network access manager exists Qt's bearer checks the
    // interfaces every 10 s: the downloader lets its manager go once the
    // download is done with, and makes a new one for the next.
    void theManagerGoesOnceTheDownloadIsDoneWith()
    {
        OnlineFixture online;
        online.server.answerAlways(LocalHttpServer::Response::withStatus(200, "PK bytes"));
        FileDownloader downloader;
        // Counts the managers in the downloader's object tree anew on each call. A manager created
        // without the downloader as an ancestor would escape this count.
        auto managers = [&downloader] {
            return downloader.findChildren<QNetworkAccessManager*>().size();
        };
        QCOMPARE(managers(), 0);
        QVERIFY(download(downloader, online.server.urlText() + "/files/a.zip"));
        // The manager may still be there when downloaded() is emitted, so the count is polled
        // while events are processed instead of being read once.
        QTRY_COMPARE(managers(), 0);
        QVERIFY(download(downloader, online.server.urlText() + "/files/b.zip"));
        QCOMPARE(downloader.downloadedData(), QByteArray("PK bytes"));
        QTRY_COMPARE(managers(), 0);
        // Two requests show that the second download really went to the server with a new manager
        // and did not reuse the bytes of the first.
        QCOMPARE(online.server.requests().size(), 2);
    }

    void aRedirectIsNotFollowed()
    {
        OnlineFixture online;
        auto redirect = LocalHttpServer::Response::withStatus(302, "moved");
        redirect.headers.append(qMakePair(QByteArray("Location"), QByteArray("/other.zip")));
        // The second answer lies ready with status 200, so following the redirect would end in a
        // success with "other" as data. The test would then fail on the result as well as on the
        // request count of 1.
        online.server.answerInTurn({redirect, LocalHttpServer::Response::withStatus(200, "other")});
        FileDownloader downloader;
        QVERIFY(download(downloader, online.server.urlText() + "/a.zip"));
        QVERIFY(!downloader.lastDownloadSucceeded());
        QVERIFY(downloader.downloadedData().isEmpty());
        QCOMPARE(online.server.requestCount(), 1);
    }

    void anUnreachableHostGivesNoData()
    {
        OnlineFixture online;
        quint16 closedPort = 0;
        {
            // This server lives only until the end of the block. Its port number stays behind
            // without a listener, which gives an address where the connection is refused.
            LocalHttpServer gone;
            closedPort = gone.port();
        }
        FileDownloader downloader;
        // The helper must return true here: a failed connection is still reported with one
        // downloaded(), and the failure shows only in the two checks that follow.
        QVERIFY(download(downloader, QString("http://127.0.0.1:%1/a.zip").arg(closedPort)));
        QVERIFY(!downloader.lastDownloadSucceeded());
        QVERIFY(downloader.downloadedData().isEmpty());
    }

    void aStalledDownloadTimesOut()
    {
        OnlineFixture online(200);
        // The server takes the request and stays silent, so only a timeout can end the download.
        // It has to strike within the 3000 ms that download() waits.
        online.server.answerAlways(LocalHttpServer::Response::silence());
        FileDownloader downloader;
        QVERIFY(download(downloader, online.server.urlText() + "/a.zip"));
        QVERIFY(!downloader.lastDownloadSucceeded());
    }

    void aBodyAboveTheLimitIsAFailure_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("announced");
        QTest::addColumn<bool>("counts");
        const int firmware = int(NetworkLimits::kMaxFirmwareBytes);
        // The limit is inclusive: a body of exactly kMaxFirmwareBytes counts, one byte more does
        // not.
        QTest::newRow("firmware at the limit") << firmware << true << true;
        QTest::newRow("one byte more") << firmware + 1 << true << false;
        // Without an announced length there is nothing to refuse up front, so the limit has to
        // hold against the bytes that actually arrive.
        QTest::newRow("one byte more, length not announced") << firmware + 1 << false << false;
        QTest::newRow("far more") << 4 * firmware << true << false;
    }

    void aBodyAboveTheLimitIsAFailure()
    {
        QFETCH(int, size);
        QFETCH(bool, announced);
        QFETCH(bool, counts);
        OnlineFixture online;
        auto response = LocalHttpServer::Response::withStatus(200, QByteArray(size, 'f'));
        response.untilClose = !announced;
        online.server.answerAlways(response);
        FileDownloader downloader;
        // The limit is set before the download starts, so it applies from the first byte.
        downloader.setSizeLimit(NetworkLimits::kMaxFirmwareBytes);
        QVERIFY(download(downloader, online.server.urlText() + "/Nuc123.bin"));
        QCOMPARE(downloader.lastDownloadSucceeded(), counts);
        // A body over the limit leaves 0 bytes, not the part that fitted. A cut-off firmware image
        // must not look like a whole one.
        QCOMPARE(downloader.downloadedData().size(), counts ? size : 0);
    }

    void aRefusedAddressMakesNoRequest_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("plain http elsewhere") << "http://files.example.test/a.zip";
        QTest::newRow("local file") << "file:///etc/passwd";
        // A data address carries its bytes in itself and would succeed without touching the
        // server. The request count cannot catch that; the check for empty data does.
        QTest::newRow("data") << "data:application/zip;base64,UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA==";
        QTest::newRow("ftp") << "ftp://127.0.0.1/a.zip";
        QTest::newRow("no scheme") << "a.zip";
        QTest::newRow("empty") << "";
    }

    void aRefusedAddressMakesNoRequest()
    {
        QFETCH(QString, address);
        OnlineFixture online;
        FileDownloader downloader;
        // A successful download comes first so that there is data to clear. Otherwise the empty
        // result after the refused address would prove nothing.
        QVERIFY(download(downloader, online.server.urlText() + "/first.zip"));
        QVERIFY(!downloader.downloadedData().isEmpty());
        // Forgets the first request, so the count of 0 at the end speaks for the refused address
        // alone.
        online.server.clearRequests();
        QVERIFY(download(downloader, address));
        QVERIFY(!downloader.lastDownloadSucceeded());
        QVERIFY(downloader.downloadedData().isEmpty());
        QCOMPARE(online.server.requestCount(), 0);
    }

    void theLastDataIsClearedWhenTheNextDownloadEnds()
    {
        OnlineFixture online;
        auto slow = LocalHttpServer::Response::withStatus(404, "");
        // The delay opens a window of 150 ms in which the second request has arrived but is not
        // yet answered. The old data is read within it.
        slow.delayMs = 150;
        online.server.answerInTurn({LocalHttpServer::Response::withStatus(200, "first"), slow});
        FileDownloader downloader;
        QVERIFY(download(downloader, online.server.urlText() + "/1"));
        // The helper download() would block until the end, so the second download is started by
        // hand to look at the downloader while it is still running.
        QSignalSpy done(&downloader, &FileDownloader::downloaded);
        downloader.startDownlod(online.server.urlText() + "/2");
        QVERIFY(online.server.waitForRequests(2));
        QCOMPARE(downloader.downloadedData(), QByteArray("first"));
        QVERIFY(done.wait(3000));
        QVERIFY(downloader.downloadedData().isEmpty());
    }

    void theAddressNeverReachesTheLog()
    {
        OnlineFixture online;
        online.server.answerAlways(LocalHttpServer::Response::withStatus(404, ""));
        LogCapture log;
        FileDownloader downloader;
        // One address is requested and one is refused, so both the failure path and the refusal
        // path are checked for leaking it.
        QVERIFY(download(downloader, online.server.urlText() + "/files/a-SECRET.zip"));
        QVERIFY(download(downloader, "file:///a-SECRET.zip"));
        // An empty log would pass the SECRET check without showing anything, so something must
        // have been logged.
        QVERIFY(!log.all().isEmpty());
        QVERIFY2(!log.all().contains("SECRET"), qPrintable(log.all()));
    }
};

QTEST_MAIN(TstFileDownloader)
#include "tst_filedownloader.moc"
