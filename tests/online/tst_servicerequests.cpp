// The rules every request of the web service shares: endpoints and bodies,
// the token header, the reply envelope, refused addresses, time-outs.
#include "OnlineFixture.h"
#include "OperateToken.h"
#include "RequestKinds.h"
#include "ServiceAddresses.h"
#include "ThreadCalls.h"

#include <QThread>
#include <QtTest>

namespace {
// The message expected with code -1 when a reply comes with status 200 but its body is not a JSON
// object. It is compared word for word.
const QString kServerText = QStringLiteral("Server error, please try again later");
// Placeholders for the table below, not codes that a request reports. The same rows run for all
// request kinds, but the default code and the network text belong to the kind, so a row names the
// outcome and the test body replaces it through requestKind(). The values must differ from real
// codes in the table, such as 0 and 10011, and from the -1 of a failure.
enum Expect
{
    // Replaced by the kind's own defaultCode; the row's message stays as written.
    DefaultCode = -1000,
    // Replaced by -1, and the row's message by the kind's networkText.
    NetworkFailure = -1001,
    // Replaced by -1, and the row's message by kServerText.
    ServerFailure = -1002
};
} // namespace

class TstServiceRequests : public QObject
{
    Q_OBJECT
private slots:
    // Crosses the twelve cases with the request kinds, so a new kind in requestKinds() is covered
    // without a change here.
    void replyEnvelopeGivesCodeAndMessage_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("expectedCode");
        QTest::addColumn<QString>("expectedMsg");
        struct Case
        {
            const char* name;
            int status;
            QByteArray body;
            int code;
            QString msg;
        };
        // A code counts only as a whole JSON number: "7" as text and 1.5 both leave the default,
        // though the msg "m" beside the text is still taken. The rows with status 500, 404 and 302
        // fail whatever their body says. The body of the last row is valid JSON of a little over
        // 1100 KiB, so its size alone must cause the failure.
        const QList<Case> cases{
            {"empty object", 200, "{}", DefaultCode, ""},
            {"code and msg", 200, R"({"code":10011,"msg":"login expired"})", 10011,
             "login expired"},
            {"code 0", 200, R"({"code":0,"msg":"ok"})", 0, "ok"},
            {"code as text", 200, R"({"code":"7","msg":"m"})", DefaultCode, "m"},
            {"code not whole", 200, R"({"code":1.5})", DefaultCode, ""},
            {"500 with JSON", 500, R"({"code":0,"msg":"fine"})", NetworkFailure, ""},
            {"404", 404, R"({"code":0})", NetworkFailure, ""},
            {"redirect", 302, R"({"code":0})", NetworkFailure, ""},
            {"HTML with 200", 200, "<html><body>Bad gateway</body></html>", ServerFailure, ""},
            {"JSON array", 200, "[1,2]", ServerFailure, ""},
            {"empty body", 200, "", ServerFailure, ""},
            {"too large", 200, "{\"code\":0,\"x\":\"" + QByteArray(1100 * 1024, 'a') + "\"}",
             NetworkFailure, ""},
        };
        for (const RequestKind& kind : requestKinds())
            for (const Case& c : cases)
                QTest::addRow("%s, %s", qPrintable(kind.name), c.name)
                    << kind.name << c.status << c.body << c.code << c.msg;
    }

    // Runs one reply through one request kind. The placeholders are resolved first, so that the
    // comparisons at the end need no special cases.
    void replyEnvelopeGivesCodeAndMessage()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, expectedCode);
        QFETCH(QString, expectedMsg);
        OnlineFixture online;
        auto response = LocalHttpServer::Response::json(body, status);
        // The target lies on the same test server, so a client that followed the redirect would
        // show up as a second request in requestCount().
        if (status == 302)
            response.headers.append(
                qMakePair(QByteArray("Location"), online.server.url().toEncoded() + "/elsewhere"));
        online.server.answerAlways(response);
        const RequestKind& k = requestKind(kind);
        // Only the code is replaced here. The row "code as text" therefore expects the kind's
        // default code together with the message "m".
        if (expectedCode == DefaultCode)
            expectedCode = k.defaultCode;
        // The row "500 with JSON" ends up as -1 with the kind's network text, although its body
        // claims code 0 and "fine".
        if (expectedCode == NetworkFailure) {
            expectedCode = -1;
            expectedMsg = k.networkText;
        }
        if (expectedCode == ServerFailure) {
            expectedCode = -1;
            expectedMsg = kServerText;
        }
        // On success these two answer with a text of their own (the nickname
        // from "data", or nothing), not with "msg".
        if (expectedCode == 0 && (kind == "LoginAccount" || kind == "GetDriverConf"))
            expectedMsg.clear();

        auto request = k.make();
        request->send();
        const RequestOutcome outcome = request->wait();
        // Checked before the code and the message, which mean nothing if wait() ran out of time.
        QVERIFY(outcome.answered);
        QCOMPARE(outcome.code, expectedCode);
        QCOMPARE(outcome.msg, expectedMsg);
        // Runs the event loop a little longer, so that a second result would reach the spy before
        // it is counted. The first one has already been taken out by wait(), which is why the
        // count expected below is 0.
        QTest::qWait(10);
        QCOMPARE(request->spy().count(), 0);       // exactly one result
        QCOMPARE(online.server.requestCount(), 1); // the redirect was not followed
    }

    // The bodies are compared as JSON objects, so the order of the fields in these rows does not
    // matter, but their names and values do.
    void eachRequestPostsItsBodyToItsEndpoint_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("login") << "LoginAccount" << QByteArray("/v1/user/login")
                               << QByteArray(R"({"email":"user@example.test","password":"pw-1",)"
                                             R"("userGroup":"iron_mantis"})");
        QTest::newRow("register")
            << "RegisterAccount" << QByteArray("/v1/user/register")
            << QByteArray(R"({"nickname":"nick","email":"user@example.test","password":"pw-1",)"
                          R"("rePassword":"pw-1","userGroup":"iron_mantis"})");
        // Here "password" is the current password and "rePassword" the new one, whereas
        // registration sends the same password in both fields.
        QTest::newRow("password change: current, then new")
            << "UpdatePasswdAccount" << QByteArray("/v1/user/updatePassword")
            << QByteArray(R"({"email":"user@example.test","password":"old-pw",)"
                          R"("rePassword":"new-pw"})");
        QTest::newRow("find password") << "FindPasswd" << QByteArray("/v1/user/findPassword")
                                       << QByteArray(R"({"email":"user@example.test"})");
        QTest::newRow("validate") << "ValidatePassword" << QByteArray("/v1/user/validatePassword")
                                  << QByteArray(
                                         R"({"email":"user@example.test","captcha":"123456"})");
        QTest::newRow("new password")
            << "NewPassword" << QByteArray("/v1/user/newPassword")
            << QByteArray(
                   R"({"email":"user@example.test","captcha":"123456","password":"new-pw"})");
        // The macro set sends an empty configType; the row after it goes to another endpoint and
        // names the device there.
        QTest::newRow("save macro set")
            << "SaveConfigInfo(MacroConfig)" << QByteArray("/v1/driver/macro/config/save")
            << QByteArray(R"({"filePath":"/files/m.zip","configContent":"","configType":""})");
        QTest::newRow("save configuration")
            << "SaveConfigInfo(LocalConfig)" << QByteArray("/v1/driver/config2/save")
            << QByteArray(R"({"filePath":"/files/c.zip","configContent":"","configType":"kx860"})");
        QTest::newRow("configuration path")
            << "GetDownLoadFilePath(kx860)" << QByteArray("/v1/driver/config2/get")
            << QByteArray(R"({"configType":"kx860"})");
        // The software and firmware questions share one endpoint, so the suffix of versionType is
        // what tells them apart.
        QTest::newRow("software version")
            << "LastVersion(software)" << QByteArray("/v1/driver/version")
            << QByteArray(R"({"versionType":"ironmantisqzr7-software"})");
        QTest::newRow("firmware version")
            << "LastVersion(firmware)" << QByteArray("/v1/driver/version")
            << QByteArray(R"({"versionType":"kx860-firmware"})");
    }

    void eachRequestPostsItsBodyToItsEndpoint()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        OnlineFixture online;
        auto request = requestKind(kind).make();
        request->send();
        // What the server answers is of no interest here; waiting for the result ensures that the
        // request has arrived before it is examined.
        QVERIFY(request->wait().answered);
        QCOMPARE(online.server.requestCount(), 1);
        const auto& received = online.server.requests().first();
        QCOMPARE(received.method, QByteArray("POST"));
        QCOMPARE(received.path, path);
        QCOMPARE(received.header("Content-Type"), QByteArray("application/json"));
        // Looks at the raw bytes, because parsing the body would hide its formatting. This works
        // as long as no value in the rows contains a space of its own.
        QVERIFY2(!received.body.contains(' ') && !received.body.contains('\n'), "compact JSON");
        QCOMPARE(jsonObjectOf(received.body), jsonObjectOf(body));
    }

    // Compares bytes: the body must be the two characters {}, not an empty body like that of the
    // driver configuration below.
    void theMacroPathAsksWithExactlyAnEmptyObject()
    {
        OnlineFixture online;
        auto request = requestKind("GetDownLoadFilePath(macro)").make();
        request->send();
        QVERIFY(request->wait().answered);
        QCOMPARE(online.server.requests().first().path, QByteArray("/v1/driver/macro/config/get"));
        QCOMPARE(online.server.requests().first().body, QByteArray("{}"));
    }

    // The path is the one GetDownLoadFilePath(kx860) uses with a configType, so the empty body is
    // the difference between the two requests.
    void theDriverConfigurationPostsNoBody()
    {
        OnlineFixture online;
        auto request = requestKind("GetDriverConf").make();
        request->send();
        QVERIFY(request->wait().answered);
        QCOMPARE(online.server.requests().first().path, QByteArray("/v1/driver/config2/get"));
        QCOMPARE(online.server.requests().first().body, QByteArray());
    }

    // "Macro" is not a save type the class knows. The call then ends silently: no request goes out
    // and no result signal follows, so a caller must not wait for one.
    void anUnknownSaveTypeSendsNothing()
    {
        OnlineFixture online;
        SaveConfigInfo save;
        QSignalSpy result(&save, &SaveConfigInfo::sigSaveConfRet);
        save.TlSaveConfigInfoJson("/files/c.zip", "kx860", "Macro");
        // There is no signal to wait for, so a fixed 100 ms gives an unwanted request or result
        // time to appear.
        QTest::qWait(100);
        QCOMPARE(result.count(), 0);
        QCOMPARE(online.server.requestCount(), 0);
    }

    void everyRequestCarriesTheStoredTokenOrNull_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("loggedIn");
        for (const RequestKind& kind : requestKinds()) {
            QTest::addRow("%s, no token", qPrintable(kind.name)) << kind.name << false;
            QTest::addRow("%s, token", qPrintable(kind.name)) << kind.name << true;
        }
    }

    // Checks both states of the stored token for each kind. Being logged out is not shown by
    // leaving the header out, but by sending the four letters NULL as its value.
    void everyRequestCarriesTheStoredTokenOrNull()
    {
        QFETCH(QString, kind);
        QFETCH(bool, loggedIn);
        OnlineFixture online;
        const QString token = QStringLiteral("tok-0123456789-abcdef");
        // The token is set through a temporary object and must outlive it, as the request finds it
        // without being handed that object. It has to be stored before send().
        if (loggedIn)
            OperateToken().SetToken(token);
        auto request = requestKind(kind).make();
        request->send();
        QVERIFY(request->wait().answered);
        const auto& received = online.server.requests().first();
        const QByteArray expected = loggedIn ? token.toUtf8() : QByteArray("NULL");
        if (kind == "UploadFile") {
            // The upload carries the token in its one part, not on the request.
            QVERIFY(!received.hasHeader("Authorization"));
            // The line breaks on both sides make this match a whole header line, so a longer value
            // that merely begins with the token would not pass.
            QVERIFY(received.body.contains("\r\nAuthorization: " + expected + "\r\n"));
        } else {
            QCOMPARE(received.header("Authorization"), expected);
        }
    }

    // Pairs each kind with seven addresses that must be refused.
    void withoutAnAllowedServiceAddressNothingIsSent_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("address");
        // The addresses fail for different reasons: nothing configured, plain http to another
        // host, schemes other than http and https, https without a host, and a user name with
        // password inside the address.
        const QStringList addresses{"",
                                    "http://example.test",
                                    "ftp://127.0.0.1",
                                    "file:///tmp",
                                    "data:text/plain,x",
                                    "https://",
                                    "https://user:pw@127.0.0.1"};
        for (const RequestKind& kind : requestKinds())
            for (const QString& address : addresses)
                QTest::addRow("%s, '%s'", qPrintable(kind.name), qPrintable(address))
                    << kind.name << address;
    }

    void withoutAnAllowedServiceAddressNothingIsSent()
    {
        QFETCH(QString, kind);
        QFETCH(QString, address);
        OnlineFixture online;
        // Replaces the fixture's working address before the request object is made, so the object
        // cannot have picked up the old one.
        online.setWebService(address);
        const RequestKind& k = requestKind(kind);
        auto request = k.make();
        request->send();
        // A refusal is still an answer: the caller gets a result with code -1 and can leave its
        // waiting state.
        const RequestOutcome outcome = request->wait(1000);
        QVERIFY(outcome.answered);
        QCOMPARE(outcome.code, -1);
        // Not the network text: nothing went over the network.
        QCOMPARE(outcome.msg, ServiceAddresses::notSetUpMessage());
        QCOMPARE(online.server.requestCount(), 0);
    }

    // The application directory is used without the online fixture, so no service address is set
    // up and the login is refused. The refusal must come through the event loop, not from inside
    // the call, so that callers see the same order as with a real reply.
    void theRefusalAnswersAfterTheCallReturns()
    {
        TestAppDir app;
        LoginAccount login;
        QSignalSpy result(&login, &LoginAccount::sigLoginRet);
        login.TlPostLoginJson("user@example.test", "pw");
        // A signal emitted directly within TlPostLoginJson would already be counted here.
        QCOMPARE(result.count(), 0);
        QVERIFY(result.wait(1000));
        QCOMPARE(result.first().at(0).toInt(), -1);
    }

    void aRequestThatGetsNoAnswerTimesOut_data()
    {
        QTest::addColumn<QString>("kind");
        for (const RequestKind& kind : requestKinds())
            QTest::newRow(qPrintable(kind.name)) << kind.name;
    }

    // The server accepts the request and stays silent. The request must then give up by itself and
    // report this like any other network failure, with -1 and the kind's network text.
    void aRequestThatGetsNoAnswerTimesOut()
    {
        QFETCH(QString, kind);
        OnlineFixture online(200);
        online.server.answerAlways(LocalHttpServer::Response::silence());
        const RequestKind& k = requestKind(kind);
        auto request = k.make();
        // Started before send(), so the measured time covers the whole request.
        QElapsedTimer clock;
        clock.start();
        request->send();
        const RequestOutcome outcome = request->wait(3000);
        QVERIFY(outcome.answered);
        QCOMPARE(outcome.code, -1);
        QCOMPARE(outcome.msg, k.networkText);
        // The limit lies below the 3000 ms that wait() allows, so a result that comes just before
        // the wait ends still fails.
        QVERIFY(clock.elapsed() < 2500);
    }

    // The server returns the requested versionType as the version, so each result shows which
    // question it answers. The replies come back in the opposite order to the requests, which
    // would expose an object that takes whichever reply arrives next.
    void twoObjectsOfOneClassNeverSeeEachOthersReplies()
    {
        OnlineFixture online;
        online.server.setScript([](const LocalHttpServer::Request& r) {
            const QString type = jsonObjectOf(r.body).value("versionType").toString();
            auto response = LocalHttpServer::Response::json(
                QJsonDocument(QJsonObject{{"code", 0}, {"data", QJsonObject{{"version", type}}}})
                    .toJson());
            // The type arrives as "first-software", hence the test for the beginning. Its reply is
            // held for 200 ms while the second goes out at once.
            response.delayMs = type.startsWith("first") ? 200 : 0;
            return response;
        });
        LastVersion first;
        LastVersion second;
        QSignalSpy firstResult(&first, &LastVersion::sigLastVersionRet);
        QSignalSpy secondResult(&second, &LastVersion::sigLastVersionRet);
        first.TlLastSoftwareVersionJson("first");
        second.TlLastSoftwareVersionJson("second");
        QVERIFY(secondResult.wait(2000));
        // The first reply may have come in already. QSignalSpy::wait() needs a new signal, so
        // calling it then would run into its time-out.
        QVERIFY(firstResult.count() == 1 || firstResult.wait(2000));
        // Leaves time for a stray extra result before both counts are checked.
        QTest::qWait(50);
        QCOMPARE(firstResult.count(), 1);
        QCOMPARE(secondResult.count(), 1);
        QCOMPARE(firstResult.first().at(2).toString(), QString("first-software"));
        QCOMPARE(secondResult.first().at(2).toString(), QString("second-software"));
    }

    // The cloud page and the window drive their request objects on worker
    // threads through queued connections; the results come back queued.
    void requestsOnWorkerThreadsAnswerQueued()
    {
        OnlineFixture online;
        // Both objects talk to the same server, so the script chooses by path: the upload needs a
        // filePath and the version request a version.
        online.server.setScript([](const LocalHttpServer::Request& r) {
            if (r.path == "/v1/file/upload")
                return LocalHttpServer::Response::json(
                    R"({"code":0,"data":{"filePath":"/f/u.zip"}})");
            return LocalHttpServer::Response::json(R"({"code":0,"data":{"version":"2.0"}})");
        });
        const QString folder = sampleUploadFolder();
        QThread uploadThread;
        QThread versionThread;
        // Created without a parent, because moveToThread() does not move an object that has one.
        // They are therefore deleted by hand at the end.
        auto* upload = new UploadFile;
        auto* version = new LastVersion;
        upload->moveToThread(&uploadThread);
        version->moveToThread(&versionThread);
        uploadThread.start();
        versionThread.start();

        QString uploadedPath;
        QString newestVersion;
        // Passing this as context makes the lambdas run on the test's thread, so the local strings
        // are written and read on one thread without a lock.
        connect(upload, &UploadFile::sigUploadFileRet, this,
                [&](int, const QString&, const QString& path) { uploadedPath = path; });
        connect(version, &LastVersion::sigLastVersionRet, this,
                [&](int, const QString&, const QString& v) { newestVersion = v; });
        // The folder is captured by value, as the lambda runs later on the worker thread.
        ThreadCalls::runQueued(upload,
                               [upload, folder] { upload->UploadConfigFile(folder, false); });
        ThreadCalls::runQueued(version, [version] { version->TlLastSoftwareVersionJson("x"); });
        // The queued results are delivered to this thread only while its event loop runs, which
        // these macros see to while they wait.
        QTRY_COMPARE_WITH_TIMEOUT(uploadedPath, QString("/f/u.zip"), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(newestVersion, QString("2.0"), 5000);

        // Deletion is requested on the thread each object lives in, since a QObject must not be
        // destroyed while its own thread may be delivering events to it.
        ThreadCalls::runQueued(upload, [upload] { upload->deleteLater(); });
        ThreadCalls::runQueued(version, [version] { version->deleteLater(); });
        uploadThread.quit();
        versionThread.quit();
        // The threads must have finished before the local QThread objects go out of scope:
        // destroying a running QThread ends the program.
        QVERIFY(uploadThread.wait(5000));
        QVERIFY(versionThread.wait(5000));
    }
};

QTEST_MAIN(TstServiceRequests)
#include "tst_servicerequests.moc"
