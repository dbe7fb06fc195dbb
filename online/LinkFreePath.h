#pragma once
#include <QString>

// The folders the cloud upload reads and the download writes lie in the
// application directory and are reached without a symbolic link: a link on
// the way (the folder itself, or any folder between it and the application
// directory) would take the upload's files from, or put the download's
// files into, a place nobody chose.
namespace LinkFreePath {

// Whether path is the application directory or lies in it, and no name on
// the way below it, path's own included, is a symbolic link. Names that do
// not exist yet pass: they are made as real folders. Where the application
// directory itself lies (links and all) is the user's choice.
bool reachedWithoutLinks(const QString& path);

} // namespace LinkFreePath
