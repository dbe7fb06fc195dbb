#pragma once
// The byte layout of a KX860-family configuration in its text file form, the
// files Config<n>.txt that cloud uploads and downloads carry:
//
//   0     128  the mouse-data record
//   128    56  macro lengths 0..13, 32-bit little-endian
//   184   ...  the macro blocks 0..13 in order, each exactly its length long;
//              an empty block takes no bytes
//
// Such files come from outside: every length is checked against the block and
// the bytes actually present before anything is copied.
#include "TalvoConfigImage.h"

#include <QByteArray>
#include <QString>

class Kx860OldConfigFile
{
public:
    static constexpr int kHeadSize = 128 + 4 * TalvoConfigImage::kMacroBlocks;

    // The file's bytes for an image. A block whose length is no whole macro
    // is left out and its length written as 0, so the file stays readable.
    static QByteArray fromImage(const TalvoConfigImage& image);
    // Fills the image (zeroed first) from a file's bytes; false, with a
    // reason, for a file shorter than its head or its lengths, or a length
    // larger than a block.
    static bool toImage(const QByteArray& bytes, TalvoConfigImage& image, QString* reason);

    // A length that holds the header and whole events (signed arithmetic:
    // 0 to 3 never pass).
    static bool isWholeMacro(qint64 length);
};
