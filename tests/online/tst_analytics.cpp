// The analytics client: the hits, the timed queue and its age limit, the
// replies that drop or keep a hit, the ids file and the user agent.
#include "GAnalytics.h"
#include "GAnalyticsClient.h"
#include "GoogleAnalyticsAdaptor.h"
#include "OnlineFixture.h"
#include "OperateIni.h"

#include <QStandardPaths>
#include <QtTest>
#include <memory>

namespace {
using Items = QList<QPair<QString, QString>>;

// Splits first and decodes afterwards, so an encoded "&" or "=" inside a value does not break the
// item apart. Order and repeated keys are kept, which the tests rely on. fromPercentEncoding
// leaves a "+" as it is, unlike a form decoder.
Items formItems(const QByteArray& body)
{
    Items items;
    for (const QByteArray& item : body.split('&')) {
        const int eq = item.indexOf('=');
        items.append({QUrl::fromPercentEncoding(item.left(eq)),
                      QUrl::fromPercentEncoding(item.mid(eq + 1))});
    }
    return items;
}

// Keeps duplicates, so comparing the list also finds a key sent twice, not only a missing or
// misplaced one.
QStringList keysOf(const Items& items)
{
    QStringList keys;
    for (const auto& item : items)
        keys << item.first;
    return keys;
}

// Returns the first match. The marker for a missing key tells it apart from a key sent with an
// empty value, such as "vp=".
QString valueOf(const Items& items, const QString& key)
{
    for (const auto& item : items)
        if (item.first == key)
            return item.second;
    return QStringLiteral("<absent>");
}

class AnalyticsFixture : public OnlineFixture
{
public:
    // A null endpoint stands for the local server's "/collect", while an empty but non-null one is
    // written as it is and means that no endpoint is configured. Passing QString() and passing ""
    // are therefore different cases.
    explicit AnalyticsFixture(const QString& endpoint = QString(),
                              const QString& trackingId = "UA-1-2")
    {
        // Written before the client is made, so the client finds this endpoint whenever it reads
        // the file.
        writeAddresses("[Analytics]\nEndpoint=" +
                       (endpoint.isNull() ? server.urlText() + "/collect" : endpoint).toUtf8() +
                       "\n");
        client = std::make_unique<GAnalytics>();
        client->setTrackingID(trackingId);
        // The client sees time move only when a test changes now, so ages in "qt" can be compared
        // exactly. The lambda holds this, so the fixture must outlive the client.
        client->setClock([this] { return now; });
    }
    // Declared before client and so destroyed after it: the clock never reads a dead value.
    QDateTime now = QDateTime::currentDateTime();
    std::unique_ptr<GAnalytics> client;
};
} // namespace

class TstAnalytics : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the other tests. The hits report these two values as "an" and "av", and the
    // user agent contains them as well.
    void initTestCase()
    {
        QCoreApplication::setApplicationName("QzrTest");
        QCoreApplication::setApplicationVersion("0.9.1");
    }

    void eachHitHasItsItemsInOrder_data()
    {
        // A number that the test's switch turns into a call, since a data row holds only values.
        QTest::addColumn<int>("hit");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("values"); // key=value pairs checked exactly
        // The nine items expected at the head of each hit, whatever its type. A row adds the items
        // of its own type, and the age "qt" comes last.
        const QStringList common{"v", "tid", "cid", "uid", "t", "ul", "ds", "vp", "sr"};
        QTest::newRow("event") << 0
                               << common + QStringList{"an", "av", "ec", "ea", "el", "ev", "qt"}
                               << QStringList{"v=1",          "tid=UA-1-2",  "t=event",
                                              "ds=web",       "vp=",         "an=QzrTest",
                                              "av=0.9.1",     "ec=UI Event", "ea=Save+button",
                                              "el=Main page", "ev=3",        "qt=0"};
        // Without label and value the keys "el" and "ev" must be missing, not sent empty.
        QTest::newRow("event without label and value")
            << 1 << common + QStringList{"an", "av", "ec", "ea", "qt"}
            << QStringList{"t=event", "ec=Operation", "ea=cpi_800"};
        QTest::newRow("page view") << 2 << common + QStringList{"cd", "an", "av", "dp", "dt", "qt"}
                                   << QStringList{"t=pageview", "cd=Lighting & colours",
                                                  "dp=Lighting & colours", "dt=Lighting & colours"};
        // An empty page name still sends an empty "cd", but "dp" and "dt" are left out.
        QTest::newRow("page view without a name")
            << 3 << common + QStringList{"cd", "an", "av", "qt"} << QStringList{"cd="};
        QTest::newRow("exception") << 4 << common + QStringList{"an", "av", "exd", "exf", "qt"}
                                   << QStringList{"t=exception", "exd=device gone", "exf=0"};
        QTest::newRow("session start with its custom value")
            << 5 << common + QStringList{"an", "av", "ec", "ea", "sc", "qt"}
            << QStringList{"ec=Session", "ea=Start", "sc=start"};
        // The call passes "b" before "a", and the hit is expected to carry "a" first. The value
        // "2=3" shows that an equals sign inside a value survives.
        QTest::newRow("custom values in key order")
            << 6 << common + QStringList{"an", "av", "ec", "ea", "a", "b", "qt"}
            << QStringList{"a=1", "b=2=3"};
    }

    void eachHitHasItsItemsInOrder()
    {
        QFETCH(int, hit);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, values);
        AnalyticsFixture analytics;
        GAnalytics& client = *analytics.client;
        switch (hit) {
        case 0:
            client.sendEvent("UI Event", "Save+button", "Main page", 3);
            break;
        case 1:
            client.sendEvent("Operation", "cpi_800");
            break;
        case 2:
            client.sendPageView("Lighting & colours");
            break;
        case 3:
            client.sendPageView("");
            break;
        case 4:
            client.sendException("device gone", false);
            break;
        case 5:
            client.startSession();
            break;
        case 6:
            // The empty label and the invalid QVariant take the places of "el" and "ev", which the
            // expected keys do not contain. The number 1 has to arrive as the text "1".
            client.sendEvent("E", "A", "", {}, {{"b", "2=3"}, {"a", 1}});
            break;
        }
        // The hit is queued under the long default interval; shortening it afterwards makes the
        // hit go out within the wait.
        client.setSendInterval(20);
        QVERIFY(analytics.server.waitForRequests(1));
        const auto& request = analytics.server.requests().first();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QByteArray("/collect"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(request.header("Content-Length").toInt(), request.body.size());
        // Fully percent-encoded: a "+" or a blank would read back as a blank.
        QVERIFY(!request.body.contains('+') && !request.body.contains(' '));
        const Items items = formItems(request.body);
        QCOMPARE(keysOf(items), keys);
        for (const QString& pair : values) {
            // Splits at the first "=", so "b=2=3" checks key "b" for the value "2=3".
            const int eq = pair.indexOf('=');
            QCOMPARE(valueOf(items, pair.left(eq)), pair.mid(eq + 1));
        }
        // The ids are not fixed in the table because they differ between configuration folders;
        // the client itself says what to expect.
        QCOMPARE(valueOf(items, "cid"), client.clientID());
        QCOMPARE(valueOf(items, "uid"), client.userID());
    }

    // With three hits waiting, the tick sends the first, and each reply must then trigger the next
    // without a further tick.
    void aBacklogDrainsOneHitAfterAnother()
    {
        AnalyticsFixture analytics;
        auto slow = LocalHttpServer::Response::withStatus(200);
        // The delay keeps the first reply outstanding while the interval is raised below, so the
        // second hit cannot slip out on a short tick.
        slow.delayMs = 100;
        analytics.server.answerAlways(slow);
        for (const char* action : {"one", "two", "three"})
            analytics.client->sendEvent("E", action);
        analytics.client->setSendInterval(20);
        QVERIFY(analytics.server.waitForRequests(1));
        analytics.client->setSendInterval(60000); // no further ticks: replies drive the rest
        QVERIFY(analytics.server.waitForRequests(3));
        // Longer than the 100 ms reply delay: the last reply has arrived by then, and a wrong
        // fourth request would show in the count.
        QTest::qWait(150);
        const auto& requests = analytics.server.requests();
        QCOMPARE(requests.size(), 3);
        QStringList actions, connections;
        for (const auto& r : requests) {
            actions << valueOf(formItems(r.body), "ea");
            connections << QString::fromLatin1(r.header("Connection"));
        }
        QCOMPARE(actions, QStringList({"one", "two", "three"}));
        // The connection is kept open while more hits wait and closed with the last one.
        QCOMPARE(connections, QStringList({"keep-alive", "keep-alive", "close"}));
        QCOMPARE(analytics.client->queuedHitCount(), 0);
    }

    // The limit is 600000 ms. The first hit is 600001 ms old when the second is queued, and 600006
    // ms old at the send, while the second is then 5 ms old.
    void aHitThatWaitedTooLongIsDroppedUnsent()
    {
        AnalyticsFixture analytics;
        analytics.client->sendEvent("E", "old");
        analytics.now = analytics.now.addMSecs(600001);
        analytics.client->sendEvent("E", "new");
        analytics.now = analytics.now.addMSecs(5);
        analytics.client->setSendInterval(20);
        QVERIFY(analytics.server.waitForRequests(1));
        // Five more ticks, in which the old hit would turn up if it had only been passed over.
        QTest::qWait(100);
        QCOMPARE(analytics.server.requestCount(), 1);
        const Items items = formItems(analytics.server.requests().first().body);
        QCOMPARE(valueOf(items, "ea"), QString("new"));
        QCOMPARE(valueOf(items, "qt"), QString("5"));
    }

    // The other side of the limit: at exactly 600000 ms a hit still goes out, so only a greater
    // age drops it.
    void aHitAtTheAgeLimitIsStillSent()
    {
        AnalyticsFixture analytics;
        analytics.client->sendEvent("E", "edge");
        analytics.now = analytics.now.addMSecs(600000);
        analytics.client->setSendInterval(20);
        QVERIFY(analytics.server.waitForRequests(1));
        QCOMPARE(valueOf(formItems(analytics.server.requests().first().body), "qt"),
                 QString("600000"));
    }

    // Error replies count as final, so a failing server does not make the queue grow. Only the
    // redirect statuses listed here leave the hit waiting.
    void theReplyDecidesWhetherTheHitStays_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("kept");
        QTest::newRow("204: sent") << 204 << false;
        QTest::newRow("500: dropped") << 500 << false;
        QTest::newRow("503: dropped") << 503 << false;
        QTest::newRow("404: dropped") << 404 << false;
        QTest::newRow("302: kept for the next tick") << 302 << true;
        QTest::newRow("304: kept for the next tick") << 304 << true;
    }

    void theReplyDecidesWhetherTheHitStays()
    {
        QFETCH(int, status);
        QFETCH(bool, kept);
        AnalyticsFixture analytics;
        // The second answer is a success, so a kept hit leaves the queue after one retry.
        analytics.server.answerInTurn({LocalHttpServer::Response::withStatus(status),
                                       LocalHttpServer::Response::withStatus(200)});
        analytics.client->sendEvent("E", "only");
        analytics.client->setSendInterval(50);
        QVERIFY(analytics.server.waitForRequests(1));
        // The first request carried the age 0. Moving the clock by 7 ms now makes the retry's "qt"
        // tell whether the age was worked out again.
        analytics.now = analytics.now.addMSecs(7);
        if (!kept) {
            // Waited for, not timed: on a loaded machine the reply may take
            // longer than a tick to be handled.
            QTRY_COMPARE(analytics.client->queuedHitCount(), 0);
            QTest::qWait(150); // three ticks: a dropped hit is never sent again
            QCOMPARE(analytics.server.requestCount(), 1);
            return;
        }
        // Only a kept hit is sent again; the retry carries one "qt", with
        // the age at the retry.
        QVERIFY(analytics.server.waitForRequests(2));
        const Items retry = formItems(analytics.server.requests().at(1).body);
        // An age stored in the kept hit at the first attempt would appear here as a second "qt".
        QCOMPARE(keysOf(retry).count("qt"), 1);
        QCOMPARE(valueOf(retry, "qt"), QString("7"));
        QTRY_COMPARE(analytics.client->queuedHitCount(), 0);
    }

    // The send timer runs only while a hit waits: an empty queue stops it,
    // and a hit sent from any thread wakes it again.
    void theSendTimerSleepsWhileNothingWaits()
    {
        AnalyticsFixture analytics;
        GAnalytics& client = *analytics.client;
        client.setSendInterval(20);
        // The timer may still run right after the interval is set; it stops once it finds the
        // queue empty.
        QTRY_VERIFY(!client.isSendTimerRunning());
        // Three intervals, to see that the timer stays stopped and does not restart by itself.
        QTest::qWait(60);
        QVERIFY(!client.isSendTimerRunning());
        QCOMPARE(analytics.server.requestCount(), 0);

        // The client lives in the test's thread, so the wake-up has to cross threads.
        std::unique_ptr<QThread> sender(
            QThread::create([&client] { client.sendEvent("E", "from another thread"); }));
        sender->start();
        // This blocks the test's thread without running its event loop, so sendEvent must return
        // without needing that thread. It also ensures that the thread has ended before its
        // QThread is deleted.
        QVERIFY(sender->wait(5000));
        QVERIFY(analytics.server.waitForRequests(1));
        QCOMPARE(valueOf(formItems(analytics.server.requests().first().body), "ea"),
                 QString("from another thread"));
        QTRY_COMPARE(client.queuedHitCount(), 0);
        QTRY_VERIFY(!client.isSendTimerRunning());
    }

    void aFailedConnectionDropsTheHit()
    {
        quint16 closedPort = 0;
        {
            // The server is destroyed at the end of this block, which leaves a port number that
            // was free a moment ago and where nobody should be listening.
            LocalHttpServer gone;
            closedPort = gone.port();
        }
        AnalyticsFixture analytics(QString("http://127.0.0.1:%1/collect").arg(closedPort));
        analytics.client->sendEvent("E", "lost");
        analytics.client->setSendInterval(20);
        // A connection that fails counts like an error status: the hit is given up, not kept for
        // the next tick.
        QTRY_COMPARE(analytics.client->queuedHitCount(), 0);
    }

    void withoutEndpointOrTrackingIdNothingIsSent_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("trackingId");
        QTest::newRow("no endpoint") << ""
                                     << "UA-1-2";
        // The null endpoint selects the working local address, so the missing tracking id is the
        // only thing that can stop the sending.
        QTest::newRow("no tracking id") << QString() << "";
        // The scheme rule for online services holds here too: plain http is accepted only for a
        // loopback host, as the fixture's own server shows.
        QTest::newRow("plain http elsewhere") << "http://analytics.example.test/collect"
                                              << "UA-1-2";
        QTest::newRow("not a web address") << "file:///tmp/collect"
                                           << "UA-1-2";
    }

    void withoutEndpointOrTrackingIdNothingIsSent()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, trackingId);
        AnalyticsFixture analytics(endpoint, trackingId);
        QVERIFY(!analytics.client->isSendingEnabled());
        analytics.client->sendEvent("E", "A");
        analytics.client->sendPageView("P");
        // Hits are refused at the call, not held back at the send, so a client that may not send
        // gathers no backlog.
        QCOMPARE(analytics.client->queuedHitCount(), 0);
        analytics.client->setSendInterval(10);
        // Eight intervals of 10 ms, enough for a wrongly sent hit to reach the server.
        QTest::qWait(80);
        QCOMPARE(analytics.server.requestCount(), 0);
    }

    void theIdsPersistAcrossRuns()
    {
        AnalyticsFixture analytics;
        const QString cid = analytics.client->clientID();
        const QString uid = analytics.client->userID();
        // QUuid yields the null id for text it cannot parse, so this checks that the client id is
        // a well-formed, non-null one.
        QVERIFY(QUuid(cid) != QUuid());
        QVERIFY(cid.startsWith('{') && cid.endsWith('}'));
        QVERIFY(cid != uid);
        // The first client is gone before the next one is made, so the ids can only come from what
        // was stored.
        analytics.client.reset();
        {
            GAnalytics again;
            QCOMPARE(again.clientID(), cid);
            QCOMPARE(again.userID(), uid);
        }
        const QString idsFile =
            QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) +
            "/system/mouse.ini";
        // Stands before the file is changed below: a failed QVERIFY leaves the test, so an ids
        // file outside the test's own folder is not touched.
        QVERIFY(idsFile.startsWith(analytics.userConfig.path()));
        OperateIni ids;
        ids.OpenIniFile(idsFile);
        QCOMPARE(ids.ReadIniValue("GAnalytics-cid"), cid);
        // Only one id is removed. The next client must make a new "cid" and still keep the stored
        // "uid", so the two are restored independently.
        ids.RemoveIniValue("GAnalytics-cid");
        GAnalytics fresh;
        QVERIFY(fresh.clientID() != cid);
        QCOMPARE(fresh.userID(), uid);
    }

    void theUserAgentNamesProgramSystemAndLocale()
    {
        AnalyticsFixture analytics;
        analytics.client->sendEvent("E", "A");
        analytics.client->setSendInterval(20);
        QVERIFY(analytics.server.waitForRequests(1));
        // The Qt version is fixed text in the expectation, so it does not follow the Qt that the
        // test runs with. The system text and the locale do come from the running machine.
        const QString expected =
            QString("QzrTest_0.9.1/0.9.1 (%1; %2) GAnalytics/1.0 (Qt/5.9.8)")
                .arg(GAnalytics::systemText(QOperatingSystemVersion::current()),
                     QLocale::system().name());
        QCOMPARE(QString::fromUtf8(analytics.server.requests().first().header("User-Agent")),
                 expected);
        // The public getter and the header that was sent must agree.
        QCOMPARE(analytics.client->userAgent(), expected);
    }

    void theSystemTextNamesTheWindowsVersion_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("text");
        QTest::newRow("7") << 6 << 1 << "Windows; Windows NT 6.1";
        QTest::newRow("8") << 6 << 2 << "Windows; Windows NT 6.2";
        QTest::newRow("8.1") << 6 << 3 << "Windows; Windows NT 6.2";
        QTest::newRow("10") << 10 << 0 << "Windows; Windows NT 10.0";
        QTest::newRow("XP") << 5 << 1 << "Windows; Windows NT 5.1";
        QTest::newRow("Server 2003") << 5 << 2 << "Windows; Win Server 2003";
        // A version outside the known ones gets a neutral word instead of its numbers.
        QTest::newRow("unknown") << 11 << 5 << "Windows; unknown";
    }

    void theSystemTextNamesTheWindowsVersion()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(QString, text);
        QCOMPARE(GAnalytics::systemText(
                     QOperatingSystemVersion(QOperatingSystemVersion::Windows, major, minor)),
                 text);
        // Version 10.0 is a known number for Windows, so this shows that the system type is looked
        // at as well. The "Windows; " prefix stays even then.
        QCOMPARE(
            GAnalytics::systemText(QOperatingSystemVersion(QOperatingSystemVersion::MacOS, 10, 0)),
            QString("Windows; unknown"));
    }

    void theAdaptorForwardsEventsAndScreens()
    {
        // The fixture gives no tracking id, so the hits below can go out only if the adaptor
        // passes its own on to the client.
        AnalyticsFixture analytics(QString(), "");
        GAnalyticsClient client(analytics.client.get());
        GoogleAnalyticsAdaptor adaptor(&client, "UA-9-9");
        QCOMPARE(analytics.client->trackingID(), QString("UA-9-9"));
        adaptor.sendEvent("Main page", "UI Event", "Save", "Main page_label");
        adaptor.sendScreenView("Lighting", "lighting screen");
        // Set through the adaptor after both hits are queued; it checks the forwarding and sends
        // them soon.
        adaptor.setSendInterval(20);
        QCOMPARE(analytics.client->sendInterval(), 20);
        QVERIFY(analytics.server.waitForRequests(2));
        const Items event = formItems(analytics.server.requests().at(0).body);
        QCOMPARE(valueOf(event, "tid"), QString("UA-9-9"));
        QCOMPARE(valueOf(event, "ec"), QString("UI Event"));
        QCOMPARE(valueOf(event, "el"), QString("Main page_label"));
        // Looks through all items, since the title could turn up under any key. The comparison is
        // exact, so the label "Main page_label" does not count as the title.
        for (const auto& item : event)
            QVERIFY2(item.second != "Main page", "the view title is not sent");
        const Items screen = formItems(analytics.server.requests().at(1).body);
        QCOMPARE(valueOf(screen, "t"), QString("pageview"));
        // Of the two arguments of sendScreenView, the first arrives as the page name.
        QCOMPARE(valueOf(screen, "cd"), QString("Lighting"));
        for (const auto& item : screen)
            QVERIFY2(item.second != "lighting screen", "the screen name is not sent");
    }

    void thePropertiesSignalOnlyChanges()
    {
        AnalyticsFixture analytics;
        GAnalytics& client = *analytics.client;
        QSignalSpy level(&client, &GAnalytics::logLevelChanged);
        QSignalSpy interval(&client, &GAnalytics::sendIntervalChanged);
        QCOMPARE(client.logLevel(), GAnalytics::Error);
        // The other tests depend on this default: at 30 seconds nothing they queue goes out before
        // they shorten the interval.
        QCOMPARE(client.sendInterval(), 30000);
        client.setLogLevel(GAnalytics::Error);
        client.setLogLevel(GAnalytics::Debug);
        client.setSendInterval(30000);
        client.setSendInterval(5000);
        // Each setter is called once with the current value and once with a new one, so a count of
        // 1 means that the repeated value stayed silent.
        QCOMPARE(level.count(), 1);
        QCOMPARE(interval.count(), 1);
    }
};

QTEST_MAIN(TstAnalytics)
#include "tst_analytics.moc"
