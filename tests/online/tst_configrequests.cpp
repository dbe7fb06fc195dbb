// The fields the version, download-path and driver-configuration requests
// take from their replies, and what they keep out of the log.
#include "GetDownLoadFilePath.h"
#include "GetDriverConf.h"
#include "LastVersion.h"
#include "OnlineFixture.h"
#include "OpConfPath.h"
#include "OperateIni.h"
#include "SettingsFilePaths.h"

#include <QtTest>

namespace {
// Built, not written out: moc reads "//" inside a raw string as a comment.
QByteArray versionReply(const QString& version, const QString& url, const QString& date)
{
    QJsonObject data{{"version", version}, {"downloadUrl", url}};
    // An empty date leaves the versionDate key out of the reply altogether, which is not the same
    // as sending it with an empty string.
    if (!date.isEmpty())
        data.insert("versionDate", date);
    return QJsonDocument(QJsonObject{{"code", 0}, {"data", data}}).toJson();
}

// Reads one value through an OperateIni of its own, opened on the system ini path on each call, so
// the check does not lean on an object the request under test wrote with.
QString storedSetting(const QString& key)
{
    OperateIni ini;
    ini.OpenIniFile(systemIniPath());
    return ini.ReadIniValue(key);
}
} // namespace

// Each test declares its OnlineFixture first and the request after it. Locals are destroyed in
// reverse order, so the request is gone before the server it talks to.
class TstConfigRequests : public QObject
{
    Q_OBJECT
private slots:
    // The rows share the signal's field order: version, path, date. Where an address is dropped,
    // the version "2" is still expected, so a refused address empties its own field and does not
    // fail the whole reply.
    void theVersionReplyGivesVersionAddressAndDate_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("date");
        QTest::newRow("all fields")
            << versionReply("1.2.3", "https://files.example.test/p-SECRET.exe", "2026-01-02")
            << "1.2.3"
            << "https://files.example.test/p-SECRET.exe"
            << "2026-01-02";
        // The code is 0, so this still counts as a success; the fields that would come from data
        // are reported as empty strings.
        QTest::newRow("no data") << QByteArray(R"({"code":0})") << ""
                                 << ""
                                 << "";
        QTest::newRow("plain http elsewhere is dropped")
            << versionReply("2", "http://x.test/p-SECRET", "") << "2"
            << ""
            << "";
        QTest::newRow("a local file is dropped")
            << versionReply("2", "file:///bin/p-SECRET", "") << "2"
            << ""
            << "";
        // An address without a scheme is dropped like one with the wrong scheme. SECRET stands in
        // the dropped addresses too, so logging the refused address would fail the test.
        QTest::newRow("a program name is dropped") << versionReply("2", "p-SECRET.exe", "") << "2"
                                                   << ""
                                                   << "";
    }

    // QtTest calls the _data slot once to fill the table and then this slot once for each row,
    // with a new fixture, log and request every time.
    void theVersionReplyGivesVersionAddressAndDate()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, version);
        QFETCH(QString, path);
        QFETCH(QString, date);
        OnlineFixture online;
        online.server.answerAlways(LocalHttpServer::Response::json(reply));
        LogCapture log;
        LastVersion request;
        // The spy has to exist before the request starts. wait() returns true only for a signal
        // that arrives while it waits, so the result must come from the event loop and not from
        // inside the Tl call.
        QSignalSpy result(&request, &LastVersion::sigLastVersionRet);
        request.TlLastFirmVersionJson("kx860");
        QVERIFY(result.wait(3000));
        // Compares the complete argument list at once: code, message, version, path, date. The
        // message is empty because these replies carry no msg.
        QCOMPARE(result.first(), QList<QVariant>({0, QString(), version, path, date}));
        QVERIFY2(!log.all().contains("SECRET"), qPrintable(log.all()));
    }

    void theDownloadPathTakesItsTypeFromTheTopLevel()
    {
        OnlineFixture online;
        // configType appears twice with different values, "other" inside data and "macro" beside
        // it. Expecting "macro" shows which one is read, while filePath does come from inside
        // data.
        const QJsonObject data{{"configType", "other"},
                               {"filePath", "https://files.example.test/a-SECRET.zip"}};
        online.server.answerAlways(LocalHttpServer::Response::json(
            QJsonDocument(
                QJsonObject{{"code", 0}, {"msg", "m"}, {"configType", "macro"}, {"data", data}})
                .toJson()));
        LogCapture log;
        GetDownLoadFilePath request;
        QSignalSpy result(&request, &GetDownLoadFilePath::sig_DownLoadFilePathRet);
        request.TlDownLoadFilePathJson("");
        QVERIFY(result.wait(3000));
        QCOMPARE(result.first(),
                 QList<QVariant>({0, QString("macro"), QString("m"),
                                  QString("https://files.example.test/a-SECRET.zip")}));
        QVERIFY2(!log.all().contains("SECRET"), qPrintable(log.all()));
    }

    void theDriverConfigurationStoresItsSeventeenValues()
    {
        OnlineFixture online;
        QJsonObject configuration;
        // Each key gets a value that contains its own name, so a value stored under a neighbouring
        // key cannot pass the comparison below.
        for (const QString& key : GetDriverConf::buttonKeys() + GetDriverConf::pathKeys())
            configuration.insert(key, "value of " + key);
        // A program the configuration names is only kept, never started.
        const QString marker = online.app.filePath("started");
        // The script's one effect is to create the marker file, which makes a start of the program
        // visible to the test.
        online.app.writeFile("run.sh", "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
        // The script must be executable; otherwise the marker would be missing even if something
        // had tried to start it, and the last check would prove nothing.
        QFile::setPermissions(online.app.filePath("run.sh"), QFile::ReadOwner | QFile::ExeOwner);
        // insert() replaces a value already held under the key, so this path takes the place of
        // the generated "value of mid_app_path".
        configuration.insert("mid_app_path", online.app.filePath("run.sh"));
        configuration.insert("mid_web_url", "file://" + online.app.filePath("run.sh"));
        // The configuration travels as JSON text within a string field, so it is serialised here
        // and then escaped again as part of the outer reply.
        const QByteArray text = QJsonDocument(configuration).toJson(QJsonDocument::Compact);
        online.server.answerAlways(LocalHttpServer::Response::json(
            QJsonDocument(QJsonObject{{"code", 0}, {"msg", "m"}, {"data", QString(text)}})
                .toJson()));

        GetDriverConf request;
        QSignalSpy result(&request, &GetDriverConf::sigGetConfRet);
        request.TlDownConfigInfoJson();
        QVERIFY(result.wait(3000));
        QCOMPARE(result.first(), QList<QVariant>({0, QString()}));
        for (const QString& key : GetDriverConf::buttonKeys())
            QCOMPARE(storedSetting("/SET/" + key), "value of " + key);
        // The path values are compared with the configuration itself, not with "value of" and the
        // key, because two of them were overwritten with the script's path and address.
        for (const QString& key : GetDriverConf::pathKeys())
            QCOMPARE(storedSetting("/PATH/" + key), configuration.value(key).toString());
        QCOMPARE(OpConfPath().GetMidAppPath(), online.app.filePath("run.sh"));
        // A program started in the background would need a moment to create the marker, so the
        // check comes 100 ms later.
        QTest::qWait(100);
        QVERIFY(!QFile::exists(marker));
    }

    void aConfigurationThatIsNotJsonEmptiesEveryValue_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("text that is not JSON") << QByteArray(R"({"code":0,"data":"not json"})");
        // An object is not accepted where a string holding JSON is expected: Mid_key is not taken
        // over as "x" but emptied like the rest.
        QTest::newRow("data as an object") << QByteArray(R"({"code":0,"data":{"Mid_key":"x"}})");
        QTest::newRow("no data") << QByteArray(R"({"code":0})");
    }

    void aConfigurationThatIsNotJsonEmptiesEveryValue()
    {
        QFETCH(QByteArray, reply);
        OnlineFixture online;
        OperateIni ini;
        ini.OpenIniFile(systemIniPath());
        // Every key is filled with "old" first. Without that, an empty value at the end could not
        // tell a cleared setting from one that had not been written at all.
        for (const QString& key : GetDriverConf::buttonKeys())
            ini.WriteIniValue("/SET/" + key, "old");
        for (const QString& key : GetDriverConf::pathKeys())
            ini.WriteIniValue("/PATH/" + key, "old");
        online.server.answerAlways(LocalHttpServer::Response::json(reply));
        GetDriverConf request;
        QSignalSpy result(&request, &GetDriverConf::sigGetConfRet);
        request.TlDownConfigInfoJson();
        QVERIFY(result.wait(3000));
        // Unusable data does not turn the result into an error: the code of the reply, 0, is
        // passed on although nothing could be read.
        QCOMPARE(result.first().at(0).toInt(), 0);
        for (const QString& key : GetDriverConf::buttonKeys())
            QCOMPARE(storedSetting("/SET/" + key), QString());
        for (const QString& key : GetDriverConf::pathKeys())
            QCOMPARE(storedSetting("/PATH/" + key), QString());
    }

    void aRefusedConfigurationKeepsTheStoredValues()
    {
        OnlineFixture online;
        OperateIni ini;
        ini.OpenIniFile(systemIniPath());
        ini.WriteIniValue("/SET/Mid_key", "old");
        // The data here is a string that parses as an empty object, so it is the code 10011 and
        // not the text that makes this a refusal. Code and message go to the signal unchanged, and
        // the stored value stays.
        online.server.answerAlways(
            LocalHttpServer::Response::json(R"({"code":10011,"msg":"expired","data":"{}"})"));
        GetDriverConf request;
        QSignalSpy result(&request, &GetDriverConf::sigGetConfRet);
        request.TlDownConfigInfoJson();
        QVERIFY(result.wait(3000));
        QCOMPARE(result.first(), QList<QVariant>({10011, QString("expired")}));
        QCOMPARE(storedSetting("/SET/Mid_key"), QString("old"));
    }
};

QTEST_MAIN(TstConfigRequests)
#include "tst_configrequests.moc"
