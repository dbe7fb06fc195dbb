/*
 * Reads the files' bytes at construction and puts them back in restore, locking one file at a time
 * rather than the whole set.
 */
#include "StoredFilesSnapshot.h"

#include "AtomicFile.h"
#include "StoreFileLock.h"

#include <QFile>
#include <QFileInfo>

StoredFilesSnapshot::StoredFilesSnapshot(const QStringList& paths)
{
    for (const QString& path : paths) {
        File file{path, std::nullopt};
        const StoreFileLock lock(path);
        QFile read(path);
        if (QFileInfo(path).isFile() && read.open(QIODevice::ReadOnly))
            file.bytes = read.readAll();
        m_files << file;
    }
}

bool StoredFilesSnapshot::restore() const
{
    bool restored = true;
    for (const File& file : m_files) {
        const StoreFileLock lock(file.path);
        // An empty file still has bytes, of length 0, and is written back empty. The write stands
        // left of && so that it runs even after an earlier file failed.
        if (file.bytes)
            restored = writeFileAtomically(file.path, *file.bytes) && restored;
        else if (QFileInfo::exists(file.path))
            restored = QFile::remove(file.path) && restored;
    }
    return restored;
}
