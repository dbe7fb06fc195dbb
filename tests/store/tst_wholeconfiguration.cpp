// A stored configuration read and written whole: the record and every macro
// from one read of the file, and one atomic rewrite that leaves the file the
// record and macro saves one by one would leave. Both record families.
#include "JsonFileCounters.h"
#include "JsonHandle.h"
#include "Paths.h"
#include "TestAppDir.h"

#include <QtTest>
#include <cstring>

namespace {
constexpr int kTalvoType = 11;
constexpr int kVortaneType = 3;
constexpr int kTalvoBlocks = 14;
// The fixture fills indexes 0, 3, 6, 9, 12 and 15, so the first and the last macro both carry
// data.
constexpr int kVortaneMacros = 16;

QByteArray readRawFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void writeRawFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}

// A KX810-family configuration whose every byte and macro says where it is.
struct VortaneConfiguration
{
    MouseData_Vortane record{};
    MacroData_Vortane macros[kVortaneMacros];

    VortaneConfiguration()
    {
        // The cast wraps at 256: index 36 gives 253 and index 37 gives 4. As 7 is odd, no value
        // repeats within 256 bytes, so a shifted or swapped byte shows up in a comparison.
        for (int i = 0; i < int(sizeof record.bytes); ++i)
            record.bytes[i] = BYTE(i * 7 + 1);
        // Two of three macros keep their defaults, so unset macros are saved and read too. Macro
        // 3, for example, gets a repeat count of 5 and four events, 0x10 to 0x13, each paired with
        // 3; the differing lengths and values tell the macros apart.
        for (int m = 0; m < kVortaneMacros; m += 3) {
            macros[m].setRepeatCount(m + 2);
            for (int e = 0; e <= m; ++e)
                macros[m].events.append({BYTE(0x10 + e), BYTE(m)});
        }
    }
};

// The same for the KX860 family (blocks 0, 5 and 13 hold macros).
struct TalvoConfiguration
{
    MouseData_Talvo record;
    MacroData_Talvo blocks[kTalvoBlocks];

    TalvoConfiguration()
    {
        // The record is filled through its raw bytes, whatever its fields are, which is also how
        // the test compares it later.
        BYTE* bytes = reinterpret_cast<BYTE*>(&record);
        for (int i = 0; i < int(sizeof record); ++i)
            bytes[i] = BYTE(i * 5 + 3);
        for (int b : {0, 5, 13}) {
            // The size is 4 more than the number of event bytes written below. Block 5 gets size
            // 22, a repeat count of 6 and 18 event bytes with the values 5 to 22.
            blocks[b].setMacroSize(4 + 3 * (b + 1));
            blocks[b].setRepeatCount(b + 1);
            for (int e = 0; e < 3 * (b + 1); ++e)
                blocks[b].events()[e] = BYTE(e + b);
        }
    }
};

// A file with a member of its own, which every writer must keep.
void storeForeignMember(const QString& path)
{
    // Key 20 lies above the highest index the tests save, 15 for one family and 13 for the other,
    // so no save replaces it by its own index.
    writeRawFile(path, R"({"Other":{"kept":1},"MacroDataOfGamingMode":{"20":{"RepeatTimes":9}}})");
}
} // namespace

class TstWholeConfiguration : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { qInstallMessageHandler(quietHandler); }
    void init()
    {
        m_appDir.reset(new TestAppDir);
        JsonFileCounters::reset();
    }
    // Destroys the directory before init() builds the next one; reset(new ...) alone would
    // construct the new one while the old still exists.
    void cleanup() { m_appDir.reset(); }

    void aVortaneSaveIsOneRewriteOfWhatTheSingleSavesLeave()
    {
        const VortaneConfiguration c;
        JsonHandle json;
        const QString piecewise = currentConfigJsonFilePath(kVortaneType, 1);
        const QString whole = currentConfigJsonFilePath(kVortaneType, 2);
        // Both files start from the same bytes, so a difference at the end can come only from the
        // way they were saved.
        storeForeignMember(piecewise);
        storeForeignMember(whole);
        json.saveMouseData_Vortane(c.record, kVortaneType, 1);
        for (int i = 0; i < kVortaneMacros; ++i)
            json.saveMacroData_Vortane(c.macros[i], i, kVortaneType, 1);

        // Drops the counts of the single saves above, so the checks below see the whole save
        // alone.
        JsonFileCounters::reset();
        QVERIFY(
            json.saveConfiguration_Vortane(c.record, c.macros, kVortaneMacros, kVortaneType, 2));
        QCOMPARE(JsonFileCounters::writesByFile().value(whole), 1);
        QCOMPARE(JsonFileCounters::readsByFile().value(whole), 1);
        // The total over all files is 1 as well, so the save wrote no second file.
        QCOMPARE(JsonFileCounters::writes(), 1);
        // Compares bytes, not parsed values, so the order of members and the layout must agree
        // too.
        QCOMPARE(readRawFile(whole), readRawFile(piecewise));
    }

    void aVortaneReadIsOneReadOfWhatTheSingleReadsGive()
    {
        const VortaneConfiguration c;
        JsonHandle json;
        QVERIFY(
            json.saveConfiguration_Vortane(c.record, c.macros, kVortaneMacros, kVortaneType, 1));
        JsonFileCounters::reset();
        VortaneConfiguration back;
        // The constructor has just filled this object with the same pattern as c. Without clearing
        // the record and the macros, a read that did nothing would pass.
        std::memset(back.record.bytes, 0, sizeof back.record.bytes);
        for (MacroData_Vortane& macro : back.macros)
            macro = MacroData_Vortane();
        json.getConfiguration_Vortane(back.record, back.macros, kVortaneMacros, kVortaneType, 1);
        QCOMPARE(JsonFileCounters::reads(), 1);
        QCOMPARE(JsonFileCounters::writes(), 0);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(back.record.bytes), 234),
                 QByteArray(reinterpret_cast<const char*>(c.record.bytes), 234));
        for (int i = 0; i < kVortaneMacros; ++i) {
            QVERIFY2(back.macros[i] == c.macros[i], qPrintable(QString::number(i)));
            // Calls the single reader, which may read the file again, so the counts are checked
            // before this loop.
            QVERIFY(back.macros[i] == json.getMacroData_Vortane(kVortaneType, 1, i));
        }
    }

    // What the single readers give for a file they cannot use, or a missing
    // one: the factory record (written into the file) and new macros.
    void anUnusableVortaneFileReadsAsTheSingleReadersLeaveIt_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("exists");
        QTest::newRow("missing") << QByteArray() << false;
        // Has the same content as "missing"; the flag alone decides whether a file of zero bytes
        // is written.
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("broken") << QByteArray("{\"MouseData") << true;
        // Valid JSON, but its top level is not an object, unlike the cut-off text of the row
        // before.
        QTest::newRow("an array") << QByteArray("[1,2]") << true;
    }
    void anUnusableVortaneFileReadsAsTheSingleReadersLeaveIt()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, exists);
        const QString whole = currentConfigJsonFilePath(kVortaneType, 1);
        const QString single = currentConfigJsonFilePath(kVortaneType, 2);
        if (exists) {
            writeRawFile(whole, content);
            writeRawFile(single, content);
        }
        JsonHandle json;
        // Starts out filled with the pattern, so macros the read leaves untouched fail the
        // comparison with new ones below.
        VortaneConfiguration c;
        json.getConfiguration_Vortane(c.record, c.macros, kVortaneMacros, kVortaneType, 1);
        const MouseData_Vortane record = json.getMouseData_Vortane(kVortaneType, 2);
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(c.record.bytes), 234),
                 QByteArray(reinterpret_cast<const char*>(record.bytes), 234));
        for (const MacroData_Vortane& macro : c.macros)
            QVERIFY(macro == MacroData_Vortane());
        // Both reads must have run by now, because reading an unusable file may change it; the two
        // files have to end up the same.
        QCOMPARE(readRawFile(whole), readRawFile(single));
    }

    void aTalvoSaveIsOneRewriteOfWhatTheSingleSavesLeave()
    {
        const TalvoConfiguration c;
        JsonHandle json;
        const QString piecewise = currentConfigJsonFilePath(kTalvoType, 1);
        const QString whole = currentConfigJsonFilePath(kTalvoType, 2);
        storeForeignMember(piecewise);
        storeForeignMember(whole);
        json.saveMouseData_Talvo(c.record, kTalvoType, 1);
        // Saves the empty blocks as well as the filled ones, as the whole save is handed all 14.
        for (int i = 0; i < kTalvoBlocks; ++i)
            json.saveMacroData_Talvo(c.blocks[i], i, kTalvoType, 1);

        JsonFileCounters::reset();
        QVERIFY(json.saveConfiguration_Talvo(c.record, c.blocks, kTalvoBlocks, kTalvoType, 2));
        QCOMPARE(JsonFileCounters::writesByFile().value(whole), 1);
        QCOMPARE(JsonFileCounters::readsByFile().value(whole), 1);
        QCOMPARE(readRawFile(whole), readRawFile(piecewise));

        JsonFileCounters::reset();
        TalvoConfiguration back;
        json.getConfiguration_Talvo(back.record, back.blocks, kTalvoBlocks, kTalvoType, 2);
        // One read has to serve the record and all 14 blocks.
        QCOMPARE(JsonFileCounters::reads(), 1);
        QCOMPARE(std::memcmp(&back.record, &c.record, sizeof c.record), 0);
        for (int i = 0; i < kTalvoBlocks; ++i)
            QCOMPARE(std::memcmp(back.blocks[i].bytes, c.blocks[i].bytes, 4096), 0);
    }

    void countersKeepOneLinePerFile()
    {
        JsonHandle json;
        const QString path = currentConfigJsonFilePath(kVortaneType, 1);
        json.readWholeFile(path);
        // Spells the same file another way: out of its folder and back in by name, as in
        // X/../X/Config1.json. The counters must put both spellings under one entry.
        json.readWholeFile(QFileInfo(path).absolutePath() + "/../" +
                           QFileInfo(QFileInfo(path).absolutePath()).fileName() + "/Config1.json");
        json.writeJsonFile(path, QJsonObject());
        QCOMPARE(JsonFileCounters::readsByFile().size(), 1);
        // first() is the sole entry, as the size was checked just above, and it holds the reads of
        // both spellings.
        QCOMPARE(JsonFileCounters::readsByFile().first(), 2);
        QCOMPARE(JsonFileCounters::writes(), 1);
        JsonFileCounters::reset();
        QCOMPARE(JsonFileCounters::reads() + JsonFileCounters::writes(), 0);
    }

private:
    std::unique_ptr<TestAppDir> m_appDir;
};

QTEST_GUILESS_MAIN(TstWholeConfiguration)
#include "tst_wholeconfiguration.moc"
