#pragma once
#include <QString>
#include <QStringList>

// The zip archive of a configuration folder that the cloud upload sends.
//
// The archive holds every file of the folder and its sub-folders (and an
// entry for every sub-folder, so that empty ones come back too), named by its
// path relative to the folder. Left out: symbolic links (nothing outside the
// folder goes into the archive) and the store's unfinished files (the
// temporary files of an atomic rewrite and the lock files of the settings),
// which would otherwise travel half-written to the cloud.
namespace FolderArchive {

// The relative paths that go into the archive, sub-folders ending in "/",
// in a stable order.
QStringList entriesFor(const QString& folder);

// True for a file name that the store uses only while it rewrites a file.
bool isStoreTemporaryName(const QString& fileName);

// Writes the archive of folder to archivePath, replacing an archive of that
// name only once the new one is whole. False (and archivePath untouched) when
// the folder is missing, it or the archive's folder is reached through a
// link (see LinkFreePath.h), or any file cannot be read or written.
bool compressFolder(const QString& folder, const QString& archivePath);

} // namespace FolderArchive
