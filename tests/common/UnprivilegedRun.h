#pragma once
// Runs a test case as an ordinary user where the tests run as root, who may
// write any file whatever its mode: a case about files a user made read-only
// would show nothing there. The case runs again, alone, in a child process of
// the test program that has dropped to the user "nobody" before it starts the
// program afresh (its own application directory, its own threads); the case
// passes when the child passes, and its output is the child's.
//
//     void aReadOnlyFileIsKept()
//     {
//         QZR07_RUN_UNPRIVILEGED();
//         ... the case, as an ordinary user ...
//     }
#include <QCoreApplication>
#include <QFile>
#include <QtTest>

#include <cerrno>
#include <grp.h>
#include <pwd.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace UnprivilegedRun {

// Exit status of the child, or -1 when there is no user to drop to.
inline int runCurrentCaseAsNobody()
{
    const passwd* user = ::getpwnam("nobody");
    if (!user || user->pw_uid == 0)
        return -1;
    const uid_t uid = user->pw_uid;
    const gid_t gid = user->pw_gid;
    QByteArray selector = QTest::currentTestFunction();
    const char* tag = QTest::currentDataTag();
    if (tag && *tag)
        selector += QByteArray(":") + tag;
    QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    QByteArray maxWarnings("-maxwarnings");
    QByteArray unlimited("0");
    char* arguments[] = {program.data(), selector.data(), maxWarnings.data(), unlimited.data(),
                         nullptr};
    // Root's home, runtime and temporary folders are not the user's.
    QList<QByteArray> environment{"HOME=/tmp"};
    for (char** entry = environ; *entry; ++entry) {
        const QByteArray setting(*entry);
        if (!setting.startsWith("HOME=") && !setting.startsWith("XDG_RUNTIME_DIR=") &&
            !setting.startsWith("TMPDIR="))
            environment << setting;
    }
    std::vector<char*> environmentPointers;
    for (QByteArray& setting : environment)
        environmentPointers.push_back(setting.data());
    environmentPointers.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(126);
        ::execve(program.constData(), arguments, environmentPointers.data());
        ::_exit(127);
    }
    if (child < 0)
        return 125;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace UnprivilegedRun

// As root: runs the current case as nobody and returns with its result. As
// any other user: does nothing, and the case runs here.
#define QZR07_RUN_UNPRIVILEGED()                                                                   \
    do {                                                                                           \
        if (::geteuid() == 0) {                                                                    \
            const int unprivilegedStatus = UnprivilegedRun::runCurrentCaseAsNobody();              \
            if (unprivilegedStatus < 0)                                                            \
                QSKIP("run as root, and there is no user nobody to run the case as");              \
            QVERIFY2(unprivilegedStatus == 0, "the case failed as user nobody (its output above)"); \
            return;                                                                                \
        }                                                                                          \
    } while (0)
