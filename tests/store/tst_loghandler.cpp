/*
 * Checks the message handler that writes Qt's log output into one file per hour: the form of a
 * line, the choice of file, and its behaviour under many threads and when logging from within.
 * Tests that read a log file set a fixed or movable clock, install the handler, log, restore, and
 * only then read. Handler and clock belong to the whole process, so a test must undo both before
 * it ends.
 */
#include "LogHandler.h"
#include "TestAppDir.h"

#include <QtTest>
#include <thread>
#include <vector>

class TstLogHandler : public QObject
{
    Q_OBJECT
private:
    void installFileLog() { installLogMessageHandler(); }
    void restoreLog()
    {
        qInstallMessageHandler(nullptr);
        // The clock must not outlive its test, since one of them holds a reference to a local
        // variable.
        setLogClock({});
    }

private slots:
    void linePerLevel_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("line");
        QTest::newRow("debug") << int(QtDebugMsg) << "2024-05-06 07:08:09: x";
        QTest::newRow("warning") << int(QtWarningMsg) << "2024-05-06 07:08:09: Warning: x";
        QTest::newRow("critical") << int(QtCriticalMsg) << "2024-05-06 07:08:09: Critical: x";
        // logLine only builds the text, so this level can be checked without qFatal ending the
        // process.
        QTest::newRow("fatal") << int(QtFatalMsg) << "2024-05-06 07:08:09: Fatal: x";
        // Information lines keep their text (the HID collections a user
        // sends along with a trace are written at this level).
        QTest::newRow("info") << int(QtInfoMsg) << "2024-05-06 07:08:09: Info: x";
    }
    void linePerLevel()
    {
        QFETCH(int, type);
        QFETCH(QString, line);
        const QDateTime when(QDate(2024, 5, 6), QTime(7, 8, 9));
        QCOMPARE(logLine(QtMsgType(type), "x", when), line);
    }

    void messagesGoToTheFileOfTheirHour()
    {
        TestAppDir app;
        QDateTime now(QDate(2024, 5, 6), QTime(7, 59, 59));
        // Captured by reference, so assigning to now moves the clock without setting a new one.
        setLogClock([&] { return now; });
        installFileLog();
        qWarning("x");
        // One second later the hour changes, which shows that the file is chosen for each message
        // and not once at installation.
        now = QDateTime(QDate(2024, 5, 6), QTime(8, 0, 0));
        logInfo("next hour");
        restoreLog();

        QCOMPARE(app.readFile("Log/2024_05_06_07.txt"),
                 QByteArray("2024-05-06 07:59:59: Warning: x\n"));
        QCOMPARE(app.readFile("Log/2024_05_06_08.txt"),
                 QByteArray("2024-05-06 08:00:00: loginfo =  \"next hour\"\n"));
    }

    void noFileWithoutTheHandler()
    {
        TestAppDir app;
        qDebug() << "not logged to a file";
        QVERIFY(!QFile::exists(app.filePath("Log")));
    }

    void linesFromManyThreadsStayWhole()
    {
        TestAppDir app;
        const QDateTime fixed(QDate(2025, 1, 2), QTime(3, 4, 5));
        setLogClock([fixed] { return fixed; });
        installFileLog();
        const int threads = 8, perThread = 200;
        std::vector<std::thread> writers;
        for (int id = 0; id < threads; ++id)
            writers.emplace_back([id] {
                // Each thread fills its lines with 100 copies of its own letter, such as c for
                // thread 2, so bytes from another thread would break the run.
                for (int n = 0; n < perThread; ++n)
                    qDebug().noquote() << QStringLiteral("thread%1-line%2-").arg(id).arg(n) +
                                              QString(100, QChar('a' + id));
            });
        // All writers must finish before the handler is removed, or late lines would miss the
        // file.
        for (std::thread& writer : writers)
            writer.join();
        restoreLog();

        const QList<QByteArray> lines = app.readFile("Log/2025_01_02_03.txt").split('\n');
        // 8 threads with 200 lines each give 1600 lines, and splitting at the final newline adds
        // one empty piece.
        QCOMPARE(lines.size(), threads * perThread + 1); // last is the empty tail
        const QRegularExpression whole(
            "^2025-01-02 03:04:05: thread(\\d)-line\\d+-([a-h])\\2{99}$");
        for (int i = 0; i < threads * perThread; ++i)
            QVERIFY2(whole.match(QString::fromUtf8(lines.at(i))).hasMatch(),
                     lines.at(i).constData());
    }

    void aMessageLoggedInsideTheHandlerDoesNotRecurse()
    {
        TestAppDir app;
        // A clock that logs: the handler must not re-enter itself.
        const QDateTime fixed(QDate(2025, 1, 2), QTime(3, 4, 5));
        // The handler asks the clock for the time, so this message arrives while another is being
        // handled. Without a guard each message would cause the next, without end.
        setLogClock([fixed] {
            qDebug() << "from inside";
            return fixed;
        });
        installFileLog();
        qDebug() << "outer";
        restoreLog();
        QCOMPARE(app.readFile("Log/2025_01_02_03.txt"), QByteArray("2025-01-02 03:04:05: outer\n"));
    }

    void defaultTextFontIsBoldSourceHanSans()
    {
        const QFont font = defaultTextFont();
        QCOMPARE(font.family(), QString("Source Han Sans CN"));
        // 75 is QFont::Bold on the weight scale of Qt 5.
        QCOMPARE(font.weight(), 75);
    }
};

QTEST_GUILESS_MAIN(TstLogHandler)
#include "tst_loghandler.moc"
