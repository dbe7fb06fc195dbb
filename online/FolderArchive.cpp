/*
 * Packs a configuration folder into a zip without touching an existing archive until the new one
 * is finished. compressFolder checks both places for links, takes the path list from entriesFor,
 * has addEntry write each path into a temporary file, and renames that file into place last. The
 * trailing "/" that entriesFor gives a sub-folder is what tells addEntry to write a folder entry
 * instead of copying bytes.
 */
#include "FolderArchive.h"

#include "AtomicFile.h"
#include "LinkFreePath.h"

#include <QDebug>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryFile>
#include <cstdio>
#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

namespace FolderArchive {

// The pattern needs a second dot before the six characters: "key.map.a1B2c3" matches, "key.map"
// does not.
bool isStoreTemporaryName(const QString& fileName)
{
    // An atomic rewrite of "name.ext" goes through "name.ext.XXXXXX" (six
    // random letters or digits) beside it; the settings lock "name.lck".
    static const QRegularExpression rewriteTemporary(
        QStringLiteral("^.+\\.[^.]+\\.[A-Za-z0-9]{6}$"));
    return rewriteTemporary.match(fileName).hasMatch() || fileName.endsWith(QLatin1String(".lck"));
}

QStringList entriesFor(const QString& folder)
{
    const QDir root(folder);
    // The store's own list of what belongs in an upload (it also clears its
    // stale temporaries); links and sub-folder entries are decided here.
    const QStringList uploadableList = filesForUpload(folder);
    const QSet<QString> uploadable(uploadableList.begin(), uploadableList.end());
    QStringList entries;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isSymLink())
            continue;
        // A file below a linked folder is reached only through the link.
        const QString relative = root.relativeFilePath(info.filePath());
        // With the root at /cfg and /cfg/sub linked to /data, /cfg/sub/a resolves to /data/a, not
        // /cfg/sub/a, and is skipped. The root is resolved too, so a link above it does not rule
        // out every entry.
        if (QFileInfo(info.canonicalFilePath()).absoluteFilePath() !=
            QDir(root.canonicalPath()).absoluteFilePath(relative))
            continue;
        if (info.isDir())
            entries << relative + QLatin1Char('/');
        else if (info.isFile() && !isStoreTemporaryName(info.fileName()) &&
                 uploadable.contains(relative))
            entries << relative;
    }
    // QDirIterator promises no order; sorting also puts "sub/" ahead of "sub/a".
    entries.sort();
    return entries;
}

namespace {
bool addEntry(QuaZip* zip, const QString& folder, const QString& entry)
{
    const QString sourcePath = QDir(folder).filePath(entry);
    QuaZipFile target(zip);
    const QuaZipNewInfo info(entry, sourcePath);
    // The error is read after close(), because closing is what completes the entry in the zip.
    if (entry.endsWith(QLatin1Char('/')))
        return target.open(QIODevice::WriteOnly, info) &&
               (target.close(), target.getZipError() == 0);

    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly, info))
        return false;
    char buffer[64 * 1024];
    for (;;) {
        const qint64 n = source.read(buffer, sizeof buffer);
        if (n < 0)
            return false;
        if (n == 0)
            break;
        if (target.write(buffer, n) != n)
            return false;
    }
    target.close();
    return target.getZipError() == 0;
}
} // namespace

bool compressFolder(const QString& folder, const QString& archivePath)
{
    // Only the archive's parent is checked: a link at archivePath itself is replaced by the
    // rename, not followed.
    if (!LinkFreePath::reachedWithoutLinks(folder) ||
        !LinkFreePath::reachedWithoutLinks(QFileInfo(archivePath).path())) {
        qWarning() << "FolderArchive: the folder or its archive is reached through a link;"
                      " nothing is archived";
        return false;
    }
    if (!QFileInfo(folder).isDir())
        return false;
    const QStringList entries = entriesFor(folder);

    // Created after the listing, so it cannot be listed itself, and beside the archive, so the
    // rename stays on one file system. Each early return below lets the destructor delete it.
    QTemporaryFile partial(archivePath + QStringLiteral(".XXXXXX"));
    if (!partial.open())
        return false;
    partial.close();

    QuaZip zip(partial.fileName());
    if (!zip.open(QuaZip::mdCreate))
        return false;
    bool ok = true;
    for (const QString& entry : entries) {
        if (!addEntry(&zip, folder, entry)) {
            ok = false;
            break;
        }
    }
    zip.close();
    if (!ok || zip.getZipError() != 0)
        return false;
    // std::rename replaces an existing archive in one step, whereas QFile::rename refuses when the
    // target exists.
    if (std::rename(QFile::encodeName(partial.fileName()).constData(),
                    QFile::encodeName(archivePath).constData()) != 0)
        return false;
    partial.setAutoRemove(false);
    return true;
}

} // namespace FolderArchive
