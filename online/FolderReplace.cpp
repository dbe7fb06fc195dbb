#include "FolderReplace.h"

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
    qint64 size = 0;
};

bool isLink(const QuaZipFileInfo64& info)
{
    return ((info.externalAttr >> 16) & kTypeMask) == kSymbolicLink;
}

// Reads the table of entries and checks it whole; nothing is written yet.
Outcome readEntries(QuaZip& zip, QVector<Entry>& entries)
{
    qint64 total = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return Outcome::NotAnArchive;
        if (!isSafeEntryName(info.name) || isLink(info)) {
            qWarning() << "refused archive entry" << info.name;
            return Outcome::UnsafeEntry;
        }
        if (entries.size() >= kMaxEntries)
            return Outcome::TooLarge;
        total += qint64(info.uncompressedSize);
        if (total > kMaxUnpackedBytes)
            return Outcome::TooLarge;
        entries.push_back(
            {info.name, info.name.endsWith(QLatin1Char('/')), qint64(info.uncompressedSize)});
    }
    if (zip.getZipError() != 0)
        return Outcome::NotAnArchive;
    return entries.isEmpty() ? Outcome::Empty : Outcome::Replaced;
}

// Copies the current entry's bytes, never more than it declared.
bool writeEntry(QuaZip& zip, const Entry& entry, const QString& path)
{
    QuaZipFile source(&zip);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QFile target(path);
    if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    qint64 written = 0;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        written += n;
        if (written > entry.size || target.write(buffer, n) != n)
            return false;
    }
    source.close();
    return source.getZipError() == 0 && written == entry.size && target.flush();
}

Outcome unpack(QuaZip& zip, const QVector<Entry>& entries, const QString& into)
{
    const QDir root(into);
    int index = 0;
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile(), ++index) {
        const Entry& entry = entries.at(index);
        const QString path = root.filePath(QDir::cleanPath(entry.name));
        if (entry.isFolder) {
            if (!root.mkpath(QDir::cleanPath(entry.name)))
                return Outcome::WriteFailed;
            continue;
        }
        if (!QDir().mkpath(QFileInfo(path).path()) || !writeEntry(zip, entry, path))
            return Outcome::WriteFailed;
    }
    return Outcome::Replaced;
}

// Puts the complete new folder in place of the old one: the old one is moved
// aside first and removed only after the new one took its name.
Outcome swapIn(const QString& staged, const QString& folder)
{
    const QFileInfo target(folder);
    const QString aside = QDir(target.path())
                              .filePath(QStringLiteral(".%1.replaced.%2")
                                            .arg(target.fileName())
                                            .arg(QRandomGenerator::global()->bounded(1000000)));
    const bool hadFolder = target.exists();
    if (hadFolder && !QDir().rename(folder, aside))
        return Outcome::WriteFailed;
    if (!QDir().rename(staged, folder)) {
        if (hadFolder)
            QDir().rename(aside, folder);
        return Outcome::WriteFailed;
    }
    // Links in the old folder are removed, never followed.
    if (hadFolder && !QDir(aside).removeRecursively())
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
        target.exists() ? QFile::permissions(folder)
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
