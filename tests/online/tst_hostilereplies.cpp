// Replies a hostile service would send: compressed ones (a gzip bomb among
// them), bodies without end, and bodies that trickle in a byte at a time.
// Each is refused with the network failure of its request, and none makes
// the program hold more than a few MiB.
#include "FileDownloader.h"
#include "GAnalytics.h"
#include "LogHandler.h"
#include "OnlineFixture.h"
#include "RequestKinds.h"

#include <QElapsedTimer>
#include <QtTest>
#include <functional>

namespace {

// The resident memory's peak since resetPeakResident, in KiB.
qint64 peakResidentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return -1;
}

bool resetPeakResident()
{
    QFile clearRefs(QStringLiteral("/proc/self/clear_refs"));
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QZR07_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(QZR07_ADDRESS_SANITIZER)
// AddressSanitizer keeps freed memory in quarantine, so the reply's buffers
// show as growth; a body read or inflated whole still grows it by hundreds
// of MiB.
constexpr qint64 kFewMiBInKiB = 64 * 1024;
#else
constexpr qint64 kFewMiBInKiB = 16 * 1024;
#endif

// What every consumer of a reply is driven through: send, then whether the
// outcome was the network failure.
struct Consumer
{
    QString name;
    // Sends against the fixture's server; the returned check waits for the
    // outcome and tells whether it was the refusal.
    std::function<std::function<bool()>(OnlineFixture&)> start;
};

std::function<bool()> startRequest(const RequestKind& kind, OnlineFixture&)
{
    std::shared_ptr<RequestDriver> request(kind.make().release());
    request->send();
    const QString networkText = kind.networkText;
    return [request, networkText] {
        const RequestOutcome outcome = request->wait(5000);
        return outcome.answered && outcome.code == -1 && outcome.msg == networkText;
    };
}

std::function<bool()> startDownload(OnlineFixture& online)
{
    // As the support page fetches a firmware file.
    auto downloader = std::make_shared<FileDownloader>();
    downloader->setSizeLimit(NetworkLimits::kMaxFirmwareBytes);
    auto done = std::make_shared<QSignalSpy>(downloader.get(), &FileDownloader::downloaded);
    downloader->startDownlod(online.server.urlText() + "/files/a.zip");
    return [downloader, done] {
        return (!done->isEmpty() || done->wait(5000)) && !downloader->lastDownloadSucceeded() &&
               downloader->downloadedData().isEmpty();
    };
}

// An analytics hit is refused when its post fails: it is dropped at once, not
// kept as a 3xx answer would keep it, and its body is never held.
std::function<bool()> startAnalytics(OnlineFixture& online)
{
    online.writeAddresses("[Analytics]\nEndpoint=" + online.server.urlText().toUtf8() +
                          "/collect\n");
    auto client = std::make_shared<GAnalytics>();
    client->setTrackingID("UA-1-2");
    client->sendEvent("E", "hostile");
    client->setSendInterval(20);
    LocalHttpServer* server = &online.server;
    return [client, server] {
        if (!server->waitForRequests(1))
            return false;
        QElapsedTimer clock;
        clock.start();
        while (client->queuedHitCount() > 0 && clock.elapsed() < 5000)
            QTest::qWait(10);
        return client->queuedHitCount() == 0;
    };
}

QList<Consumer> everyConsumer()
{
    QList<Consumer> consumers;
    for (const RequestKind& kind : requestKinds())
        consumers << Consumer{kind.name, [&kind](OnlineFixture& o) { return startRequest(kind, o); }};
    consumers << Consumer{"FileDownloader", startDownload};
    consumers << Consumer{"GAnalytics", startAnalytics};
    return consumers;
}

Consumer consumer(const QString& name)
{
    for (const Consumer& c : everyConsumer())
        if (c.name == name)
            return c;
    qFatal("no consumer %s", qPrintable(name));
}

void addConsumerRows()
{
    QTest::addColumn<QString>("name");
    for (const Consumer& c : everyConsumer())
        QTest::newRow(qPrintable(c.name)) << c.name;
}

} // namespace

class TstHostileReplies : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QCoreApplication::setApplicationName("QzrTest");
        QCoreApplication::setApplicationVersion("0.9.1");
    }

    void everyRequestAsksForTheBodyAsItIs_data() { addConsumerRows(); }
    void everyRequestAsksForTheBodyAsItIs()
    {
        QFETCH(QString, name);
        OnlineFixture online;
        online.server.answerAlways(LocalHttpServer::Response::withStatus(500));
        consumer(name).start(online)();
        QVERIFY(online.server.waitForRequests(1));
        QCOMPARE(online.server.requests().first().header("Accept-Encoding"),
                 QByteArray("identity"));
    }

    // A small compressed body that would read as a success once inflated.
    void aCompressedReplyIsRefused_data() { addConsumerRows(); }
    void aCompressedReplyIsRefused()
    {
        QFETCH(QString, name);
        OnlineFixture online;
        auto reply = LocalHttpServer::Response::json(LocalHttpServer::gzipOfZeros(1));
        reply.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
        online.server.answerAlways(reply);
        QVERIFY(consumer(name).start(online)());
    }

    // A 256 KiB gzip body that inflates to 256 MiB, and bodies without end:
    // the refusal comes while the memory stays within a few MiB.
    void hostileBodiesStayOutOfMemory_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("bomb");
        for (const char* name : {"LoginAccount", "LastVersion(firmware)", "FileDownloader",
                                    "GAnalytics"}) {
            QTest::newRow(qPrintable(QString(name) + ", gzip bomb")) << QString(name) << true;
            QTest::newRow(qPrintable(QString(name) + ", endless body")) << QString(name) << false;
        }
    }
    void hostileBodiesStayOutOfMemory()
    {
        QFETCH(QString, name);
        QFETCH(bool, bomb);
        OnlineFixture online(5000);
        LocalHttpServer::Response reply;
        if (bomb) {
            reply = LocalHttpServer::Response::gzipBomb(256);
        } else {
            reply.streamedBytes = 512LL * 1024 * 1024;
        }
        online.server.answerAlways(reply);
        QVERIFY(resetPeakResident());
        const qint64 before = peakResidentKiB();
        QVERIFY(consumer(name).start(online)());
        const qint64 growth = peakResidentKiB() - before;
        QVERIFY2(growth < kFewMiBInKiB, qPrintable(QString("grew by %1 KiB").arg(growth)));
    }

    // A byte every 50 ms never lets the transfer time-out (500 ms of
    // silence) pass; the deadline from the start ends the request anyway.
    void aTricklingReplyEndsAtItsDeadline_data() { addConsumerRows(); }
    void aTricklingReplyEndsAtItsDeadline()
    {
        QFETCH(QString, name);
        OnlineFixture online(500);
        auto reply = LocalHttpServer::Response::json(QByteArray(10000, ' '));
        reply.dripMs = 50;
        online.server.answerAlways(reply);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(consumer(name).start(online)());
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }

    // Control characters of a reply (line ends, NUL, escape codes) reach the
    // log file escaped: every line is one of the program's own.
    void replyTextsReachTheLogEscaped()
    {
        OnlineFixture online;
        const QByteArray forged = "1\\r\\n2026-01-01 00:00:00: Warning: forged\\u0000\\u001b[2K";
        online.server.answerAlways(LocalHttpServer::Response::json(
            R"({"code":0,"msg":")" + forged + R"(","data":{"version":")" + forged +
            R"(","versionDate":")" + forged + R"("}})"));
        installLogMessageHandler();
        LastVersion version;
        QSignalSpy result(&version, &LastVersion::sigLastVersionRet);
        version.TlLastFirmVersionJson("kx860");
        const bool answered = result.wait(3000);
        qInstallMessageHandler(nullptr);
        QVERIFY(answered);
        QVERIFY(result.first().at(2).toString().contains("forged")); // the text did arrive

        const QStringList logs = QDir(online.app.filePath("Log")).entryList(QDir::Files);
        QCOMPARE(logs.size(), 1);
        const QByteArray log = online.app.readFile("Log/" + logs.first());
        QVERIFY(log.contains("forged"));
        QVERIFY(!log.contains('\0'));
        QVERIFY(!log.contains('\x1b'));
        QVERIFY(!log.contains('\r'));
        const QRegularExpression ownLine("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d: ");
        for (const QByteArray& line : log.split('\n')) {
            if (line.isEmpty())
                continue;
            QVERIFY2(ownLine.match(QString::fromUtf8(line)).hasMatch(), line.constData());
            QVERIFY2(!line.startsWith("2026-01-01"), line.constData()); // no forged line
        }
    }
};

QTEST_MAIN(TstHostileReplies)
#include "tst_hostilereplies.moc"
