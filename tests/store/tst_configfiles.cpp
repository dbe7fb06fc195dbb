/*
 * Tests how JsonHandle stores mouse records and macros in one JSON file per mouse type and
 * configuration, and what it returns when that file is missing, damaged or out of range. The Talvo
 * half works with 128-byte records and the Vortane half with 234-byte ones. A record lies under
 * "MouseDataOfGamingMode" with one key per byte, and macros lie beside it under
 * "MacroDataOfGamingMode" with one key per position, so each save has to keep the other part.
 * Tests that use files create a TestAppDir before asking for a path. Expected codes and CPI values
 * are worked out by helpers here, apart from the code under test.
 */
#include "DefaultButtonTables.h"
#include "JsonHandle.h"
#include "Paths.h"
#include "TestAppDir.h"

#include <QtTest>
#include <cstring>
#include <thread>

namespace {
using Code = QVector<int>; // a button code as its four bytes in the record

// Lowest byte first, as codeBytes returns them: kLeft is the number 0x00010003, and kNone has all
// 32 bits set.
const Code kLeft{3, 0, 1, 0}, kMiddle{3, 0, 4, 0}, kRight{3, 0, 2, 0}, kForward{3, 0, 0x10, 0},
    kBack{3, 0, 8, 0}, kCpiUp{8, 0, 5, 0}, kCpiDown{8, 0, 6, 0}, kNone{0xFF, 0xFF, 0xFF, 0xFF},
    kKey1{0, 0, 0x1E, 0}, kKey3{0, 0, 0x20, 0};

// Splits by value and not by memory layout, so the result does not depend on the machine's byte
// order. 0x00010003 gives {3, 0, 1, 0}.
Code codeBytes(DWORD code)
{
    return {int(code & 0xFF), int(code >> 8 & 0xFF), int(code >> 16 & 0xFF), int(code >> 24)};
}

// A missing file or one that holds no JSON object gives an empty object, so callers fail on their
// comparison and not here.
QJsonObject readFileObject(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QJsonDocument::fromJson(file.readAll()).object();
}

// Must return void, because a failing QVERIFY leaves the function with a plain return. The folder
// has to exist already; the file is closed, and so written out, when the helper returns.
void writeRawFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Overwrites the whole file: anything not in the given object is gone.
void writeFileObject(const QString& path, const QJsonObject& object)
{
    writeRawFile(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QByteArray readRawFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The entry sits at position 0, so a test must ask the reader for position 0 to get it.
QJsonObject macroFileWithEntry(const QJsonObject& entry)
{
    return QJsonObject{{"MacroDataOfGamingMode", QJsonObject{{"0", entry}}}};
}

// Makes arrays of an exact length; the value matters only in that it fits a byte.
QJsonArray numbers(int count, int value = 7)
{
    QJsonArray array;
    for (int i = 0; i < count; ++i)
        array.append(value);
    return array;
}

// Looks at the whole block, so the size and repeat fields must be zero as well as the events.
bool isZeroBlock(const MacroData_Talvo& block)
{
    for (BYTE b : block.bytes)
        if (b != 0)
            return false;
    return true;
}

// CPI of a KX860-family stage as the device manager reports it.
int talvoStageCpi(int mouseType, int raw)
{
    // Two scalings: on these types a raw 8 means (8 + 2) * 100 = 1000, on the others a raw 16
    // means 16 * 50 = 800.
    if (mouseType == 7 || mouseType == 8 || mouseType == 9 || mouseType == 12)
        return (raw + 2) * 100;
    return raw * 50;
}

// The codes of the KX810-family CPI tables that the factory records use.
const QMap<int, int> kTableA{{18, 800}, {27, 1200}, {40, 1800}, {67, 3000}, {140, 6200}};
// Shares the codes 18 and 27 with the table above but not the rest, so a code must be looked up in
// the table of its own type.
const QMap<int, int> kTableB{{9, 400},   {18, 800},  {27, 1200}, {36, 1600},
                             {46, 2000}, {55, 2400}, {69, 3000}};

// Table types ignore the high byte, and a code outside the table reads as 0, like an unused stage.
// The other types count in steps of 50 over two bytes: 16000 is high 1 and low 64, as 12800 + 64 *
// 50.
int vortaneStageCpi(int mouseType, int low, int high)
{
    if (mouseType == 2)
        return kTableA.value(low, 0);
    if (mouseType == 4 || mouseType == 18)
        return kTableB.value(low, 0);
    return high * 12800 + low * 50;
}

// Drops debug output only; warnings and worse still reach stderr.
void quietHandler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type != QtDebugMsg)
        fprintf(stderr, "%s\n", qPrintable(message));
}
} // namespace

class TstConfigFiles : public QObject
{
    Q_OBJECT
private slots:
    void talvoRecordRoundTripKeepsMacros()
    {
        // Comes first, since the paths used below belong to this test's own folder.
        TestAppDir app;
        JsonHandle json;
        MacroData_Talvo macro;
        // The size counts 4 leading bytes plus 3 per event, so 7 is a macro with one event.
        macro.setMacroSize(7);
        macro.setRepeatCount(2);
        macro.events()[0] = 0x29;
        // The macro is stored before the record, so the record save below meets a file that
        // already holds something to keep. The writer takes the position before type and
        // configuration, while the reader takes it last.
        QVERIFY(json.saveMacroData_Talvo(macro, 5, 11, 2));

        MouseData_Talvo record;
        BYTE* bytes = reinterpret_cast<BYTE*>(&record);
        // Gives 128 different bytes, as 7 is odd, so swapped or shifted positions show up.
        for (int i = 0; i < 128; ++i)
            bytes[i] = BYTE(i * 7 + 3);
        QVERIFY(json.saveMouseData_Talvo(record, 11, 2));

        const QJsonObject file = readFileObject(currentConfigJsonFilePath(11, 2));
        const QJsonObject data = file.value("MouseDataOfGamingMode").toObject();
        QCOMPARE(data.size(), 128);
        // 127 * 7 + 3 = 892, and its low byte is 124. Key "127" is the last of the record.
        QCOMPARE(data.value("127").toInt(), (127 * 7 + 3) & 0xFF);
        QVERIFY(file.value("MacroDataOfGamingMode").toObject().contains("5"));

        MouseData_Talvo back;
        // Cleared first, so that a match can only come from what the reader filled in.
        std::memset(&back, 0, sizeof back);
        json.getMouseData_Talvo(back, 11, 2);
        QVERIFY(std::memcmp(&back, &record, sizeof record) == 0);

        // And a macro save keeps the record.
        QVERIFY(json.saveMacroData_Talvo(macro, 6, 11, 2));
        // Read again after the second macro save, which had to write the file with the record in
        // it.
        json.getMouseData_Talvo(back, 11, 2);
        QVERIFY(std::memcmp(&back, &record, sizeof record) == 0);
        MacroData_Talvo macroBack;
        json.getMacroData_Talvo(macroBack, 11, 2, 5);
        // Compares the full block, so the unused bytes after the one event must match too.
        QVERIFY(std::memcmp(&macroBack, &macro, sizeof macro) == 0);
    }

    void vortaneRecordRoundTrip()
    {
        TestAppDir app;
        JsonHandle json;
        MouseData_Vortane record{};
        // Runs from 255 down to 22, so no two bytes are equal.
        for (int i = 0; i < 234; ++i)
            record.bytes[i] = BYTE(255 - i);
        QVERIFY(json.saveMouseData_Vortane(record, 3, 4));
        // One key per byte, even though the record is far longer than its button table.
        QCOMPARE(readFileObject(currentConfigJsonFilePath(3, 4))
                     .value("MouseDataOfGamingMode")
                     .toObject()
                     .size(),
                 234);
        const MouseData_Vortane back = json.getMouseData_Vortane(3, 4);
        QVERIFY(std::memcmp(back.bytes, record.bytes, 234) == 0);
    }

    void recordBytesAreCutToEightBitsAndMissingOnesAreZero()
    {
        TestAppDir app;
        JsonHandle json;
        // Only byte 0 is present, with a value too large for a byte: 300 - 256 = 44.
        writeFileObject(currentConfigJsonFilePath(11, 1),
                        {{"MouseDataOfGamingMode", QJsonObject{{"0", 300}}}});
        MouseData_Talvo talvo;
        // Filled with a value that is not zero, so the zeros checked below must have been written
        // by the reader.
        std::memset(&talvo, 0xAB, sizeof talvo);
        json.getMouseData_Talvo(talvo, 11, 1);
        const BYTE* bytes = reinterpret_cast<const BYTE*>(&talvo);
        QCOMPARE(int(bytes[0]), 44);
        for (int i = 1; i < 128; ++i)
            QCOMPARE(int(bytes[i]), 0);

        // -1 cut to eight bits is 255. Key "233" is the last byte of this family.
        writeFileObject(currentConfigJsonFilePath(3, 1),
                        {{"MouseDataOfGamingMode", QJsonObject{{"0", 300}, {"233", -1}}}});
        const MouseData_Vortane vortane = json.getMouseData_Vortane(3, 1);
        QCOMPARE(int(vortane.bytes[0]), 44);
        // Byte 90 starts the button table, whose default begins with 1. A zero shows that a record
        // in the file replaces the default completely, gaps included.
        QCOMPARE(int(vortane.bytes[90]), 0); // not the default table: the file decides
        QCOMPARE(int(vortane.bytes[233]), 255);
    }

    void missingConfigurationFiles()
    {
        TestAppDir app;
        JsonHandle json;
        // 234-byte family: the factory record is written and returned.
        const MouseData_Vortane vortane = json.getMouseData_Vortane(3, 2);
        // The expected record is built separately, for the same type, and does not pass through a
        // file.
        MouseData_Vortane factory{};
        json.createAOriginalMouseDataFile_Vortane(factory, 3);
        QVERIFY(std::memcmp(vortane.bytes, factory.bytes, 234) == 0);
        const QJsonObject data = readFileObject(currentConfigJsonFilePath(3, 2))
                                     .value("MouseDataOfGamingMode")
                                     .toObject();
        // The first read has also stored the record, so a later read finds a complete file.
        QCOMPARE(data.size(), 234);
        QCOMPARE(data.value("0").toInt(), 3);

        // 128-byte family: the factory record, and an empty file left behind.
        MouseData_Talvo talvo;
        json.getMouseData_Talvo(talvo, 11, 2);
        MouseData_Talvo talvoFactory;
        json.createAOriginalMouseDataFile_Talvo(talvoFactory, 11);
        QVERIFY(std::memcmp(&talvo, &talvoFactory, sizeof talvo) == 0);
        QVERIFY(QFile::exists(currentConfigJsonFilePath(11, 2)));
        // Here the reader returns the factory record but stores none of it; the file it leaves has
        // no content.
        QCOMPARE(QFileInfo(currentConfigJsonFilePath(11, 2)).size(), qint64(0));
    }

    void unusableConfigurationFiles_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("usable"); // an object: nothing may be rewritten
        // The first two contents are not JSON objects at all. The last two are objects without a
        // usable record, and they may hold other data that a rewrite would lose.
        QTest::newRow("broken") << QByteArray("{\"MouseDataOfGamingMode\":") << false;
        QTest::newRow("array") << QByteArray("[1,2,3]") << false;
        QTest::newRow("no record") << QByteArray("{\"other\":1}") << true;
        QTest::newRow("record no object")
            << QByteArray("{\"MouseDataOfGamingMode\":[1,2]}") << true;
    }
    void unusableConfigurationFiles()
    {
        QFETCH(QByteArray, content);
        QFETCH(bool, usable);
        TestAppDir app;
        JsonHandle json;

        // Each content is tried on both families, type 10 with 128 bytes and type 5 with 234.
        const QString talvoPath = currentConfigJsonFilePath(10, 3);
        writeRawFile(talvoPath, content);
        MouseData_Talvo talvo, factory;
        json.createAOriginalMouseDataFile_Talvo(factory, 10);
        json.getMouseData_Talvo(talvo, 10, 3);
        // All unusable contents have the same result for the caller: the factory record of the
        // type.
        QVERIFY(std::memcmp(&talvo, &factory, sizeof talvo) == 0);
        QCOMPARE(readRawFile(talvoPath), content); // this reader never writes

        const QString vortanePath = currentConfigJsonFilePath(5, 3);
        writeRawFile(vortanePath, content);
        MouseData_Vortane vortaneFactory{};
        json.createAOriginalMouseDataFile_Vortane(vortaneFactory, 5);
        const MouseData_Vortane vortane = json.getMouseData_Vortane(5, 3);
        QVERIFY(std::memcmp(vortane.bytes, vortaneFactory.bytes, 234) == 0);
        // An object stays byte for byte as it was; anything else is replaced by a file with a full
        // record of 234 entries.
        if (usable)
            QCOMPARE(readRawFile(vortanePath), content);
        else
            QCOMPARE(readFileObject(vortanePath).value("MouseDataOfGamingMode").toObject().size(),
                     234);
    }

    void talvoFactoryRecords_data()
    {
        QTest::addColumn<int>("mouseType");
        QTest::addColumn<QVector<Code>>("buttons");
        QTest::addColumn<QVector<int>>("cpi"); // stages up to the last active one
        // The position in the list is the button slot in the record. The last two of the eleven
        // slots hold no assignment.
        const QVector<Code> kx860{kLeft, kMiddle,  kRight, kCpiUp, kCpiDown, kForward,
                                  kBack, kForward, kBack,  kNone,  kNone};
        // The same slots mean other buttons on these models: slot 0 is forward here and left
        // above, so a layout cannot be shared between the two groups.
        const QVector<Code> kx560{kForward, kCpiDown, kCpiUp, kKey1, kLeft, kKey3,
                                  kBack,    kMiddle,  kRight, kNone, kNone};
        // The largest stage is stored as 16000 / 50 = 320, which does not fit in one byte.
        const QVector<int> kx860Cpi{800, 1000, 1500, 1850, 3000, 6500, 16000};
        const QVector<int> kx560Cpi{1000, 1500, 2000, 3000, 5000};
        for (int type : {7, 8, 9, 12})
            QTest::addRow("type %d", type) << type << kx560 << kx560Cpi;
        for (int type : {10, 11})
            QTest::addRow("type %d", type) << type << kx860 << kx860Cpi;
        // The empty list makes the test skip its CPI checks for this type; buttons and settings
        // are still compared.
        QTest::addRow("type 14") << 14 << kx860 << QVector<int>(); // its own CPI scaling
    }
    void talvoFactoryRecords()
    {
        QFETCH(int, mouseType);
        QFETCH(QVector<Code>, buttons);
        QFETCH(QVector<int>, cpi);
        MouseData_Talvo record;
        std::memset(&record, 0, sizeof record);
        JsonHandle().createAOriginalMouseDataFile_Talvo(record, mouseType);

        QCOMPARE(record.currentProfile, DWORD(1));
        // The slot order is compared as well as the codes, since the position decides which button
        // a code belongs to.
        for (int slot = 0; slot < 11; ++slot)
            QCOMPARE(codeBytes(record.buttonCodes[slot]), buttons[slot]);
        const TalvoSettingsBlock& s = record.settings;
        QCOMPARE(s.reportRateCode, DWORD(1)); // 1000 Hz
        QCOMPARE(s.pictureSource, DWORD(7));  // built-in picture
        QCOMPARE(int(s.screenWord[1]), 1);    // screen shows the CPI
        QVERIFY(s.lightWord[1] <= 5);         // a known light mode
        QVERIFY(s.lightWord[3] <= 9);         // brightness
        if (cpi.isEmpty())
            return;
        // The index counts from 0: seven active stages give 6, five give 4.
        QCOMPARE(int(s.lastStageIndex), cpi.size() - 1);
        // Both are indexes from 0, so equality is allowed and means that the last active stage is
        // selected.
        QVERIFY(s.lightWord[0] <= s.lastStageIndex); // the current stage is an active one
        for (int i = 0; i < cpi.size(); ++i)
            QCOMPARE(talvoStageCpi(mouseType, s.cpiStages[i]), cpi[i]);
    }

    void typesWithoutAFactoryRecordAreLeftUntouched()
    {
        JsonHandle json;
        // Types 2, 3 and 13 have a record in the other family, the rest of this list in neither,
        // and the caller's bytes must survive.
        for (int type : {2, 3, 13, 15, 0, 99}) {
            MouseData_Talvo talvo;
            std::memset(&talvo, 0xAB, sizeof talvo);
            json.createAOriginalMouseDataFile_Talvo(talvo, type);
            // One byte inside the record serves as a sample for the fill value.
            QCOMPARE(reinterpret_cast<const BYTE*>(&talvo)[60], BYTE(0xAB));
        }
        // The same check the other way round; 7, 11 and 14 belong to the 128-byte family.
        for (int type : {7, 11, 14, 15, 16, 17}) {
            MouseData_Vortane vortane;
            std::memset(vortane.bytes, 0xAB, sizeof vortane.bytes);
            json.createAOriginalMouseDataFile_Vortane(vortane, type);
            QCOMPARE(vortane.bytes[0], BYTE(0xAB));
        }
    }

    void vortaneFactoryRecords_data()
    {
        QTest::addColumn<int>("mouseType");
        QTest::addColumn<QVector<int>>("cpi");
        const QVector<int> type3{800, 1000, 1500, 2000, 3000, 8000, 16000};
        const QVector<int> tableB{400, 800, 1200, 1600, 2000, 2400, 3000};
        QTest::addRow("type 3") << 3 << type3;
        // Five stages are used, and the two left over must decode to 0.
        QTest::addRow("type 2") << 2 << QVector<int>{800, 1200, 1800, 3000, 6200, 0, 0};
        QTest::addRow("type 4") << 4 << tableB;
        QTest::addRow("type 18") << 18 << tableB;
        QTest::addRow("type 5") << 5 << QVector<int>{600, 1000, 1200, 1600, 2000, 0, 0};
        // Same CPI values as types 4 and 18 but another encoding: vortaneStageCpi decodes type 6
        // in steps of 50, so 400 is stored as 8 and not as the table code 9.
        QTest::addRow("type 6") << 6 << tableB;
        // With an empty list the CPI loop runs zero times, while the checks on lights, copies and
        // buttons still apply.
        QTest::addRow("type 13") << 13 << QVector<int>(); // shares type 2's record
    }
    void vortaneFactoryRecords()
    {
        QFETCH(int, mouseType);
        QFETCH(QVector<int>, cpi);
        MouseData_Vortane record{};
        JsonHandle().createAOriginalMouseDataFile_Vortane(record, mouseType);
        const BYTE* b = record.bytes;
        QVERIFY(b[MouseData_Vortane::ReportRate] <= 3);
        // Both light zones must hold one of the six mode values from 128 to 133.
        for (int zone : {MouseData_Vortane::LogoLightMode, MouseData_Vortane::WheelLightMode})
            QVERIFY(b[zone] >= 128 && b[zone] <= 133);
        // The record holds the CPI bytes of all seven stages twice. Code that changes a stage has
        // to change both copies, low and high byte alike.
        for (int k = 0; k < 7; ++k) {
            QCOMPARE(b[MouseData_Vortane::CpiLowCopy + k], b[MouseData_Vortane::CpiLow + k]);
            QCOMPARE(b[MouseData_Vortane::CpiHighCopy + k], b[MouseData_Vortane::CpiHigh + k]);
        }
        // The three mouse buttons keep their own functions.
        DWORD defaults[kButtonTableWords];
        initDefaultButtonTable(defaults);
        // Compared as whole codes against the default table, so these three do not depend on the
        // mouse type.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(record.buttonCode(i), defaults[i]);
        for (int k = 0; k < cpi.size(); ++k)
            QCOMPARE(vortaneStageCpi(mouseType, b[MouseData_Vortane::CpiLow + k],
                                     b[MouseData_Vortane::CpiHigh + k]),
                     cpi[k]);
    }

    void vortaneReaderStartsFromTheDefaultButtonTable()
    {
        TestAppDir app;
        // Type 11 has no 234-byte factory record: the default table and zeros.
        const MouseData_Vortane record = JsonHandle().getMouseData_Vortane(11, 1);
        DWORD defaults[kButtonTableWords];
        initDefaultButtonTable(defaults);
        for (int i = 0; i < kButtonTableWords; ++i)
            QCOMPARE(record.buttonCode(i), defaults[i]);
        // Bytes 90 to 153 are the button table, 64 bytes or sixteen codes of four bytes.
        // Everything on either side must be zero.
        for (int i = 0; i < 234; ++i)
            if (i < 90 || i > 153)
                QCOMPARE(int(record.bytes[i]), 0);
    }

    void defaultButtonTables()
    {
        DWORD defaults[kButtonTableWords], alternate[kButtonTableWords];
        initDefaultButtonTable(defaults);
        initAlternateButtonTable(alternate);
        MouseData_Vortane record{};
        // Goes through setButtonCode so that the byte order in the record can be checked below,
        // not just the numbers.
        for (int i = 0; i < kButtonTableWords; ++i)
            record.setButtonCode(i, defaults[i]);
        // The first two codes as they lie in the record, lowest byte first. The length is given
        // explicitly because the text contains zero bytes, which would otherwise end it.
        const QByteArray start(reinterpret_cast<const char*>(record.bytes + 90), 8);
        QCOMPARE(start, QByteArray("\x01\x00\xF0\x00\x01\x00\xF1\x00", 8));
        QList<int> differing;
        for (int i = 0; i < kButtonTableWords; ++i)
            if (defaults[i] != alternate[i])
                differing << i;
        // The two tables may differ in these three words only; a change to any other word must be
        // made in both.
        QCOMPARE(differing, (QList<int>{3, 4, 7}));
        for (int i = 11; i <= 13; ++i) {
            QCOMPARE(defaults[i], DWORD(0));
            QCOMPARE(alternate[i], DWORD(0));
        }
        // Lowest byte first again, so the word itself is 0x0210F00A.
        QCOMPARE(codeBytes(alternate[7]), (Code{0x0A, 0xF0, 0x10, 0x02}));
    }

    void talvoMacroRoundTrip_data()
    {
        QTest::addColumn<int>("events");
        QTest::newRow("none") << 0;
        QTest::newRow("three") << 3;
        QTest::newRow("a full block") << MacroData_Talvo::kMaxEvents;
    }
    void talvoMacroRoundTrip()
    {
        QFETCH(int, events);
        TestAppDir app;
        JsonHandle json;
        MacroData_Talvo block;
        // The size includes the 4 leading bytes: three events give 4 + 9 = 13, and no events give
        // 4, which is still a valid macro.
        block.setMacroSize(4 + 3 * events);
        // Needs both bytes of the repeat field, and lies just below its upper limit of 0xFFFF.
        block.setRepeatCount(0xFFFE);
        for (int i = 0; i < 3 * events; ++i)
            block.events()[i] = BYTE(i * 13 + 1);
        QVERIFY(json.saveMacroData_Talvo(block, 2, 11, 1));
        const QJsonObject entry = readFileObject(currentConfigJsonFilePath(11, 1))
                                      .value("MacroDataOfGamingMode")
                                      .toObject()
                                      .value("2")
                                      .toObject();
        QCOMPARE(entry.value("MacroSize").toInt(), 4 + 3 * events);
        QCOMPARE(entry.value("RepeatTimes").toInt(), 0xFFFE);
        // The array holds only event bytes. The size and repeat count are stored under their own
        // keys, not at the front of the array.
        QCOMPARE(entry.value("Macro").toArray().size(), 3 * events);

        MacroData_Talvo back;
        // The reader has to clear what lies behind the last event, or these bytes would remain and
        // the full comparison would fail.
        std::memset(back.bytes, 0x5A, sizeof back.bytes);
        json.getMacroData_Talvo(back, 11, 1, 2);
        QVERIFY(std::memcmp(back.bytes, block.bytes, sizeof block.bytes) == 0);
    }

    void talvoMacroWriterStoresOnlyWholeBlocks_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("stored");
        QTest::newRow("0") << 0 << false;
        QTest::newRow("1") << 1 << false; // (1 - 4) is a multiple of 3, but no size
        QTest::newRow("3") << 3 << false;
        QTest::newRow("4") << 4 << true;
        QTest::newRow("5") << 5 << false;
        // The largest size: 4 + 3 * 1364 = 4096. One more event would make 4099.
        QTest::newRow("4096") << 4096 << true;
        QTest::newRow("4099") << 4099 << false; // beyond the block
        QTest::newRow("0xFFFF") << 0xFFFF << false;
    }
    void talvoMacroWriterStoresOnlyWholeBlocks()
    {
        QFETCH(int, size);
        QFETCH(bool, stored);
        TestAppDir app;
        MacroData_Talvo block;
        block.setMacroSize(size);
        block.setRepeatCount(9);
        // The save reports success for every size in the table, also for those whose macro is not
        // stored. The return value therefore does not tell whether the macro is in the file.
        QVERIFY(JsonHandle().saveMacroData_Talvo(block, 0, 12, 1));
        const QJsonObject entry = readFileObject(currentConfigJsonFilePath(12, 1))
                                      .value("MacroDataOfGamingMode")
                                      .toObject()
                                      .value("0")
                                      .toObject();
        if (!stored) {
            // A position that is absent and an entry that is empty both read as the empty object
            // here.
            QCOMPARE(entry, QJsonObject());
            return;
        }
        QCOMPARE(entry.value("MacroSize").toInt(), size);
        QCOMPARE(entry.value("RepeatTimes").toInt(), 9);
        QCOMPARE(entry.value("Macro").toArray().size(), size - 4);
    }

    void hostileTalvoMacroEntriesReadAsTheZeroBlock_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        // Takes QJsonValue for size and repeat so that a row can pass the wrong type, such as a
        // text.
        const auto entry = [](QJsonValue size, QJsonValue repeat, QJsonArray bytes) {
            return QJsonObject{{"MacroSize", size}, {"RepeatTimes", repeat}, {"Macro", bytes}};
        };
        QTest::newRow("size 0") << entry(0, 1, numbers(3));
        QTest::newRow("size 1") << entry(1, 1, numbers(3));
        // 5 leaves one byte after the 4 leading ones, which is no whole event of three.
        QTest::newRow("size 5") << entry(5, 1, numbers(3));
        // The array has the matching 4099 - 4 = 4095 elements, so only the size is out of range.
        QTest::newRow("size 4099") << entry(4099, 1, numbers(4095));
        QTest::newRow("size 0xFFFF") << entry(0xFFFF, 1, numbers(4095));
        QTest::newRow("size -2") << entry(-2, 1, numbers(3));
        // As a number, 10 would fit these six elements exactly; the type alone makes the entry
        // invalid.
        QTest::newRow("size text") << entry("10", 1, numbers(6));
        QTest::newRow("5000 elements") << entry(4096, 1, numbers(5000));
        // One more than the 4096 - 4 = 4092 event bytes that a block can hold. The array length is
        // limited on its own, although the size field is valid.
        QTest::newRow("4093 elements") << entry(4096, 1, numbers(4093));
        QTest::newRow("negative repeat") << entry(7, -1, numbers(3));
        // The first value above the two-byte repeat field. It is refused, not cut to 0.
        QTest::newRow("repeat 65536") << entry(7, 65536, numbers(3));
        QTest::newRow("no object") << QJsonObject();
    }
    void hostileTalvoMacroEntriesReadAsTheZeroBlock()
    {
        QFETCH(QJsonObject, entry);
        TestAppDir app;
        writeFileObject(currentConfigJsonFilePath(11, 1), macroFileWithEntry(entry));
        MacroData_Talvo block;
        // A block that is already zero would pass without any work by the reader, hence the fill.
        std::memset(block.bytes, 0x5A, sizeof block.bytes);
        JsonHandle().getMacroData_Talvo(block, 11, 1, 0);
        QVERIFY(isZeroBlock(block));
    }

    void talvoMacroReaderIgnoresAPartialEvent()
    {
        TestAppDir app;
        // The size 10 announces two events, 4 + 6. Cut to a byte, 300 would be 44 and so would
        // show up if it were copied.
        QJsonArray bytes{1, 2, 3, 4, 5, 6, 300}; // a seventh element is no event
        writeFileObject(
            currentConfigJsonFilePath(11, 1),
            macroFileWithEntry({{"MacroSize", 10}, {"RepeatTimes", 2}, {"Macro", bytes}}));
        MacroData_Talvo block;
        JsonHandle().getMacroData_Talvo(block, 11, 1, 0);
        QCOMPARE(block.macroSize(), 10);
        QCOMPARE(block.repeatCount(), 2);
        // The seventh byte must be 0: the spare element is dropped and the two whole events are
        // kept.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(block.events()), 7),
                 QByteArray("\x01\x02\x03\x04\x05\x06\x00", 7));

        // A position the file does not hold, and a file without macros.
        JsonHandle().getMacroData_Talvo(block, 11, 1, 9);
        // The block still held the macro read above, so a position without an entry has to clear
        // it.
        QVERIFY(isZeroBlock(block));
        // Configuration 4 was not written in this test's folder.
        JsonHandle().getMacroData_Talvo(block, 11, 4, 0);
        QVERIFY(isZeroBlock(block));
    }

    void vortaneMacroRoundTrip()
    {
        TestAppDir app;
        JsonHandle json;
        MacroData_Vortane macro;
        // Two different bytes, so a repeat count stored with its bytes swapped would read as
        // 0x0201 and be noticed.
        macro.setRepeatCount(0x0102);
        macro.events = {{0x01, 0x04}, {0xB2, 0x04}, {0x00, 0x01}, {0x00, 0x00}};
        QVERIFY(json.saveMacroData_Vortane(macro, 15, 3, 1));
        const QJsonObject entry = readFileObject(currentConfigJsonFilePath(3, 1))
                                      .value("MacroDataOfGamingMode")
                                      .toObject()
                                      .value("15")
                                      .toObject();
        QCOMPARE(entry.value("RepeatTimes").toInt(), 0x0102);
        // Each event is a pair of bytes, and the pairs are stored one after the other in a flat
        // array. The last pair, 0 and 0, is kept like any other.
        QCOMPARE(entry.value("Macro").toArray(),
                 (QJsonArray{0x01, 0x04, 0xB2, 0x04, 0x00, 0x01, 0x00, 0x00}));
        QVERIFY(json.getMacroData_Vortane(3, 1, 15) == macro);
        // A position without an entry gives a new macro, not that of a neighbouring position.
        QVERIFY(json.getMacroData_Vortane(3, 1, 14) == MacroData_Vortane());
    }

    void vortaneMacroEntries_data()
    {
        QTest::addColumn<QJsonObject>("entry");
        QTest::addColumn<int>("repeat");
        QTest::addColumn<int>("events");
        // Seven elements do not split into pairs, so no event is read, but the repeat count of the
        // entry is kept.
        QTest::newRow("odd count")
            << QJsonObject{{"RepeatTimes", 5}, {"Macro", numbers(7)}} << 5 << 0;
        // A missing count reads as 0 and not as the 1 of a new macro, since the entry itself is
        // valid.
        QTest::newRow("no repeat") << QJsonObject{{"Macro", numbers(2)}} << 0 << 1;
        // The upper limit: 1024 elements make 512 pairs. The next row has one pair more and loses
        // its repeat count as well as its events.
        QTest::newRow("512 events")
            << QJsonObject{{"RepeatTimes", 1}, {"Macro", numbers(1024)}} << 1 << 512;
        // Out of range: a new macro, one repeat and no events.
        QTest::newRow("513 events")
            << QJsonObject{{"RepeatTimes", 3}, {"Macro", numbers(1026)}} << 1 << 0;
        QTest::newRow("5000 elements")
            << QJsonObject{{"RepeatTimes", 3}, {"Macro", numbers(5000)}} << 1 << 0;
        QTest::newRow("negative repeat")
            << QJsonObject{{"RepeatTimes", -1}, {"Macro", numbers(2)}} << 1 << 0;
        QTest::newRow("repeat 65536")
            << QJsonObject{{"RepeatTimes", 65536}, {"Macro", numbers(2)}} << 1 << 0;
    }
    void vortaneMacroEntries()
    {
        QFETCH(QJsonObject, entry);
        QFETCH(int, repeat);
        QFETCH(int, events);
        TestAppDir app;
        writeFileObject(currentConfigJsonFilePath(2, 1), macroFileWithEntry(entry));
        const MacroData_Vortane macro = JsonHandle().getMacroData_Vortane(2, 1, 0);
        // Tells a partly read entry from a rejected one, as both can have no events: the odd count
        // keeps 5, a rejected entry falls back to 1.
        QCOMPARE(macro.repeatCount(), repeat);
        QCOMPARE(macro.events.size(), events);
    }

    void aMacroEntryIsAddedBesideTheRecord()
    {
        TestAppDir app;
        JsonHandle json;
        MouseData_Vortane record{};
        // Marks the record, so that its survival can be seen in key "0" after the macro save.
        record.bytes[0] = 2;
        QVERIFY(json.saveMouseData_Vortane(record, 3, 1));
        QVERIFY(json.saveMacroData_Vortane(MacroData_Vortane(), 3, 3, 1));
        const QJsonObject file = readFileObject(currentConfigJsonFilePath(3, 1));
        // Exactly one key: the save adds the position asked for and no empty entries for positions
        // 0 to 2.
        QCOMPARE(file.value("MacroDataOfGamingMode").toObject().keys(), QStringList{"3"});
        QCOMPARE(file.value("MouseDataOfGamingMode").toObject().value("0").toInt(), 2);
    }

    // The device thread saves the record while another thread stores macros
    // in the same file: neither may lose the other's writes.
    void twoThreadsWritingOneFileLoseNothing()
    {
        TestAppDir app;
        // 300 saves would otherwise fill the test output with debug messages.
        const QtMessageHandler previous = qInstallMessageHandler(quietHandler);
        constexpr int kRounds = 150;
        const QString path = currentConfigJsonFilePath(11, 1);
        std::thread macros([] {
            // Each thread has its own JsonHandle, so whatever keeps the two apart when they read,
            // change and rewrite the file must work across handles and not inside one.
            JsonHandle json;
            for (int i = 0; i < kRounds; ++i) {
                MacroData_Talvo block;
                // The smallest size that is stored, a macro without events. Each round uses a new
                // position, so every lost save leaves a gap.
                block.setMacroSize(4);
                block.setRepeatCount(i);
                json.saveMacroData_Talvo(block, i, 11, 1);
            }
        });
        std::thread records([] {
            JsonHandle json;
            MouseData_Talvo record;
            std::memset(&record, 0, sizeof record);
            for (int i = 0; i < kRounds; ++i) {
                // Counts up so that the last save can be recognised. The check below reads only
                // key "0", the low byte, so kRounds must not go above 256.
                record.currentProfile = DWORD(i);
                json.saveMouseData_Talvo(record, 11, 1);
            }
        });
        macros.join();
        records.join();
        // Restored once both threads have ended and before the first check, because a failing
        // check leaves the function.
        qInstallMessageHandler(previous);

        const QJsonObject file = readFileObject(path);
        // One entry per round: a record save that wrote back an older copy of the file would drop
        // a macro and lower this number.
        QCOMPARE(file.value("MacroDataOfGamingMode").toObject().size(), kRounds);
        // The last record saved carries 149. A smaller value would mean that a macro save had put
        // back an older record.
        QCOMPARE(file.value("MouseDataOfGamingMode").toObject().value("0").toInt(), kRounds - 1);
        QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files),
                 QStringList{"Config1.json"});
    }
};

QTEST_GUILESS_MAIN(TstConfigFiles)
#include "tst_configfiles.moc"
