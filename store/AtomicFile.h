#pragma once
#include <QByteArray>
#include <QString>

// Replaces the file's content in one step: the new bytes go to a temporary
// file beside it, which takes the file's place only once it is whole on disk.
// On any failure (a full disk, a short write) the old file stays as it was.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);
