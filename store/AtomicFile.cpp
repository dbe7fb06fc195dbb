#include "AtomicFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QLatin1String kTemporarySuffix(".saving");
constexpr int kRandomLength = 6;
constexpr int kMaxNameBytes = 255; // the longest file name the file systems take

// The temporary files that rewrites of this process are writing, and the
// folders already cleaned in this run, by cleaned absolute path.
struct TemporaryRegistry
{
    std::mutex mutex;
    QSet<QString> live;
    QSet<QString> cleanedFolders;
};

TemporaryRegistry& registry()
{
    static TemporaryRegistry instance;
    return instance;
}

QString cleanedFolderOf(const QString& filePath)
{
    return QFileInfo(filePath).absolutePath();
}

QString randomPart()
{
    static const char kCharacters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString part;
    for (int i = 0; i < kRandomLength; ++i)
        part += QLatin1Char(kCharacters[QRandomGenerator::global()->bounded(62)]);
    return part;
}

QString temporaryNameFor(const QString& fileName)
{
    QString base = fileName;
    const int extra = 2 + kRandomLength + kTemporarySuffix.size();
    while (base.size() > 1 && QFile::encodeName(base).size() + extra > kMaxNameBytes)
        base.chop(base.size() > 1 && base.at(base.size() - 1).isLowSurrogate() ? 2 : 1);
    return QLatin1Char('.') + base + QLatin1Char('.') + randomPart() + kTemporarySuffix;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return true;
}

// Creates a new temporary file beside the target and registers it as live;
// -1 when none can be created.
int createTemporary(const QString& folder, const QString& fileName, QString* temporaryPath)
{
    TemporaryRegistry& temporaries = registry();
    for (int attempt = 0; attempt < 16; ++attempt) {
        const QString candidate = folder + QLatin1Char('/') + temporaryNameFor(fileName);
        {
            std::lock_guard<std::mutex> lock(temporaries.mutex);
            if (temporaries.live.contains(candidate))
                continue;
            // Registered before it exists, so that no cleaning can take it.
            temporaries.live.insert(candidate);
        }
        const int fd = ::open(QFile::encodeName(candidate).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        const int error = errno;
        if (fd >= 0) {
            *temporaryPath = candidate;
            return fd;
        }
        {
            std::lock_guard<std::mutex> lock(temporaries.mutex);
            temporaries.live.remove(candidate);
        }
        if (error != EEXIST)
            return -1;
    }
    return -1;
}

// Whether this user may write the existing file itself, decided as an open of
// it for writing decides (its mode and owner, access lists, a read-only
// mount); the rename would replace it with no such question. Opening without
// truncating changes nothing in the file. A missing file is new: whether the
// folder takes it is for the temporary's creation to decide.
bool mayReplaceExisting(const QByteArray& path)
{
    struct stat existing;
    if (::stat(path.constData(), &existing) != 0)
        return errno == ENOENT;
    if (!S_ISREG(existing.st_mode))
        return ::faccessat(AT_FDCWD, path.constData(), W_OK, AT_EACCESS) == 0;
    const int fd = ::open(path.constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

void forgetTemporary(const QString& temporaryPath)
{
    TemporaryRegistry& temporaries = registry();
    std::lock_guard<std::mutex> lock(temporaries.mutex);
    temporaries.live.remove(temporaryPath);
}

int removeStaleIn(const QString& folder, QDirIterator::IteratorFlags flags)
{
    const QString root = QDir::cleanPath(QDir(folder).absolutePath());
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, flags);
    int removed = 0;
    TemporaryRegistry& temporaries = registry();
    while (it.hasNext()) {
        it.next();
        if (!isStoreTemporaryFile(it.fileName()))
            continue;
        const QString path = it.fileInfo().absoluteFilePath();
        std::lock_guard<std::mutex> lock(temporaries.mutex);
        if (!temporaries.live.contains(path) && QFile::remove(path))
            ++removed;
    }
    return removed;
}
} // namespace

bool writeFileAtomically(const QString& path, const QByteArray& bytes)
{
    QFileInfo target(path);
    // A link is followed, so that the file it names is the one rewritten.
    if (target.isSymLink())
        target = QFileInfo(target.symLinkTarget());
    const QString finalPath = target.absoluteFilePath();
    touchStoreFolder(finalPath);
    // A file this user may not write (one made read-only) is kept as it is,
    // as a failed open for writing would keep it.
    if (!mayReplaceExisting(QFile::encodeName(finalPath)))
        return false;

    QString temporaryPath;
    const int fd = createTemporary(target.absolutePath(), target.fileName(), &temporaryPath);
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes);
    struct stat existing;
    if (ok && ::stat(QFile::encodeName(finalPath).constData(), &existing) == 0)
        (void)::fchmod(fd, existing.st_mode & 07777); // the file keeps its permissions
    ok = ok && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    const QByteArray encodedTemporary = QFile::encodeName(temporaryPath);
    ok =
        ok && ::rename(encodedTemporary.constData(), QFile::encodeName(finalPath).constData()) == 0;
    if (!ok)
        ::unlink(encodedTemporary.constData());
    forgetTemporary(temporaryPath);
    return ok;
}

bool isStoreTemporaryFile(const QString& fileName)
{
    // "." + name + "." + six letters or digits + ".saving"
    const int size = fileName.size();
    const int randomStart = size - kTemporarySuffix.size() - kRandomLength;
    if (size < 3 + kRandomLength + kTemporarySuffix.size() ||
        !fileName.startsWith(QLatin1Char('.')) || !fileName.endsWith(kTemporarySuffix) ||
        fileName.at(randomStart - 1) != QLatin1Char('.'))
        return false;
    for (int i = randomStart; i < randomStart + kRandomLength; ++i) {
        const ushort ch = fileName.at(i).unicode();
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9')))
            return false;
    }
    return true;
}

int removeStaleTemporaries(const QString& folder)
{
    return removeStaleIn(folder, QDirIterator::Subdirectories);
}

QStringList filesForUpload(const QString& folder)
{
    removeStaleTemporaries(folder);
    const QDir root(QDir::cleanPath(QDir(folder).absolutePath()));
    QStringList files;
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        // One being written at this moment is not stale, but no upload either.
        if (!isStoreTemporaryFile(it.fileName()))
            files << root.relativeFilePath(it.filePath());
    }
    files.sort();
    return files;
}

void touchStoreFolder(const QString& filePath)
{
    const QString folder = cleanedFolderOf(filePath);
    {
        TemporaryRegistry& temporaries = registry();
        std::lock_guard<std::mutex> lock(temporaries.mutex);
        if (temporaries.cleanedFolders.contains(folder))
            return;
        temporaries.cleanedFolders.insert(folder);
    }
    removeStaleIn(folder, QDirIterator::NoIteratorFlags);
}
