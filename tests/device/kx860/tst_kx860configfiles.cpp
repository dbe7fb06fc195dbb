// Stored configurations of the KX860 family: save, load, matching the mouse
// against them, and the former Config<n>.txt files both ways.
#include "Kx860ManagerFixture.h"
#include "Kx860OldConfigFile.h"
#include "StoreFileLock.h"

#include <QFile>
#include <QThread>
#include <QtEndian>
#include <QtTest>
#include <atomic>

namespace {
using K = Kx860ManagerFixture;

// Lays out a former file: a 128-byte record, 14 little-endian 32-bit lengths, then the blocks end
// to end. The blocks thus start at 128 + 14 x 4 = 184, and a block begins after the sum of the
// lengths before it. Lengths not given are 0. Nothing checks them against the blocks, which is
// what lets the damaged files below be made.
QByteArray oldFile(const QByteArray& record, const QList<quint32>& lengths,
                   const QByteArray& blocks)
{
    QByteArray head = record.leftJustified(128, '\0', true);
    for (int i = 0; i < 14; ++i) {
        char word[4];
        qToLittleEndian<quint32>(i < lengths.size() ? lengths[i] : 0, word);
        head.append(word, 4);
    }
    return head + blocks;
}

// QVERIFY leaves just this helper: a failed open marks the test as failed, but the caller runs on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// Qt Test runs the private slots that take no arguments, so factoryReset, which takes the fixture,
// is a helper and not a test.
class TstKx860ConfigFiles : public QObject
{
    Q_OBJECT
private slots:
    // The mouse back to its factory memory, and its profile read again.
    static void factoryReset(K& x)
    {
        // The memory is changed behind the manager, so its mirror is out of date until the profile
        // is read.
        x.f->mouse->writeMemory(0, SimKx860Mouse::factoryMemory(0x4130));
        QVERIFY(x.m->GetProfileData());
        x.f->mouse->clearReceivedCommands();
    }

    void saveAndLoadRoundTrip()
    {
        K x;
        const QString path = x.writeMacroFile("m", {K::keyNode('A', 0, 5), K::keyNode('A', 1, 6)});
        QVERIFY(x.m->slot_WriteSingleMacro(8, path)); // macro slot 3
        QVERIFY(x.m->SetChangeButtonToKey(5, 'B', 2, 29, 1));
        QVERIFY(x.m->SetMouseLightMode(true, 2, 1));
        x.m->SaveConfigFileByConfigureNumber(4);
        const QByteArray saved = x.mirrorBytes();
        const QByteArray slot = x.f->mouse->buttonMacroSlot(3);

        factoryReset(x);
        QVERIFY(x.m->LoadConfigFileByNumber(4));
        // Bytes 0 to 15 are left out; they do not count as settings in matchingTheMouse either.
        QCOMPARE(x.mirrorBytes().mid(16), saved.mid(16));
        // Read from the mouse itself, since a load that filled just the mirror would pass the
        // comparison above.
        QCOMPARE(x.f->mouse->readMemory(0x604, 4), QByteArray::fromHex("02000105"));
        QCOMPARE(int(x.f->mouse->readMemory(0x899, 1)[0]), 2);
        QCOMPARE(x.f->mouse->buttonMacroSlot(3), slot);

        // Settings only: the macro slots stay as the mouse has them.
        factoryReset(x);
        QVERIFY(x.m->LoadOnlyMouseConfigFileByNumber(4));
        QCOMPARE(x.f->mouse->readMemory(0x604, 4), QByteArray::fromHex("02000105"));
        QVERIFY(x.f->mouse->buttonMacroSlot(3).isEmpty());
        // The mirror takes the length from the file, 4 head bytes + 2 events x 3 = 10, although
        // the mouse's slot is empty. After such a load the mirror says more than the mouse holds.
        QCOMPARE(int(x.m->mirror().macroLengths[3]), 10);
    }

    void loadAnswersFalseWhenAWriteFailed()
    {
        K x;
        const QString path = x.writeMacroFile("m", {K::keyNode('A', 0, 5)});
        // This call also saves configuration 1, which is the file loaded further down.
        QVERIFY(x.m->slot_WriteSingleMacro(8, path));
        factoryReset(x);
        // Macro slot 3 starts at 0x4000, so the macro is refused while the button entries stay
        // writable.
        x.f->mouse->addFault(
            SimFault(SimFault::Refuse, 0xA5, SimFault::kForever).atAddress(0x4000, 4));
        QVERIFY(!x.m->LoadConfigFileByNumber(1));
        // The other writes were still made, and the mirror holds the file.
        QCOMPARE(x.f->mouse->readMemory(0x618, 4), QByteArray::fromHex("05000300"));
        QCOMPARE(int(x.m->mirror().macroLengths[3]), 7);
    }

    void saveRewritesTheFileOnce()
    {
        K x;
        x.m->SaveConfigFileByConfigureNumber(2);
        const QByteArray first = readFile(x.configPath(2));
        // The same content as the member-by-member saves would leave.
        JsonHandle json;
        // Without the removal, a member that the separate saves fail to write could survive from
        // the first save and hide the difference.
        QFile::remove(x.configPath(2));
        json.saveMouseData_Talvo(x.m->mirror().record, x.f->mouseType, 2);
        for (int i = 0; i < 14; ++i)
            json.saveMacroData_Talvo(x.m->mirror().macroBlocks[i], i, x.f->mouseType, 2);
        QCOMPARE(QJsonDocument::fromJson(first),
                 QJsonDocument::fromJson(readFile(x.configPath(2))));
    }

    void matchingTheMouse()
    {
        K x;
        // Configuration 3 holds the mouse's settings but another current stage
        // and other bytes 0..15; configuration 2 another light mode.
        MouseData_Talvo record = x.m->mirror().record;
        record.currentProfile = 7;
        record.batteryWord = 0x1234;
        record.settings.lightWord[0] = 0;
        JsonHandle json;
        json.saveMouseData_Talvo(record, x.f->mouseType, 3);
        // Changed after configuration 3 was saved, so the light mode differs in configuration 2
        // alone. The order of these steps decides which file matches.
        record.settings.lightWord[1] = 3;
        json.saveMouseData_Talvo(record, x.f->mouseType, 2);
        int number = 0;
        QVERIFY(x.m->CompareMouseAndLocalFileData(&number));
        QCOMPARE(number, 3);
        QCOMPARE(x.m->configNumber(), 3);
        // Stage min(last stage 4, default 3) is set on the mouse.
        QCOMPARE(int(x.f->mouse->readMemory(0x898, 1)[0]), 3);
        // The stored stage was 0, so 3 shows that the stage is worked out and not copied from the
        // file.
        QCOMPARE(int(x.m->mirror().record.settings.lightWord[0]), 3);
    }

    void noMatchKeepsTheCurrentConfiguration()
    {
        K x;
        QVERIFY(x.m->SetConfigureNumber(4));
        // With its file gone the current configuration cannot match, and its number must be kept
        // all the same.
        QFile::remove(x.configPath(4));
        x.f->mouse->writeMemory(0x884, QByteArray::fromHex("09000000"));
        QVERIFY(x.m->GetProfileData());
        const BYTE stage = x.m->mirror().record.settings.lightWord[0];
        int number = 0;
        QVERIFY(!x.m->CompareMouseAndLocalFileData(&number));
        QCOMPARE(number, 0);
        QCOMPARE(x.m->configNumber(), 4);
        QCOMPARE(x.m->mirror().record.settings.lightWord[0], stage);
    }

    void formerFileFromTheJsonFiles()
    {
        K x;
        const QString path = x.writeMacroFile("m", {K::keyNode('A', 0, 5), K::keyNode('A', 1, 6)});
        QVERIFY(x.m->slot_WriteSingleMacro(8, path)); // block 3, 10 bytes
        x.m->TurnNewFileToOldFile();
        const QByteArray bytes = readFile(x.m->getConfigFilePath(1));
        QCOMPARE(bytes.size(), 184 + 10);
        QCOMPARE(bytes.left(128), x.savedRecordBytes(1));
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 128 + 12), 10u);
        // Blocks 0 to 2 are empty and take no room, so block 3 follows the head directly.
        QCOMPARE(bytes.mid(184), x.savedMacro(1, 3));
        QVERIFY(x.m->getConfigFilePath(1).endsWith("/MouseFile/kx860/AFile/Config1.txt"));
        QVERIFY(x.m->getConfigFilePath(0).endsWith("/MouseFile/kx860/OriginalFile/Config0.txt"));
        // And back: the JSON files are as they were.
        const QByteArray json = readFile(x.configPath(1));
        QFile::remove(x.configPath(1));
        x.m->TurnOldTxtFileToNewJsonFile();
        QVERIFY(!QFile::exists(x.m->getConfigFilePath(1)));
        QCOMPARE(QJsonDocument::fromJson(readFile(x.configPath(1))), QJsonDocument::fromJson(json));
        x.m->TurnNewFileToOldFile();
        x.m->removeOldTxtFile();
        for (int n = 1; n <= 5; ++n)
            QVERIFY(!QFile::exists(x.m->getConfigFilePath(n)));
    }

    void formerFileIntoJson()
    {
        K x;
        const QByteArray record(128, char(0x11));
        const QByteArray block0 = QByteArray::fromHex("0a000100290004"
                                                      "3c0004");
        // Block 1 has length 0, so this block starts at 184 + 10 + 0 = 194. A reader that gave
        // blocks fixed places would miss it.
        const QByteArray block2 = QByteArray::fromHex("07000200010004");
        writeFile(x.m->getConfigFilePath(1), oldFile(record, {10, 0, 7}, block0 + block2));
        writeFile(x.m->getConfigFilePath(0), QByteArray("old factory"));
        x.m->TurnOldTxtFileToNewJsonFile();
        QVERIFY(!QFile::exists(x.m->getConfigFilePath(1)));
        QVERIFY(!QFile::exists(x.m->getConfigFilePath(0)));
        QCOMPARE(x.savedRecordBytes(1), record);
        QCOMPARE(x.savedMacro(1, 0), block0);
        QVERIFY(x.savedMacro(1, 1).isEmpty());
        QCOMPARE(x.savedMacro(1, 2), block2);
    }

    void damagedFormerFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray record(128, char(0x22));
        const QByteArray block = QByteArray::fromHex("07000200010004");
        // The file does hold more than 5000 bytes after its head (7 + 5000), so its end is not
        // what rules this length out.
        QTest::newRow("length over a block")
            << oldFile(record, {5000}, block + QByteArray(5000, char(0x33)));
        // 40 is a possible macro length, 4 + 12 x 3, but 7 + 40 = 47 bytes are claimed and 14 are
        // there.
        QTest::newRow("length past the end") << oldFile(record, {7, 40}, block + block);
        // In 32-bit arithmetic 184 + 0xFFFFFFF0 wraps round to 168, which looks like a place
        // inside the file.
        QTest::newRow("huge length") << oldFile(record, {0xFFFFFFF0u}, block);
        QTest::newRow("shorter than its head") << record;
        QTest::newRow("empty") << QByteArray();
    }
    void damagedFormerFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        K x;
        x.m->SaveConfigFileByConfigureNumber(1);
        const QByteArray json = readFile(x.configPath(1));
        writeFile(x.m->getConfigFilePath(1), bytes);
        x.m->TurnOldTxtFileToNewJsonFile();
        QCOMPARE(readFile(x.configPath(1)), json);
        QVERIFY(QFile::exists(x.m->getConfigFilePath(1))); // kept, not lost
    }

    void wholeMacroSizes()
    {
        // A whole macro is a 4-byte head and n events of 3 bytes, 4 + 3n, and must fit its block.
        // 1 and -2 leave the right remainder too but are shorter than the head; 4093 is n = 1363;
        // 4099 is n = 1365 and too long. 4 itself, a macro with no events, counts as whole.
        QVERIFY(!Kx860OldConfigFile::isWholeMacro(0));
        QVERIFY(!Kx860OldConfigFile::isWholeMacro(1));
        QVERIFY(Kx860OldConfigFile::isWholeMacro(4));
        QVERIFY(Kx860OldConfigFile::isWholeMacro(4093));
        QVERIFY(!Kx860OldConfigFile::isWholeMacro(4096 + 3));
        QVERIFY(!Kx860OldConfigFile::isWholeMacro(-2));
        // A block of no whole length is left out of a former file, and its
        // length with it, so the file still reads.
        auto image = std::make_unique<TalvoConfigImage>();
        image->clear();
        image->macroLengths[0] = 5;
        image->macroLengths[1] = 7;
        image->macroBlocks[1].setMacroSize(7);
        const QByteArray bytes = Kx860OldConfigFile::fromImage(*image);
        // 7 and not 12: the 5 bytes of block 0 are missing too, so block 1 starts where its zeroed
        // length says.
        QCOMPARE(bytes.size(), 184 + 7);
        QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 128), 0u);
        auto back = std::make_unique<TalvoConfigImage>();
        QString reason;
        QVERIFY(Kx860OldConfigFile::toImage(bytes, *back, &reason));
        QCOMPARE(int(back->macroLengths[1]), 7);
    }

    void noFormerFileOfConfiguration1ChangesNothing()
    {
        K x;
        // A readable former file with no macros. What keeps it from being converted is the missing
        // file of configuration 1, which decides for the whole set.
        writeFile(x.m->getConfigFilePath(2), oldFile(QByteArray(128, char(0x44)), {}, {}));
        writeFile(x.m->getConfigFilePath(0), QByteArray("factory"));
        x.m->TurnOldTxtFileToNewJsonFile();
        QVERIFY(QFile::exists(x.m->getConfigFilePath(2)));
        QVERIFY(QFile::exists(x.m->getConfigFilePath(0)));
        QVERIFY(!QFile::exists(x.configPath(2)));
    }

    // The GUI thread converts former files while the device thread saves the
    // same configuration: every file that results is one whole save.
    void conversionBesideSavesLosesNothing()
    {
        K x;
        const QByteArray fromOld(128, char(0x55));
        const QByteArray block = QByteArray::fromHex("07000200010004");
        std::atomic<bool> done{false};
        QThread* converter = QThread::create([&] {
            for (int round = 0; round < 20; ++round) {
                writeFile(x.m->getConfigFilePath(1), oldFile(fromOld, {7}, block));
                x.m->TurnOldTxtFileToNewJsonFile();
            }
            done = true;
        });
        converter->start();
        int saves = 0;
        while (!done || saves < 5) {
            x.m->SaveConfigFileByConfigureNumber(1);
            ++saves;
            StoreFileLock lock(x.configPath(1)); // both reads see one state of the file
            const QByteArray record = x.savedRecordBytes(1);
            const QByteArray macro = x.savedMacro(1, 0);
            const bool converted = record == fromOld && macro == block;
            // The record and the macro are saved as separate parts, so a mix would show as one
            // from each side: the mirror has no macro 0, the former file has one of 7 bytes.
            const bool saved = record == x.mirrorBytes().left(128) && macro.isEmpty();
            QVERIFY2(converted || saved, "a file mixed of two writes");
        }
        // The thread uses locals of this function by reference and must have ended before they go;
        // deleting a QThread that still runs aborts the program.
        converter->wait();
        delete converter;
    }
};

QTEST_GUILESS_MAIN(TstKx860ConfigFiles)
#include "tst_kx860configfiles.moc"
