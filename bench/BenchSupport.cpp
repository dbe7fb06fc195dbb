/*
 * Builds an application directory by driving the real controller against a simulated mouse inside
 * this process, and starts child programs with an environment merged from this process's own.
 * Preparing the directory changes process-wide state for a while: the environment, the HID mode
 * and the simulated bus. The mode stays Sim afterwards and the bus ends empty, so a caller plugs
 * its own devices after the call.
 */
#include "BenchSupport.h"

#include "DCDataHandle.h"
#include "DeviceTable.h"
#include "HidSystem.h"
#include "SimHidBus.h"
#include "SimKx860Mouse.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <spawn.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace BenchSupport {

void storeMatchingConfiguration(const QString& appDir)
{
    const QByteArray before = qgetenv("QZR07_APP_DIR");
    qputenv("QZR07_APP_DIR", QFile::encodeName(appDir));
    HidSystem::setMode(HidBackendMode::Sim);
    SimHidBus::instance().clear();
    auto mouse = std::make_shared<SimKx860Mouse>(0x4130);
    mouse->setBusyPollsPerWrite(0);
    SimHidBus::instance().plug(mouse);
    {
        // The block destroys the controller while its mouse is still plugged in and the directory
        // setting still points at appDir.
        DCDataHandle controller;
        controller.slot_OpenDevice(0x4130, DeviceTable::kVendorId);
        controller.slot_SaveProfileToConfig1();
    }
    SimHidBus::instance().clear();
    qputenv("QZR07_APP_DIR", before);
}

QString prepareProgramAppDir(const QString& work, const QString& translations)
{
    const QString appDir = work + QStringLiteral("/app");
    // This creates appDir as well, and must come first because QFile::copy makes no directories.
    QDir().mkpath(appDir + QStringLiteral("/Language"));
    QFile::copy(translations, appDir + QStringLiteral("/Language/translate.json"));
    storeMatchingConfiguration(appDir);
    return appDir;
}

QByteArrayList environmentWith(const QMap<QByteArray, QByteArray>& settings)
{
    QByteArrayList entries;
    for (char** e = environ; *e; ++e) {
        const QByteArray entry(*e);
        // The name ends at the first '=', so an entry A=b=c is matched as A.
        if (!settings.contains(entry.left(entry.indexOf('='))))
            entries << entry;
    }
    // An empty value is still passed, as "NAME=", and so hides an inherited one.
    for (auto it = settings.begin(); it != settings.end(); ++it)
        entries << it.key() + '=' + it.value();
    return entries;
}

qint64 runQueueWaitNs()
{
    std::FILE* file = std::fopen("/proc/thread-self/schedstat", "r");
    if (!file)
        return 0;
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    // The count is cumulative: a caller takes the difference of two readings on the same thread.
    const bool read = std::fscanf(file, "%llu %llu", &running, &waiting) == 2;
    std::fclose(file);
    return read ? qint64(waiting) : 0;
}

pid_t spawnChild(const QString& program, const QMap<QByteArray, QByteArray>& settings,
                 int stdoutFd, const QString& stderrPath)
{
    const QByteArray path = QFile::encodeName(program);
    const QByteArray errPath = QFile::encodeName(stderrPath);
    // argv and envp only point into path and this list, so both must outlive the posix_spawn call.
    const QByteArrayList environment = environmentWith(settings);
    std::vector<char*> argv{const_cast<char*>(path.constData()), nullptr};
    std::vector<char*> envp;
    for (const QByteArray& entry : environment)
        envp.push_back(const_cast<char*>(entry.constData()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // O_TRUNC empties the file at each start, so output of an earlier child given the same path is
    // lost.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.constData(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, path.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of -1. The caller must reap a started child with
    // waitpid.
    return spawned == 0 ? pid : 0;
}

} // namespace BenchSupport
