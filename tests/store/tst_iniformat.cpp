// The store's ini format: hostile and damaged files cannot stop the program,
// and the files it writes are the ones a Qt ini reader and writer expect.
#include "HighestFunction.h"
#include "IniDocument.h"
#include "NoLongerRemind.h"
#include "OpConfPath.h"
#include "OpFunConfFile.h"
#include "OperateIni.h"
#include "OperateToken.h"
#include "SettingsFilePaths.h"
#include "TestAppDir.h"

#include <QSettings>
#include <QtTest>
#include <optional>

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {
using Text = std::optional<QString>;

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int asInt(const Text& text)
{
    return text ? QVariant(*text).toInt() : 0;
}

// The values a run of the program stores, as the ini reader of a Qt program
// gets them back.
QSettings qtReader(const QString& path)
{
    return QSettings(path, QSettings::IniFormat);
}
} // namespace

class TstIniFormat : public QObject
{
    Q_OBJECT
private slots:
    // One hostile value in the place each of the three files reads, through
    // the program's own readers: the reader answers the text the value
    // stands for, or the absent value, and the process lives.
    void hostileValuesReadAsTextOrAbsent_data()
    {
        QTest::addColumn<QByteArray>("value"); // the bytes after "key="
        QTest::addColumn<Text>("expected");
        const auto variant = [](const QByteArray& serialised) {
            return QByteArray("@Variant(") + serialised + ')';
        };
        // Serialised values whose length fields ask for 2^31 entries or
        // 4 GiB: a reader that unpacks them allocates without bound.
        QTest::newRow("variant: string list of 2^31 strings")
            << variant("\\0\\0\\0\\v\\x7f\\xff\\xff\\xff") << Text();
        QTest::newRow("variant: byte array of 4 GiB")
            << variant("\\0\\0\\0\\f\\xff\\xff\\xff\\xfe") << Text();
        QTest::newRow("variant: map of 2^31 pairs")
            << variant("\\0\\0\\0\\b\\x7f\\xff\\xff\\xff") << Text();
        QTest::newRow("variant: user type with a huge name")
            << variant("\\0\\0\\0\\x7f\\x7f\\xff\\xff\\xff") << Text();
        QTest::newRow("variant: raw binary length bytes")
            << variant(QByteArray("\x00\x00\x00\x0b\xff\xff\xff\xff", 8)) << Text();
        QTest::newRow("variant: truncated inside") << variant("\\0\\0") << Text();
        QTest::newRow("variant: a plain int") << variant("\\0\\0\\0\\x2\\0\\0\\0\\x1") << Text();
        QTest::newRow("variant: no closing bracket")
            << QByteArray("@Variant(\\0\\0\\0\\v\\0\\x7f")
            << Text(QStringLiteral("@Variant(") + QChar(0) + QChar(0) + QChar(0) + QChar(0x0b) +
                    QChar(0) + QChar(0x7f));
        QTest::newRow("variant: opening only") << QByteArray("@Variant(") << Text("@Variant(");
        QTest::newRow("date time") << QByteArray("@DateTime(\\0\\0\\0\\x10\\0)") << Text();
        QTest::newRow("rect") << QByteArray("@Rect(1 2 3 4)") << Text();
        QTest::newRow("invalid") << QByteArray("@Invalid()") << Text();
        QTest::newRow("byte array is text") << QByteArray("@ByteArray(7)") << Text("7");
        QTest::newRow("doubled at") << QByteArray("@@Variant(x)") << Text("@Variant(x)");
        QTest::newRow("list of two") << QByteArray("1, 2") << Text();
        QTest::newRow("binary bytes")
            << QByteArray("7\x01\x02\xff\xfe\x7f\x00z", 8)
            << Text(QString::fromUtf8("7\x01\x02\xff\xfe\x7f\x00z", 8));
        QTest::newRow("very long value") << QByteArray(400000, '9') << Text(QString(400000, '9'));
        QTest::newRow("very long hex escape")
            << "\\x" + QByteArray(20000, 'f') << Text(QString(QChar(0xffff)));
        QTest::newRow("very long octal escape")
            << "\\" + QByteArray(20000, '7') << Text(QString(QChar(0xffff)));
        QTest::newRow("unterminated quote: the line end is in it")
            << QByteArray("\"5") << Text("5\n");
        QTest::newRow("backslash at the end") << QByteArray("5\\") << Text("5");
        QTest::newRow("number in blanks") << QByteArray("  3 \t") << Text("3");
    }
    void hostileValuesReadAsTextOrAbsent()
    {
        QFETCH(QByteArray, value);
        QFETCH(Text, expected);
        TestAppDir app;

        app.writeFile("system/system.ini", "[INFO]\nemail=e@x\ntoken=" + value + '\n');
        OperateToken account;
        QCOMPARE(account.GetEmail(), QStringLiteral("e@x"));
        QCOMPARE(account.GetToken(), expected.value_or(QStringLiteral("NULL")));

        app.writeFile("NoLongerRemind.ini", "[General]\nNotRemind=" + value + '\n');
        QCOMPARE(readNotRemind(), asInt(expected));

        app.writeFile("keysetting/HighestFunction.ini",
                      "[MidKey]\nstate=1\nfunction=4\n[LeftKey]\nstate=1\npath=" + value + '\n');
        QString path = QStringLiteral("kept");
        QVERIFY(ReadHighestFunction(4, nullptr, &path));
        QCOMPARE(path, expected.value_or(QString()));
        int function = -1;
        QVERIFY(ReadHighestFunction(5, &function, nullptr));
        QCOMPARE(function, 4);
        app.writeFile("keysetting/HighestFunction.ini", "[LeftKey]\nstate=" + value + '\n');
        QCOMPARE(ReadHighestFunction(4, nullptr, nullptr), asInt(expected) != 0);
    }

    // Damage that is not one value: the readers answer what Qt's reader
    // would, and never more than the file holds.
    void damagedFilesReadAsAQtReaderReadsThem_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<Text>("expected");
        QTest::newRow("duplicate key: the last wins")
            << QByteArray("[INFO]\ntoken=a\ntoken=b\n") << "INFO/token" << Text("b");
        QTest::newRow("duplicate section: both halves count")
            << QByteArray("[INFO]\ntoken=a\n[SET]\nx=1\n[INFO]\nemail=e\n") << "INFO/token"
            << Text("a");
        QTest::newRow("duplicate section: second half")
            << QByteArray("[INFO]\ntoken=a\n[SET]\nx=1\n[INFO]\nemail=e\n") << "INFO/email"
            << Text("e");
        QTest::newRow("section without bracket")
            << QByteArray("[INFO\ntoken=a\n") << "INFO/token" << Text("a");
        QTest::newRow("many broken sections") << QByteArray(200000, '[') + "\n[INFO]\ntoken=a\n"
                                              << "INFO/token" << Text("a");
        QTest::newRow("lines without equals")
            << QByteArray("[INFO]\ngarbage\n\x01\x02\ntoken=a\n") << "INFO/token" << Text("a");
        QTest::newRow("comments") << QByteArray("; note\n[INFO]\ntoken=a ; rest\n") << "INFO/token"
                                  << Text("a");
        QTest::newRow("carriage returns")
            << QByteArray("[INFO]\r\ntoken=a\r\nemail=e\r\n") << "INFO/email" << Text("e");
        QTest::newRow("byte order mark")
            << QByteArray("\xEF\xBB\xBF[INFO]\ntoken=a\n") << "INFO/token" << Text("a");
        QTest::newRow("quote running over lines")
            << QByteArray("[INFO]\ntoken=\"a\nemail=e\"\n") << "INFO/token" << Text("a\nemail=e");
        QTest::newRow("escaped key")
            << QByteArray("[INFO]\n%74oken=a\n") << "INFO/token" << Text("a");
        QTest::newRow("NUL in a key")
            << QByteArray("[INFO]\nto\0ken=a\n", 17) << "INFO/token" << Text();
        QTest::newRow("empty file") << QByteArray() << "INFO/token" << Text();
        QTest::newRow("only a quote") << QByteArray("\"") << "INFO/token" << Text();
    }
    void damagedFilesReadAsAQtReaderReadsThem()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(Text, expected);
        TestAppDir app;
        app.writeFile("system/system.ini", file);
        OperateIni ini;
        ini.OpenIniFile(systemIniPath());
        QCOMPARE(ini.ReadIniValue(key), expected.value_or(QStringLiteral("NULL")));
        QCOMPARE(IniDocument::parse(file).value(key), expected);
        // The same answer from Qt's reader, which these files cannot harm.
        const QVariant qt = qtReader(systemIniPath()).value(key);
        QCOMPARE(qt.isValid() ? Text(qt.toString()) : Text(), expected);
    }

    // A file too large to be a settings file is not read into memory: its
    // keys read as absent, and no write replaces what it holds.
    void anOversizedFileIsLeftAlone()
    {
        TestAppDir app;
        QByteArray big = "[INFO]\ntoken=a\n" + QByteArray(IniDocument::kMaxFileSize, ' ');
        app.writeFile("system/system.ini", big);
        app.writeFile("NoLongerRemind.ini", "NotRemind=1\n" + big);
        OperateToken account;
        QCOMPARE(account.GetToken(), QStringLiteral("NULL"));
        account.SetEmail("e");
        QCOMPARE(account.GetEmail(), QStringLiteral("NULL"));
        QCOMPARE(fileBytes(systemIniPath()), big);
        QCOMPARE(readNotRemind(), 0);
        writeNotRemind(1);
        QCOMPARE(fileBytes(noLongerRemindIniPath()), "NotRemind=1\n" + big);
    }

    // Nor is such a file ever written: a document the reader would refuse
    // is refused by the writer, the file left as it was and the failure
    // reported to the caller. The largest file the reader takes is written
    // and read back.
    void aDocumentTooLargeToBeReadBackIsNotWritten_data()
    {
        QTest::addColumn<int>("overLimit"); // bytes the file would have past the limit
        QTest::addColumn<bool>("written");
        QTest::newRow("at the limit") << 0 << true;
        QTest::newRow("one byte past it") << 1 << false;
        QTest::newRow("a 900 KB token beside 300 KB") << 150 * 1000 << false;
    }
    void aDocumentTooLargeToBeReadBackIsNotWritten()
    {
        QFETCH(int, overLimit);
        QFETCH(bool, written);
        TestAppDir app;
        OperateToken account;
        QVERIFY(account.SetEmail("kept@example.test"));
        const QByteArray before = fileBytes(systemIniPath());
        // "[INFO]\nemail=kept@example.test\nnickName=" and a line end around it.
        const int frame = before.size() + int(sizeof("nickName=\n")) - 1;
        const QString nickName(int(IniDocument::kMaxFileSize) - frame + overLimit, 'n');
        QCOMPARE(account.SetNickName(nickName), written);
        if (written) {
            QCOMPARE(fileBytes(systemIniPath()).size(), int(IniDocument::kMaxFileSize));
            QCOMPARE(account.GetNickName(), nickName);
        } else {
            QCOMPARE(fileBytes(systemIniPath()), before);
            QCOMPARE(account.GetNickName(), QStringLiteral("NULL"));
        }
        QCOMPARE(account.GetEmail(), QStringLiteral("kept@example.test"));
    }

    // Values that are not text, stored by another program, survive the
    // program's rewrites of the file; a broken one that would swallow the
    // lines after it is dropped.
    void valuesThatAreNoTextSurviveARewrite()
    {
        TestAppDir app;
        app.writeFile("system/system.ini", "[INFO]\nsize=@Size(3 4)\nlist=a, \"b\", c\n"
                                           "blob=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\x1)\n"
                                           "token=t\n");
        OperateToken account;
        account.SetEmail("e");
        const QSettings qt = qtReader(systemIniPath());
        QCOMPARE(qt.value("INFO/size").toSize(), QSize(3, 4));
        QCOMPARE(qt.value("INFO/list").toStringList(), (QStringList{"a", "b", "c"}));
        QCOMPARE(qt.value("INFO/blob").toInt(), 1);
        QCOMPARE(qt.value("INFO/token").toString(), QStringLiteral("t"));
        QCOMPARE(qt.value("INFO/email").toString(), QStringLiteral("e"));

        for (const QByteArray& end : {QByteArray("y=a, b\\"), QByteArray("y=a, \"b\nv=1\n")}) {
            IniDocument broken = IniDocument::parse("[A]\nx=@Size(1 2)\n" + end);
            QCOMPARE(broken.value("A/y"), Text());
            broken.setValue("A/w", "2");
            const IniDocument again = IniDocument::parse(broken.toBytes());
            QCOMPARE(again.keys(), (QStringList{"A/w", "A/x"}));
            QCOMPARE(again.value("A/w"), Text("2"));
        }
    }

    // The program's files, written by the program, are byte for byte what
    // the Qt ini writer writes for the same values, and read back through a
    // Qt ini reader as the values written.
    void theProgramWritesWhatAQtWriterWrites_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << QStringLiteral("abc");
        QTest::newRow("empty") << QString();
        QTest::newRow("utf-8") << QString::fromUtf8("名字-ник-ü");
        QTest::newRow("ini syntax") << QStringLiteral("a=b; c, d [e] #f");
        QTest::newRow("quotes and slashes") << QStringLiteral("\"q\" \\ / 'x'");
        QTest::newRow("leading at") << QStringLiteral("@Variant(x)");
        QTest::newRow("at alone") << QStringLiteral("@");
        QTest::newRow("line breaks and tabs") << QStringLiteral("one\ntwo\r\tthree");
        QTest::newRow("control characters") << QStringLiteral("\x01\x1f"
                                                              "0x\x7f");
        QTest::newRow("NUL character") << QStringLiteral("a") + QChar(0) + QStringLiteral("1b");
        QTest::newRow("blanks at the ends") << QStringLiteral("  padded  ");
        QTest::newRow("protected token") << QStringLiteral("enc1:AbC+/9==");
        QTest::newRow("service setting") << QStringLiteral("Music-3-mp3");
        QTest::newRow("windows path") << QStringLiteral("C:\\Program Files\\Game\\game.exe");
        QTest::newRow("long") << QString(5000, QLatin1Char('x'));
    }
    void theProgramWritesWhatAQtWriterWrites()
    {
        QFETCH(QString, value);
        TestAppDir ours;
        {
            OperateToken account;
            account.SetNickName(value);
            account.SetEmail(value);
            OpFunConfFile functions;
            functions.SetSideWheel(value);
            functions.SetMidKeyVal(value);
            OpConfPath paths;
            paths.SetSliderDownAppPath(value);
            paths.SetMidWebUrl(value);
            writeNotRemind(1);
            // The program only reads this file; the format writes it as well.
            IniDocument buttons;
            buttons.setValue("LeftKey/state", "1");
            buttons.setValue("LeftKey/function", "2");
            buttons.setValue("LeftKey/path", value);
            buttons.setValue("Custom3/path", value);
            buttons.setValue("/state", "0");
            QVERIFY(buttons.writeFile(highestFunctionIniPath()));
        }
        TestAppDir theirs;
        {
            QSettings system(systemIniPath(), QSettings::IniFormat);
            system.setIniCodec("UTF-8");
            for (const char* key : {"INFO/nickName", "INFO/email", "SET/Side_wheel", "SET/Mid_key",
                                    "PATH/slider_down_app_path", "PATH/mid_web_url"}) {
                system.setValue(key, value);
                system.sync(); // the program writes its files through at once
            }
            QSettings remind(noLongerRemindIniPath(), QSettings::IniFormat);
            remind.setValue("NotRemind", 1);
            QSettings buttons(highestFunctionIniPath(), QSettings::IniFormat);
            buttons.setIniCodec("UTF-8");
            buttons.setValue("LeftKey/state", 1);
            buttons.setValue("LeftKey/function", 2);
            buttons.setValue("LeftKey/path", value);
            buttons.setValue("Custom3/path", value);
            buttons.setValue("state", 0);
        }
        for (const char* relative :
             {"system/system.ini", "NoLongerRemind.ini", "keysetting/HighestFunction.ini"})
            QCOMPARE(ours.readFile(relative), theirs.readFile(relative));

        QSettings qt(systemIniPath(), QSettings::IniFormat);
        qt.setIniCodec("UTF-8");
        QCOMPARE(qt.value("INFO/nickName").toString(), value);
        QCOMPARE(qt.value("PATH/mid_web_url").toString(), value);
        QCOMPARE(IniDocument::parse(ours.readFile("system/system.ini")).value("SET/Mid_key"),
                 Text(value));
    }

    // The layout of a fresh file, as another program reads it.
    void freshFilesHaveTheKnownLayout()
    {
        TestAppDir app;
        OperateToken account;
        account.SetEmail("e@x");
        account.SetNickName("n");
        OpFunConfFile functions;
        functions.SetMidKeyVal("a-1-b");
        writeNotRemind(1);
        QCOMPARE(fileBytes(systemIniPath()),
                 QByteArray("[INFO]\nemail=e@x\nnickName=n\n\n[SET]\nMid_key=a-1-b\n"));
        QCOMPARE(fileBytes(noLongerRemindIniPath()), QByteArray("[General]\nNotRemind=1\n"));
    }

    // Keys and sections that need escaping, read back by a Qt reader.
    void escapedKeysAndSectionsRoundTrip_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("blank and percent") << QStringLiteral("A B/k%y");
        QTest::newRow("nested key") << QStringLiteral("SEC/sub/key");
        QTest::newRow("general section by name") << QStringLiteral("General/k");
        QTest::newRow("lower-case general") << QStringLiteral("general/k");
        QTest::newRow("latin-1 and beyond") << QString::fromUtf8("Sé/ключ");
        QTest::newRow("default section") << QStringLiteral("top");
    }
    void escapedKeysAndSectionsRoundTrip()
    {
        QFETCH(QString, key);
        TestAppDir app;
        IniDocument document;
        document.setValue(key, "v");
        document.setValue("other", "w");
        QVERIFY(document.writeFile(systemIniPath()));
        QSettings qt(systemIniPath(), QSettings::IniFormat);
        QCOMPARE(qt.value(key).toString(), QStringLiteral("v"));
        QCOMPARE(qt.allKeys().size(), 2);
        QCOMPARE(IniDocument::parse(fileBytes(systemIniPath())).value(key), Text("v"));
    }
};

QTEST_GUILESS_MAIN(TstIniFormat)
#include "tst_iniformat.moc"
