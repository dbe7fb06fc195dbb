#include "FolderReplace.h"

#include "LinkFreePath.h"


#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QVector>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipfileinfo.h>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FolderReplace {

namespace {

// The unix file type bits that zip tools keep in the high half of an entry's
// external attributes.
constexpr quint32 kTypeMask = 0170000;
constexpr quint32 kSymbolicLink = 0120000;

struct Entry
{
    QString name;
    bool isFolder = false;
    quint64 size = 0;
};

bool isLink(const QuaZipFileInfo64& info)
{
    return ((info.externalAttr >> 16) & kTypeMask) == kSymbolicLink;
}

// Reads the table of entries and checks it whole; nothing is written yet.
// Sizes are unsigned: each is bounded before it is added, so the sum can
// neither wrap nor pass the limit.
Outcome readEntries(QuaZip& zip, QVector<Entry>& entries)
{
    quint64 total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return Outcome::NotAnArchive;
        if (!isSafeEntryName(info.name) || isLink(info)) {
            qWarning() << "refused archive entry" << info.name;
            return Outcome::UnsafeEntry;
        }
        const bool isFolder = info.name.endsWith(QLatin1Char('/'));
        const quint64 size = info.uncompressedSize;
        if (isFolder && size != 0) {
            qWarning() << "refused archive folder entry that declares bytes" << info.name;
            return Outcome::UnsafeEntry;
        }
        if (entries.size() >= kMaxEntries)
            return Outcome::TooLarge;
        if (size > kMaxUnpackedBytes || total > kMaxUnpackedBytes - size)
            return Outcome::TooLarge;
        total += size;
        entries.push_back({info.name, isFolder, size});
    }
    if (zip.getZipError() != 0)
        return Outcome::NotAnArchive;
    return entries.isEmpty() ? Outcome::Empty : Outcome::Replaced;
}

// Copies the current entry's bytes, never more than it declared and never
// more than the archive's budget of really written bytes has left.
Outcome writeEntry(QuaZip& zip, const Entry& entry, const QString& path, quint64* budget)
{
    QuaZipFile source(&zip);
    if (!source.open(QIODevice::ReadOnly))
        return Outcome::WriteFailed;
    QFile target(path);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Outcome::WriteFailed;
    quint64 written = 0;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0)
            return Outcome::WriteFailed;
        if (n == 0)
            break;
        if (quint64(n) > *budget) {
            qWarning() << "archive unpacks to more than its limit; unpacking stopped";
            return Outcome::TooLarge;
        }
        *budget -= quint64(n);
        written += quint64(n);
        if (written > entry.size || target.write(buffer, n) != n)
            return Outcome::WriteFailed;
    }
    source.close();
    return source.getZipError() == 0 && written == entry.size && target.flush()
               ? Outcome::Replaced
               : Outcome::WriteFailed;
}

Outcome unpack(QuaZip& zip, const QVector<Entry>& entries, const QString& into)
{
    const QDir root(into);
    quint64 budget = kMaxUnpackedBytes;
    int index = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index) {
        if (index >= entries.size())
            return Outcome::NotAnArchive; // the table changed between the two passes
        const Entry& entry = entries.at(index);
        const QString path = root.filePath(QDir::cleanPath(entry.name));
        if (entry.isFolder) {
            if (!root.mkpath(QDir::cleanPath(entry.name)))
                return Outcome::WriteFailed;
            continue;
        }
        if (!QDir().mkpath(QFileInfo(path).path()))
            return Outcome::WriteFailed;
        const Outcome written = writeEntry(zip, entry, path, &budget);
        if (written != Outcome::Replaced)
            return written;
    }
    return Outcome::Replaced;
}

// What is at a path, the path itself and not what a link there points to.
enum class PathKind
{
    Missing,
    Link,
    Folder,
    Other, // a file, or anything else that is not a folder
};

PathKind pathKindWithoutFollowing(const QString& path)
{
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT ? PathKind::Missing : PathKind::Other;
    if (S_ISLNK(info.st_mode))
        return PathKind::Link;
    return S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::Other;
}

// Removes `name` in the folder open as parentFd. A link or a file is
// unlinked; only a real folder is opened (refusing a link swapped in
// meanwhile) and emptied before it goes.
bool removeEntryWithoutFollowing(int parentFd, const QByteArray& name)
{
    struct stat info;
    if (::fstatat(parentFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    if (!S_ISDIR(info.st_mode))
        return ::unlinkat(parentFd, name.constData(), 0) == 0;
    const int fd =
        ::openat(parentFd, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        ::close(fd);
        return false;
    }
    QList<QByteArray> children;
    while (const dirent* child = ::readdir(folder)) {
        const QByteArray childName(child->d_name);
        if (childName != "." && childName != "..")
            children << childName;
    }
    bool whole = true;
    for (const QByteArray& child : children)
        whole = removeEntryWithoutFollowing(::dirfd(folder), child) && whole;
    ::closedir(folder);
    return ::unlinkat(parentFd, name.constData(), AT_REMOVEDIR) == 0 && whole;
}

bool removeTreeWithoutFollowing(const QString& path)
{
    const QFileInfo where(path);
    const int parentFd = ::open(QFile::encodeName(where.path()).constData(),
                                O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parentFd < 0)
        return false;
    const bool removed = removeEntryWithoutFollowing(parentFd, QFile::encodeName(where.fileName()));
    ::close(parentFd);
    return removed;
}

// A name beside the folder that nothing holds yet, for the old folder.
QString freeAsideName(const QFileInfo& target)
{
    for (;;) {
        const QString aside = QDir(target.path())
                                  .filePath(QStringLiteral(".%1.replaced.%2")
                                                .arg(target.fileName())
                                                .arg(QRandomGenerator::global()->bounded(1000000)));
        if (pathKindWithoutFollowing(aside) == PathKind::Missing)
            return aside;
    }
}

// Puts the complete new folder in place of the old one: the old one is moved
// aside first and removed only after the new one took its name. Whatever
// stood at the folder's path (a folder, or a link to one) is what moves and
// goes; a link's target is never entered.
Outcome swapIn(const QString& staged, const QString& folder)
{
    const QFileInfo target(folder);
    const QString aside = freeAsideName(target);
    const bool hadFolder = pathKindWithoutFollowing(folder) != PathKind::Missing;
    if (hadFolder && !QDir().rename(folder, aside))
        return Outcome::WriteFailed;
    if (!QDir().rename(staged, folder)) {
        if (hadFolder)
            QDir().rename(aside, folder);
        return Outcome::WriteFailed;
    }
    if (hadFolder && !removeTreeWithoutFollowing(aside))
        qWarning() << "the replaced folder could not be removed whole" << aside;
    return Outcome::Replaced;
}

} // namespace

bool isSafeEntryName(const QString& name)
{
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || name.contains(QChar(0)))
        return false;
    const QStringList segments = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (segments.isEmpty())
        return false;
    for (const QString& segment : segments) {
        if (segment == QLatin1String(".."))
            return false;
    }
    return true;
}

Outcome replaceFromArchive(const QString& archivePath, const QString& folder)
{
    QuaZip zip(archivePath);
    if (!zip.open(QuaZip::mdUnzip))
        return Outcome::NotAnArchive;
    QVector<Entry> entries;
    const Outcome checked = readEntries(zip, entries);
    if (checked != Outcome::Replaced)
        return checked;

    const QFileInfo target(folder);
    // The folder's own link is replaced below; a link above it would take
    // the new folder elsewhere.
    if (!LinkFreePath::reachedWithoutLinks(target.path()))
        return Outcome::LinkedPlace;
    if (!QDir().mkpath(target.path()))
        return Outcome::WriteFailed;
    // Beside the target, so that the swap is a rename on one file system.
    QTemporaryDir staged(
        QDir(target.path())
            .filePath(QStringLiteral(".%1.extracting.XXXXXX").arg(target.fileName())));
    if (!staged.isValid())
        return Outcome::WriteFailed;
    // A temporary folder is private; the new folder gets the old one's rights.
    const QFileDevice::Permissions rights =
        pathKindWithoutFollowing(folder) == PathKind::Folder ? QFile::permissions(folder)
                        : QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                              QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                              QFileDevice::ReadOther | QFileDevice::ExeOther;
    QFile::setPermissions(staged.path(), rights);
    const Outcome unpacked = unpack(zip, entries, staged.path());
    zip.close();
    if (unpacked != Outcome::Replaced)
        return unpacked;
    const Outcome swapped = swapIn(staged.path(), folder);
    if (swapped == Outcome::Replaced)
        staged.setAutoRemove(false);
    return swapped;
}

} // namespace FolderReplace
