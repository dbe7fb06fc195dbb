// A second start of the real program while the first runs on a private X
// server: the first comes forward with its notice (one of its own, inside
// its window), the user answers it, and the first goes on running until it
// is asked to end. On both places of the lock: the
// user's runtime folder and the guard's own folder in the temporary folder.
#include "GuardSurroundings.h"
#include "InstanceGuard.h"
#include "TestAppDir.h"
#include "XServerSession.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

namespace {
const QString kExecutable = QStringLiteral(QZR07_EXECUTABLE);
// The program's window, by its title.
const QString kWindowTitle = QStringLiteral("^IronmantisQZR07Driver$");
constexpr int kStartMs = 20000;

// The program's visible windows; empty when there is none.
QString programWindows()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), kWindowTitle});
    if (!search.waitForFinished(5000))
        return QString();
    return QString::fromLatin1(search.readAllStandardOutput()).trimmed();
}

// Starts the program again, which must hand its message to the first and
// end with -1.
void startAgain()
{
    QProcess again;
    again.start(kExecutable, QStringList());
    QVERIFY(again.waitForFinished(kStartMs));
    QCOMPARE(again.exitStatus(), QProcess::NormalExit);
    QCOMPARE(again.exitCode(), 255);
}

// How many notices the first has opened: each says, in its debug messages,
// which mouse it is about.
int noticesOpened(QProcess* first, QByteArray* output)
{
    *output += first->readAllStandardError();
    return int(output->count("SetPid"));
}

// What the first said of its notices, for a failure's message.
QByteArray noticeLines(const QByteArray& output, int expected)
{
    QByteArray lines = "expected " + QByteArray::number(expected) + " notices, saw " +
                       QByteArray::number(output.count("SetPid")) + ":";
    for (const QByteArray& line : output.split('\n')) {
        if (!line.startsWith("qt.") && !line.startsWith("Adding font") && !line.trimmed().isEmpty())
            lines += ' ' + line.left(100) + " |";
    }
    lines = lines.right(2500);
    return lines;
}

// Waits for the first's notice and closes it with Escape, as the user does:
// the notice has the keyboard of the window, which is on show.
void answerNotice(QProcess* first, QByteArray* output, int notices)
{
    QTRY_VERIFY2_WITH_TIMEOUT(noticesOpened(first, output) == notices,
                              noticeLines(*output, notices).constData(), kStartMs);
    QTRY_VERIFY_WITH_TIMEOUT(!programWindows().isEmpty(), kStartMs);
    const QString window = programWindows().split(QLatin1Char('\n')).first();
    XServerSession* session = XServerSession::current();
    QCOMPARE(session->xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}),
             QString());
    QCOMPARE(session->keys({QStringLiteral("Escape")}), QString());
}
} // namespace

class TstSingleInstanceX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QZR07_REQUIRE_X_SERVER(); }

    void theFirstOutlivesTheAnsweredNotice_data()
    {
        QTest::addColumn<bool>("runtimeFolder");
        QTest::newRow("lock in the runtime folder") << true;
        QTest::newRow("lock in the temporary folder") << false;
    }
    void theFirstOutlivesTheAnsweredNotice()
    {
        QFETCH(bool, runtimeFolder);
        GuardSurroundings around;
        if (runtimeFolder)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(around.makeRuntimeFolder(0700)));
        TestAppDir app;
        // The notice's texts, found by its title.
        QFile texts(QStringLiteral(QZR07_TRANSLATE_JSON));
        QVERIFY(texts.open(QIODevice::ReadOnly));
        app.writeFile("Language/translate.json", texts.readAll());
        const QString serverName = InstanceGuard::serverNameFor("KX810", app.path());
        QCOMPARE(QFileInfo(serverName).absolutePath(),
                 runtimeFolder ? around.root.filePath("runtime") : around.ownFolder());

        QProcess first;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        // Its debug messages on the terminal: they tell when a notice opens.
        environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=true"));
        // No mouse on its simulated bus: a mouse that opens with no stored
        // configuration brings the first start's question, a notice of its
        // own, which would come before or after the second start's as the
        // machine's timing has it.
        environment.insert(QStringLiteral("QZR07_SIM_DEVICES"), QString());
        first.setProcessEnvironment(environment);
        first.start(kExecutable, QStringList());
        QVERIFY(first.waitForStarted());
        QVERIFY(waitUntilListening(serverName, kStartMs));

        // Twice: the first still listens, and answers, after its notice.
        QByteArray output;
        const int before = noticesOpened(&first, &output);
        for (int start = 0; start < 2; ++start) {
            startAgain();
            answerNotice(&first, &output, before + start + 1);
            QTest::qWait(500); // what the notice's end set going has run
            QCOMPARE(first.state(), QProcess::Running);
        }

        QCOMPARE(::kill(pid_t(first.processId()), SIGTERM), 0);
        QVERIFY(first.waitForFinished(kStartMs));
        QCOMPARE(first.exitStatus(), QProcess::NormalExit);
        QCOMPARE(first.exitCode(), 0);
    }
};

QZR07_X11_TEST_MAIN(TstSingleInstanceX11)
#include "tst_singleinstance_x11.moc"
