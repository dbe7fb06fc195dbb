/*
 * Checks the settings wrappers by writing with them and reading the ini files back by other means,
 * or by preparing a file and letting the wrappers read it. A test that touches files first creates
 * its own TestAppDir, and the path functions are then expected to lead into that folder, so no
 * test sees another's settings. Two helpers look at the disk without the wrappers: one through
 * QSettings for single values, one through the raw bytes for layout. The rest covers the JSON form
 * of the set values, the pairing of setters with getters, two threads writing at once, and the
 * button file that is read and deleted.
 */
#include "HighestFunction.h"
#include "NoLongerRemind.h"
#include "OpConfPath.h"
#include "OpFunConfFile.h"
#include "OperateIni.h"
#include "SettingsFilePaths.h"
#include "TestAppDir.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QtTest>
#include <thread>
#include <vector>

namespace {
// Collects the debug lines written while it lives.
class DebugLines
{
public:
    // The list is shared by all instances, so it is emptied before the handler goes in; otherwise
    // a second collector would still show the lines of the first. Two collectors must not live at
    // the same time, because the later one would wipe what the earlier one had gathered.
    DebugLines()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&DebugLines::collect);
    }
    // Puts back the handler that was active before, so messages after the scope go where they went
    // earlier.
    ~DebugLines() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    // Static because Qt takes a plain function pointer, which carries no object. The message type
    // is ignored, so warnings are collected as well as debug lines, and there is no lock, so the
    // messages have to come from one thread.
    static void collect(QtMsgType, const QMessageLogContext&, const QString& text)
    {
        s_lines << text;
    }
    static QStringList s_lines;
    QtMessageHandler m_previous;
};
QStringList DebugLines::s_lines;

// Reads past the wrappers with a QSettings of its own. The fallback "<absent>" keeps a missing key
// apart from one stored empty and from the wrappers' own "NULL" answer.
QString readRaw(const QString& path, const QString& key)
{
    QSettings settings(path, QSettings::IniFormat);
    // Has to come before the first value is read: without the codec Qt 5 takes the raw bytes as
    // Latin-1, and names such as "ä" would come back garbled.
    settings.setIniCodec("UTF-8");
    return settings.value(key, QStringLiteral("<absent>")).toString();
}

// A missing file and an empty one both give empty bytes; tests that care about the difference ask
// QFile::exists.
QByteArray fileText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row and fetches the columns by name and
// exact type.
class TstIniSettings : public QObject
{
    Q_OBJECT
private slots:
    void anUnopenedWrapperSaysSoAndWritesNothing()
    {
        TestAppDir app;
        OperateIni ini;
        // An unopened wrapper answers with a text of its own, different from the "NULL" that an
        // opened one gives for a missing key.
        QCOMPARE(ini.ReadIniValue("/INFO/token"), QStringLiteral("key error or unInit obj"));
        ini.WriteIniValue("/INFO/token", "x");
        ini.RemoveIniValue("/INFO/token");
        ini.RemoveIniFile();
        QCOMPARE(ini.ReadIniValue("/INFO/token"), QStringLiteral("key error or unInit obj"));
        // Lists folders as well as files, so even an empty settings folder left behind by the
        // write or remove calls would fail the test.
        QVERIFY(QDir(app.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    }

    void missingKeysAndFilesReadAsNull()
    {
        TestAppDir app;
        OperateIni ini;
        ini.OpenIniFile(systemIniPath());
        QCOMPARE(ini.ReadIniValue("/INFO/email"), QStringLiteral("NULL"));
        QVERIFY(!QFile::exists(systemIniPath())); // reading creates nothing
        ini.WriteIniValue("/INFO/nickName", "n");
        QVERIFY(QFile::exists(systemIniPath())); // the first write creates file and folder
        // Repeated now that the file and its INFO section exist: a missing key must read the same
        // as a missing file.
        QCOMPARE(ini.ReadIniValue("/INFO/email"), QStringLiteral("NULL"));
        QCOMPARE(ini.ReadIniValue("/INFO/nickname"), QStringLiteral("NULL")); // case counts
    }

    void valuesComeBackAsWritten_data()
    {
        QTest::addColumn<QString>("value");
        // An empty value is a stored value and has to come back empty, not as the "NULL" given for
        // a missing key.
        QTest::newRow("empty") << QString();
        QTest::newRow("utf-8") << QString::fromUtf8("名字-ник-ü");
        QTest::newRow("ini syntax") << QStringLiteral("a=b; c, d [e] #f");
        QTest::newRow("quotes and slashes") << QStringLiteral("\"q\" \\ / 'x'");
        QTest::newRow("leading at") << QStringLiteral("@Variant(x)");
        QTest::newRow("line break") << QStringLiteral("one\ntwo");
        // A stored "NULL" reads exactly like a missing key, so callers of ReadIniValue cannot tell
        // the two apart.
        QTest::newRow("the absent marker") << QStringLiteral("NULL");
    }
    void valuesComeBackAsWritten()
    {
        QFETCH(QString, value);
        TestAppDir app;
        {
            OperateIni writer;
            writer.OpenIniFile(systemIniPath());
            writer.WriteIniValue("/SET/Mid_key", value);
            // A second key follows the value under test: if a line break or quote were stored
            // unescaped, it could break or swallow the neighbouring line, and this key would show
            // it.
            writer.WriteIniValue("/SET/Side_wheel", "after");
            QCOMPARE(writer.ReadIniValue("/SET/Mid_key"), value);
        }
        // A new object, so the value has to come from the file and not from anything the writer
        // still holds.
        OperateIni reader; // a later run
        reader.OpenIniFile(systemIniPath());
        QCOMPARE(reader.ReadIniValue("/SET/Mid_key"), value);
        QCOMPARE(reader.ReadIniValue("/SET/Side_wheel"), QStringLiteral("after"));
    }

    // Compares bytes, not values, since a reader would hide how section and key are spelled. Two
    // different wrappers write to the same file, and the second write must keep the section of the
    // first.
    void keysLieInTheirSectionsUnderTheirExactNames()
    {
        TestAppDir app;
        OpFunConfFile functions;
        OpConfPath paths;
        functions.SetSideDownkeyVal("a-1-b");
        paths.SetSliderUpFolderPath("/p");
        const QByteArray text = fileText(systemIniPath());
        QVERIFY2(text.contains("[SET]\nSide_downkey=a-1-b\n"), text.constData());
        QVERIFY2(text.contains("[PATH]\nslider_up_folder_path=/p\n"), text.constData());
    }

    // A stored value is usable when cutting it at every '-' gives exactly three parts and the
    // middle one is a whole number. "Music-3-mp3" gives Music, 3 and mp3, whereas "a--1-b" gives
    // a, an empty part, 1 and b, which is four. Name and tag may be empty, the index may not.
    void setValuesReadAsJson_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("tag");
        QTest::newRow("three parts") << "Music-3-mp3" << true << "Music" << 3 << "mp3";
        QTest::newRow("empty name and tag") << "-0-" << true << "" << 0 << "";
        QTest::newRow("negative index is four parts") << "a--1-b" << false << "" << 0 << "";
        QTest::newRow("two parts") << "Music-3" << false << "" << 0 << "";
        QTest::newRow("four parts") << "a-1-b-c" << false << "" << 0 << "";
        QTest::newRow("absent") << "NULL" << false << "" << 0 << "";
        QTest::newRow("empty") << "" << false << "" << 0 << "";
        QTest::newRow("index not a number") << "a-x-b" << false << "" << 0 << "";
        QTest::newRow("index empty") << "a--b" << false << "" << 0 << "";
        // Cut at '-', the middle part is 1,"admin":true. Copied into the JSON as it stands it
        // would add a member, so it has to be refused as not being a number.
        QTest::newRow("index pasting JSON") << "a-1,\"admin\":true-b" << false << "" << 0 << "";
        // Here name and tag hold quotes, braces and a backslash that would end the JSON string
        // early if they were not escaped. The value is still three parts with index 7, so it is
        // usable and the texts must come back unchanged.
        QTest::newRow("quotes and braces in name and tag")
            << "x\",\"index\":9}{\"-7-\\\"}" << true << "x\",\"index\":9}{\"" << 7 << "\\\"}";
        QTest::newRow("utf-8") << QString::fromUtf8("播放-2-标签") << true
                               << QString::fromUtf8("播放") << 2 << QString::fromUtf8("标签");
    }
    void setValuesReadAsJson()
    {
        QFETCH(QString, stored);
        QFETCH(bool, usable);
        TestAppDir app;
        OpFunConfFile settings;
        settings.SetMidWheelVal(stored);
        QCOMPARE(readRaw(systemIniPath(), "SET/Mid_wheel"), stored); // written unchanged
        const QString json = settings.GetMidWheelVal();
        // The property carries the getter's name, and both ways of reading must give the same
        // text.
        QCOMPARE(settings.property("GetMidWheelVal").toString(), json);
        if (!usable) {
            // An unusable value reads as an empty string, not as an empty JSON object and not as
            // "NULL".
            QCOMPARE(json, QString());
            return;
        }
        QFETCH(QString, name);
        QFETCH(int, index);
        QFETCH(QString, tag);
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(json.toUtf8(), &error).object();
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(object.size(), 3);
        QCOMPARE(object.value("name").toString(), name);
        // toInt() answers 0 for a string as well, so in the row "-0-" an index written as text
        // would pass the next check unnoticed.
        QVERIFY(object.value("index").isDouble());
        QCOMPARE(object.value("index").toInt(), index);
        QCOMPARE(object.value("tag").toString(), tag);
    }

    void setGettersAndSettersPairUp_data()
    {
        QTest::addColumn<QByteArray>("setter");
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QString>("key");
        QTest::newRow("mid key") << QByteArray("SetMidKeyVal") << QByteArray("GetMidKeyVal")
                                 << "SET/Mid_key";
        QTest::newRow("mid wheel")
            << QByteArray("SetMidWheelVal") << QByteArray("GetMidWheelVal") << "SET/Mid_wheel";
        QTest::newRow("side down") << QByteArray("SetSideDownkeyVal")
                                   << QByteArray("GetSideDownkeyVal") << "SET/Side_downkey";
        QTest::newRow("side up") << QByteArray("SetSideUpkeyVal") << QByteArray("GetSideUpkeyVal")
                                 << "SET/Side_upkey";
        QTest::newRow("side wheel")
            << QByteArray("SetSideWheel") << QByteArray("GetSideWheel") << "SET/Side_wheel";
    }
    void setGettersAndSettersPairUp()
    {
        QFETCH(QByteArray, setter);
        QFETCH(QByteArray, property);
        QFETCH(QString, key);
        TestAppDir app;
        OpFunConfFile settings;
        // Through the meta-object system, as the service request uses them.
        QVERIFY(QMetaObject::invokeMethod(&settings, setter.constData(),
                                          Q_ARG(QString, QStringLiteral("n-5-t"))));
        QCOMPARE(readRaw(systemIniPath(), key), QStringLiteral("n-5-t"));
        // Compares the whole text, so the compact form and the alphabetical order of the members
        // are fixed too: "n-5-t" gives index 5, then name n, then tag t.
        QCOMPARE(settings.property(property.constData()).toString(),
                 QStringLiteral("{\"index\":5,\"name\":\"n\",\"tag\":\"t\"}"));
        // The properties must stay read-only, so that values are changed through the setters. An
        // unknown name would also count as not writable, but the comparison above has already
        // ruled that out.
        QVERIFY(!settings.metaObject()
                     ->property(settings.metaObject()->indexOfProperty(property.constData()))
                     .isWritable());
    }

    void setDefaultEmptiesEverySetKey()
    {
        TestAppDir app;
        OpFunConfFile settings;
        for (const char* setter : {"SetMidKeyVal", "SetMidWheelVal", "SetSideDownkeyVal",
                                   "SetSideUpkeyVal", "SetSideWheel"})
            QVERIFY(QMetaObject::invokeMethod(&settings, setter, Q_ARG(QString, "a-1-b")));
        settings.SetDefault();
        // Looks at the file because the getter cannot show the difference: it answers an empty
        // string for an empty value and for a missing key alike. The keys must be present and
        // empty; a removed key would read as "<absent>".
        for (const char* key : {"SET/Mid_key", "SET/Mid_wheel", "SET/Side_upkey",
                                "SET/Side_downkey", "SET/Side_wheel"})
            QCOMPARE(readRaw(systemIniPath(), key), QString());
        QCOMPARE(settings.GetMidKeyVal(), QString());
    }

    void pathSettersAndGettersPairUp_data()
    {
        QTest::addColumn<QByteArray>("setter");
        QTest::addColumn<QByteArray>("getter");
        QTest::addColumn<QString>("key");
        const char* places[] = {"Mid", "SliderUp", "SliderDown"};
        const char* keyPlaces[] = {"mid", "slider_up", "slider_down"};
        const char* setters[] = {"WebUrl", "FilePath", "FolderPath", "AppPath"};
        // These strings are looked up as method names, so "FloderPath" has to match the getters
        // letter for letter, although the setters and keys spell it "Folder". The arrays run in
        // parallel and must keep the same order: p=1 and k=2 give SetSliderUpFolderPath,
        // GetSliderUpFloderPath and PATH/slider_up_folder_path.
        const char* getters[] = {"WebUrl", "FilePath", "FloderPath", "AppPath"};
        const char* keys[] = {"web_url", "file_path", "folder_path", "app_path"};
        for (int p = 0; p < 3; ++p)
            for (int k = 0; k < 4; ++k)
                QTest::addRow("%s %s", places[p], keys[k])
                    << QByteArray("Set") + places[p] + setters[k]
                    << QByteArray("Get") + places[p] + getters[k]
                    << QStringLiteral("PATH/%1_%2").arg(keyPlaces[p], keys[k]);
    }
    void pathSettersAndGettersPairUp()
    {
        QFETCH(QByteArray, setter);
        QFETCH(QByteArray, getter);
        QFETCH(QString, key);
        TestAppDir app;
        OpConfPath writer;
        // Reader and writer are separate objects, and the reader has already asked once before the
        // write. It must still see the new value afterwards, so an answer of "key is missing" may
        // not be remembered.
        OpConfPath reader;
        QString before;
        QVERIFY(
            QMetaObject::invokeMethod(&reader, getter.constData(), Q_RETURN_ARG(QString, before)));
        // The path getters hand the "NULL" marker on to the caller, unlike the set getters, which
        // turn it into an empty string.
        QCOMPARE(before, QStringLiteral("NULL"));
        const QString value = QString::fromUtf8("C:/Programme/Spiel ä.exe");
        QVERIFY(QMetaObject::invokeMethod(&writer, setter.constData(), Q_ARG(QString, value)));
        QCOMPARE(readRaw(systemIniPath(), key), value);
        QString after;
        QVERIFY(
            QMetaObject::invokeMethod(&reader, getter.constData(), Q_RETURN_ARG(QString, after)));
        QCOMPARE(after, value);
    }

    void pathSetDefaultEmptiesAllTwelveKeys()
    {
        TestAppDir app;
        OpConfPath paths;
        paths.SetMidWebUrl("u");
        paths.SetSliderDownAppPath("a");
        paths.SetDefault();
        QSettings settings(systemIniPath(), QSettings::IniFormat);
        settings.beginGroup("PATH");
        // Just two of the keys were written before, so a count of twelve shows that SetDefault
        // creates the others as well and does not merely clear those that exist.
        QCOMPARE(settings.childKeys().size(), 12);
        for (const QString& key : settings.childKeys())
            QCOMPARE(settings.value(key).toString(), QString());
        QCOMPARE(paths.GetMidWebUrl(), QString());
    }

    // Each thread uses its own wrapper on the same file. If a write replaced the file from a state
    // read before the other thread's last write, that key would be lost and the total would fall
    // below 2 * 40 = 80.
    void writesFromTwoThreadsAreAllKept()
    {
        TestAppDir app;
        constexpr int kKeysPerThread = 40;
        std::vector<std::thread> threads;
        for (const char* group : {"SET", "PATH"})
            threads.emplace_back([group] {
                OperateIni ini;
                ini.OpenIniFile(systemIniPath());
                for (int n = 0; n < kKeysPerThread; ++n)
                    ini.WriteIniValue(QStringLiteral("/%1/k%2").arg(group).arg(n),
                                      QString::number(n));
            });
        // Both threads must have finished before the keys are counted, and destroying a
        // std::thread that was not joined ends the program.
        for (std::thread& thread : threads)
            thread.join();
        QSettings settings(systemIniPath(), QSettings::IniFormat);
        QCOMPARE(settings.allKeys().size(), 2 * kKeysPerThread);
        QCOMPARE(settings.value("PATH/k39").toString(), QStringLiteral("39"));
        QCOMPARE(settings.value("SET/k0").toString(), QStringLiteral("0"));
    }

    void reminderSwitchReadsZeroUntilSet()
    {
        TestAppDir app;
        QCOMPARE(readNotRemind(), 0);
        QVERIFY(!QFile::exists(noLongerRemindIniPath()));
        writeNotRemind(1);
        QCOMPARE(readNotRemind(), 1);
        QCOMPARE(fileText(noLongerRemindIniPath()), QByteArray("[General]\nNotRemind=1\n"));
    }

    void highestFunctionSections_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("section");
        // Numbers 9 and 10 are left out of the table. The section names are matched exactly, so
        // spellings such as "FowardKey" and "WheelFoward" belong to the file format and cannot be
        // changed on one side alone.
        const QList<QPair<int, QString>> rows = {
            {4, "LeftKey"},    {5, "MidKey"},       {6, "RightKey"},   {7, "FowardKey"},
            {8, "BackKey"},    {11, "WheelFoward"}, {12, "WheelBack"}, {13, "DPIAdd"},
            {14, "DPIReduce"}, {15, "Custom1"},     {16, "Custom2"},   {17, "Custom3"}};
        for (const auto& row : rows)
            QTest::addRow("%d", row.first) << row.first << row.second;
    }
    void highestFunctionSections()
    {
        QFETCH(int, button);
        QFETCH(QString, section);
        TestAppDir app;
        // The second section holds the same keys with other values, so a reader that ignores the
        // section or takes the last match would return 9 and "wrong".
        app.writeFile("keysetting/HighestFunction.ini",
                      QStringLiteral("[%1]\nstate=1\nfunction=2\npath=C:/Musik/ä.mp3\n"
                                     "[Other]\nstate=1\nfunction=9\npath=wrong\n")
                          .arg(section)
                          .toUtf8());
        int function = -1;
        QString path;
        QVERIFY(ReadHighestFunction(button, &function, &path));
        QCOMPARE(function, 2);
        QCOMPARE(path, QString::fromUtf8("C:/Musik/ä.mp3"));
    }

    void highestFunctionWithoutStateLeavesTheOutputs_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file
        QTest::addColumn<int>("button");
        QTest::newRow("no file") << QByteArray() << 4;
        QTest::newRow("state 0") << QByteArray("[LeftKey]\nstate=0\nfunction=3\npath=p\n") << 4;
        // A missing state counts as 0: the function and path beside it are not used.
        QTest::newRow("no state") << QByteArray("[LeftKey]\nfunction=3\npath=p\n") << 4;
        QTest::newRow("another button's state") << QByteArray("[MidKey]\nstate=1\n") << 4;
        QTest::newRow("lower-case section") << QByteArray("[leftkey]\nstate=1\n") << 4;
    }
    void highestFunctionWithoutStateLeavesTheOutputs()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, button);
        TestAppDir app;
        if (!file.isEmpty())
            app.writeFile("keysetting/HighestFunction.ini", file);
        // Values that none of the rows contain, so any write to the outputs shows up. The caller's
        // own defaults must survive when the answer is false.
        int function = -7;
        QString path = "kept";
        QVERIFY(!ReadHighestFunction(button, &function, &path));
        QCOMPARE(function, -7);
        QCOMPARE(path, QStringLiteral("kept"));
        // Reading must not create the file, and must not remove one that is there.
        QCOMPARE(QFile::exists(highestFunctionIniPath()), !file.isEmpty());
    }

    // Keys above the first section header form the default section. Buttons 9 and 99 have no
    // section name, so they are read from there.
    void buttonsWithoutSectionReadTheDefaultSection()
    {
        TestAppDir app;
        app.writeFile("keysetting/HighestFunction.ini", "state=1\nfunction=4\npath=top\n");
        int function = 0;
        QString path;
        QVERIFY(ReadHighestFunction(9, &function, &path));
        QCOMPARE(function, 4);
        QCOMPARE(path, QStringLiteral("top"));
        QVERIFY(ReadHighestFunction(99, nullptr, nullptr)); // null outputs are skipped
    }

    void deletingTheHighestFile()
    {
        TestAppDir app;
        {
            DebugLines debug;
            deleteHighestFile();
            // The first line is written even when there is no file; the second one, expected
            // further down, appears after a real deletion. Each collector has its own scope, so
            // its list holds the lines of a single call.
            QCOMPARE(debug.lines(), QStringList{"deleteHighestFile"});
        }
        app.writeFile("keysetting/HighestFunction.ini", "[LeftKey]\nstate=1\n");
        {
            DebugLines debug;
            deleteHighestFile();
            QCOMPARE(debug.lines(), (QStringList{"deleteHighestFile", "deleteHighestFile ok"}));
        }
        QVERIFY(!QFile::exists(highestFunctionIniPath()));
        QVERIFY(!ReadHighestFunction(4, nullptr, nullptr));
    }
};

// Runs the tests with a QCoreApplication and therefore without a display. The moc file has to be
// included after the class, because a Q_OBJECT class defined in a .cpp file needs its meta-object
// code in the same unit.
QTEST_GUILESS_MAIN(TstIniSettings)
#include "tst_inisettings.moc"
