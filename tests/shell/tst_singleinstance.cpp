#include "GuardSurroundings.h"
#include "InstanceGuard.h"
#include "TestAppDir.h"
#include "UnprivilegedRun.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {
const QString kExecutable = QStringLiteral(QZR07_EXECUTABLE);

QString logText(const TestAppDir& app)
{
    QString all;
    for (const QString& name : QDir(app.filePath("Log")).entryList(QDir::Files))
        all += QString::fromUtf8(app.readFile("Log/" + name));
    return all;
}

void stop(QProcess& process)
{
    process.kill();
    process.waitForFinished(5000);
}

struct FolderFacts
{
    bool directory = false;
    bool ownedByUser = false;
    mode_t mode = 0;
};

FolderFacts factsOf(const QString& folder)
{
    FolderFacts facts;
    struct stat info;
    if (::lstat(QFile::encodeName(folder).constData(), &info) == 0) {
        facts.directory = S_ISDIR(info.st_mode);
        facts.ownedByUser = info.st_uid == ::geteuid();
        facts.mode = info.st_mode & 07777;
    }
    return facts;
}

const QString kScope = QStringLiteral("/guard/private");
} // namespace

class TstSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    void guardsOfOneIdInOneProcess()
    {
        const QString scope =
            QStringLiteral("/guard/test/%1").arg(QCoreApplication::applicationPid());
        InstanceGuard first("KX810", scope);
        QVERIFY(first.isPrimary());
        InstanceGuard second("KX810", scope);
        QVERIFY(!second.isPrimary());
        InstanceGuard elsewhere("KX810", scope + "/other");
        QVERIFY(elsewhere.isPrimary());

        QSignalSpy received(&first, &InstanceGuard::messageReceived);
        QVERIFY(second.sendMessage("KX810", 5000));
        QVERIFY(received.wait(5000));
        QCOMPARE(received.first().first().toString(), QString("KX810"));
    }

    void theIdIsFreeAgainWhenThePrimaryEnds()
    {
        const QString scope =
            QStringLiteral("/guard/ends/%1").arg(QCoreApplication::applicationPid());
        {
            InstanceGuard first("KX810", scope);
            QVERIFY(first.isPrimary());
        }
        InstanceGuard later("KX810", scope);
        QVERIFY(later.isPrimary());
        InstanceGuard client("KX810", scope);
        QVERIFY(!client.isPrimary());
        QSignalSpy received(&later, &InstanceGuard::messageReceived);
        QVERIFY(client.sendMessage("hello", 5000));
        QVERIFY(received.wait(5000));
    }

    // A message is taken off its socket before it is handed on, and handed
    // on from the event loop: the receiver's nested loop (the notice), in
    // which the later start disconnects and its socket goes, uses nothing
    // of the socket's afterwards, and the next start is heard as well.
    void aReceiversNestedLoopOutlivesTheSender()
    {
        GuardSurroundings around;
        InstanceGuard primary("KX810", kScope);
        QVERIFY(primary.isListening());
        InstanceGuard later("KX810", kScope);
        QVERIFY(!later.isPrimary());

        QStringList received;
        connect(&primary, &InstanceGuard::messageReceived, this, [&](const QString& message) {
            received << message;
            QEventLoop loop;
            QTimer::singleShot(300, &loop, &QEventLoop::quit);
            loop.exec();
        });
        QVERIFY(later.sendMessage("first", 5000));
        QTRY_COMPARE_WITH_TIMEOUT(received, QStringList({"first"}), 5000);
        QVERIFY(later.sendMessage("second", 5000));
        QTRY_COMPARE_WITH_TIMEOUT(received, QStringList({"first", "second"}), 5000);
    }

    // The program's primary holds the lock before it listens (its socket is
    // set up once the window is built): a later start that comes meanwhile
    // finds no socket, or the one a dead primary left, and keeps trying
    // until the primary listens or its own time is up.
    void aLaterStartWaitsForThePrimaryToListen_data()
    {
        QTest::addColumn<bool>("staleSocket"); // a dead primary's socket file is there
        QTest::newRow("no socket yet") << false;
        QTest::newRow("a dead primary's socket") << true;
    }
    void aLaterStartWaitsForThePrimaryToListen()
    {
        QFETCH(bool, staleSocket);
        GuardSurroundings around;
        InstanceGuard primary("KX810", kScope, InstanceGuard::Listening::WhenAsked);
        QVERIFY(primary.isPrimary());
        QVERIFY(!primary.isListening());
        if (staleSocket) {
            // Bound and closed, never unlinked: what a killed primary leaves.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            QVERIFY(fd >= 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray path = QFile::encodeName(primary.serverName());
            QVERIFY(size_t(path.size()) < sizeof(address.sun_path));
            std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
            QCOMPARE(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
            ::close(fd);
            QVERIFY(QFileInfo::exists(primary.serverName()));
        }
        InstanceGuard later("KX810", kScope);
        QVERIFY(!later.isPrimary());

        // Nobody listens within its time: it gives up at its deadline.
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!later.sendMessage("too early", 300));
        QVERIFY(waited.elapsed() >= 250);

        QSignalSpy received(&primary, &InstanceGuard::messageReceived);
        std::atomic<int> sent{-1};
        std::thread sender([&] { sent = later.sendMessage("late", 10000) ? 1 : 0; });
        QTest::qWait(200);
        QCOMPARE(sent.load(), -1); // still trying
        primary.listenForLaterStarts();
        QVERIFY(primary.isListening());
        QVERIFY(received.wait(10000));
        sender.join();
        QCOMPARE(sent.load(), 1);
        QCOMPARE(received.count(), 1);
        QCOMPARE(received.first().first().toString(), QString("late"));
    }

    // What a later start could never send is not waited for: a line longer
    // than any message ends its connection, and nothing of it is handed on.
    void anEndlessLineEndsItsConnection_data()
    {
        QTest::addColumn<bool>("ended"); // the long line ends with a line feed
        QTest::newRow("without an end") << false;
        QTest::newRow("with an end") << true;
    }
    void anEndlessLineEndsItsConnection()
    {
        QFETCH(bool, ended);
        GuardSurroundings around;
        InstanceGuard primary("KX810", kScope);
        QSignalSpy received(&primary, &InstanceGuard::messageReceived);
        QLocalSocket sender;
        sender.connectToServer(primary.serverName());
        QVERIFY(sender.waitForConnected(5000));
        sender.write(QByteArray(64 * 1024, 'x') + (ended ? "\n" : ""));
        QVERIFY(sender.waitForBytesWritten(5000));
        QTRY_COMPARE_WITH_TIMEOUT(sender.state(), QLocalSocket::UnconnectedState, 5000);
        QCOMPARE(received.count(), 0);
    }

    // Lock and socket lie in a folder only this user may enter: the runtime
    // folder when it is the user's own with mode 0700, else the guard's own
    // folder in the temporary folder, made with mode 0700.
    void lockAndSocketLieInAPrivateFolder_data()
    {
        QTest::addColumn<QString>("runtime"); // how the runtime folder is given
        QTest::addColumn<bool>("runtimeUsed");
        QTest::newRow("a private runtime folder") << "private" << true;
        QTest::newRow("no runtime folder") << "none" << false;
        QTest::newRow("a runtime folder open to others") << "open" << false;
        QTest::newRow("a runtime folder that is a link") << "link" << false;
        QTest::newRow("a runtime folder of another user") << "foreign" << false;
        QTest::newRow("a relative runtime folder") << "relative" << false;
    }
    void lockAndSocketLieInAPrivateFolder()
    {
        QFETCH(QString, runtime);
        QFETCH(bool, runtimeUsed);
        GuardSurroundings around;
        QString runtimeFolder;
        if (runtime == "private" || runtime == "foreign") {
            runtimeFolder = around.makeRuntimeFolder(0700);
        } else if (runtime == "open") {
            runtimeFolder = around.makeRuntimeFolder(0755);
        } else if (runtime == "link") {
            runtimeFolder = around.root.filePath("runtime-link");
            QVERIFY(QFile::link(around.makeRuntimeFolder(0700), runtimeFolder));
        } else if (runtime == "relative") {
            runtimeFolder = QStringLiteral("runtime");
        }
        if (runtime == "foreign") {
            if (::geteuid() != 0)
                QSKIP("only root can give a folder to another user");
            QCOMPARE(::chown(QFile::encodeName(runtimeFolder).constData(), 65534, 65534), 0);
        }
        if (!runtimeFolder.isEmpty())
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder));
        if (!runtimeUsed && !runtimeFolder.isEmpty() && runtime != "relative")
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("the runtime folder is not used"));

        const QString expectedFolder = runtimeUsed ? runtimeFolder : around.ownFolder();
        InstanceGuard first("KX810", kScope);
        QVERIFY(first.isPrimary());
        QVERIFY(first.isListening());
        QCOMPARE(QFileInfo(first.serverName()).absolutePath(), expectedFolder);
        QCOMPARE(InstanceGuard::serverNameFor("KX810", kScope), first.serverName());
        const FolderFacts facts = factsOf(expectedFolder);
        QVERIFY(facts.directory);
        QVERIFY(facts.ownedByUser);
        QCOMPARE(int(facts.mode), 0700);
        QVERIFY(QFileInfo::exists(first.serverName()));
        // Nothing of the guard's in a folder it did not accept.
        if (!runtimeUsed && runtime != "none" && runtime != "relative")
            QCOMPARE(QDir(around.root.filePath("runtime")).entryList(QDir::NoDotAndDotDot |
                                                                      QDir::AllEntries),
                     QStringList());

        InstanceGuard second("KX810", kScope);
        QVERIFY(!second.isPrimary());
        QSignalSpy received(&first, &InstanceGuard::messageReceived);
        QVERIFY(second.sendMessage("KX810", 5000));
        QVERIFY(received.wait(5000));
    }

    // What another user could leave in the lock's place never stops a start:
    // only a lock held by another process does. Anything else is logged and
    // the start goes on. Run as an ordinary user, to whom a file's mode
    // applies.
    void aLockThatCannotBeTakenIsLoggedAndTheStartGoesOn_data()
    {
        QTest::addColumn<QString>("inTheWay");
        QTest::newRow("a link by the lock file's name") << "link";
        QTest::newRow("a lock file the user may not open") << "unreadable";
        QTest::newRow("a folder by the lock file's name") << "folder";
        QTest::newRow("a guard folder open to others") << "open folder";
        QTest::newRow("a file by the guard folder's name") << "file for folder";
    }
    void aLockThatCannotBeTakenIsLoggedAndTheStartGoesOn()
    {
        QZR07_RUN_UNPRIVILEGED();
        QFETCH(QString, inTheWay);
        GuardSurroundings around;
        const QString folder = around.ownFolder();
        const QString lockPath = QFileInfo(InstanceGuard::serverNameFor("KX810", kScope))
                                     .absoluteFilePath()
                                     .replace(QStringLiteral(".socket"), QStringLiteral(".lock"));
        const QString outside = around.root.filePath("outside.txt");
        QFile outsideFile(outside);
        QVERIFY(outsideFile.open(QIODevice::WriteOnly));
        outsideFile.write("kept");
        outsideFile.close();
        if (inTheWay == "link") {
            QVERIFY(QFile::link(outside, lockPath));
        } else if (inTheWay == "unreadable") {
            QFile lock(lockPath);
            QVERIFY(lock.open(QIODevice::WriteOnly));
            lock.close();
            QVERIFY(QFile::setPermissions(lockPath, QFile::ReadOwner));
        } else if (inTheWay == "folder") {
            QVERIFY(QDir().mkpath(lockPath));
        } else if (inTheWay == "open folder") {
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        } else if (inTheWay == "file for folder") {
            QVERIFY(QDir(folder).removeRecursively());
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const bool folderRefused = inTheWay.contains("folder") && inTheWay != "folder";
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(folderRefused
                                                                  ? "no private folder"
                                                                  : "lock file.*starting without"));

        InstanceGuard guard("KX810", kScope);
        QVERIFY(guard.isPrimary());
        QVERIFY(!guard.isListening());
        QCOMPARE(QFile(outside).size(), qint64(4));
        // A start after it is not stopped either.
        if (!folderRefused)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("lock file.*starting without"));
        else
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no private folder"));
        InstanceGuard next("KX810", kScope);
        QVERIFY(next.isPrimary());
    }

    // A socket that cannot be set up is logged; the instance still holds the
    // lock, so a later start is still a second instance.
    void aSocketThatCannotBeSetUpIsLogged()
    {
        GuardSurroundings around;
        const QString socketPath = InstanceGuard::serverNameFor("KX810", kScope);
        QVERIFY(QDir().mkpath(socketPath + "/inside"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("old socket.*cannot be removed"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot listen on"));
        InstanceGuard guard("KX810", kScope);
        QVERIFY(guard.isPrimary());
        QVERIFY(!guard.isListening());
        InstanceGuard second("KX810", kScope);
        QVERIFY(!second.isPrimary());
    }

    void aSecondStartExitsAndTheFirstHearsIt()
    {
        TestAppDir app;
        const QString serverName = InstanceGuard::serverNameFor("KX810", app.path());
        QProcess first;
        first.start(kExecutable, {"-d"});
        QVERIFY(first.waitForStarted());
        QVERIFY(waitUntilListening(serverName, 15000));

        QProcess second;
        second.start(kExecutable, QStringList());
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitCode(), 255); // -1 as the process's exit status

        QTRY_VERIFY_WITH_TIMEOUT(logText(app).contains("\"KX810\""), 10000);
        QCOMPARE(first.state(), QProcess::Running);

        // The first now shows its box, in a loop of its own: a further start
        // still exits -1 and is still heard.
        QProcess third;
        third.start(kExecutable, QStringList());
        QVERIFY(third.waitForFinished(15000));
        QCOMPARE(third.exitCode(), 255);
        QTRY_COMPARE_WITH_TIMEOUT(logText(app).count("\"KX810\""), 2, 10000);
        QCOMPARE(first.state(), QProcess::Running);
        stop(first);
    }

    // The end of the session sends SIGTERM (the terminal's end SIGHUP):
    // the program ends through its event loop, its worker threads stopped,
    // with status 0.
    void aTerminationRequestEndsTheProgramInOrder_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void aTerminationRequestEndsTheProgramInOrder()
    {
        QFETCH(int, signalNumber);
        TestAppDir app;
        const QString serverName = InstanceGuard::serverNameFor("KX810", app.path());
        QProcess program;
        program.start(kExecutable, QStringList());
        QVERIFY(program.waitForStarted());
        QVERIFY(waitUntilListening(serverName, 15000));
        QCOMPARE(::kill(pid_t(program.processId()), signalNumber), 0);
        QVERIFY(program.waitForFinished(15000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
    }

    void aStartAfterTheFirstWasKilledSucceeds()
    {
        TestAppDir app;
        const QString serverName = InstanceGuard::serverNameFor("KX810", app.path());
        QProcess first;
        first.start(kExecutable, QStringList());
        QVERIFY(waitUntilListening(serverName, 15000));
        stop(first); // SIGKILL: lock and socket file stay behind

        QProcess next;
        next.start(kExecutable, QStringList());
        QVERIFY(next.waitForStarted());
        QVERIFY2(waitUntilListening(serverName, 15000), "the new start did not become primary");
        QCOMPARE(next.state(), QProcess::Running);

        // And it is the one instance now: a further start exits -1.
        QProcess third;
        third.start(kExecutable, QStringList());
        QVERIFY(third.waitForFinished(15000));
        QCOMPARE(third.exitCode(), 255);
        stop(next);
    }
};

QTEST_GUILESS_MAIN(TstSingleInstance)
#include "tst_singleinstance.moc"
