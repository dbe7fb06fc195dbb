/*
 * Follows a growing control file and runs each finished line as a command on the simulated bus.
 * The constructor picks the starting offset, start() launches a thread that polls, and stop() ends
 * it for good. The offset, the unfinished line and the skip flag carry over from one poll to the
 * next without a lock, so poll() must not be called from elsewhere while the thread runs.
 */
#include "SimControlWatcher.h"

#include "ProgramLog.h"
#include "SimHidBus.h"

#include <QFile>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

QString SimControlWatcher::pathFromEnvironment()
{
    return qEnvironmentVariable("QZR07_SIM_CONTROL");
}

SimControlWatcher::SimControlWatcher(const QString& path) : m_path(path)
{
    const QByteArray native = QFile::encodeName(m_path);
    // O_EXCL creates the file only when it is missing; an existing one makes this fail harmlessly
    // and stays as it is.
    const int created =
        ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
               S_IRUSR | S_IWUSR);
    if (created >= 0)
        ::close(created);
    struct stat st
    {
    };
    // lstat looks at a symbolic link itself, which is then no regular file.
    if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode))
        m_offset = st.st_size; // lines from before the start are old
    else
        qWarning().noquote() << "Simulated devices: control file" << m_path
                             << "is no regular file and is not read";
}

SimControlWatcher::~SimControlWatcher()
{
    stop();
}

void SimControlWatcher::start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second start() does nothing, and neither does one after stop().
    if (!m_thread.joinable() && !m_stop)
        m_thread = std::thread(&SimControlWatcher::run, this);
}

void SimControlWatcher::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set under the mutex, so the thread cannot miss it between testing the flag and going to
        // sleep.
        m_stop = true;
    }
    m_wake.notify_all();
    // Joined without the mutex, which run() needs in order to see the flag.
    if (m_thread.joinable())
        m_thread.join();
}

void SimControlWatcher::run()
{
    for (;;) {
        poll();
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_wake.wait_for(lock, std::chrono::milliseconds(kPollMs), [this] { return m_stop; }))
            return;
    }
}

int SimControlWatcher::poll()
{
    const QByteArray native = QFile::encodeName(m_path);
    // O_NONBLOCK keeps the open from hanging on a pipe without a writer; the fstat check then
    // turns the pipe away.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return 0;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return 0;
    }
    // With 120 bytes read and a file of now 40, reading starts again at 0 and the old unfinished
    // line is dropped.
    if (st.st_size < m_offset) { // cut short: read it from its start
        m_offset = 0;
        m_partial.clear();
        m_skippingLongLine = false;
    }
    int lines = 0;
    char buffer[4096];
    // At most 64 KiB a look: a file that grows without end cannot hold the thread.
    for (int budget = 64 * 1024; budget > 0;) {
        // The file is opened anew at each look, so the position lives in m_offset.
        const ssize_t n = ::pread(fd, buffer, sizeof buffer, m_offset);
        if (n <= 0)
            break;
        m_offset += n;
        budget -= int(n);
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (c == '\n') {
                if (!m_skippingLongLine) {
                    // A command may arrive in pieces: "unplug kx" in one look and "860" with its
                    // line end in the next run as one line.
                    executeLine(m_partial);
                    ++lines;
                }
                m_partial.clear();
                m_skippingLongLine = false;
            } else if (!m_skippingLongLine) {
                m_partial.append(c);
                // A line of 256 bytes still passes; the 257th byte drops it, and the rest up to
                // the line end is ignored and not counted.
                if (m_partial.size() > kMaxLineLength) {
                    qWarning().noquote() << "Simulated devices: a control line longer than"
                                         << kMaxLineLength << "bytes is skipped";
                    m_partial.clear();
                    m_skippingLongLine = true;
                }
            }
        }
    }
    ::close(fd);
    return lines;
}

void SimControlWatcher::executeLine(const QByteArray& line)
{
    QString message;
    if (SimHidBus::instance().execute(QString::fromUtf8(line), &message)) {
        if (!message.isEmpty())
            qCDebug(programLog).noquote() << "Simulated devices:" << message;
    } else {
        qWarning().noquote() << "Simulated devices:" << message;
    }
}
