// The KDE desktop's settings files as the program changes them: one key
// changed or added, every other byte kept, the desktop's escapes and locks
// honoured, and no write through a link or into a file that is not usable.
#include "KdeConfigFile.h"

#include <QtTest>

#include <sys/stat.h>

namespace {
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A failed check in here returns from this helper only. The test that called it runs on, with the
// failure recorded.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// A path of nested groups, outermost first. The last name holds brackets, which would end the
// group header early if they were written unescaped.
const QStringList kMouseGroup{"Libinput", "1133", "50489", "Mouse [2.4 GHz]"};
} // namespace

class TstKdeConfigFile : public QObject
{
    Q_OBJECT
private slots:
    void aKeyIsChangedOrAdded_data()
    {
        // An empty "before" means that the file does not exist at all, not that it is empty.
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("no file") << QByteArray() << QByteArray("[KDE]\nWheelScrollLines=7\n");
        // The changed line is written anew without the spaces around its equals sign; the comment,
        // the blank lines and the other groups stay as they were.
        QTest::newRow("the key changed in place")
            << QByteArray("# kept\n[General]\nColorScheme=Breeze\n\n[KDE]\nSingleClick=false\n"
                          "WheelScrollLines = 3\nWidgetStyle=Breeze\n\n[WM]\nactiveFont=x\n")
            << QByteArray("# kept\n[General]\nColorScheme=Breeze\n\n[KDE]\nSingleClick=false\n"
                          "WheelScrollLines=7\nWidgetStyle=Breeze\n\n[WM]\nactiveFont=x\n");
        // The new key follows the last entry of its group, ahead of the blank line that parts it
        // from the next one. The missing newline at the end of the file is added as well.
        QTest::newRow("the key added to its group")
            << QByteArray("[KDE]\nSingleClick=false\n\n[WM]\nactiveFont=x")
            << QByteArray("[KDE]\nSingleClick=false\nWheelScrollLines=7\n\n[WM]\nactiveFont=x\n");
        QTest::newRow("the group added")
            << QByteArray("[General]\nColorScheme=Breeze\n")
            << QByteArray("[General]\nColorScheme=Breeze\n\n[KDE]\nWheelScrollLines=7\n");
        // Neither [KDE][Sub] nor the [de] variant may be taken for the plain key. Both keep their
        // values, and a new line is added to [KDE].
        QTest::newRow("a nested group or a translation is another key")
            << QByteArray("[KDE][Sub]\nWheelScrollLines=1\n[KDE]\nWheelScrollLines[de]=2\n")
            << QByteArray("[KDE][Sub]\nWheelScrollLines=1\n[KDE]\nWheelScrollLines[de]=2\n"
                          "WheelScrollLines=7\n");
    }
    void aKeyIsChangedOrAdded()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        const QString path = dir.filePath("kdeglobals");
        if (!before.isEmpty())
            writeFile(path, before);
        KdeConfigFile file(path);
        QVERIFY(file.setValue({"KDE"}, "WheelScrollLines", "7"));
        QCOMPARE(readFile(path), after);
        // The same object reads the key back, so value() must give the new value and not one
        // remembered from before the write.
        QCOMPARE(file.value({"KDE"}, "WheelScrollLines"), std::optional<QString>("7"));
        // Nothing but the file is left in the folder (no temporary file).
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"kdeglobals"});
    }

    // Group names are escaped as the desktop writes them, and read back.
    void groupNamesAreEscaped()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kcminputrc");
        KdeConfigFile file(path);
        QVERIFY(file.setValue(kMouseGroup, "PointerAcceleration", "0.300"));
        QCOMPARE(readFile(path),
                 QByteArray("[Libinput][1133][50489][Mouse \\x5b2.4 GHz\\x5d]\n"
                            "PointerAcceleration=0.300\n"));
        QCOMPARE(file.value(kMouseGroup, "PointerAcceleration"), std::optional<QString>("0.300"));
        // A group is matched by its whole path. The first two names of the path do not find a key
        // that sits deeper.
        QCOMPARE(file.value({"Libinput", "1133"}, "PointerAcceleration"), std::nullopt);
    }

    // What the desktop's administrator locked stays.
    void aLockedKeyOrGroupStays_data()
    {
        QTest::addColumn<QByteArray>("content");
        // The [$i] mark locks a single key, a group or, at the top, the whole file.
        QTest::newRow("locked key") << QByteArray("[KDE]\nWheelScrollLines[$i]=3\n");
        QTest::newRow("locked group") << QByteArray("[KDE][$i]\nWheelScrollLines=3\n");
        // The key is not in this file yet, so the lock must also stop a key from being added.
        QTest::newRow("locked file") << QByteArray("[$i]\n[KDE]\nSingleClick=true\n");
    }
    void aLockedKeyOrGroupStays()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath("kdeglobals");
        writeFile(path, content);
        // A refused change is reported by the return value, and the file must stay the same byte
        // for byte.
        QVERIFY(!KdeConfigFile(path).setValue({"KDE"}, "WheelScrollLines", "9"));
        QCOMPARE(readFile(path), content);
    }

    // A link is not followed (its target stays as it was, the link stays a
    // link), nor is a file that is not a regular one, or too large, used.
    void anUnusableFileIsNeitherReadNorReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a link") << "link";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("too large") << "large";
    }
    void anUnusableFileIsNeitherReadNorReplaced()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath("kdeglobals");
        const QString target = dir.filePath("elsewhere");
        const QByteArray content("[KDE]\nWheelScrollLines=3\n");
        if (kind == "link") {
            // The target holds a valid value of 3, so finding no value below shows that the link
            // itself was refused.
            writeFile(target, content);
            QVERIFY(QFile::link(target, path));
        } else if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else {
            // The padding alone reaches the limit, so the 25 bytes of content put the file over
            // it. The key comes first, so reading only the start of the file would find it and
            // fail the test.
            writeFile(path, content + QByteArray(int(KdeConfigFile::kMaxBytes), '#'));
        }
        KdeConfigFile file(path);
        QCOMPARE(file.value({"KDE"}, "WheelScrollLines"), std::nullopt);
        QVERIFY(!file.setValue({"KDE"}, "WheelScrollLines", "9"));
        if (kind == "link") {
            QCOMPARE(readFile(target), content);
            // Putting a new file in place by renaming would turn the link into a regular file,
            // which this check would catch.
            QVERIFY(QFileInfo(path).isSymLink());
        }
        // Refused writes must not leave a lock file behind. Hidden and system entries are listed
        // too, so that one cannot be missed.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(
                     ".lock"),
                 QStringList());
    }

    // The replaced file keeps its mode; a new one is the user's alone.
    void theFileKeepsItsMode()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kcminputrc");
        writeFile(path, "[Mouse]\n");
        // Mode 0640 differs from the 0600 of a new file, so a replacement that forgot to copy the
        // mode would show.
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
        QVERIFY(KdeConfigFile(path).setValue({"Mouse"}, "cursorSize", "24"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // The mask drops the file type bits that st_mode also holds.
        QCOMPARE(st.st_mode & 0777, 0640u);
        const QString fresh = dir.filePath("kdeglobals");
        QVERIFY(KdeConfigFile(fresh).setValue({"KDE"}, "WheelScrollLines", "2"));
        QCOMPARE(::stat(QFile::encodeName(fresh).constData(), &st), 0);
        QCOMPARE(st.st_mode & 0777, 0600u);
    }
};

QTEST_GUILESS_MAIN(TstKdeConfigFile)
#include "tst_kdeconfigfile.moc"
