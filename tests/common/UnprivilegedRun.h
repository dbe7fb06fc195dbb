#pragma once
// Runs a test case bound by file modes where the tests run with the power to
// pass them (as root, or with those capabilities): a case about files a user
// made read-only would show nothing there.
//
// The case runs again, alone, in a child process of the test program that has
// given up, for good, the capabilities that let it write what a file's or a
// folder's mode closes (CAP_DAC_OVERRIDE) and act as the owner of a file it
// does not own (CAP_FOWNER), before it starts the program afresh (its own
// application directory, its own threads). The child keeps its user, its
// environment and the right to read and search any folder, so it starts
// wherever the checkout lies, whatever users the machine has: only writing is
// taken from it. The case passes when the child passes it, is skipped with the
// child's reason when the child skips it, and fails otherwise; its output is
// the child's. Where the capabilities cannot be given up (a system that
// forbids the calls), the case is skipped and says why.
//
//     void aReadOnlyFileIsKept()
//     {
//         QZR07_RUN_UNPRIVILEGED();
//         ... the case, as an ordinary user ...
//     }
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace UnprivilegedRun {

// The capabilities that pass a file's mode bits for writing: every case here
// is about a file the user may not write.
constexpr int kModeBypassCapabilities[] = {CAP_DAC_OVERRIDE, CAP_FOWNER};

using CapabilitySets = __user_cap_data_struct[_LINUX_CAPABILITY_U32S_3];

inline bool readCapabilities(CapabilitySets& sets)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, sets) == 0;
}

// True when this process may write what a file's mode closes.
inline bool passesFileModes()
{
    CapabilitySets sets{};
    if (!readCapabilities(sets))
        return ::geteuid() == 0;
    for (int capability : kModeBypassCapabilities)
        if (sets[CAP_TO_INDEX(capability)].effective & CAP_TO_MASK(capability))
            return true;
    return false;
}

// What the child reports through its pipe when it does not reach the case.
struct ChildFailure
{
    int step; // one of the Step values
    int error;
};
enum Step
{
    NoNewPrivileges = 1,
    DropCapabilities,
    StartProgram
};

// In the child, between fork and exec: only system calls. No new privileges
// first, so that starting the program cannot give the capabilities back (a
// root process gets its permitted set anew at exec otherwise); then the
// capabilities go from every set. Without CAP_SETPCAP the bounding set stays
// as it is, which no new privileges makes harmless.
inline int dropModeBypass()
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return NoNewPrivileges;
    ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0);
    for (int capability : kModeBypassCapabilities)
        ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0);
    CapabilitySets sets{};
    if (!readCapabilities(sets))
        return DropCapabilities;
    for (int capability : kModeBypassCapabilities) {
        const __u32 mask = ~CAP_TO_MASK(capability);
        __user_cap_data_struct& set = sets[CAP_TO_INDEX(capability)];
        set.effective &= mask;
        set.permitted &= mask;
        set.inheritable &= mask;
    }
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    if (::syscall(SYS_capset, &header, sets) != 0)
        return DropCapabilities;
    if (::prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) != 1)
        return NoNewPrivileges;
    if (!readCapabilities(sets))
        return DropCapabilities;
    for (int capability : kModeBypassCapabilities)
        if ((sets[CAP_TO_INDEX(capability)].effective | sets[CAP_TO_INDEX(capability)].permitted) &
            CAP_TO_MASK(capability)) {
            errno = EPERM;
            return DropCapabilities;
        }
    return 0;
}

enum class Outcome
{
    Passed,
    Failed,
    Skipped
};
struct Result
{
    Outcome outcome;
    QString reason;
};

// The reason of the child's skip in its plain-text log, or empty.
inline QString skipReason(const QByteArray& log)
{
    for (const QByteArray& line : log.split('\n'))
        if (line.startsWith("SKIP   :")) {
            const QByteArray rest = line.mid(8).trimmed();
            const int afterName = rest.indexOf(") ");
            return QString::fromUtf8(afterName < 0 ? rest : rest.mid(afterName + 2));
        }
    return QString();
}

// Runs the current case (with its data row) in a child bound by file modes.
inline Result runCurrentCase()
{
    QByteArray selector = QTest::currentTestFunction();
    const char* tag = QTest::currentDataTag();
    if (tag && *tag)
        selector += QByteArray(":") + tag;
    const QTemporaryDir logFolder;
    if (!logFolder.isValid())
        return {Outcome::Failed, QStringLiteral("no temporary folder for the child's log")};
    QByteArray program = QFile::encodeName(QCoreApplication::applicationFilePath());
    // The child's log to the terminal as usual, and in plain text to a file
    // where a skip can be read.
    QByteArray toTerminal("-,txt");
    QByteArray toFile = QFile::encodeName(logFolder.filePath(QStringLiteral("log.txt"))) + ",txt";
    QByteArray output("-o"), maxWarnings("-maxwarnings"), unlimited("0");
    char* arguments[] = {program.data(),     selector.data(),  output.data(),
                         toTerminal.data(),  output.data(),    toFile.data(),
                         maxWarnings.data(), unlimited.data(), nullptr};
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0)
        return {Outcome::Failed, QStringLiteral("no pipe to the child: ") + qt_error_string(errno)};
    const pid_t child = ::fork();
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        ChildFailure failure{dropModeBypass(), 0};
        if (failure.step == 0) {
            ::execve(program.constData(), arguments, environ);
            failure.step = StartProgram;
        }
        failure.error = errno;
        (void)!::write(report[1], &failure, sizeof failure);
        ::_exit(127);
    }
    const int forkError = errno;
    ::close(report[1]);
    if (child < 0) {
        ::close(report[0]);
        return {Outcome::Failed, QStringLiteral("no child process: ") + qt_error_string(forkError)};
    }
    ChildFailure failure{0, 0};
    ssize_t got = 0;
    while ((got = ::read(report[0], &failure, sizeof failure)) < 0 && errno == EINTR) {
    }
    ::close(report[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (got == ssize_t(sizeof failure)) {
        const QString error = qt_error_string(failure.error);
        if (failure.step == StartProgram)
            return {Outcome::Failed, QStringLiteral("the child could not start the test program ") +
                                         QFile::decodeName(program) + QStringLiteral(": ") + error};
        return {Outcome::Skipped,
                QStringLiteral("runs with the power to write any file, and cannot give it up "
                               "(%1): %2")
                    .arg(failure.step == NoNewPrivileges ? QStringLiteral("no new privileges")
                                                         : QStringLiteral("capabilities"),
                         error)};
    }
    if (!WIFEXITED(status))
        return {Outcome::Failed,
                QStringLiteral("the case ended by signal %1 without the power to write any file "
                               "(its output above)")
                    .arg(WTERMSIG(status))};
    if (WEXITSTATUS(status) != 0)
        return {Outcome::Failed, QStringLiteral("the case failed without the power to write any "
                                                "file (its output above)")};
    QFile log(logFolder.filePath(QStringLiteral("log.txt")));
    if (!log.open(QIODevice::ReadOnly))
        return {Outcome::Failed, QStringLiteral("the child left no log")};
    const QString skipped = skipReason(log.readAll());
    if (!skipped.isEmpty())
        return {Outcome::Skipped, skipped};
    return {Outcome::Passed, QString()};
}

} // namespace UnprivilegedRun

// Where this process may write any file: runs the current case in a child
// bound by file modes and returns with its result. Elsewhere: does nothing,
// and the case runs here.
#define QZR07_RUN_UNPRIVILEGED()                                                                   \
    do {                                                                                           \
        if (UnprivilegedRun::passesFileModes()) {                                                  \
            const UnprivilegedRun::Result unprivileged_ = UnprivilegedRun::runCurrentCase();       \
            if (unprivileged_.outcome == UnprivilegedRun::Outcome::Skipped)                        \
                QSKIP(qPrintable(unprivileged_.reason));                                           \
            QVERIFY2(unprivileged_.outcome == UnprivilegedRun::Outcome::Passed,                    \
                     qPrintable(unprivileged_.reason));                                            \
            return;                                                                                \
        }                                                                                          \
    } while (0)
