#include "OpFunConfFile.h"
#include "OperateToken.h"
#include "SettingsFilePaths.h"
#include "TestAppDir.h"
#include "TestUserConfigDir.h"
#include "UserDataProtection.h"

#include <QSettings>
#include <QtTest>

namespace {
const char kToken[] = "eyJ0eXAiOiJKV1QifQ.eyJ1aWQiOjQyfQ.c2lnbmF0dXJl+/=";

QString storedToken()
{
    QSettings settings(systemIniPath(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    return settings.value("INFO/token", QStringLiteral("<absent>")).toString();
}

void storeRawToken(const QString& value)
{
    QSettings settings(systemIniPath(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    settings.setValue("INFO/token", value);
}

// Collects every message written while it lives.
class Messages
{
public:
    Messages()
    {
        s_text.clear();
        m_previous = qInstallMessageHandler(&Messages::collect);
    }
    ~Messages() { qInstallMessageHandler(m_previous); }
    QString text() const { return s_text; }

private:
    static void collect(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        s_text += text + "\n";
    }
    static QString s_text;
    QtMessageHandler m_previous;
};
QString Messages::s_text;
} // namespace

class TstOperateToken : public QObject
{
    Q_OBJECT
private slots:
    void nothingStoredReadsNull()
    {
        TestAppDir app;
        TestUserConfigDir user;
        OperateToken store;
        QCOMPARE(store.GetToken(), QStringLiteral("NULL"));
        QCOMPARE(store.GetEmail(), QStringLiteral("NULL"));
        QCOMPARE(store.GetNickName(), QStringLiteral("NULL"));
    }

    void theTokenIsStoredSealedAndReadClear()
    {
        TestAppDir app;
        TestUserConfigDir user;
        Messages messages;
        {
            OperateToken store;
            store.SetToken(kToken);
            store.SetEmail("a@b.example");
            store.SetNickName(QString::fromUtf8("Spieler ü"));
            QCOMPARE(store.GetToken(), QString(kToken));
        }
        const QString stored = storedToken();
        QVERIFY(stored.startsWith(OperateToken::protectedTokenMark()));
        QVERIFY(!stored.contains("eyJ0eXAi"));
        const QByteArray file = app.readFile("system/system.ini");
        QVERIFY(file.contains("[INFO]"));
        QVERIFY(!file.contains("eyJ0eXAi"));
        OperateToken later; // a later run of the same user
        QCOMPARE(later.GetToken(), QString(kToken));
        QCOMPARE(later.GetEmail(), QStringLiteral("a@b.example"));
        QCOMPARE(later.GetNickName(), QString::fromUtf8("Spieler ü"));
        QVERIFY(!messages.text().contains("eyJ0eXAi"));
    }

    void aClearTextTokenOfAnOlderVersionIsStillRead()
    {
        TestAppDir app;
        TestUserConfigDir user;
        storeRawToken("plain-token-1234567890");
        OperateToken store;
        QCOMPARE(store.GetToken(), QStringLiteral("plain-token-1234567890"));
        store.SetToken("next-token-1234567890");
        QVERIFY(storedToken().startsWith(OperateToken::protectedTokenMark()));
        QCOMPARE(store.GetToken(), QStringLiteral("next-token-1234567890"));
    }

    void aMarkedValueThatDoesNotOpenReadsAsNoToken_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("mark only") << OperateToken::protectedTokenMark();
        QTest::newRow("not base64") << OperateToken::protectedTokenMark() + "%%%***";
        QTest::newRow("too short") << OperateToken::protectedTokenMark() + "AAAA";
        QTest::newRow("random bytes")
            << OperateToken::protectedTokenMark() + QString(QByteArray(64, 'x').toBase64());
    }
    void aMarkedValueThatDoesNotOpenReadsAsNoToken()
    {
        QFETCH(QString, stored);
        TestAppDir app;
        TestUserConfigDir user;
        storeRawToken(stored);
        QCOMPARE(OperateToken().GetToken(), QStringLiteral("NULL"));
    }

    void aChangedSealReadsAsNoToken()
    {
        TestAppDir app;
        TestUserConfigDir user;
        OperateToken store;
        store.SetToken(kToken);
        QByteArray sealed = QByteArray::fromBase64(
            storedToken().mid(OperateToken::protectedTokenMark().size()).toLatin1());
        sealed[sealed.size() - 1] = char(sealed.at(sealed.size() - 1) ^ 0x20);
        storeRawToken(OperateToken::protectedTokenMark() + QString(sealed.toBase64()));
        QCOMPARE(OperateToken().GetToken(), QStringLiteral("NULL"));
    }

    void anotherUsersTokenReadsAsNoToken()
    {
        TestAppDir app;
        {
            TestUserConfigDir first;
            OperateToken().SetToken(kToken);
        }
        TestUserConfigDir second;
        QCOMPARE(OperateToken().GetToken(), QStringLiteral("NULL"));
    }

    void aTokenThatCannotBeProtectedIsNotKept()
    {
        TestAppDir app;
        TestUserConfigDir user;
        OperateToken store;
        store.SetToken("old-token-1234567890");
        // The key's folder becomes a file: no key can be read or made.
        const QString keyFolder =
            QFileInfo(UserDataProtection::defaultKeyFilePath()).absolutePath();
        QVERIFY(QDir(keyFolder).removeRecursively());
        QFile blocker(keyFolder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        Messages messages;
        store.SetToken("new-token-1234567890");
        QCOMPARE(store.GetToken(), QStringLiteral("NULL"));
        QCOMPARE(storedToken(), QStringLiteral("<absent>"));
        QVERIFY(!messages.text().contains("new-token"));
    }

    void logoutIsSeenByEveryLiveObject()
    {
        TestAppDir app;
        TestUserConfigDir user;
        OperateToken shell;
        OperateToken account;
        OpFunConfFile driverSettings;
        account.SetToken(kToken);
        account.SetEmail("a@b.example");
        account.SetNickName("nick");
        driverSettings.SetMidKeyVal("a-1-b");
        QCOMPARE(shell.GetToken(), QString(kToken)); // both objects read the file
        QCOMPARE(driverSettings.GetMidKeyVal().isEmpty(), false);

        shell.RemoveSystemSettings();

        QVERIFY(!QFile::exists(systemIniPath()));
        for (OperateToken* store : {&shell, &account}) {
            QCOMPARE(store->GetToken(), QStringLiteral("NULL"));
            QCOMPARE(store->GetEmail(), QStringLiteral("NULL"));
            QCOMPARE(store->GetNickName(), QStringLiteral("NULL"));
        }
        QCOMPARE(driverSettings.GetMidKeyVal(), QString());
        QCOMPARE(OperateToken().GetToken(), QStringLiteral("NULL"));

        // Logging in again afterwards works through the same objects.
        account.SetToken("second-token-1234567890");
        QCOMPARE(shell.GetToken(), QStringLiteral("second-token-1234567890"));
        QCOMPARE(shell.GetEmail(), QStringLiteral("NULL"));
    }
};

QTEST_GUILESS_MAIN(TstOperateToken)
#include "tst_operatetoken.moc"
