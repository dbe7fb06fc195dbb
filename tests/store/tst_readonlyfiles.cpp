// A file the user made read-only is never replaced by a save, whichever
// writer of the store saves it: the save fails before anything is written, the
// file stays byte for byte, no temporary file is left, and once the user makes
// the file writable again the next save goes through. A read-only folder fails
// the same way. Run as an ordinary user (root may write any file).
#include "AtomicFile.h"
#include "GearHandle.h"
#include "IniDocument.h"
#include "JsonHandle.h"
#include "MacroData_Talvo.h"
#include "MacroData_Vortane.h"
#include "MouseData_Talvo.h"
#include "MouseData_Vortane.h"
#include "OperateIni.h"
#include "Paths.h"
#include "TestAppDir.h"
#include "UnprivilegedRun.h"

#include <QtTest>
#include <functional>
#include <sys/stat.h>

namespace {
constexpr int kTalvoType = 11;  // the QZR07
constexpr int kVortaneType = 3; // a KX810-family model
constexpr int kTalvoBlocks = 14;
constexpr int kVortaneMacros = 16;

// One writer of the store: the file it writes and a save whose content
// depends on the round, so that every save changes the file.
struct StoreWriter
{
    const char* name;
    std::function<QString()> path;
    std::function<bool(int round)> save;
};

bool saveTalvoConfiguration(int round)
{
    MouseData_Talvo record{};
    reinterpret_cast<BYTE*>(&record)[70] = BYTE(round + 1);
    MacroData_Talvo blocks[kTalvoBlocks];
    blocks[2].setMacroSize(7);
    blocks[2].setRepeatCount(round + 2);
    return JsonHandle().saveConfiguration_Talvo(record, blocks, kTalvoBlocks, kTalvoType, 1);
}

bool saveVortaneConfiguration(int round)
{
    MouseData_Vortane record{};
    record.bytes[20] = BYTE(round + 1);
    MacroData_Vortane macros[kVortaneMacros];
    macros[1].setRepeatCount(round + 2);
    macros[1].events.append({BYTE(0x20), BYTE(round)});
    return JsonHandle().saveConfiguration_Vortane(record, macros, kVortaneMacros, kVortaneType, 2);
}

QString macroFilePath()
{
    return MacroFilesDir() + QStringLiteral("/20261216110000001.json");
}

bool saveMacroFile(int round)
{
    return JsonHandle().writeJsonFile(
        macroFilePath(),
        QJsonObject{{"Name", QStringLiteral("macro %1").arg(round)}, {"RepeatTimes", round + 1}});
}

bool saveGearFile(int round)
{
    GearHandle gears;
    QJsonObject object = gears.createDefaultGearObject(kTalvoType);
    return gears.setGearCurrentValue(kTalvoType, 1, object, 2, 1000 + 100 * round);
}

bool saveMacroName(int round)
{
    return JsonHandle().setName(macroFilePath(), QStringLiteral("renamed %1").arg(round));
}

QString systemIniPath()
{
    return AppDirPath() + QStringLiteral("/system/system.ini");
}

bool saveSystemIni(int round)
{
    OperateIni ini;
    ini.OpenIniFile(systemIniPath());
    ini.WriteIniValue(QStringLiteral("/INFO/email"),
                      QStringLiteral("user%1@example.org").arg(round));
    // The setting writer reports through the log only; what the file holds
    // afterwards tells whether it was written.
    return ini.ReadIniValue(QStringLiteral("/INFO/email")) ==
           QStringLiteral("user%1@example.org").arg(round);
}

QString addressesIniPath()
{
    return AppDirPath() + QStringLiteral("/ServiceAddresses.ini");
}

bool saveAddressesIni(int round)
{
    IniDocument document;
    document.setValue(QStringLiteral("/Service/base"),
                      QStringLiteral("https://127.0.0.1:%1/").arg(4430 + round));
    return document.writeFile(addressesIniPath());
}

QString screenPicturePath()
{
    return currentPicturePath(kTalvoType, QStringLiteral("1"));
}

bool saveScreenPicture(int round)
{
    return writeFileAtomically(screenPicturePath(), "BM" + QByteArray(9268, char('a' + round)));
}

QString firmwarePath()
{
    return AppDirPath() + QStringLiteral("/Update/QZR07/Nuc123.bin");
}

bool saveDownloadedFirmware(int round)
{
    return writeFileAtomically(firmwarePath(), QByteArray(4096, char(round + 1)));
}

QString cloudArchivePath()
{
    return MacroFilesDir() + QStringLiteral(".zip");
}

bool saveDownloadedArchive(int round)
{
    return writeFileAtomically(cloudArchivePath(), "PK" + QByteArray(300, char('0' + round)));
}

const std::vector<StoreWriter>& storeWriters()
{
    static const std::vector<StoreWriter> writers{
        {"QZR07 configuration", [] { return currentConfigJsonFilePath(kTalvoType, 1); },
         saveTalvoConfiguration},
        {"KX810 configuration", [] { return currentConfigJsonFilePath(kVortaneType, 2); },
         saveVortaneConfiguration},
        {"macro file", macroFilePath, saveMacroFile},
        {"macro name", macroFilePath, saveMacroName},
        {"gear file", [] { return CpiSettingJsonPath(kTalvoType, 1); }, saveGearFile},
        {"system.ini", systemIniPath, saveSystemIni},
        {"another ini file", addressesIniPath, saveAddressesIni},
        {"screen picture", screenPicturePath, saveScreenPicture},
        {"downloaded firmware", firmwarePath, saveDownloadedFirmware},
        {"downloaded cloud archive", cloudArchivePath, saveDownloadedArchive},
    };
    return writers;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything in the folder, hidden files too, with its size.
QStringList folderListing(const QString& folder)
{
    QStringList listing;
    const QFileInfoList entries = QDir(folder).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : entries)
        listing << QStringLiteral("%1 %2").arg(entry.fileName()).arg(entry.size());
    return listing;
}

bool setMode(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}
} // namespace

class TstReadOnlyFiles : public QObject
{
    Q_OBJECT
private slots:
    void aProtectedFileIsNeverReplaced_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<bool>("folderReadOnly");
        for (int i = 0; i < int(storeWriters().size()); ++i) {
            const QByteArray name = storeWriters()[size_t(i)].name;
            QTest::newRow(name + ", file read-only") << i << false;
            QTest::newRow(name + ", folder read-only") << i << true;
        }
    }
    void aProtectedFileIsNeverReplaced()
    {
        QZR07_RUN_UNPRIVILEGED();
        QFETCH(int, writer);
        QFETCH(bool, folderReadOnly);
        const StoreWriter& store = storeWriters()[size_t(writer)];
        TestAppDir app;
        const QString path = store.path();
        const QString folder = QFileInfo(path).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        QVERIFY2(store.save(0), "the first save, of a writable file, failed");
        const QByteArray stored = fileBytes(path);
        QVERIFY(!stored.isEmpty());

        const QString protectedPath = folderReadOnly ? folder : path;
        const mode_t protectedMode = folderReadOnly ? 0555 : 0444;
        const mode_t writableMode = folderReadOnly ? 0755 : 0644;
        QVERIFY(setMode(protectedPath, protectedMode));
        const QStringList before = folderListing(folder);
        const bool saved = store.save(1);
        const QStringList after = folderListing(folder);
        const QByteArray kept = fileBytes(path);
        QVERIFY(setMode(protectedPath, writableMode));

        QVERIFY2(!saved, "the save reported success");
        QCOMPARE(kept, stored);
        QCOMPARE(after, before); // no temporary left, nothing else either

        // Writable again: the next save goes through.
        QVERIFY2(store.save(2), "the save after the mode was restored failed");
        QVERIFY(fileBytes(path) != stored);
        for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden))
            QVERIFY2(!isStoreTemporaryFile(name), qPrintable(name));
    }

    // A file of a read-only folder is not removed, and the removal says so;
    // once the folder is writable again it goes.
    void aFileOfAReadOnlyFolderStays()
    {
        QZR07_RUN_UNPRIVILEGED();
        TestAppDir app;
        const QString path = macroFilePath();
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QVERIFY(saveMacroFile(0));
        const QByteArray stored = fileBytes(path);
        const QString folder = QFileInfo(path).absolutePath();
        QVERIFY(setMode(folder, 0555));
        const bool removed = JsonHandle().removeFile(path);
        QVERIFY(setMode(folder, 0755));
        QVERIFY2(!removed, "the removal reported success");
        QCOMPARE(fileBytes(path), stored);
        QVERIFY(JsonHandle().removeFile(path));
        QVERIFY(!QFileInfo::exists(path));
    }

    // A link to a read-only file is not a way around it.
    void aLinkToAReadOnlyFileKeepsIt()
    {
        QZR07_RUN_UNPRIVILEGED();
        TestAppDir app;
        const QString target = app.filePath("real.ini");
        const QString link = app.filePath("system.ini");
        QVERIFY(writeFileAtomically(target, "[INFO]\n"));
        QVERIFY(QFile::link(target, link));
        QVERIFY(setMode(target, 0444));
        QVERIFY(!writeFileAtomically(link, "[INFO]\nemail=x\n"));
        QCOMPARE(fileBytes(target), QByteArray("[INFO]\n"));
        QVERIFY(QFileInfo(link).isSymLink());
    }
};

QTEST_GUILESS_MAIN(TstReadOnlyFiles)
#include "tst_readonlyfiles.moc"
