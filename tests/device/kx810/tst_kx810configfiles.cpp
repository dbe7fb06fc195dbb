/*
 * Checks the two stored forms of a mouse configuration, the former binary file and the current
 * JSON file, and the way between them and the mouse. The helpers build a record with recognisable
 * bytes and the macro blocks of the former form, so the writer and reader can be compared byte by
 * byte without a mouse. The remaining cases use a simulated mouse: a manager saves, converts and
 * loads numbered configurations, and the tests then look at the files, the JSON content and the
 * writes the mouse received.
 */
#include "FactoryMouseData.h"
#include "JsonHandle.h"
#include "Kx810Fixture.h"
#include "Kx810OldConfigFile.h"

#include <QFile>
#include <QtTest>

namespace {
using Events = QVector<MacroEvent_Vortane>;
// The pair 00 00 that closes a macro's events.
const MacroEvent_Vortane kEnd{0, 0};

MacroData_Vortane macroOf(int repeat, const Events& events)
{
    MacroData_Vortane m;
    m.setRepeatCount(repeat);
    m.events = events;
    return m;
}

// A record whose 234 bytes all differ, so that a shifted or swapped byte shows up. Values wrap at
// 256: byte 84 is 253 and byte 85 is 0.
Kx810Configuration patterned()
{
    Kx810Configuration c;
    for (int i = 0; i < 234; ++i)
        c.record.bytes[i] = BYTE(i * 3 + 1);
    return c;
}

QByteArray recordOf(const Kx810Configuration& c)
{
    return QByteArray(reinterpret_cast<const char*>(c.record.bytes), 234);
}

// In the former file FF FF opens each macro block. Contents are passed with an explicit length
// because they contain zero bytes, at which a plain C string would end.
QByteArray block(const QByteArray& content)
{
    return QByteArray("\xFF\xFF", 2) + content;
}

// A macro without events is just FF FF 00 00: it has neither a repeat count of 1 nor an end pair.
QByteArray emptyBlocks(int n)
{
    QByteArray b;
    for (int i = 0; i < n; ++i)
        b += block(QByteArray(2, '\0'));
    return b;
}

// QVERIFY returns from this helper only: if the file cannot be opened, the test is marked as
// failed but the caller runs on. The file is closed on return, so the manager can read it at once.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QList<int> filled(int value)
{
    QList<int> list;
    for (int i = 0; i < 16; ++i)
        list << value;
    return list;
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The events without the end pair a macro carries after a conversion.
Events withoutEnd(Events events)
{
    if (!events.isEmpty() && events.last() == kEnd)
        events.removeLast();
    return events;
}
} // namespace

class TstKx810ConfigFiles : public QObject
{
    Q_OBJECT
private slots:
    void formerFormWriter()
    {
        QuietDebugLines quiet;
        Kx810Configuration c = patterned();
        // Has no end pair, so the writer must add one; the next macro has one already and must not
        // get a second.
        c.macros[0] = macroOf(2, {{0x05, 0x04}, {0x85, 0x04}}); // as read from the mouse
        c.macros[1] = macroOf(1, {{0x06, 0x04}, kEnd});         // as converted from a file
        // The repeat count is written high byte first: 0x0102 becomes 01 02.
        c.macros[15] = macroOf(0x0102, {{0x07, 0x04}});
        const QByteArray bytes = Kx810OldConfigFile::write(c);
        // The record, then 16 blocks in macro order: two filled ones, 13 empty ones for macros 2
        // to 14, and the last.
        const QByteArray expected =
            recordOf(c) + block(QByteArray("\x00\x02\x05\x04\x85\x04\x00\x00", 8)) +
            block(QByteArray("\x00\x01\x06\x04\x00\x00", 6)) + emptyBlocks(13) +
            block(QByteArray("\x01\x02\x07\x04\x00\x00", 6));
        QCOMPARE(bytes, expected);
    }

    void formerFormReader_data()
    {
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<QList<int>>("eventCounts");
        QTest::addColumn<QList<int>>("repeats");
        // A file that ends after the record is valid: all macros are empty and repeat once.
        QTest::newRow("record only") << QByteArray() << filled(0) << filled(1);
        QList<int> counts = filled(0);
        QList<int> repeats = filled(1);
        counts[0] = 3; // two events and the end pair
        repeats[0] = 2;
        counts[2] = 2;
        repeats[2] = 5;
        QTest::newRow("blocks with end pairs")
            << block(QByteArray("\x00\x02\x05\x04\x85\x04\x00\x00", 8)) + emptyBlocks(1) +
                   block(QByteArray("\x00\x05\x07\x07\x00\x00", 6)) + emptyBlocks(13)
            << counts << repeats;
        // Without an end pair the reader runs on into the next block: two events, the pair 00 03,
        // the event 06 06 and the end pair make 5. The FF FF between them is not counted, and
        // macro 1 stays empty.
        QList<int> merged = filled(0);
        QList<int> mergedRepeats = filled(1);
        merged[0] = 5; // the second block's repeat pair and event run on, then the end
        mergedRepeats[0] = 2;
        QTest::newRow("a former block without end pair")
            << block(QByteArray("\x00\x02\x05\x04\x85\x04", 6)) +
                   block(QByteArray("\x00\x03\x06\x06\x00\x00", 6))
            << merged << mergedRepeats;
        // The single 09 after the end pair is dropped, leaving one event and the end pair.
        QList<int> odd = filled(0);
        odd[0] = 2;
        QList<int> oddRepeats = filled(1);
        oddRepeats[0] = 1;
        QTest::newRow("odd byte at the end")
            << block(QByteArray("\x00\x01\x05\x04\x00\x00\x09", 7)) << odd << oddRepeats;
    }
    void formerFormReader()
    {
        QFETCH(QByteArray, tail);
        QFETCH(QList<int>, eventCounts);
        QFETCH(QList<int>, repeats);
        QuietDebugLines quiet;
        const Kx810Configuration source = patterned();
        Kx810Configuration c;
        QVERIFY(Kx810OldConfigFile::read(recordOf(source) + tail, &c));
        QCOMPARE(recordOf(c), recordOf(source));
        for (int i = 0; i < 16; ++i) {
            QCOMPARE(c.macros[i].events.size(), eventCounts[i]);
            QCOMPARE(c.macros[i].repeatCount(), repeats[i]);
            // However the file was cut into blocks, a macro that has events ends with the end
            // pair.
            if (eventCounts[i])
                QCOMPARE(c.macros[i].events.last(), kEnd);
        }
    }

    void formerFormShorterThanARecordIsRefused()
    {
        QuietDebugLines quiet;
        Kx810Configuration c = patterned();
        // One byte short of a record. The read must fail and leave the target as it was, which the
        // next line checks.
        QVERIFY(!Kx810OldConfigFile::read(QByteArray(233, '\x01'), &c));
        QCOMPARE(recordOf(c), recordOf(patterned()));
        QVERIFY(!Kx810OldConfigFile::read(QByteArray(), &c));
    }

    void mouseToFormerFileToJsonKeepsEveryMacroApart()
    {
        Kx810Fixture f;
        // The addresses of macros 0, 2, 9, 12 and 15, so that filled and empty macros alternate
        // and a mix-up between neighbours shows.
        const QList<int> addresses = {140, 148, 176, 208, 220};
        QList<QByteArray> blocks;
        // Each block differs in repeat count, length and content. For k = 2 it is 00 03 10 06 11
        // 06 12 06: repeat 3 and three events, without an end pair.
        for (int k = 0; k < addresses.size(); ++k) {
            QByteArray b("\x00", 1);
            b += char(k + 1);
            for (int e = 0; e <= k; ++e)
                b += QByteArray(1, char(0x10 + e)) + char(0x04 + k);
            blocks << b;
            f.mouse->setMacroBlock(addresses[k], b);
        }
        // The blocks must be in the mouse by now, because opening the manager reads the profile.
        auto m = f.newManager();
        for (int n = 1; n <= 5; ++n)
            m->SaveConfigFileByConfigureNumber(n);
        m->TurnNewFileToOldFile();
        for (int n = 1; n <= 5; ++n)
            QVERIFY(QFile::exists(m->getConfigFilePath(n)));

        // What a cloud download brings back: the former files only.
        const QByteArray former = readFile(m->getConfigFilePath(3));
        // With the JSON files gone, what is read below can come only from the former files.
        for (int n = 1; n <= 5; ++n)
            QFile::remove(currentConfigJsonFilePath(3, n));
        m->TurnOldTxtFileToNewJsonFile();
        for (int n = 1; n <= 5; ++n)
            QVERIFY(!QFile::exists(m->getConfigFilePath(n)));

        JsonHandle json;
        QByteArray expectedRecord = f.mouse->record();
        // Byte 5 is 3 here and also for configuration 2 in the next test, so it does not follow
        // the configuration number. Byte 25 arrives as 0.
        expectedRecord[5] = 3;
        expectedRecord[25] = 0;
        QCOMPARE(
            QByteArray(reinterpret_cast<const char*>(json.getMouseData_Vortane(3, 3).bytes), 234),
            expectedRecord);
        for (int i = 0; i < 16; ++i) {
            const MacroData_Vortane stored = json.getMacroData_Vortane(3, 3, i);
            // The file adds an end pair that the macros read from the mouse do not have, so it is
            // taken off before comparing.
            QCOMPARE(withoutEnd(stored.events), m->macro(i).events);
            QCOMPARE(stored.repeatCount(), m->macro(i).repeatCount());
        }
        // Macro 15 took the fifth block: five events and the end pair.
        QCOMPARE(json.getMacroData_Vortane(3, 3, 15).events.size(), 5 + 1);

        // And into the mouse again: each block as it was, now closed.
        for (int k = 0; k < addresses.size(); ++k)
            f.mouse->setMacroBlock(addresses[k], QByteArray());
        QVERIFY(m->LoadConfigFileByNumber(3));
        for (int k = 0; k < addresses.size(); ++k)
            QCOMPARE(f.mouse->macroBlock(addresses[k]),
                     (blocks[k] + QByteArray(2, '\0')).leftJustified(1024, '\0'));
        // 16 empty blocks take 4 bytes each, so a longer file proves that macro events were
        // written to it.
        QVERIFY(former.size() > 234 + 16 * 4);
    }

    void conversionOnlyWithAFirstFormerFile()
    {
        Kx810Fixture f;
        auto m = f.newManager();
        writeFile(m->getConfigFilePath(0), QByteArray(234, '\x01'));
        writeFile(m->getConfigFilePath(2), QByteArray(234, '\x02'));
        // Without a file for configuration 1 nothing is converted, and the files for 0 and 2 stay
        // in place.
        m->TurnOldTxtFileToNewJsonFile();
        QVERIFY(QFile::exists(m->getConfigFilePath(0)));
        QVERIFY(QFile::exists(m->getConfigFilePath(2)));

        writeFile(m->getConfigFilePath(1), QByteArray(234, '\x01') + emptyBlocks(16));
        m->TurnOldTxtFileToNewJsonFile();
        QVERIFY(!QFile::exists(m->getConfigFilePath(0)));
        QVERIFY(!QFile::exists(m->getConfigFilePath(1)));
        QVERIFY(!QFile::exists(m->getConfigFilePath(2)));
        JsonHandle json;
        const MouseData_Vortane two = json.getMouseData_Vortane(3, 2);
        QCOMPARE(int(two.bytes[0]), 2);
        // The file held 02 in every byte, so the conversion itself sets byte 5; byte 25 is passed
        // through unchanged.
        QCOMPARE(int(two.bytes[5]), 3);
        QCOMPARE(int(two.bytes[25]), 2); // as the file had it
        for (int i = 0; i < 16; ++i)
            QVERIFY(json.getMacroData_Vortane(3, 2, i).events.isEmpty());
    }

    void cutOffFormerFileLeavesTheConfigurationAlone()
    {
        Kx810Fixture f;
        auto m = f.newManager();
        m->SaveConfigFileByConfigureNumber(1);
        const QByteArray before = readFile(currentConfigJsonFilePath(3, 1));
        // 100 bytes are less than a record, so the saved configuration must stay the same to the
        // byte.
        writeFile(m->getConfigFilePath(1), QByteArray(100, '\x07'));
        m->TurnOldTxtFileToNewJsonFile();
        QCOMPARE(readFile(currentConfigJsonFilePath(3, 1)), before);
    }

    void formerFilesLiveInTheModelsFolders()
    {
        Kx810Fixture f{0x4126};
        auto m = f.newManager();
        QCOMPARE(m->getConfigFilePath(2),
                 f.appDir.path() + "/ConfigFiles/MouseFile/kx410/AFile/Config2.txt");
        // Number 0 has a folder of its own, apart from the numbered configurations.
        QCOMPARE(m->getConfigFilePath(0),
                 f.appDir.path() + "/ConfigFiles/MouseFile/kx410/OriginalFile/Config0.txt");
        m->TurnNewFileToOldFile();
        m->removeOldTxtFile();
        for (int n = 1; n <= 5; ++n)
            QVERIFY(!QFile::exists(m->getConfigFilePath(n)));
    }

    void loadingTheFactoryConfigurationWritesMacrosAndRecord()
    {
        Kx810Fixture f;
        auto m = f.newManager();
        QVERIFY(m->LoadConfigFileByNumber(0));
        QList<int> macroAddresses;
        for (const QByteArray& w : f.writesReceived(0x04))
            macroAddresses << BYTE(w[1]);
        // All 16 blocks are sent, empty ones included, so no earlier macro stays behind in the
        // mouse. The addresses go up in fours but jump from 184 to 208.
        QCOMPARE(macroAddresses, (QList<int>{140, 144, 148, 152, 156, 160, 164, 168, 172, 176, 180,
                                             184, 208, 212, 216, 220}));
        QCOMPARE(f.writesReceived(0x03).size(), 1);
        MouseData_Vortane factory{};
        QVERIFY(factoryMouseData_Vortane(3, factory));
        factory.bytes[25] = 0;
        QCOMPARE(f.mouse->record(), QByteArray(reinterpret_cast<const char*>(factory.bytes), 234));
        // In the mouse an empty macro is a repeat count of 1 followed at once by the end pair,
        // unlike the 00 00 of the former file.
        QCOMPARE(f.mouse->macroBlock(140).left(4), QByteArray("\x00\x01\x00\x00", 4));
    }

    void aRefusedMacroBlockStopsTheLoadBeforeTheRecord()
    {
        Kx810Fixture f;
        auto m = f.newManager();
        // 152 is the fourth address, so the mouse sees four macro writes, the refused one
        // included, and then neither another block nor the record.
        f.mouse->addFault(SimFault(SimFault::Refuse, 0x04).atAddress(152));
        QVERIFY(!m->LoadConfigFileByNumber(2));
        QCOMPARE(f.writesReceived(0x04).size(), 4);
        QVERIFY(f.writesReceived(0x03).isEmpty());
    }

    void loadingOnlyTheRecordSendsNoMacro()
    {
        Kx810Fixture f;
        auto m = f.newManager();
        // The configuration number comes last here but second in getMacroData_Vortane: this stores
        // macro 3 of configuration 4 for model 3.
        JsonHandle().saveMacroData_Vortane(macroOf(1, {{0x05, 0x04}, kEnd}), 3, 3, 4);
        QVERIFY(m->LoadOnlyMouseConfigFileByNumber(4));
        QVERIFY(f.writesReceived(0x04).isEmpty());
        QCOMPARE(f.writesReceived(0x03).size(), 1);
        // The macros still reach the manager's memory, here one event and the end pair, although
        // none is sent to the mouse.
        QCOMPARE(m->macro(3).events.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TstKx810ConfigFiles)
#include "tst_kx810configfiles.moc"
