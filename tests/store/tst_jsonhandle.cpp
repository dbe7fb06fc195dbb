/*
 * Exercises JsonHandle's whole-file reading and writing, and checks what is left on disk when the
 * input or the write is bad. The tests that touch files make a TestAppDir first and take their
 * paths from it, then compare both the returned value and the raw bytes. The translation tests
 * write through TestAppDir but read through TranslateJsonPath(), so they pass only while both name
 * the same file.
 */
#include "JsonHandle.h"
#include "Paths.h"
#include "TestAppDir.h"

#include <QtTest>
#include <csignal>
#include <sys/resource.h>

class TstJsonHandle : public QObject
{
    Q_OBJECT
private slots:
    void readingAMissingFileCreatesItEmpty()
    {
        TestAppDir app;
        JsonHandle json;
        const QString path = app.filePath("a.json");
        // An empty result alone cannot tell a missing file from an empty one, so the checks after
        // it look at the disk.
        QCOMPARE(json.readWholeFile(path), QByteArray());
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFileInfo(path).size(), qint64(0));
        // No folder: nothing is created.
        QCOMPARE(json.readWholeFile(app.filePath("missing/a.json")), QByteArray());
        QVERIFY(!QFile::exists(app.filePath("missing")));
    }

    void aReadOnlyFileIsReadAndKept()
    {
        TestAppDir app;
        app.writeFile("ro.json", "{\"a\":1}");
        const QString path = app.filePath("ro.json");
        // With the write permission gone, the reads below have to manage with read access alone.
        QFile::setPermissions(path, QFileDevice::ReadOwner);
        JsonHandle json;
        QCOMPARE(json.readWholeFile(path), QByteArray("{\"a\":1}"));
        QCOMPARE(json.readObject(path).value("a").toInt(), 1);
        QCOMPARE(app.readFile("ro.json"), QByteArray("{\"a\":1}"));
    }

    void rewriteLeavesOneCompactObjectAndNoTail()
    {
        TestAppDir app;
        JsonHandle json;
        const QString path = app.filePath("c.json");
        QJsonObject big;
        for (int i = 0; i < 50; ++i)
            big.insert(QStringLiteral("key%1").arg(i), i);
        // The first object takes over 500 bytes and the second only 7, so a write that did not cut
        // the file would leave old keys behind the new object.
        QVERIFY(json.writeJsonFile(path, big));
        QVERIFY(json.writeJsonFile(path, QJsonObject{{"x", 7}}));
        QCOMPARE(app.readFile("c.json"), QByteArray("{\"x\":7}"));
    }

    void aFailedWriteKeepsTheOldFileWhole()
    {
        TestAppDir app;
        JsonHandle json;
        const QString path = app.filePath("keep.json");
        QVERIFY(json.writeJsonFile(path, QJsonObject{{"old", 1}}));

        // Make every write past 64 bytes fail, as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // Passing this limit raises SIGXFSZ, which ends the process by default. With the signal
        // ignored, the write returns an error that writeJsonFile can report.
        rlimit previous{};
        getrlimit(RLIMIT_FSIZE, &previous);
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again afterwards.
        rlimit small = previous;
        small.rlim_cur = 64;
        setrlimit(RLIMIT_FSIZE, &small);
        QJsonObject big;
        big.insert("data", QString(4096, 'z'));
        const bool written = json.writeJsonFile(path, big);
        // Restored before the checks, because a failing QVERIFY returns at once and would leave
        // the limit on for the tests that follow.
        setrlimit(RLIMIT_FSIZE, &previous);

        QVERIFY(!written);
        QCOMPARE(app.readFile("keep.json"), QByteArray("{\"old\":1}"));
        // The listing also proves that the failed write left no temporary file beside the old one.
        QCOMPARE(QDir(app.path()).entryList(QDir::Files), QStringList{"keep.json"});
    }

    void usableDocumentTest_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("usable");
        QTest::newRow("object") << QByteArray("{\"a\":1}") << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("array") << QByteArray("[1,2]") << false;
        QTest::newRow("broken") << QByteArray("{\"a\":") << false;
        QTest::newRow("trailing garbage") << QByteArray("{\"a\":1}xyz") << false;
    }
    void usableDocumentTest()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, usable);
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        // Both arguments matter: "[1,2]" parses without error and is refused for its kind, while
        // the broken rows are refused through the error.
        QCOMPARE(JsonHandle::isUsableObject(document, error), usable);
    }

    void translationRows()
    {
        TestAppDir app;
        app.writeFile("Language/translate.json", "[[\"a0\",\"a1\"],[\"b0\",\"b1\"]]");
        JsonHandle json;
        QJsonArray texts;
        json.readTranslateArray(TranslateJsonPath(), texts, 1);
        QCOMPARE(texts.at(0).toString(), QString("b0"));
        // QJsonArray::at() beyond the end gives an undefined value, which reads as an empty
        // string.
        QCOMPARE(texts.at(5).toString(), QString());

        json.readTranslateArray(TranslateJsonPath(), texts, 0); // a second load replaces all
        QCOMPARE(texts, (QJsonArray{"a0", "a1"}));

        json.readTranslateArray(TranslateJsonPath(), texts, 7); // beyond the last row
        QCOMPARE(texts, QJsonArray());
    }

    void translationFileThatCannotServe()
    {
        TestAppDir app;
        JsonHandle json;
        QJsonArray texts{"kept"};
        app.writeFile("Language/translate.json", "{\"not\":\"rows\"}");
        json.readTranslateArray(TranslateJsonPath(), texts, 0);
        // A file of the wrong shape leaves the caller's array alone, whereas a row number beyond
        // the end clears it.
        QCOMPARE(texts, QJsonArray{"kept"});

        QFile::remove(TranslateJsonPath());
        QTest::ignoreMessage(QtDebugMsg, "NoArray");
        json.readTranslateArray(TranslateJsonPath(), texts, 0);
        QCOMPARE(texts, QJsonArray{"kept"});
        QVERIFY(QFile::exists(TranslateJsonPath())); // left behind empty
    }
};

QTEST_GUILESS_MAIN(TstJsonHandle)
#include "tst_jsonhandle.moc"
