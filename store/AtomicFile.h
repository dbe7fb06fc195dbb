#pragma once
// Atomic rewrites of store files, and the temporary files they leave when the
// process dies in the middle of one.
//
// A rewrite writes the new bytes to a temporary file beside the target, named
//     .<file name>.<six letters or digits>.saving
// (for "Config1.json": ".Config1.json.q3Ztx0.saving"), and renames it over the
// target once it is whole on disk. The leading dot keeps it out of ordinary
// listings; the name is never one the store reads, and isStoreTemporaryFile
// recognises it wherever files of a folder are listed.
#include <QByteArray>
#include <QString>
#include <QStringList>

// Replaces the file's content in one step. On any failure (a full disk, a
// short write) the old file stays as it was and no temporary file is left.
// An existing file that this user may not open for writing (made read-only,
// say) is not replaced: the write fails before anything is written, as an
// open for writing would.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);

// Whether a file name (without folder) is one of the temporary files above.
bool isStoreTemporaryFile(const QString& fileName);

// Removes the temporary files left in the folder and its sub-folders, except
// those that a rewrite of this process is writing at this moment (only one
// instance of the program runs, so every other one is stale). Returns how many
// were removed.
int removeStaleTemporaries(const QString& folder);

// The files of a folder and its sub-folders that belong in an upload of it,
// as paths relative to the folder ("Config1.json", "Group/Macro.json"),
// sorted: every file but the store's temporary files, stale ones of which are
// removed first. Empty for a missing folder.
QStringList filesForUpload(const QString& folder);

// Called by every reader and writer of a store file: the first time in a run
// that the file's folder is touched, the stale temporary files directly in it
// are removed.
void touchStoreFolder(const QString& filePath);
