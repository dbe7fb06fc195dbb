#pragma once
// Replacing a local configuration folder with the contents of a downloaded
// archive, which is outside input.
//
// The archive is checked whole before anything is written: every entry must
// land inside the target (no absolute names, no ".." segment), no entry may
// be a symbolic link, a folder entry declares no bytes, and the entry count
// and unpacked size are bounded (each entry's declared size on its own, then
// their sum, unsigned and without overflow). The bytes really unpacked are
// counted too, whatever the headers declared: past the limit the unpacking
// stops and the new folder goes. It is unpacked into a new folder beside the
// target, and only once that folder is complete is it swapped in for the old
// one, which is removed last. Any failure leaves the old folder exactly as it
// was and nothing half-written behind.
//
// No link is followed on the way: the folders above the target lie in the
// application directory and none is a link (see LinkFreePath.h); when the
// target itself is a symbolic link (to a folder anywhere), the link is what
// is moved aside and unlinked; the folder it points to is never entered.
// Within the old folder, links are unlinked and only real folders are
// descended into.
#include <QString>

namespace FolderReplace {

enum class Outcome
{
    Replaced,     // the folder now holds the archive's tree
    NotAnArchive, // the file is no zip archive (an error page, nothing at all)
    Empty,        // the archive holds no entry
    UnsafeEntry,  // an entry would leave the folder, is a link, or a folder with bytes
    TooLarge,     // too many entries, or more bytes than the limit
    WriteFailed,  // the disk refused a write or the swap
    LinkedPlace,  // a folder above the target is a link, or lies outside the application directory
};

// The bounds on a downloaded archive (configuration and macro files are small).
constexpr int kMaxEntries = 10000;
constexpr quint64 kMaxUnpackedBytes = 64ULL * 1024 * 1024;

// Whether an entry name stays inside the folder it is unpacked into.
bool isSafeEntryName(const QString& name);

// Replaces folder by the tree of the archive (entries relative to the folder).
Outcome replaceFromArchive(const QString& archivePath, const QString& folder);

} // namespace FolderReplace
