// Replacing a folder from a downloaded archive: the archive is checked whole
// before anything is written, and any failure leaves the old folder as it was.
#include "CraftedZip.h"
#include "FolderReplace.h"
#include "TestAppDir.h"

#include <QDirIterator>
#include <QtTest>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace {

// One entry for writeArchive(). A name that ends in a slash makes a folder; with link set, bytes
// holds the path the link points to instead of file content.
struct ArchiveEntry
{
    QString name;
    QByteArray bytes;
    bool link = false;
};

} // namespace

// The macro specialises a Qt template and must stand at global scope, which is why the unnamed
// namespace is closed before it and opened again after it. It lets lists of these entries be test
// columns.
Q_DECLARE_METATYPE(ArchiveEntry)
Q_DECLARE_METATYPE(CraftedZipEntry)

namespace {

// Entry names go into the archive as they are given, so the tests can write names such as
// "../outside.txt" that an unpacker has to refuse.
bool writeArchive(const QString& path, const QList<ArchiveEntry>& entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const ArchiveEntry& entry : entries) {
        QuaZipNewInfo info(entry.name);
        // The upper 16 bits of the external attributes hold the Unix file mode. Octal 0120777 is
        // the symbolic link type 0120000 with permissions 0777, so the field becomes 0xA1FF0000.
        if (entry.link)
            info.externalAttr = quint32(0120777) << 16;
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, info))
            return false;
        file.write(entry.bytes);
        file.close();
    }
    zip.close();
    // close() writes the archive's central directory, so an error in that step can be seen only
    // after it.
    return zip.getZipError() == 0;
}

// Every entry below a folder (hidden ones too) with its bytes; folders as "/".
QMap<QString, QByteArray> everythingIn(const QString& folder)
{
    QMap<QString, QByteArray> tree;
    // Without the FollowSymlinks flag a linked folder is listed but not entered. The System flag
    // makes dangling links appear as well, so a forgotten one shows up in the comparison.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QFile file(path);
        // isDir() looks through links: a link to a folder is recorded as "/" and a link to a file
        // with the bytes of its target. What cannot be opened keeps "/" too.
        QByteArray bytes = "/";
        if (!info.isDir() && file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
        // Paths are stored relative to the folder and the map is sorted by them, so two trees
        // compare equal whatever order the iterator visited them in.
        tree.insert(QDir(folder).relativeFilePath(path), bytes);
    }
    return tree;
}

} // namespace

class TstFolderReplace : public QObject
{
    Q_OBJECT
private slots:
    void entryNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("safe");
        QTest::newRow("file") << "Config1.json" << true;
        QTest::newRow("sub-folder file") << "Group 1/Macro.json" << true;
        QTest::newRow("folder") << "Group 1/" << true;
        QTest::newRow("dot segment") << "./Config1.json" << true;
        // Two dots matter only as a whole path segment; inside a name they are ordinary
        // characters.
        QTest::newRow("two dots in a name") << "a..b.json" << true;
        QTest::newRow("parent") << "../Config1.json" << false;
        // One step down and two up ends above the target, so a name that begins with a normal
        // folder can still lead outside.
        QTest::newRow("parent inside") << "Group/../../x" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
        QTest::newRow("empty") << "" << false;
        // Slashes alone name nothing, unlike "Group 1/", where the trailing slash marks a folder.
        QTest::newRow("only slashes") << "//" << false;
    }
    void entryNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, safe);
        QCOMPARE(FolderReplace::isSafeEntryName(name), safe);
    }

    void replacesWholeFolder()
    {
        TestAppDir app;
        // The old group is not in the archive, so it must disappear: replacing is not merging.
        // Keep.json is in both and must end with the archive's bytes.
        app.writeFile("MacroFiles/Old group/Old.json", "old");
        app.writeFile("MacroFiles/Keep.json", "before");
        const QString archive = app.filePath("MacroFiles.zip");
        QVERIFY(writeArchive(archive, {{"Keep.json", "after"},
                                       {"New group/", {}},
                                       {"New group/New.json", "new"},
                                       {"Empty/", {}}}));
        QCOMPARE(FolderReplace::replaceFromArchive(archive, app.filePath("MacroFiles")),
                 FolderReplace::Outcome::Replaced);
        const QMap<QString, QByteArray> expected{{"Keep.json", "after"},
                                                 {"New group", "/"},
                                                 {"New group/New.json", "new"},
                                                 {"Empty", "/"}};
        // The folders count too: "Empty" has no file in it and exists only because the archive has
        // an entry of its own for it.
        QCOMPARE(everythingIn(app.filePath("MacroFiles")), expected);
        // Nothing but the folder and its archive is left beside it.
        QCOMPARE(QDir(app.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"MacroFiles", "MacroFiles.zip"}));
    }

    // A refused archive: the folder and everything beside it stay byte for
    // byte, and no file appears anywhere.
    void refusedArchives_data()
    {
        // A row uses either entries or raw: raw bytes, if there are some, are written as the
        // archive unchanged. The outcome is kept as an int so that the enum need not be registered
        // as a metatype.
        QTest::addColumn<QList<ArchiveEntry>>("entries");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("outcome");
        using O = FolderReplace::Outcome;
        // The harmless Keep.json comes before the unsafe entry. An unpacker that checked each
        // entry just before writing it would already have overwritten the old file when it met
        // "../outside.txt".
        QTest::newRow("zip slip") << QList<ArchiveEntry>{{"Keep.json", "x"},
                                                         {"../outside.txt", "evil"}}
                                  << QByteArray() << int(O::UnsafeEntry);
        // Two folders down and three up: a/b/../../.. lands one level above the target.
        QTest::newRow("zip slip deep") << QList<ArchiveEntry>{{"a/b/../../../outside.txt", "evil"}}
                                       << QByteArray() << int(O::UnsafeEntry);
        QTest::newRow("absolute") << QList<ArchiveEntry>{{"Keep.json", "x"},
                                                         {"/tmp/evil.txt", "evil"}}
                                  << QByteArray() << int(O::UnsafeEntry);
        // The link comes first and "link/x" would then be written through it, outside the folder.
        // The second name looks harmless by itself, so the link entry has to be refused.
        QTest::newRow("symbolic link")
            << QList<ArchiveEntry>{{"link", "../outside.txt", true}, {"link/x", "evil"}}
            << QByteArray() << int(O::UnsafeEntry);
        // An archive without entries is written as no archive at all.
        QTest::newRow("archive without entries")
            << QList<ArchiveEntry>{} << QByteArray() << int(O::NotAnArchive);
        QTest::newRow("html page")
            << QList<ArchiveEntry>{} << QByteArray("<html>404</html>") << int(O::NotAnArchive);
        // The bytes begin with the signature of a zip entry, but there is no central directory
        // behind them, so a look at the first bytes alone would not be enough.
        QTest::newRow("truncated zip")
            << QList<ArchiveEntry>{} << QByteArray("PK\x03\x04\x14\x00") << int(O::NotAnArchive);
    }
    void refusedArchives()
    {
        QFETCH(QList<ArchiveEntry>, entries);
        QFETCH(QByteArray, raw);
        QFETCH(int, outcome);
        TestAppDir app;
        app.writeFile("outside.txt", "outside");
        app.writeFile("MacroFiles/Keep.json", "before");
        app.writeFile("MacroFiles/Group/Macro.json", "macro");
        const QString archive = app.filePath("MacroFiles.zip");
        // When both columns are empty, this branch runs as well and calls writeArchive() with no
        // entries.
        if (raw.isEmpty())
            QVERIFY(writeArchive(archive, entries));
        else
            app.writeFile("MacroFiles.zip", raw);
        // Taken after the archive is in place and from the application directory down, so the
        // comparison covers outside.txt, the folder and the archive itself.
        const auto before = everythingIn(app.path());

        QCOMPARE(int(FolderReplace::replaceFromArchive(archive, app.filePath("MacroFiles"))),
                 outcome);
        QCOMPARE(everythingIn(app.path()), before);
        // This path lies outside the directory of the snapshot and needs a check of its own.
        QVERIFY(!QFile::exists("/tmp/evil.txt"));
    }

    // Declared sizes are outside input too: a size that would wrap the sum,
    // a folder that declares bytes and an entry above the limit on its own
    // refuse the whole archive before a byte is written.
    void declaredSizesCannotWrapTheLimit_data()
    {
        QTest::addColumn<QList<CraftedZipEntry>>("entries");
        QTest::addColumn<int>("outcome");
        using O = FolderReplace::Outcome;
        // Adding an entry of 2^30 + 5 bytes to this size gives 2^64 + 5, which a 64-bit sum stores
        // as 5. A check on the finished sum alone would then find it far below the limit.
        const quint64 nearlyTwoTo64 = ~quint64(0) - (quint64(1) << 30) + 1; // 2^64 - 1 GiB
        // These bytes really exist, 1 MiB more than the limit, so unpacking them would write too
        // much whatever size is declared.
        const QByteArray overTheLimit(int(FolderReplace::kMaxUnpackedBytes) + 1024 * 1024, 'z');
        // The same size leads to different outcomes in this row and the next: a folder may declare
        // no bytes at all and is an unsafe entry, while a file that declares them is too large.
        QTest::newRow("folder declaring a size near 2^64, then a file over the limit")
            << QList<CraftedZipEntry>{{"Big/", {}, nearlyTwoTo64}, {"Big/Huge.bin", overTheLimit}}
            << int(O::UnsafeEntry);
        QTest::newRow("file declaring a size near 2^64, then a file over the limit")
            << QList<CraftedZipEntry>{{"a.bin", "a", nearlyTwoTo64}, {"Huge.bin", overTheLimit}}
            << int(O::TooLarge);
        // Five bytes are nowhere near the limit, so here the refusal rests on the rule for folders
        // alone.
        QTest::newRow("folder declaring a few bytes")
            << QList<CraftedZipEntry>{{"Group/", {}, 5}, {"Group/Macro.json", "{}"}}
            << int(O::UnsafeEntry);
        QTest::newRow("one file over the limit")
            << QList<CraftedZipEntry>{{"Huge.bin", overTheLimit}} << int(O::TooLarge);
        // a.bin declares exactly the limit and b.bin adds one byte. Neither is too large on its
        // own; only the sum, at the limit plus one, is.
        QTest::newRow("the sum just over the limit")
            << QList<CraftedZipEntry>{{"a.bin", "a", FolderReplace::kMaxUnpackedBytes},
                                      {"b.bin", "b"}}
            << int(O::TooLarge);
    }
    void declaredSizesCannotWrapTheLimit()
    {
        QFETCH(QList<CraftedZipEntry>, entries);
        QFETCH(int, outcome);
        TestAppDir app;
        app.writeFile("MacroFiles/Keep.json", "before");
        // The archive is built byte by byte because a declared size has to differ from the real
        // one: a.bin holds a single byte but may declare almost 2^64.
        app.writeFile("MacroFiles.zip", CraftedZip::archiveOf(entries));
        const auto before = everythingIn(app.path());

        QCOMPARE(int(FolderReplace::replaceFromArchive(app.filePath("MacroFiles.zip"),
                                                       app.filePath("MacroFiles"))),
                 outcome);
        QCOMPARE(everythingIn(app.path()), before);
    }

    // The crafted archives themselves are sound: within the limits they unpack.
    void craftedArchiveWithinTheLimitsIsTaken()
    {
        // Counterpart to the refusals above: if a crafted archive were malformed in itself, those
        // tests would pass for the wrong reason.
        TestAppDir app;
        app.writeFile("MacroFiles/Keep.json", "before");
        app.writeFile("MacroFiles.zip",
                      CraftedZip::archiveOf({{"Group/", {}}, {"Group/Macro.json", "{\"a\":1}"}}));
        QCOMPARE(FolderReplace::replaceFromArchive(app.filePath("MacroFiles.zip"),
                                                   app.filePath("MacroFiles")),
                 FolderReplace::Outcome::Replaced);
        QCOMPARE(everythingIn(app.filePath("MacroFiles")),
                 (QMap<QString, QByteArray>{{"Group", "/"}, {"Group/Macro.json", "{\"a\":1}"}}));
    }

    // The replaced folder itself may be a link (to a folder outside the
    // application directory, or to a file): the link goes, what it points to
    // stays byte for byte, and a real folder with the archive's tree takes
    // its place.
    void aLinkedFolderIsUnlinkedNeverEntered_data()
    {
        // Each row replaces the same link name with another kind of target, since each kind
        // answers differently when asked whether it exists or is a folder.
        QTest::addColumn<QString>("linkTarget"); // relative to the outside folder
        QTest::newRow("link to a folder") << "Macros";
        // This folder holds links back into Macros, so a removal that went through the first link
        // would meet further links to outside files.
        QTest::newRow("link to a folder holding links") << "Linked";
        QTest::newRow("link to a file") << "Macros/Keep.json";
        // QFileInfo::exists() is false for a dangling link although its name is taken, so the link
        // has to be recognised as such and not mistaken for a missing folder.
        QTest::newRow("dangling link") << "missing";
    }
    void aLinkedFolderIsUnlinkedNeverEntered()
    {
        QFETCH(QString, linkTarget);
        TestAppDir app;
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        // QVERIFY returns from the function it stands in, here the lambda. A failure is recorded,
        // but the test itself goes on.
        auto writeOutside = [&](const QString& relative, const QByteArray& bytes) {
            const QString path = outside.filePath(relative);
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        writeOutside("Macros/Keep.json", "outside keep");
        writeOutside("Macros/Group/Macro.json", "outside macro");
        QDir().mkpath(outside.filePath("Linked"));
        QVERIFY(QFile::link(outside.filePath("Macros"), outside.filePath("Linked/Macros")));
        QVERIFY(QFile::link(outside.filePath("Macros/Keep.json"),
                            outside.filePath("Linked/Keep.json")));
        // Taken once the outside folder is complete, its own links included, and before the
        // replacement could touch it.
        const auto outsideBefore = everythingIn(outside.path());
        QDir().mkpath(app.filePath("ConfigFiles"));
        // The first argument is what the link points to, the second is the link itself, which sits
        // where the folder to replace is expected.
        QVERIFY(QFile::link(outside.filePath(linkTarget), app.filePath("ConfigFiles/MacroFiles")));

        const QString archive = app.filePath("ConfigFiles/MacroFiles.zip");
        QVERIFY(writeArchive(archive, {{"Keep.json", "after"}, {"New/", {}}}));
        QCOMPARE(FolderReplace::replaceFromArchive(archive, app.filePath("ConfigFiles/MacroFiles")),
                 FolderReplace::Outcome::Replaced);

        QCOMPARE(everythingIn(outside.path()), outsideBefore);
        const QFileInfo replaced(app.filePath("ConfigFiles/MacroFiles"));
        // isDir() is also true for a link to a folder, so it takes both checks to show that a real
        // folder now stands here.
        QVERIFY(!replaced.isSymLink());
        QVERIFY(replaced.isDir());
        QCOMPARE(everythingIn(replaced.filePath()),
                 (QMap<QString, QByteArray>{{"Keep.json", "after"}, {"New", "/"}}));
        // The System flag also lists dangling links, so an old link that was merely renamed and
        // left beside the folder would be noticed.
        QCOMPARE(QDir(app.filePath("ConfigFiles"))
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                QDir::NoDotAndDotDot),
                 (QStringList{"MacroFiles", "MacroFiles.zip"}));
    }

    // The folder's own links are removed with it, their targets stay.
    void linksInOldFolderNotFollowed()
    {
        TestAppDir app;
        app.writeFile("keep/precious.txt", "precious");
        app.writeFile("MacroFiles/Keep.json", "before");
        // The old folder contains a link to keep. Removing the folder recursively through that
        // link would delete precious.txt.
        QVERIFY(QFile::link(app.filePath("keep"), app.filePath("MacroFiles/linked")));
        const QString archive = app.filePath("MacroFiles.zip");
        QVERIFY(writeArchive(archive, {{"Keep.json", "after"}}));
        QCOMPARE(FolderReplace::replaceFromArchive(archive, app.filePath("MacroFiles")),
                 FolderReplace::Outcome::Replaced);
        QCOMPARE(app.readFile("keep/precious.txt"), QByteArray("precious"));
        QCOMPARE(app.readFile("MacroFiles/Keep.json"), QByteArray("after"));
        // exists() follows links and the target was just found intact, so false here means that
        // the link itself is gone.
        QVERIFY(!QFileInfo::exists(app.filePath("MacroFiles/linked")));
    }

    // A folder above the target that is a link is not walked: nothing is
    // written where it points, and the target stays as it was.
    void aLinkAboveTheTargetIsNotWalked()
    {
        TestAppDir app;
        QTemporaryDir outside;
        QDir().mkpath(outside.filePath("MacroFiles"));
        // The link is the parent, not the target: ConfigFiles/MacroFiles leads to a real folder
        // outside, and a look at the last part of the path alone would find no link.
        QVERIFY(QFile::link(outside.path(), app.filePath("ConfigFiles")));
        const auto outsideBefore = everythingIn(outside.path());
        const QString archive = app.filePath("MacroFiles.zip");
        QVERIFY(writeArchive(archive, {{"Keep.json", "after"}}));
        QCOMPARE(FolderReplace::replaceFromArchive(archive, app.filePath("ConfigFiles/MacroFiles")),
                 FolderReplace::Outcome::LinkedPlace);
        // The archive is valid, so the refusal comes from the place alone. The comparison shows
        // that it happened before anything was written through the link.
        QCOMPARE(everythingIn(outside.path()), outsideBefore);
        // Nor is a folder outside the application directory.
        QCOMPARE(FolderReplace::replaceFromArchive(archive, outside.filePath("MacroFiles")),
                 FolderReplace::Outcome::LinkedPlace);
        // The second call used a path without the ConfigFiles link and got the same outcome,
        // LinkedPlace, so that value also stands for a place outside the application directory.
        QCOMPARE(everythingIn(outside.path()), outsideBefore);
    }

    void missingFolderIsCreated()
    {
        TestAppDir app;
        const QString archive = app.filePath("a.zip");
        QVERIFY(writeArchive(archive, {{"One.json", "1"}}));
        // Neither the target nor its parents ConfigFiles and New exist yet. They are created on
        // the way, and the outcome is still Replaced although there was nothing to replace.
        QCOMPARE(FolderReplace::replaceFromArchive(archive, app.filePath("ConfigFiles/New/AFile")),
                 FolderReplace::Outcome::Replaced);
        QCOMPARE(app.readFile("ConfigFiles/New/AFile/One.json"), QByteArray("1"));
    }
};

// These tests call replaceFromArchive() directly and need no windows, so a core application
// without a GUI is enough.
QTEST_GUILESS_MAIN(TstFolderReplace)
#include "tst_folderreplace.moc"
