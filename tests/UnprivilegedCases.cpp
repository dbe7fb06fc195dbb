// The cases tst_unprivilegedrun runs, each through QZR07_RUN_UNPRIVILEGED: one
// that tries to write what file modes close, and one of each outcome. Not a
// test of its own: run alone, "fails" fails by design.
#include "UnprivilegedRun.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class UnprivilegedCases : public QObject
{
    Q_OBJECT
private slots:
    void readOnlyFilesStay()
    {
        QZR07_RUN_UNPRIVILEGED();
        QVERIFY(!UnprivilegedRun::passesFileModes());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray file = QFile::encodeName(dir.filePath("kept.txt"));
        const QByteArray folder = QFile::encodeName(dir.filePath("closed"));
        QFile kept(dir.filePath("kept.txt"));
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("kept");
        kept.close();
        QCOMPARE(::mkdir(folder.constData(), 0755), 0);
        const QByteArray inFolder = folder + "/inside.txt";
        QCOMPARE(::close(::open(inFolder.constData(), O_WRONLY | O_CREAT, 0644)), 0);

        QCOMPARE(::chmod(file.constData(), 0444), 0);
        QCOMPARE(::chmod(folder.constData(), 0555), 0);
        errno = 0;
        QCOMPARE(::open(file.constData(), O_WRONLY | O_TRUNC), -1);
        QCOMPARE(errno, EACCES);
        const QByteArray created = folder + "/new.txt";
        QCOMPARE(::open(created.constData(), O_WRONLY | O_CREAT, 0644), -1);
        QCOMPARE(errno, EACCES);
        QCOMPARE(::unlink(inFolder.constData()), -1);
        QCOMPARE(::rename(file.constData(), (folder + "/moved.txt").constData()), -1);
        // Nor may it change the mode of a file it does not own (where it may
        // give one away: root keeps the power to change owners).
        const QByteArray given = QFile::encodeName(dir.filePath("given.txt"));
        QCOMPARE(::close(::open(given.constData(), O_WRONLY | O_CREAT, 0644)), 0);
        if (::chown(given.constData(), 65534, 65534) == 0) {
            QCOMPARE(::chmod(given.constData(), 0666), -1);
            QCOMPARE(errno, EPERM);
        }

        QCOMPARE(::chmod(folder.constData(), 0755), 0);
        QCOMPARE(::chmod(file.constData(), 0644), 0);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("kept"));
        QVERIFY(QFileInfo::exists(QFile::decodeName(inFolder)));
    }

    void passes() { QZR07_RUN_UNPRIVILEGED(); }
    void fails()
    {
        QZR07_RUN_UNPRIVILEGED();
        QFAIL("failed on purpose");
    }
    void skips()
    {
        QZR07_RUN_UNPRIVILEGED();
        QSKIP("skipped on purpose");
    }

    // Only the row asked for runs in the child.
    void rows_data()
    {
        QTest::addColumn<bool>("passes");
        QTest::newRow("passing row") << true;
        QTest::newRow("failing row") << false;
    }
    void rows()
    {
        QZR07_RUN_UNPRIVILEGED();
        QFETCH(bool, passes);
        QVERIFY2(passes, "the failing row ran");
    }
};

QTEST_GUILESS_MAIN(UnprivilegedCases)
#include "UnprivilegedCases.moc"
