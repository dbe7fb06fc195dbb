// The login: what it stores from the reply, and the token every live
// request object sends after a login and after the logout.
#include "OnlineFixture.h"
#include "OperateToken.h"
#include "RequestKinds.h"
#include "SettingsFilePaths.h"
#include "UnprivilegedRun.h"

#include <QtTest>

namespace {
// No reply in these tests carries this token, so finding it in the store after a login shows that
// the login wrote nothing over it.
const QString kEarlierToken = QStringLiteral("earlier-token-0123456789");

// A snapshot of the three stored values, taken so that a test can compare the account before and
// after a request.
struct StoredAccount
{
    // The order matters: storedAccount() fills the fields by position.
    QString token, email, nickName;
};

// Reads through a fresh OperateToken on each call, so the values come from what such objects share
// and not from the one a test wrote with.
StoredAccount storedAccount()
{
    OperateToken store;
    return {store.GetToken(), store.GetEmail(), store.GetNickName()};
}

// Builds the service's answer to a login. An empty headerName leaves the token header out; a
// non-null secondToken adds an Authorization header after it, whatever the first one's case.
LocalHttpServer::Response loginReply(const QByteArray& headerName, const QByteArray& token,
                                     const QByteArray& body, int status = 200,
                                     const QByteArray& secondToken = QByteArray())
{
    auto response = LocalHttpServer::Response::json(body, status);
    if (!headerName.isEmpty())
        response.headers.append(qMakePair(headerName, token));
    // The test is for null, not empty: QByteArray() adds nothing, while QByteArray("") adds a
    // second header with an empty value, which one row needs.
    if (!secondToken.isNull())
        response.headers.append(qMakePair(QByteArray("Authorization"), secondToken));
    return response;
}
} // namespace

// Qt Test runs each private slot as a test, once for every row that the slot of the same name
// ending in _data has added. Each test builds its own OnlineFixture before it touches the store,
// so no stored account passes from one test to the next.
class TstLogin : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the reply (headerName, token, body, status, secondToken) and what must
    // follow: the code and text of sigLoginRet, and whether the account is stored. A login can
    // report success and still store nothing, so stored is a column apart from code.
    void theLoginStoresOnlyASuccessWithAToken_data()
    {
        QTest::addColumn<QByteArray>("headerName");
        QTest::addColumn<QByteArray>("token");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QByteArray>("secondToken"); // a second Authorization header

        const QByteArray token = "tok-0123456789-abcdef";
        const QByteArray success = R"({"code":0,"msg":"ok","data":{"nickname":"Nick"}})";
        const QString networkText = "Network Error, please try again later";
        // The longest token a login takes. The row after it adds one byte, and the same success
        // body then ends as a network failure.
        const QByteArray longestToken(LoginAccount::kMaxTokenBytes, 'T');
        QTest::newRow("token of 8 KiB")
            << QByteArray("Authorization") << longestToken << success << 200 << 0 << "Nick" << true
            << QByteArray();
        QTest::newRow("token of 8 KiB and one byte")
            << QByteArray("Authorization") << longestToken + 'T' << success << 200 << -1
            << networkText << false << QByteArray();
        QTest::newRow("token of 900 KB")
            << QByteArray("Authorization") << QByteArray(900 * 1000, 'T') << success << 200 << -1
            << networkText << false << QByteArray();
        QTest::newRow("two Authorization headers")
            << QByteArray("Authorization") << token << success << 200 << -1 << networkText << false
            << QByteArray("tok-other-0123456789");
        // Names that differ only in case count as two headers here and fail the login. A
        // lower-case header alone, in a row below, leaves the login a success but stores nothing.
        QTest::newRow("Authorization and authorization")
            << QByteArray("authorization") << token << success << 200 << -1 << networkText
            << false << QByteArray("tok-other-0123456789");
        // An empty second value still counts as a second header, so the login fails although only
        // one real token came.
        QTest::newRow("two headers, the second empty")
            << QByteArray("Authorization") << token << success << 200 << -1 << networkText << false
            << QByteArray("");
        QTest::newRow("success with the header")
            << QByteArray("Authorization") << token << success << 200 << 0 << "Nick" << true << QByteArray();
        // The caller still gets code 0 and the nickname, yet the earlier account must stay in the
        // store.
        QTest::newRow("success without the header")
            << QByteArray() << token << success << 200 << 0 << "Nick" << false << QByteArray();
        QTest::newRow("header in lower case")
            << QByteArray("authorization") << token << success << 200 << 0 << "Nick" << false << QByteArray();
        // With no data there is no nickname: the text is empty, and the empty nickname is stored
        // along with the token and address.
        QTest::newRow("success without data")
            << QByteArray("Authorization") << token << QByteArray(R"({"code":0})") << 200 << 0 << ""
            << true << QByteArray();
        // Ten characters are too few to be stored, though the login still reports success; the
        // next row shows that eleven are enough.
        QTest::newRow("token of 10 characters")
            << QByteArray("Authorization") << QByteArray("0123456789") << success << 200 << 0
            << "Nick" << false << QByteArray();
        QTest::newRow("token of 11 characters")
            << QByteArray("Authorization") << QByteArray("0123456789a") << success << 200 << 0
            << "Nick" << true << QByteArray();
        // A token goes back in a header of every later request: one byte
        // a header may not carry as a token fails the login.
        const QList<QPair<const char*, QByteArray>> badCharacters = {
            {"a CR", "\r"},          {"a NUL", QByteArray(1, '\0')}, {"a tab", "\t"},
            {"a space", " "},        {"DEL", "\x7f"},               {"ESC", "\x1b"},
            {"byte 0x01", "\x01"},   {"a UTF-8 letter", "\xc3\xa9"}, {"byte 0xFF", "\xff"},
        };
        // Sixteen good characters precede the bad one, enough to be stored by themselves. The rows
        // therefore also rule out cutting the token at the bad character and storing the rest: the
        // whole login must fail.
        for (const auto& bad : badCharacters)
            QTest::newRow(qPrintable(QStringLiteral("token holding ") + bad.first))
                << QByteArray("Authorization") << "tok_0123456789ab" + bad.second + "X-Injected:yes"
                << success << 200 << -1 << networkText << false << QByteArray();
        QTest::newRow("service refuses, header present")
            << QByteArray("Authorization") << token
            << QByteArray(R"({"code":10002,"msg":"wrong password","data":{"nickname":"Nick"}})")
            << 200 << 10002 << "wrong password" << false << QByteArray();
        // A body without a code must not pass for code 0: the result is code 10 with the reply's
        // own msg.
        QTest::newRow("no code: a failure")
            << QByteArray("Authorization") << token
            << QByteArray(R"({"msg":"what","data":{"nickname":"Nick"}})") << 200 << 10 << "what"
            << false << QByteArray();
        // An unreadable body has a text of its own, different from the network one, though the
        // code is -1 for both.
        QTest::newRow("not JSON, header present")
            << QByteArray("Authorization") << token << QByteArray("<html>") << 200 << -1
            << "Server error, please try again later" << false << QByteArray();
        // The status outweighs the body: a 500 fails the login even with a code 0 and a good
        // token.
        QTest::newRow("HTTP error, header present")
            << QByteArray("Authorization") << token << success << 500 << -1
            << "Network Error, please try again later" << false << QByteArray();
    }

    void theLoginStoresOnlyASuccessWithAToken()
    {
        QFETCH(QByteArray, headerName);
        QFETCH(QByteArray, token);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(int, code);
        QFETCH(QString, text);
        QFETCH(bool, stored);
        QFETCH(QByteArray, secondToken);
        OnlineFixture online;
        {
            // Fills the store through an object that is gone before the login starts, so every row
            // begins with an account that a wrong write would visibly replace.
            OperateToken earlier;
            earlier.SetToken(kEarlierToken);
            earlier.SetEmail("earlier@example.test");
            earlier.SetNickName("Earlier");
        }
        online.server.answerAlways(loginReply(headerName, token, body, status, secondToken));

        LoginAccount login;
        QString tokenSeenByResultSlot;
        // Reads the store while sigLoginRet is being emitted. A slot that sends its next request
        // at once needs the new token, so it must be stored before the signal; stored later, the
        // earlier token would be seen here.
        connect(&login, &LoginAccount::sigLoginRet, this,
                [&] { tokenSeenByResultSlot = OperateToken().GetToken(); });
        QSignalSpy result(&login, &LoginAccount::sigLoginRet);
        login.TlPostLoginJson("new@example.test", "pw-1");
        QVERIFY(result.wait(3000));
        QCOMPARE(result.first().at(0).toInt(), code);
        QCOMPARE(result.first().at(1).toString(), text);

        const StoredAccount account = storedAccount();
        if (stored) {
            QCOMPARE(account.token, QString::fromUtf8(token));
            QCOMPARE(account.email, QString("new@example.test"));
            // On success the signal's text is the nickname, so the same column serves for both
            // checks.
            QCOMPARE(account.nickName, text);
            QCOMPARE(tokenSeenByResultSlot, QString::fromUtf8(token));
        } else {
            QCOMPARE(account.token, kEarlierToken);
            QCOMPARE(account.email, QString("earlier@example.test"));
            QCOMPARE(account.nickName, QString("Earlier"));
        }
    }

    // A login whose account cannot be stored (system.ini made read-only, or
    // a reply that would make the file larger than its reader takes) fails
    // with the network text and keeps the earlier account as it was. Run as
    // an ordinary user, to whom a file's mode applies.
    void anAccountThatCannotBeStoredFailsTheLogin_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<int>("nickNameLength");
        QTest::newRow("system.ini read-only") << true << 4;
        // 600 KB stored already, and a reply below its own cap.
        QTest::newRow("a file too large to be read back") << false << 500 * 1000;
    }
    void anAccountThatCannotBeStoredFailsTheLogin()
    {
        QZR07_RUN_UNPRIVILEGED();
        QFETCH(bool, readOnly);
        QFETCH(int, nickNameLength);
        OnlineFixture online;
        {
            OperateToken earlier;
            // The setters are checked because the comparisons below mean nothing unless the
            // earlier account really reached the file.
            QVERIFY(earlier.SetToken(kEarlierToken));
            QVERIFY(earlier.SetEmail("earlier@example.test"));
            QVERIFY(earlier.SetNickName("Earlier"));
        }
        // The 600,000 characters are stored without trouble by themselves; only together with the
        // reply's nickname of 500,000, some 1.1 million in all, do they make the file too large.
        if (!readOnly) {
            OperateIni other;
            other.OpenIniFile(systemIniPath());
            QVERIFY(other.WriteIniValue("/Other/kept", QString(600 * 1000, 'k')));
        }
        // Taken after the last setup write, so any later difference comes from the login.
        // readFile() takes a path relative to the fixture's directory, hence the conversion.
        const QByteArray before = online.app.readFile(
            QDir(online.app.path()).relativeFilePath(systemIniPath()));
        if (readOnly)
            QVERIFY(QFile::setPermissions(systemIniPath(), QFile::ReadOwner));
        const QByteArray body = "{\"code\":0,\"data\":{\"nickname\":\"" +
                                QByteArray(nickNameLength, 'n') + "\"}}";
        online.server.answerAlways(loginReply("Authorization", "tok-0123456789-abcdef", body));

        LoginAccount login;
        QSignalSpy result(&login, &LoginAccount::sigLoginRet);
        login.TlPostLoginJson("new@example.test", "pw-1");
        QVERIFY(result.wait(5000));
        QCOMPARE(result.first().at(1).toString(), QString("Network Error, please try again later"));
        QVERIFY(result.first().at(0).toInt() != 0);
        // Comparing the whole file also catches a partial write and the loss of values that are
        // not the account's, such as /Other/kept.
        QCOMPARE(online.app.readFile(QDir(online.app.path()).relativeFilePath(systemIniPath())),
                 before);
        const StoredAccount account = storedAccount();
        QCOMPARE(account.token, kEarlierToken);
        QCOMPARE(account.email, QString("earlier@example.test"));
        QCOMPARE(account.nickName, QString("Earlier"));

        // Once the file can take it, the next login is stored.
        if (readOnly)
            QVERIFY(QFile::setPermissions(systemIniPath(), QFile::ReadOwner | QFile::WriteOwner));
        // In the row with the large file nothing is removed first: the short nickname fits beside
        // the 600,000 characters still stored.
        online.server.answerAlways(loginReply("Authorization", "tok-0123456789-abcdef",
                                              R"({"code":0,"data":{"nickname":"Nick"}})"));
        // A new spy, since the first already holds the failure and its first() would return that.
        // The same login object is used again, so a failed store must not leave it unusable.
        QSignalSpy second(&login, &LoginAccount::sigLoginRet);
        login.TlPostLoginJson("new@example.test", "pw-1");
        QVERIFY(second.wait(5000));
        QCOMPARE(second.first().at(0).toInt(), 0);
        QCOMPARE(storedAccount().email, QString("new@example.test"));
    }

    // Both logins go through one object. If it kept a single address for the reply to use, the
    // second call would overwrite the first, and the slow reply would be stored under the fast
    // address.
    void twoLoginsInFlightStoreTheirOwnAddress()
    {
        OnlineFixture online;
        // The token is built from the address in the request, so the store shows which reply its
        // token came from.
        online.server.setScript([](const LocalHttpServer::Request& r) {
            const QString email = jsonObjectOf(r.body).value("email").toString();
            auto response = loginReply("Authorization", "tok-" + email.toUtf8() + "-0123456789",
                                       R"({"code":0,"data":{"nickname":"N"}})");
            // The login sent first is answered last, 200 ms later, so the replies arrive in the
            // reverse order of the calls.
            response.delayMs = email.startsWith("slow") ? 200 : 0;
            return response;
        });
        LoginAccount login;
        QSignalSpy result(&login, &LoginAccount::sigLoginRet);
        login.TlPostLoginJson("slow@example.test", "pw");
        login.TlPostLoginJson("fast@example.test", "pw");
        QVERIFY(result.wait(3000));
        QCOMPARE(storedAccount().email, QString("fast@example.test"));
        // wait() returns true only for a signal that arrives during the call, so a second result
        // that is already in must be recognised by the count.
        QVERIFY(result.count() == 2 || result.wait(3000));
        QCOMPARE(storedAccount().email, QString("slow@example.test"));
        QCOMPARE(storedAccount().token, QString("tok-slow@example.test-0123456789"));
    }

    // After the logout no live request object keeps sending the old token.
    void afterTheLogoutEveryLiveObjectSendsNull_data()
    {
        QTest::addColumn<bool>("throughTheStore");
        QTest::newRow("logout through the store") << true;
        QTest::newRow("settings file deleted") << false;
    }

    void afterTheLogoutEveryLiveObjectSendsNull()
    {
        QFETCH(bool, throughTheStore);
        OnlineFixture online;
        const QByteArray token = "tok-0123456789-abcdef";
        online.server.answerAlways(
            loginReply("Authorization", token, R"({"code":0,"data":{"nickname":"N"}})"));

        // The same objects serve before and after the logout; one that kept a copy of the token
        // from its first request would give itself away in the second round.
        std::vector<std::unique_ptr<RequestDriver>> live;
        for (const RequestKind& kind : requestKinds())
            live.push_back(kind.make());
        // Sends one request per object and waits for each before the next, so the server's list is
        // in the order of live and a token stored by one reply is there for the next request.
        auto sendAll = [&] {
            online.server.clearRequests();
            for (auto& request : live) {
                request->send();
                QVERIFY(request->wait().answered);
            }
            QCOMPARE(online.server.requestCount(), int(live.size()));
        };
        // The upload carries its token as a line of the body, not as a request header. The 15 is
        // the length of "Authorization: ": with at = 100 and the line end at 136, mid(115, 21)
        // gives the 21 characters of the token.
        auto tokenOf = [](const LocalHttpServer::Request& r) {
            if (r.path == "/v1/file/upload") {
                const int at = r.body.indexOf("Authorization: ");
                return r.body.mid(at + 15, r.body.indexOf("\r\n", at) - at - 15);
            }
            return r.header("Authorization");
        };

        sendAll(); // the first is the login
        // The login's own request is skipped, as it went out before any token was stored.
        for (const auto& r : online.server.requests().mid(1))
            QCOMPARE(tokenOf(r), token);

        // Deleting the file goes round OperateToken altogether, so the requests must notice the
        // missing token without being told of a logout.
        if (throughTheStore)
            OperateToken().RemoveSystemSettings();
        else
            QVERIFY(QFile::remove(systemIniPath()));
        // The answer must stop carrying a token first: the login is sent again as the first of the
        // round, and the old reply would store the token anew for the requests after it.
        online.server.answerAlways(LocalHttpServer::Response::json("{}"));
        sendAll();
        // Without a token the header is still sent, with the four letters NULL as its value; the
        // login is included this time.
        for (const auto& r : online.server.requests())
            QCOMPARE(tokenOf(r), QByteArray("NULL"));
    }

    // A stored token that no login takes now (one an older version stored,
    // a hand-edited settings file) never goes out with a line break: the
    // request goes without the header, and nothing after the break reaches
    // the server as a header of its own. (The settings file cannot hold a
    // NUL; the same guard refuses one.)
    void aHeaderValueWithALineBreakOrNulIsNeverSent_data()
    {
        QTest::addColumn<QByteArray>("cut");
        QTest::newRow("CR") << QByteArray("\r");
        QTest::newRow("LF") << QByteArray("\n");
        QTest::newRow("CR LF") << QByteArray("\r\n");
    }
    void aHeaderValueWithALineBreakOrNulIsNeverSent()
    {
        QFETCH(QByteArray, cut);
        OnlineFixture online;
        // Written straight to the store, past the checks that a login makes on a token.
        OperateToken().SetToken(QString::fromLatin1("tok_0123456789ab" + cut + "X-Injected: yes"));
        // Makes sure that the line break did not cost the rest of the value in storage; otherwise
        // the checks below would pass without testing anything.
        QVERIFY(OperateToken().GetToken().contains("X-Injected"));
        LogCapture log;
        for (const RequestKind& kind : requestKinds()) {
            const auto request = kind.make();
            request->send();
            // The request itself must go out and be answered; only its header is dropped.
            QVERIFY(request->wait().answered);
        }
        QVERIFY(log.all().contains("Authorization is not sent"));
        // The warning may name the header but must not quote its value.
        QVERIFY(!log.all().contains("X-Injected"));
        QCOMPARE(online.server.requestCount(), int(requestKinds().size()));
        for (const auto& r : online.server.requests()) {
            QVERIFY2(!r.hasHeader("Authorization"), r.path.constData());
            // The body is searched too, because the upload puts its token there.
            QVERIFY2(!r.body.contains("Authorization"), r.path.constData());
            QVERIFY2(!r.body.contains("X-Injected"), r.path.constData());
            // Names and values are both searched: a break that got through would make X-Injected a
            // header name, and one merely replaced would leave it inside a value.
            for (const auto& header : r.headers)
                QVERIFY2(!header.first.contains("X-Injected") &&
                             !header.second.contains("X-Injected"),
                         r.path.constData());
        }
    }

    // Every secret here, from addresses and passwords to captchas, the token and the reply's msg,
    // contains the word SECRET, so one search of the log covers them all.
    void credentialsAndTheTokenNeverReachTheLog()
    {
        OnlineFixture online;
        const QByteArray token = "tok-SECRET-0123456789";
        online.server.answerAlways(loginReply(
            "Authorization", token, R"({"code":0,"data":{"nickname":"N"},"msg":"body-SECRET"})"));
        LogCapture log;
        LoginAccount login;
        RegisterAccount registration;
        ValidatePassword validate;
        NewPassword newPassword;
        UpdatePasswdAccount change;
        QSignalSpy loggedIn(&login, &LoginAccount::sigLoginRet);
        QSignalSpy changed(&change, &UpdatePasswdAccount::sigUpdatePwdRet);
        login.TlPostLoginJson("mail-SECRET@example.test", "pw-SECRET-1");
        registration.TlPostRegisiterJson("nick", "mail-SECRET@example.test", "pw-SECRET-2",
                                         "pw-SECRET-2");
        validate.TlValidatePasswordJson("mail-SECRET@example.test", "captcha-SECRET");
        newPassword.TlNewPasswordJson("mail-SECRET@example.test", "captcha-SECRET", "pw-SECRET-3");
        // The password change waits for the login, so that it is sent with the secret token
        // already stored.
        QVERIFY(loggedIn.wait(3000));
        change.TlUpdatePasswdJson("mail-SECRET@example.test", "pw-SECRET-1", "pw-SECRET-4");
        QVERIFY(changed.wait(3000));
        // Four requests went out together and the change makes five. Only the login and the change
        // have spies, so the short wait after this gives the other replies time to be handled and
        // logged.
        QVERIFY(online.server.waitForRequests(5));
        QTest::qWait(50);
        // An empty log would pass the search below without proving anything.
        QVERIFY(!log.all().isEmpty());
        QVERIFY2(!log.all().contains("SECRET"), qPrintable(log.all()));
    }
};

// The moc output is included after this because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(TstLogin)
#include "tst_login.moc"
