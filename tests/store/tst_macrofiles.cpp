/*
 * Checks how JsonHandle reads and changes macro files, each a JSON object with a few single values
 * and an event list under "Macro". The tests plant content and inspect results with raw file
 * helpers, so a mistake shared by JsonHandle's readers and writers cannot hide itself. Readers
 * answer unusable content with defaults and leave the file as it was. Single-value setters replace
 * one key and can start a new file, while the event list writer needs an object that is already
 * there.
 */
#include "JsonHandle.h"
#include "Paths.h"
#include "TestAppDir.h"

#include <QtTest>

namespace {
// The tests make their TestAppDir before calling this. writeRawFile creates no folders, so the one
// named here must exist by then.
QString macroPath(const QString& name)
{
    return PlayerCustomDir() + "/" + name;
}

// A failing QVERIFY returns from this helper only: the failure is recorded, but the calling test
// goes on.
void writeRawFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A file that cannot be opened also reads as empty, so an empty result does not prove that the
// file exists.
QByteArray readRawFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Comparing objects instead of bytes leaves spacing and key order out of the check. Content that
// does not parse gives an empty object.
QJsonObject readFileObject(const QString& path)
{
    return QJsonDocument::fromJson(readRawFile(path)).object();
}
} // namespace

class TstMacroFiles : public QObject
{
    Q_OBJECT
private slots:
    void readersOfAFileThatCannotServe_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("broken") << QByteArray("{\"Name\":");
        QTest::newRow("array") << QByteArray("[{\"Name\":\"x\"}]");
        // This row parses without error, yet must give the same defaults as the broken ones
        // because each key is missing.
        QTest::newRow("no keys") << QByteArray("{}");
    }
    void readersOfAFileThatCannotServe()
    {
        QFETCH(QByteArray, content);
        TestAppDir app;
        const QString path = macroPath("m.json");
        writeRawFile(path, content);
        JsonHandle json;
        QCOMPARE(json.getName(path), QString("ErrorName"));
        QCOMPARE(json.getMacroType(path), 0);
        // The repeat count falls back to 1, unlike the other numbers, which fall back to 0.
        QCOMPARE(json.getRepeatTimes(path), 1);
        QCOMPARE(json.getMacroLength(path), 0);
        QCOMPARE(json.getIgnoreDelayTime(path), 0);
        QCOMPARE(json.getMacroNodeCount(path), 0);
        QVERIFY(json.getMacroNodeList(path).isEmpty());
        // Reading must not repair or replace the content, however useless it is.
        QCOMPARE(readRawFile(path), content);
    }

    void valuesOfTheWrongKind()
    {
        TestAppDir app;
        const QString path = macroPath("m.json");
        writeRawFile(path, "{\"Name\":5,\"MacroType\":\"two\",\"Macro\":{\"a\":1}}");
        JsonHandle json;
        // A Name that is present but not a string reads as empty. "ErrorName" is the answer when
        // the key cannot be found.
        QCOMPARE(json.getName(path), QString());
        QCOMPARE(json.getMacroType(path), 0);
        QCOMPARE(json.getMacroNodeCount(path), 0);
        // The message has to be announced before the call that logs it, and the test fails if it
        // does not come.
        QTest::ignoreMessage(QtDebugMsg, "isn't array");
        QVERIFY(json.getMacroNodeList(path).isEmpty());
    }

    void repeatCountsOutsideWhatTheMiceHold_data()
    {
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("read");
        QTest::newRow("0") << 0 << 0;
        QTest::newRow("65533") << 65533 << 65533;
        QTest::newRow("65535") << 65535 << 65535;
        // 65535 is the largest 16-bit value and still passes unchanged. One more, or anything
        // below zero, reads as 1, the same as a missing count. Only the round trip is checked, not
        // whether the setter or the getter corrects the value.
        QTest::newRow("65536") << 65536 << 1;
        QTest::newRow("-1") << -1 << 1;
    }
    void repeatCountsOutsideWhatTheMiceHold()
    {
        QFETCH(int, stored);
        QFETCH(int, read);
        TestAppDir app;
        const QString path = macroPath("m.json");
        JsonHandle json;
        json.setRepeatTimes(path, stored);
        QCOMPARE(json.getRepeatTimes(path), read);
    }

    void singleValueSetters()
    {
        TestAppDir app;
        JsonHandle json;
        // An empty (or missing) file becomes a file of exactly one key.
        const QString path = macroPath("a.json");
        QTest::ignoreMessage(QtDebugMsg, "no this MacroLength VORTANE");
        json.setMacroLength(path, 42);
        QCOMPARE(readRawFile(path), QByteArray("{\"MacroLength\":42}"));

        // Others are kept; the value is replaced.
        json.setName(path, "Fire");
        json.setMacroType(path, 2);
        json.setRepeatTimes(path, 3);
        json.setIgnoreDelayTime(path, 2);
        // Sets the type a second time: the 4 must replace the earlier 2, and MacroLength from the
        // first call must survive all later setters.
        json.setMacroType(path, 4);
        QCOMPARE(readFileObject(path), (QJsonObject{{"MacroLength", 42},
                                                    {"Name", "Fire"},
                                                    {"MacroType", 4},
                                                    {"RepeatTimes", 3},
                                                    {"IgnoreDelayTime", 2}}));
        QCOMPARE(json.getName(path), QString("Fire"));
        QCOMPARE(json.getMacroType(path), 4);
        QCOMPARE(json.getIgnoreDelayTime(path), 2);

        // A file whose top level is an array is not ours to change.
        const QString other = macroPath("b.json");
        writeRawFile(other, "[1,2]");
        json.setName(other, "x");
        // The setter gives up without touching a byte, so the array is not turned into an object.
        QCOMPARE(readRawFile(other), QByteArray("[1,2]"));
    }

    void eventListRoundTrip()
    {
        TestAppDir app;
        JsonHandle json;
        const QString path = macroPath("m.json");
        // Creates the object that setMacroNodeList needs. On a missing file the list would not be
        // written.
        json.setName(path, "Combo");
        MacroNode press;
        press.ValueType = MacroNode::KeyOrButton;
        press.KeyValue = 0x41;
        press.TimeLapse = 20;
        press.State = 0;
        press.Text = "A";
        MacroNode move;
        // This event fills other fields than the key press does, with a negative coordinate and
        // non-ASCII text, so the round trip also covers fields left at their defaults.
        move.ValueType = MacroNode::PointerPosition;
        move.CoordinateX = -3;
        move.CoordinateY = 5;
        move.Text = QString::fromUtf8("移动");
        const QList<MacroNode> nodes{press, move};
        json.setMacroNodeList(path, nodes);

        QCOMPARE(json.getMacroNodeList(path), nodes);
        QCOMPARE(json.getMacroNodeCount(path), 2);
        QCOMPARE(json.getName(path), QString("Combo")); // other members kept
        const QJsonObject event = readFileObject(path).value("Macro").toArray().at(1).toObject();
        // An event is written with all eight members, even those not set here, such as MouseValue
        // with its -1.
        QCOMPARE(event.size(), 8);
        QCOMPARE(event.value("MouseValue").toInt(), -1);
    }

    void eventsAreReadFieldByField()
    {
        TestAppDir app;
        const QString path = macroPath("m.json");
        writeRawFile(path, "{\"Macro\":[5,{\"KeyValue\":65},{\"State\":\"up\",\"Text\":7}]}");
        const QList<MacroNode> nodes = JsonHandle().getMacroNodeList(path);
        QCOMPARE(nodes.size(), 2);
        // Fields missing from an event keep the defaults of a fresh MacroNode, so TimeLapse is 1.
        // A field that is present with the wrong kind is read as 0 or empty instead.
        MacroNode expected;
        expected.KeyValue = 65;
        QCOMPARE(nodes.at(0), expected);
        QCOMPARE(nodes.at(0).TimeLapse, 1);
        QCOMPARE(nodes.at(1).State, 0);        // a non-number reads as 0
        QCOMPARE(nodes.at(1).Text, QString()); // a non-string as empty
        // The two readers differ on purpose-built input like this: the count takes in all three
        // elements, while the list skips the 5, which is no object, and returns two.
        QCOMPARE(JsonHandle().getMacroNodeCount(path), 3);
    }

    void eventListWriterNeedsAnExistingObject()
    {
        TestAppDir app;
        JsonHandle json;
        const QString missing = macroPath("new.json");
        // The read inside the writer creates the file but finds no object in it, so the events are
        // dropped. The single-value setters would start a new object here.
        json.setMacroNodeList(missing, {MacroNode()});
        QVERIFY(QFile::exists(missing)); // left behind empty by the read
        QCOMPARE(readRawFile(missing), QByteArray());

        const QString broken = macroPath("broken.json");
        writeRawFile(broken, "{\"Macro\":");
        json.setMacroNodeList(broken, {MacroNode()});
        // Damaged content stays byte for byte as it was and is not overwritten by the new list.
        QCOMPARE(readRawFile(broken), QByteArray("{\"Macro\":"));
    }

    void macroNodeTravelsInAVariant()
    {
        MacroNode node;
        node.KeyValue = 13;
        node.Text = "Enter";
        const QVariant variant = QVariant::fromValue(QList<MacroNode>{node});
        // value(0) gives a default node if the list comes back empty, so a failed conversion shows
        // up as a mismatch and not as a crash.
        QCOMPARE(variant.value<QList<MacroNode>>().value(0), node);
    }

    void removeFile()
    {
        TestAppDir app;
        JsonHandle json;
        const QString path = macroPath("m.json");
        // Any single-value setter creates the file, which gives removeFile something to delete.
        json.setName(path, "x");
        QVERIFY(json.removeFile(path));
        QVERIFY(!QFile::exists(path));
        QVERIFY(json.removeFile(path)); // a second time is harmless: nothing is left
    }
};

QTEST_GUILESS_MAIN(TstMacroFiles)
#include "tst_macrofiles.moc"
