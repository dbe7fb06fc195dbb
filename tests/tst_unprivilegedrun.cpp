// The fixture that runs a case bound by file modes (common/UnprivilegedRun.h),
// through the cases of UnprivilegedCases.cpp: run as root, each runs again in
// a child that may not write what file modes close, and the case's outcome,
// pass, failure or skip, is what its test program reports, never a pass in
// place of a skip or a failure. Run as another user, the cases run in place
// with the same outcomes.
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestUnprivilegedRun : public QObject
{
    Q_OBJECT
private slots:
    void theOutcomeIsTheCases_data()
    {
        QTest::addColumn<QString>("selector");
        QTest::addColumn<int>("passed"); // with initTestCase and cleanupTestCase
        QTest::addColumn<int>("failed");
        QTest::addColumn<int>("skipped");
        QTest::addColumn<QString>("says");
        QTest::newRow("read-only files stay") << "readOnlyFilesStay" << 3 << 0 << 0 << QString();
        QTest::newRow("a pass") << "passes" << 3 << 0 << 0 << QString();
        QTest::newRow("a failure") << "fails" << 2 << 1 << 0 << "failed on purpose";
        QTest::newRow("a skip, with its reason") << "skips" << 2 << 0 << 1 << "skipped on purpose";
        QTest::newRow("one row alone") << "rows:passing row" << 3 << 0 << 0 << QString();
        QTest::newRow("the other row alone")
            << "rows:failing row" << 2 << 1 << 0 << "the failing row ran";
    }
    void theOutcomeIsTheCases()
    {
        QFETCH(QString, selector);
        QFETCH(int, passed);
        QFETCH(int, failed);
        QFETCH(int, skipped);
        QFETCH(QString, says);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString log = dir.filePath("outer.txt");
        QProcess cases;
        cases.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        cases.start(QStringLiteral(QZR07_UNPRIVILEGED_CASES),
                    {selector, "-o", log + ",txt", "-o", "-,txt"});
        QVERIFY2(cases.waitForFinished(120000), "the cases did not end");
        const QString terminal = QString::fromUtf8(cases.readAllStandardOutput());
        QFile file(log);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The outer program's own log: what CTest sees of the case.
        const QString outer = QString::fromUtf8(file.readAll());
        const QRegularExpressionMatch counts =
            QRegularExpression("Totals: (\\d+) passed, (\\d+) failed, (\\d+) skipped").match(outer);
        QVERIFY2(counts.hasMatch(), qPrintable(outer + terminal));
        QCOMPARE(counts.captured(1).toInt(), passed);
        QCOMPARE(counts.captured(2).toInt(), failed);
        QCOMPARE(counts.captured(3).toInt(), skipped);
        QCOMPARE(cases.exitCode(), failed); // QtTest's: the number of failures
        if (!says.isEmpty())
            QVERIFY2(terminal.contains(says), qPrintable(terminal));
        if (skipped)
            QVERIFY2(outer.contains("SKIP   : UnprivilegedCases::" + selector + "() " + says),
                     qPrintable(outer));
    }
};

QTEST_GUILESS_MAIN(TestUnprivilegedRun)
#include "tst_unprivilegedrun.moc"
