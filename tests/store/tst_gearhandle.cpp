/*
 * Checks how gear settings are kept in JSON files, one for each mouse type and configuration
 * number, with seven rows under GearData. GearHandle works on an object the caller passes in,
 * while the shared CurrentConfigObject holds one object together with the type and number it
 * belongs to, and refuses edits meant for another. Tests that touch files create a TestAppDir
 * first, store numbered rows, make edits and then compare the object in memory with what is on
 * disk. The last test does this with two threads sharing CurrentConfigObject.
 */
#include "CurrentGearConfig.h"
#include "GearHandle.h"
#include "Paths.h"
#include "TestAppDir.h"

#include <QtTest>
#include <thread>

namespace {
// A file that cannot be opened reads as an empty array, so the caller's comparison decides the
// result.
QByteArray readRawFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Truncate matters when the new text is shorter than the old, as nothing of the old may remain
// behind it. A failed QVERIFY records the failure and leaves only this helper; the calling test
// runs on.
void writeRawFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Bytes that do not parse to a JSON object give an empty object.
QJsonObject readFileObject(const QString& path)
{
    return QJsonDocument::fromJson(readRawFile(path)).object();
}

QJsonArray rows(const QJsonObject& object)
{
    return object.value("GearData").toArray();
}

// An index outside the array, or a row without the key, reads as 0, just like a stored 0.
int rowValue(const QJsonObject& object, int index)
{
    return rows(object).at(index).toObject().value("GearCurrentValue").toInt();
}

// A gear object whose rows hold the values base + index.
QJsonObject numberedGearObject(int mouseType, int base)
{
    GearHandle gear;
    QJsonObject object = gear.createDefaultGearObject(mouseType);
    QJsonArray data = rows(object);
    // QJsonArray and QJsonObject hand out copies, so each changed row is put back into the array
    // and the array back into the object. Base 100 gives 100 to 106: every row differs, and an
    // edit to the wrong row shows.
    for (int i = 0; i < data.size(); ++i) {
        QJsonObject row = data.at(i).toObject();
        row.insert("GearCurrentValue", base + i);
        data.replace(i, row);
    }
    object.insert("GearData", data);
    return object;
}

// Drops debug messages and passes the others to stderr. Both threads of the switching test may
// call it at once, so it keeps no state of its own.
void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}
} // namespace

class TstGearHandle : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function and every data row, so no test starts with the
    // object an earlier one loaded.
    void cleanup() { CurrentConfigObject.clear(); }

    void defaultObject_data()
    {
        QTest::addColumn<int>("mouseType");
        QTest::addColumn<bool>("gearVariable");
        QTest::newRow("type 11") << 11 << true;
        QTest::newRow("type 3") << 3 << false;
    }
    void defaultObject()
    {
        QFETCH(int, mouseType);
        QFETCH(bool, gearVariable);
        const QJsonObject object = GearHandle().createDefaultGearObject(mouseType);
        QCOMPARE(object.value("GearVariable").toBool(), gearVariable);
        QCOMPARE(rows(object).size(), 7);
        for (int i = 0; i < 7; ++i) {
            const QJsonObject row = rows(object).at(i).toObject();
            // Stored positions count from 1, while the row indexes passed to the setters count
            // from 0.
            QCOMPARE(row.value("GearPosition").toInt(), i + 1);
            QCOMPARE(row.value("GearCurrentValue").toInt(), 0);
            QCOMPARE(row.value("GearEnable").toBool(), true);
        }
    }

    void settersChangeOneRowAndKeepTheOthers()
    {
        TestAppDir app;
        GearHandle gear;
        QJsonObject object = numberedGearObject(11, 100);
        // The setter changes the caller's object and writes it to the file. The next call
        // therefore builds on this edit, and the file must equal the object after both.
        QVERIFY(gear.setGearCurrentValue(11, 2, object, 4, 3200));
        QVERIFY(gear.setGearEnable(11, 2, object, 6, false));
        const QJsonObject file = readFileObject(CpiSettingJsonPath(11, 2));
        QCOMPARE(file, object);
        // Row 6 must still hold 106, although its enable flag was changed.
        for (int i = 0; i < 7; ++i)
            QCOMPARE(rowValue(file, i), i == 4 ? 3200 : 100 + i);
        QCOMPARE(rows(file).at(6).toObject().value("GearEnable").toBool(), false);
        QCOMPARE(rows(file).at(5).toObject().value("GearEnable").toBool(), true);
        QCOMPARE(gear.getGearCurrentValue(object, 4), 3200);
        QCOMPARE(gear.loadGearFile(11, 2), object);
    }

    void settersWithoutTheRowWriteNothing_data()
    {
        QTest::addColumn<QJsonObject>("object");
        QTest::addColumn<int>("index");
        QJsonObject shortData = GearHandle().createDefaultGearObject(11);
        // Only row 0 exists here, so index 4 is beyond the end although a full object would have
        // that row.
        shortData.insert("GearData", QJsonArray{QJsonObject{{"GearCurrentValue", 5}}});
        QTest::newRow("no GearData") << QJsonObject{{"GearVariable", true}} << 0;
        QTest::newRow("GearData no array") << QJsonObject{{"GearData", 3}} << 0;
        QTest::newRow("index 7") << GearHandle().createDefaultGearObject(11) << 7;
        QTest::newRow("index -1") << GearHandle().createDefaultGearObject(11) << -1;
        QTest::newRow("short GearData") << shortData << 4;
    }
    void settersWithoutTheRowWriteNothing()
    {
        QFETCH(QJsonObject, object);
        QFETCH(int, index);
        TestAppDir app;
        GearHandle gear;
        QJsonObject changed = object;
        // Both setters have to refuse before they change anything: the object must stay equal to
        // its copy, and no file may appear.
        QVERIFY(!gear.setGearEnable(11, 1, changed, index, false));
        QVERIFY(!gear.setGearCurrentValue(11, 1, changed, index, 800));
        QCOMPARE(changed, object);
        QVERIFY(!QFile::exists(CpiSettingJsonPath(11, 1)));
    }

    void valuesOfRowsThatAreNotThere()
    {
        GearHandle gear;
        const QJsonObject object = numberedGearObject(11, 100);
        // 0 is the answer for an index past the end, a negative one and an object without rows, so
        // a caller cannot tell these from a stored 0.
        QCOMPARE(gear.getGearCurrentValue(object, 9), 0);
        QCOMPARE(gear.getGearCurrentValue(object, -1), 0);
        QCOMPARE(gear.getGearCurrentValue(QJsonObject(), 0), 0);
    }

    // A file that cannot be used is rebuilt, so that later edits are saved.
    void unusableFilesAreRebuiltFromTheDefaults_data()
    {
        QTest::addColumn<QByteArray>("content");
        // This text is a signal to the test body, which then creates no file. The next case does
        // create one, with no bytes in it.
        QTest::newRow("missing") << QByteArray("missing");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("broken") << QByteArray("{\"GearData\":[");
        QTest::newRow("array") << QByteArray("[1]");
        QTest::newRow("no GearData") << QByteArray("{\"GearVariable\":true}");
        // Valid JSON is not enough: three rows are as unusable as eight, since the count has to be
        // seven.
        QTest::newRow("short GearData") << QByteArray("{\"GearData\":[{},{},{}]}");
        QTest::newRow("eight rows") << QByteArray("{\"GearData\":[{},{},{},{},{},{},{},{}]}");
        QTest::newRow("rows no objects") << QByteArray("{\"GearData\":[1,2,3,4,5,6,7]}");
    }
    void unusableFilesAreRebuiltFromTheDefaults()
    {
        QFETCH(QByteArray, content);
        TestAppDir app;
        const QString path = CpiSettingJsonPath(3, 4);
        if (content != "missing")
            writeRawFile(path, content);
        GearHandle gear;
        QJsonObject object = gear.loadGearFile(3, 4);
        QCOMPARE(object, gear.createDefaultGearObject(3));
        QCOMPARE(readFileObject(path), object);
        // The rebuilt object has to be one the setter accepts; with a row missing, this edit would
        // be refused and nothing saved.
        QVERIFY(gear.setGearCurrentValue(3, 4, object, 2, 1600));
        QCOMPARE(rowValue(readFileObject(path), 2), 1600);
    }

    void theCurrentObjectEditsOnlyItsOwnFile()
    {
        TestAppDir app;
        GearHandle gear;
        gear.writeGearFile(11, 2, numberedGearObject(11, 200));
        gear.writeGearFile(11, 3, numberedGearObject(11, 300));
        // Raw bytes are kept, not the parsed object, so that even a rewrite with the same values
        // but another layout would show.
        const QByteArray three = readRawFile(CpiSettingJsonPath(11, 3));

        QCOMPARE(CurrentConfigObject.loadConfig(11, 2), numberedGearObject(11, 200));
        QVERIFY(CurrentConfigObject.belongsTo(11, 2));
        QVERIFY(CurrentConfigObject.setGearCurrentValue(11, 2, 1, 1234));
        QCOMPARE(rowValue(readFileObject(CpiSettingJsonPath(11, 2)), 1), 1234);
        QCOMPARE(CurrentConfigObject.gearCurrentValue(1), 1234);

        // An edit meant for another configuration is refused.
        QVERIFY(!CurrentConfigObject.setGearCurrentValue(11, 3, 1, 999));
        // The number matches but the type does not; an edit is accepted only when both do.
        QVERIFY(!CurrentConfigObject.setGearEnable(14, 2, 1, false));
        QCOMPARE(readRawFile(CpiSettingJsonPath(11, 3)), three);
        QCOMPARE(CurrentConfigObject.gearCurrentValue(1), 1234);

        // No stored configuration matches: a default object, no file until an edit.
        QFile::remove(CpiSettingJsonPath(11, 5));
        // replace() changes only the object in memory. The first accepted edit then writes the
        // whole object, not just the edited row.
        CurrentConfigObject.replace(11, 5, gear.createDefaultGearObject(11));
        QVERIFY(!QFile::exists(CpiSettingJsonPath(11, 5)));
        QVERIFY(CurrentConfigObject.setGearEnable(11, 5, 0, false));
        QCOMPARE(readFileObject(CpiSettingJsonPath(11, 5)), CurrentConfigObject.object());

        // The object held at this point belongs to configuration 5, yet the reset must write the
        // file of configuration 2.
        QCOMPARE(CurrentConfigObject.resetConfigToDefault(11, 2), gear.createDefaultGearObject(11));
        QCOMPARE(readFileObject(CpiSettingJsonPath(11, 2)), gear.createDefaultGearObject(11));

        CurrentConfigObject.clear();
        // Once cleared, the object refuses an edit even for type 0 and number -1, and it stays
        // empty.
        QVERIFY(!CurrentConfigObject.setGearCurrentValue(0, -1, 0, 1));
        QCOMPARE(CurrentConfigObject.object(), QJsonObject());
    }

    // An edit to the value the file already holds writes nothing; every
    // other edit, and any edit while the object is not the file's, writes.
    void editsWriteOnlyWhatTheFileLacks_data()
    {
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("value"); // for row 1, which holds 201
        QTest::addColumn<bool>("written");
        QTest::newRow("loaded, same value") << "loaded" << 201 << false;
        QTest::newRow("loaded, new value") << "loaded" << 1600 << true;
        // The value is equal, but the object came from replace() and not from the file, so
        // equality proves nothing about the file and the edit must write.
        QTest::newRow("replaced, same value") << "replaced" << 201 << true;
        // Loading the unreadable file stores the defaults, where row 1 holds 0. Setting 0 then
        // changes nothing.
        QTest::newRow("rebuilt from the defaults, same value") << "rebuilt" << 0 << false;
        QTest::newRow("after a failed write, same value") << "failed" << 1600 << true;
    }

    void editsWriteOnlyWhatTheFileLacks()
    {
        QFETCH(QString, state);
        QFETCH(int, value);
        QFETCH(bool, written);
        TestAppDir app;
        GearHandle gear;
        const QString path = CpiSettingJsonPath(11, 2);
        gear.writeGearFile(11, 2, numberedGearObject(11, 200));
        if (state == "loaded") {
            CurrentConfigObject.loadConfig(11, 2);
        } else if (state == "replaced") {
            CurrentConfigObject.replace(11, 2, numberedGearObject(11, 200));
        } else if (state == "rebuilt") {
            writeRawFile(path, "not json");
            CurrentConfigObject.loadConfig(11, 2);
        } else if (state == "failed") {
            CurrentConfigObject.loadConfig(11, 2);
            // The folder becomes a file for a moment: the write fails, the
            // object keeps the edit, and the same edit later writes again.
            const QString folder = QFileInfo(path).absolutePath();
            // The folder has to go before a plain file can take its path. While that file is
            // there, nothing can be written below it.
            QVERIFY(QDir(folder).removeRecursively());
            writeRawFile(folder, "in the way");
            QVERIFY(!CurrentConfigObject.setGearCurrentValue(11, 2, 1, value));
            QFile::remove(folder);
            QVERIFY(QDir().mkpath(folder));
            // The file now holds 201 in row 1 while the object kept 1600. If the setter compared
            // only with the object, it would skip the repeated edit and the file would stay
            // behind.
            gear.writeGearFile(11, 2, numberedGearObject(11, 200));
        }
        // The marker replaces the file without the object knowing. Any write overwrites it, so the
        // bytes alone tell whether one took place.
        const QByteArray marker = QByteArrayLiteral("{\"marker\": true}");
        writeRawFile(path, marker);

        // The setter returns true for a skipped write too: the result says that the edit is
        // accepted, not that the file was written.
        QVERIFY(CurrentConfigObject.setGearCurrentValue(11, 2, 1, value));
        QCOMPARE(CurrentConfigObject.gearCurrentValue(1), value);
        QCOMPARE(readRawFile(path) != marker, written);
        if (written)
            QCOMPARE(readFileObject(path), CurrentConfigObject.object());
    }

    // A configuration's stages go into its file in one write: the rows that
    // change and those switched on, none of them when the file holds them
    // already; a row the object lacks is refused while the others are taken;
    // another configuration's object takes none.
    void severalRowsInOneWrite_data()
    {
        // The position in "values" is the row, while "enabled" lists the indexes of rows to switch
        // on.
        QTest::addColumn<QVector<int>>("values"); // row 0, 1, 2 (201, 202 held)
        QTest::addColumn<QVector<int>>("enabled");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("written");
        QTest::newRow("new values") << QVector<int>{200, 1600, 3200} << QVector<int>{} << true
                                    << true;
        QTest::newRow("the values held") << QVector<int>{200, 201, 202} << QVector<int>{} << true
                                         << false;
        QTest::newRow("a row switched on") << QVector<int>{200, 201, 202} << QVector<int>{5}
                                           << true << true;
        // Row 9 does not exist, so the call returns false, yet 1600 and 3200 are taken and
        // written. False does not mean that nothing changed.
        QTest::newRow("a row the object lacks")
            << QVector<int>{200, 1600, 3200} << QVector<int>{9} << false << true;
    }

    void severalRowsInOneWrite()
    {
        QFETCH(QVector<int>, values);
        QFETCH(QVector<int>, enabled);
        QFETCH(bool, accepted);
        QFETCH(bool, written);
        TestAppDir app;
        GearHandle gear;
        QJsonObject stored = numberedGearObject(11, 200);
        // Row 5 is stored as off, so switching it on is a real change. putGearEnable alters only
        // the object; the next line writes it.
        QVERIFY(GearHandle::putGearEnable(stored, 5, false));
        gear.writeGearFile(11, 2, stored);
        CurrentConfigObject.loadConfig(11, 2);
        const QString path = CpiSettingJsonPath(11, 2);
        const QByteArray marker = QByteArrayLiteral("{\"marker\": true}");
        writeRawFile(path, marker);

        // Pairs of row and value, such as {1, 1600}.
        QVector<QPair<int, int>> rows;
        for (int row = 0; row < values.size(); ++row)
            rows.append({row, values.at(row)});
        // Not this configuration's object: nothing taken, nothing written.
        QVERIFY(!CurrentConfigObject.setGearRows(11, 3, rows, enabled));
        QCOMPARE(readRawFile(path), marker);

        QCOMPARE(CurrentConfigObject.setGearRows(11, 2, rows, enabled), accepted);
        // The values must be in place in the refused case as well, since only row 9 is turned down
        // there.
        for (int row = 0; row < values.size(); ++row)
            QCOMPARE(CurrentConfigObject.gearCurrentValue(row), values.at(row));
        QCOMPARE(readRawFile(path) != marker, written);
        if (written)
            QCOMPARE(readFileObject(path), CurrentConfigObject.object());
    }

    // The device thread switches configurations while the GUI thread edits
    // the one it last saw: every file must keep its own configuration's rows.
    void switchingWhileEditingNeverCrossesConfigurations()
    {
        TestAppDir app;
        const QtMessageHandler previous = qInstallMessageHandler(quietHandler);
        GearHandle gear;
        for (int n = 1; n <= 3; ++n)
            gear.writeGearFile(11, n, numberedGearObject(11, n * 1000));
        // Loaded before the threads start, so the page thread finds a configuration from its first
        // round.
        CurrentConfigObject.loadConfig(11, 1);
        constexpr int kRounds = 600;
        std::thread device([] {
            for (int i = 0; i < kRounds; ++i)
                CurrentConfigObject.loadConfig(11, 1 + i % 3);
        });
        std::thread page([] {
            for (int i = 0; i < kRounds; ++i) {
                const int seen = CurrentConfigObject.configNumber(); // may be stale at once
                // Row 6 of configuration n already holds n * 1000 + 6, so an edit that lands
                // correctly changes no value. Crossed over, 2006 would turn up in file 1 or 3. The
                // result is ignored because a number gone stale is rightly refused.
                CurrentConfigObject.setGearCurrentValue(11, seen, 6, seen * 1000 + 6);
                // The flag alternates, so the page thread has real changes to write. Its final
                // state depends on timing and is not checked.
                CurrentConfigObject.setGearEnable(11, seen, 5, i % 2 == 0);
            }
        });
        // Both threads must end before the files are read and the folder object goes out of scope.
        // Destroying a std::thread that was not joined would also terminate the program.
        device.join();
        page.join();
        qInstallMessageHandler(previous);
        for (int n = 1; n <= 3; ++n) {
            const QJsonObject file = readFileObject(CpiSettingJsonPath(11, n));
            // File 2, for example, must hold 2000 to 2006; a value from another thousand means
            // that two configurations were mixed.
            for (int i = 0; i < 7; ++i)
                QCOMPARE(rowValue(file, i), n * 1000 + i);
        }
    }
};

QTEST_GUILESS_MAIN(TstGearHandle)
#include "tst_gearhandle.moc"
