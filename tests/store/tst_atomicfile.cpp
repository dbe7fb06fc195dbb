// Atomic rewrites and their temporary files: a save killed half-way leaves
// nothing that the program reads or uploads, and the next run removes it.
#include "AtomicFile.h"
#include "JsonHandle.h"
#include "Paths.h"
#include "TestAppDir.h"

#include <QtTest>
#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kMouseType = 11;

QStringList temporariesIn(const QString& folder)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (isStoreTemporaryFile(it.fileName()))
            found << it.fileName();
    }
    return found;
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a save of `bytes` over `path` in a child process that the kernel kills
// in the middle of writing (it may write only `limit` bytes to any file), as a
// power cut or a kill would. True when the child died of it.
bool saveKilledHalfWay(const QString& path, const QByteArray& bytes, rlim_t limit)
{
    const pid_t child = fork();
    if (child == 0) {
        const rlimit noCore{0, 0};
        const rlimit small{limit, limit};
        setrlimit(RLIMIT_CORE, &noCore);
        setrlimit(RLIMIT_FSIZE, &small);
        writeFileAtomically(path, bytes);
        _exit(0); // the save was not stopped
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ;
}
} // namespace

class TstAtomicFile : public QObject
{
    Q_OBJECT
private slots:
    void temporaryNamesAreRecognised_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("temporary");
        QTest::newRow("ours") << ".Config1.json.q3Ztx0.saving" << true;
        QTest::newRow("ours, short name") << ".a.000000.saving" << true;
        QTest::newRow("a configuration") << "Config1.json" << false;
        QTest::newRow("hidden file of the user") << ".Config1.json" << false;
        QTest::newRow("no dot in front") << "Config1.json.q3Ztx0.saving" << false;
        QTest::newRow("five letters") << ".Config1.json.q3Ztx.saving" << false;
        QTest::newRow("not letters") << ".Config1.json.q3Z-x0.saving" << false;
        QTest::newRow("other suffix") << ".Config1.json.q3Ztx0.save" << false;
        QTest::newRow("no name") << "..q3Ztx0.saving" << false;
    }
    void temporaryNamesAreRecognised()
    {
        QFETCH(QString, name);
        QFETCH(bool, temporary);
        QCOMPARE(isStoreTemporaryFile(name), temporary);
    }

    void aKilledSaveLeavesNothingThatIsReadOrUploaded()
    {
        TestAppDir app;
        const QString folder = currentConfigMouseLocalFilePath(kMouseType);
        const QString config = currentConfigJsonFilePath(kMouseType, 1);
        QDir().mkpath(folder + "/Pictures");
        const QByteArray stored = R"({"MouseDataOfGamingMode":{"0":7}})";
        app.writeFile(config.mid(app.path().size() + 1), stored);
        app.writeFile(folder.mid(app.path().size() + 1) + "/Pictures/1.bmp", "BM");

        QVERIFY(saveKilledHalfWay(config, QByteArray(64 * 1024, 'x'), 4096));
        // A leftover of an earlier run in a sub-folder too.
        const QString olderLeftover = folder + "/Pictures/.1.bmp.Ab12Cd.saving";
        app.writeFile(olderLeftover.mid(app.path().size() + 1), "half");
        QCOMPARE(temporariesIn(folder).size(), 2);
        QCOMPARE(fileBytes(config), stored); // the configuration is whole

        // Listing for an upload: the files, without the leftovers, which go.
        QCOMPARE(filesForUpload(folder), (QStringList{"ConfigJsonFile/Config1.json", "Pictures/1.bmp"}));
        QVERIFY(temporariesIn(folder).isEmpty());
    }

    void theNextRunRemovesLeftoversWhenItTouchesTheFolder()
    {
        TestAppDir app;
        const QString folder = currentConfigMouseLocalFilePath(kMouseType);
        const QString config = currentConfigJsonFilePath(kMouseType, 2);
        QVERIFY(saveKilledHalfWay(config, QByteArray(64 * 1024, 'x'), 100));
        const QStringList leftovers = temporariesIn(folder);
        QCOMPARE(leftovers.size(), 1);
        QVERIFY2(leftovers.first().startsWith(".Config2.json."), qPrintable(leftovers.first()));

        // This process has not touched the folder yet: it is the next run.
        JsonHandle json;
        MouseData_Talvo record;
        json.getMouseData_Talvo(record, kMouseType, 2);
        QVERIFY(temporariesIn(folder).isEmpty());
        QVERIFY(!QFile::exists(config) || fileBytes(config).isEmpty()); // never the half save
    }

    // Writers in one folder while others list and clean it: no write loses
    // its temporary file to the cleaning, and no listing shows one.
    void cleaningNeverTakesAFileThatIsBeingWritten()
    {
        TestAppDir app;
        const QString folder = app.filePath("ConfigFiles/MacroFiles");
        QDir().mkpath(folder);
        std::atomic<bool> stop{false};
        std::atomic<int> failedWrites{0};
        std::atomic<int> listedTemporaries{0};
        std::vector<std::thread> writers;
        for (int w = 0; w < 2; ++w)
            writers.emplace_back([&, w] {
                const QString path = QStringLiteral("%1/macro%2.json").arg(folder).arg(w);
                for (int n = 0; n < 60; ++n)
                    if (!writeFileAtomically(path, QByteArray(2000 + n, char('a' + w))))
                        ++failedWrites;
            });
        std::thread cleaner([&] {
            while (!stop) {
                removeStaleTemporaries(folder);
                for (const QString& file : filesForUpload(folder))
                    if (isStoreTemporaryFile(QFileInfo(file).fileName()))
                        ++listedTemporaries;
            }
        });
        for (std::thread& writer : writers)
            writer.join();
        stop = true;
        cleaner.join();
        QCOMPARE(failedWrites.load(), 0);
        QCOMPARE(listedTemporaries.load(), 0);
        QVERIFY(temporariesIn(folder).isEmpty());
        QCOMPARE(fileBytes(folder + "/macro1.json"), QByteArray(2059, 'b'));
    }

    void aFailedWriteLeavesTheTargetAndNoTemporary()
    {
        TestAppDir app;
        const QString target = app.filePath("ConfigFiles/Config1.json");
        QDir().mkpath(target); // a folder where the file should be: the rename fails
        QVERIFY(!writeFileAtomically(target, "{}"));
        QVERIFY(QFileInfo(target).isDir());
        QVERIFY(temporariesIn(app.filePath("ConfigFiles")).isEmpty());
        QVERIFY(!writeFileAtomically(app.filePath("missing/folder/x.json"), "{}"));
    }

    void aRewriteKeepsTheFilesPermissions()
    {
        TestAppDir app;
        const QString path = app.filePath("system.ini");
        QVERIFY(writeFileAtomically(path, "a"));
        QFile plain(app.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QCOMPARE(QFile::permissions(path), QFile::permissions(plain.fileName())); // as any new file
        for (const QString& file : {path, plain.fileName()})
            QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(writeFileAtomically(path, "b"));
        QCOMPARE(QFile::permissions(path), QFile::permissions(plain.fileName()));
        QCOMPARE(fileBytes(path), QByteArray("b"));
    }

    void aLongFileNameStillGetsATemporaryItRecognises()
    {
        TestAppDir app;
        const QString name = QString(240, QChar(0x00e4)).left(120) + ".json"; // 245 bytes
        const QString path = app.filePath(name);
        QVERIFY(writeFileAtomically(path, "{}"));
        QCOMPARE(fileBytes(path), QByteArray("{}"));
        QVERIFY(temporariesIn(app.path()).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TstAtomicFile)
#include "tst_atomicfile.moc"
