// What the program writes to its terminal and to its log: without -d only
// warnings and errors reach stderr, with -d every message goes to the log
// file, and Qt's logging rules from the environment rank above the
// program's own.
#include "ControllerOnThread.h"
#include "ProgramLog.h"
#include "ProgramOnSimulatedMouse.h"
#include "SimBusFixture.h"
#include "SimKx860Mouse.h"
#include "StartUp.h"

#include <QDir>
#include <QLoggingCategory>
#include <QProcess>
#include <QtTest>

namespace {
const QString kProgram = QStringLiteral(QZR07_EXECUTABLE);

// The kinds of the messages that reached the handler, in order.
QList<int>& seenKinds()
{
    static QList<int> kinds;
    return kinds;
}

void recordKind(QtMsgType type, const QMessageLogContext&, const QString&)
{
    seenKinds() << int(type);
}

// The lines of stderr of a given kind ("debug", "info", ...), as the
// message pattern of the run marks them.
QStringList linesOfKind(const QByteArray& err, const QString& kind)
{
    QStringList lines;
    const QString prefix = kind + QLatin1Char('|');
    for (const QString& line : QString::fromLocal8Bit(err).split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            lines << line;
    return lines;
}

} // namespace

class TstTerminalMessages : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { QLoggingCategory::setFilterRules(QString()); }

    // The rules the program sets at its start: without the log file debug
    // and info messages are switched off, warnings and errors pass.
    void theRulesOfTheStart_data()
    {
        QTest::addColumn<bool>("fileLog");
        QTest::addColumn<QList<int>>("passed");
        QTest::newRow("terminal") << false << QList<int>{QtWarningMsg, QtCriticalMsg};
        QTest::newRow("log file") << true
                                  << QList<int>{QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg};
    }
    void theRulesOfTheStart()
    {
        QFETCH(bool, fileLog);
        QFETCH(QList<int>, passed);
        applyMessageRules(fileLog);
        seenKinds().clear();
        const QtMessageHandler previous = qInstallMessageHandler(recordKind);
        qDebug() << "a debug message";
        qInfo() << "an info message";
        qWarning() << "a warning";
        qCritical() << "an error";
        qInstallMessageHandler(previous);
        QCOMPARE(seenKinds(), passed);
    }

    // The program itself, started as a user starts it, on the simulated
    // QZR07 until its ready window is saved: the terminal without -d holds
    // no debug or info message; QT_LOGGING_RULES brings them back there;
    // with -d they are in the log file and not on the terminal.
    void theProgramsTerminal_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<bool>("debugOnTerminal");
        QTest::addColumn<bool>("debugInLog");
        QTest::newRow("plain start") << QStringList() << QString() << false << false;
        QTest::newRow("-d") << QStringList{"-d"} << QString() << false << true;
        QTest::newRow("QT_LOGGING_RULES asks for debug")
            << QStringList() << QStringLiteral("*.debug=true") << true << false;
    }
    void theProgramsTerminal()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, rules);
        QFETCH(bool, debugOnTerminal);
        QFETCH(bool, debugInLog);
        SimBusFixture bus(SimBusFixture::Time::Real);
        ControllerOnThread::storeMatchingConfiguration(std::make_shared<SimKx860Mouse>(0x4130),
                                                       0x4130);
        QProcess program;
        QProcessEnvironment environment =
            programOnSimulatedMouse(bus.appDir.path(), bus.appDir.filePath("shot.png"));
        environment.insert("QT_MESSAGE_PATTERN", "%{type}|%{message}");
        environment.remove("QT_LOGGING_CONF");
        if (rules.isEmpty())
            environment.remove("QT_LOGGING_RULES");
        else
            environment.insert("QT_LOGGING_RULES", rules);
        program.setProcessEnvironment(environment);
        program.start(kProgram, arguments);
        QVERIFY(program.waitForStarted());
        const bool ended = program.waitForFinished(45000);
        if (!ended)
            program.kill();
        QVERIFY(ended);
        QCOMPARE(program.exitCode(), int(ReadyScreenshot::kSaved));
        const QByteArray err = program.readAllStandardError();

        const QStringList debugLines = linesOfKind(err, QStringLiteral("debug"));
        QVERIFY2(debugLines.isEmpty() != debugOnTerminal, err.left(2000).constData());
        if (!debugOnTerminal)
            QVERIFY2(linesOfKind(err, QStringLiteral("info")).isEmpty(), err.constData());
        else // the start's language line, as an example of them
            QVERIFY(err.contains("debug|loadSysLanguage"));
        QCOMPARE(logFilesText(bus.appDir.path()).contains(QLatin1String("loadSysLanguage")),
                 debugInLog);
    }
};

QTEST_MAIN(TstTerminalMessages)
#include "tst_terminalmessages.moc"
