// A second start of the real program while the first runs on a private X
// server: the first shows its notice, the user answers it, and the first
// goes on running until it is asked to end. On both places of the lock: the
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
// The notice's title in the English row (the programs run in the C locale).
const QString kNoticeTitle = QStringLiteral("^Notice$");
constexpr int kStartMs = 20000;

// The windows of the notice now shown; empty when there is none.
QString noticeWindows()
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
                 {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                  QStringLiteral("--name"), kNoticeTitle});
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

// Waits for the first's notice and presses Return on it, as the user
// presses OK; then the notice is gone.
void answerNotice()
{
    QTRY_VERIFY_WITH_TIMEOUT(!noticeWindows().isEmpty(), kStartMs);
    const QString window = noticeWindows().split(QLatin1Char('\n')).first();
    XServerSession* session = XServerSession::current();
    QCOMPARE(session->xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window}),
             QString());
    QCOMPARE(session->keys({QStringLiteral("Return")}), QString());
    QTRY_VERIFY_WITH_TIMEOUT(noticeWindows().isEmpty(), 10000);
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
        first.setProcessEnvironment(environment);
        first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        first.start(kExecutable, QStringList());
        QVERIFY(first.waitForStarted());
        QVERIFY(waitUntilListening(serverName, kStartMs));

        // Twice: the first still listens, and answers, after its notice.
        for (int start = 0; start < 2; ++start) {
            startAgain();
            answerNotice();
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
