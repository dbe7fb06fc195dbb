/*
 * Seals bytes with protect(), opens them again with unprotect() and looks at the key file that
 * links the two calls. protect() creates the key when none is usable, while unprotect() fails
 * without one and leaves none behind. The key tests work in temporary folders, so one test's key
 * does not reach another. Outputs filled with "untouched" beforehand show whether a call wrote to
 * them.
 */
#include "TestUserConfigDir.h"
#include "UserDataProtection.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {
// Permission bits of the path, without the file type: a regular file's 0100600 becomes 0600. When
// stat() fails the result is 0, which matches neither mode expected below, so a missing file fails
// the comparison.
unsigned modeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? unsigned(info.st_mode & 0777)
                                                                   : 0u;
}
} // namespace

class TstUserDataProtection : public QObject
{
    Q_OBJECT
private slots:
    void sealedBytesOpenToTheSameBytes_data()
    {
        QTest::addColumn<QByteArray>("clear");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("token") << QByteArray("eyJhbGciOiJIUzI1NiJ9.payload.signature");
        // The explicit length keeps the zero bytes; without it the array would end at the first
        // one and hold just "a".
        QTest::newRow("zero bytes inside") << QByteArray("a\0b\0c", 5);
        QTest::newRow("utf-8") << QString::fromUtf8("令牌-токен").toUtf8();
        QTest::newRow("4 KiB") << QByteArray(4096, 'x');
    }
    void sealedBytesOpenToTheSameBytes()
    {
        QFETCH(QByteArray, clear);
        QTemporaryDir dir;
        const UserDataProtection protection(dir.filePath("key"));
        QByteArray sealed;
        QVERIFY(protection.protect(clear, &sealed));
        // Filled beforehand so that the "empty" row proves something: an empty array would equal
        // the expected result even if unprotect() wrote nothing.
        QByteArray opened("untouched");
        QVERIFY(protection.unprotect(sealed, &opened));
        QCOMPARE(opened, clear);
    }

    void everySealIsFreshAndHidesTheText()
    {
        QTemporaryDir dir;
        const UserDataProtection protection(dir.filePath("key"));
        const QByteArray clear("secret-token-0123456789");
        QByteArray first, second;
        QVERIFY(protection.protect(clear, &first));
        QVERIFY(protection.protect(clear, &second));
        QVERIFY(first != second); // a new nonce each time
        QVERIFY(!first.contains(clear));
        QVERIFY(first.size() > clear.size());
    }

    void theKeyIsPrivateToTheUserAndKept()
    {
        TestUserConfigDir config;
        const QString path = UserDataProtection::defaultKeyFilePath();
        QVERIFY(path.startsWith(config.path() + "/"));
        // No key may exist yet, so that the size and modes checked below are those protect() gave
        // it.
        QVERIFY(!QFile::exists(path));

        QByteArray sealed;
        QVERIFY(UserDataProtection().protect("abc", &sealed));
        const QFileInfo key(path);
        QVERIFY(key.exists());
        QCOMPARE(key.size(), qint64(32));
        QCOMPARE(modeOf(path), 0600u);
        QCOMPARE(modeOf(key.absolutePath()), 0700u);

        // A later instance (a later run) reads the same key and opens the seal.
        QByteArray opened;
        QVERIFY(UserDataProtection().unprotect(sealed, &opened));
        QCOMPARE(opened, QByteArray("abc"));
        // The key is the only file listed in its folder, so no helper file is left beside it under
        // a visible name.
        QCOMPARE(QDir(key.absolutePath()).entryList(QDir::Files), QStringList{"userdata.key"});
    }

    void changedOrShortSealsDoNotOpen_data()
    {
        QTest::addColumn<int>("flipAt");    // -1: no flip
        QTest::addColumn<int>("keepBytes"); // -1: all
        QTest::addColumn<QByteArray>("append");
        // Offsets follow the seal's layout: nonce in bytes 0 to 23, tag in 24 to 39, text from 40.
        // Offset 45 is therefore the sixth byte of the text.
        QTest::newRow("nonce changed") << 0 << -1 << QByteArray();
        QTest::newRow("tag changed") << 24 << -1 << QByteArray();
        QTest::newRow("text changed") << 45 << -1 << QByteArray();
        QTest::newRow("last byte cut") << -1 << 47 << QByteArray();
        // 40 bytes have room for a nonce and a tag with no text, so length alone does not rule
        // this seal out; 39 bytes cannot hold both.
        QTest::newRow("only nonce and tag") << -1 << 40 << QByteArray();
        QTest::newRow("shorter than nonce and tag") << -1 << 39 << QByteArray();
        QTest::newRow("nothing") << -1 << 0 << QByteArray();
        QTest::newRow("byte added") << -1 << -1 << QByteArray("!");
    }
    void changedOrShortSealsDoNotOpen()
    {
        QFETCH(int, flipAt);
        QFETCH(int, keepBytes);
        QFETCH(QByteArray, append);
        QTemporaryDir dir;
        const UserDataProtection protection(dir.filePath("key"));
        QByteArray sealed;
        QVERIFY(protection.protect("eight by", &sealed));
        // 24 bytes of nonce, 16 of tag and 8 of text. The offsets and lengths in the rows above
        // depend on this size and must change with it.
        QCOMPARE(sealed.size(), 48);
        // Flipping the lowest bit changes the byte whatever its value, so the seal is sure to
        // differ although its nonce is random.
        if (flipAt >= 0)
            sealed[flipAt] = char(sealed.at(flipAt) ^ 0x01);
        if (keepBytes >= 0)
            sealed.truncate(keepBytes);
        sealed += append;
        QByteArray opened("untouched");
        QVERIFY(!protection.unprotect(sealed, &opened));
        QCOMPARE(opened, QByteArray("untouched"));
    }

    // Both key files must exist before the last check; otherwise unprotect() would fail for want
    // of a key and say nothing about a wrong one.
    void anotherUsersKeyCannotOpenTheSeal()
    {
        QTemporaryDir dir;
        QByteArray sealed;
        QVERIFY(UserDataProtection(dir.filePath("mine")).protect("token", &sealed));
        const UserDataProtection other(dir.filePath("theirs"));
        QByteArray unused;
        QVERIFY(other.protect("x", &unused)); // gives "theirs" a key of its own
        QByteArray opened;
        QVERIFY(!other.unprotect(sealed, &opened));
    }

    void openingWithoutAKeyCreatesNone()
    {
        QTemporaryDir dir;
        const UserDataProtection protection(dir.filePath("sub/key"));
        QByteArray opened;
        // 60 bytes are more than a nonce and a tag need, so the refusal does not come from a short
        // seal.
        QVERIFY(!protection.unprotect(QByteArray(60, 'a'), &opened));
        QVERIFY(!QFile::exists(dir.filePath("sub/key")));
    }

    void anUnusableKeyFileIsReplaced()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("key");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Five bytes where a key has 32: the file exists and can be read, but is no key.
        file.write("short");
        file.close();
        const UserDataProtection protection(path);
        QByteArray sealed, opened;
        QVERIFY(!protection.unprotect(QByteArray(60, 'a'), &opened));
        // Sealing is what replaces the bad file; the size check and the round trip below show that
        // the new key was stored and is used.
        QVERIFY(protection.protect("token", &sealed));
        QCOMPARE(QFileInfo(path).size(), qint64(32));
        QVERIFY(protection.unprotect(sealed, &opened));
        QCOMPARE(opened, QByteArray("token"));
    }

    void noKeyLocationMeansNoProtection()
    {
        // Braces are needed here: with parentheses the line would declare a function instead of an
        // object.
        const UserDataProtection protection{QString()};
        QByteArray sealed("untouched");
        QVERIFY(!protection.protect("token", &sealed));
        QCOMPARE(sealed, QByteArray("untouched"));
    }

    void threadsThatFindNoKeyAgreeOnOne()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("key");
        // Sized before the threads start, so that each can write its own element without a lock
        // and the vector never reallocates under them.
        QVector<QByteArray> seals(16);
        std::vector<std::thread> threads;
        for (int n = 0; n < seals.size(); ++n)
            threads.emplace_back([&seals, path, n] {
                // Each thread has its own instance, and only the key path is common to them. The
                // result is not checked here; a failed seal shows up when it is opened below.
                UserDataProtection(path).protect(QByteArray::number(n), &seals[n]);
            });
        for (std::thread& thread : threads)
            thread.join();
        // One instance with the key that ended up in the file must open all 16 seals. A thread
        // that had sealed with a key another thread then replaced would fail here, and the message
        // names its number.
        const UserDataProtection protection(path);
        for (int n = 0; n < seals.size(); ++n) {
            QByteArray opened;
            QVERIFY2(protection.unprotect(seals.at(n), &opened), qPrintable(QString::number(n)));
            QCOMPARE(opened, QByteArray::number(n));
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"key"});
    }
};

QTEST_GUILESS_MAIN(TstUserDataProtection)
#include "tst_userdataprotection.moc"
