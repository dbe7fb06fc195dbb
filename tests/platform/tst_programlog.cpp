// The program's messages: formatted only when their rules let them through,
// and told apart from qDebug()'s by nothing a rule or a pattern sees.
#include "ProgramLog.h"
#include "TestAppDir.h"

#include <QtTest>

namespace {
// Counts how often it is formatted into a message.
struct Counted
{
    int* formatted;
};

QDebug operator<<(QDebug debug, const Counted& counted)
{
    ++*counted.formatted;
    return debug << "counted";
}

struct Caught
{
    QtMsgType type;
    QString category;
    QString formatted; // by the message pattern
};
QList<Caught>* g_caught = nullptr;

void catchMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (g_caught)
        g_caught->append({type, QString::fromLatin1(context.category),
                          qFormatLogMessage(type, context, message)});
}
} // namespace

class TstProgramLog : public QObject
{
    Q_OBJECT
    TestAppDir m_appDir;

private slots:
    void cleanup()
    {
        g_caught = nullptr;
        qInstallMessageHandler(nullptr);
        qSetMessagePattern(QString());
        QLoggingCategory::setFilterRules(QString());
    }

    // Without "-d" a debug or info message is off, and its text is never
    // built (qDebug() builds it and drops it afterwards); with "-d" every
    // message is written, in the category qDebug() writes to, and Qt's
    // default pattern shows it as it shows a qDebug() line: no prefix.
    void aMessageIsFormattedOnlyWhenItsRulesLetItThrough_data()
    {
        QTest::addColumn<bool>("fileLog");
        QTest::addColumn<int>("messagesThrough");
        QTest::newRow("without -d") << false << 0;
        QTest::newRow("with -d") << true << 2;
    }

    void aMessageIsFormattedOnlyWhenItsRulesLetItThrough()
    {
        QFETCH(bool, fileLog);
        QFETCH(int, messagesThrough);
        QList<Caught> caught;
        g_caught = &caught;
        qInstallMessageHandler(catchMessage);
        qSetMessagePattern(QStringLiteral("%{if-category}%{category}: %{endif}%{message}"));
        applyMessageRules(fileLog);

        int formatted = 0;
        qCDebug(programLog) << "debug" << Counted{&formatted};
        qCInfo(programLog) << "info" << Counted{&formatted};
        qCWarning(programLog) << "warning" << Counted{&formatted};
        QCOMPARE(formatted, messagesThrough + 1); // the warning always
        QCOMPARE(caught.size(), messagesThrough + 1);
        for (const Caught& message : caught) {
            QCOMPARE(message.category, QStringLiteral("default"));
            QVERIFY2(message.formatted.endsWith(QLatin1String(" counted")) &&
                         !message.formatted.contains(QLatin1Char(':')),
                     qPrintable(message.formatted));
        }
        QCOMPARE(caught.last().type, QtWarningMsg);

        // A plain qDebug() obeys the same rules.
        caught.clear();
        qDebug() << "plain";
        QCOMPARE(caught.size(), fileLog ? 1 : 0);
    }
};

QTEST_MAIN(TstProgramLog)
#include "tst_programlog.moc"
