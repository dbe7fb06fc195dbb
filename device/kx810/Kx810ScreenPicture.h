#pragma once
// The picture of the KX810's small screen (type 3): 128 x 32 pixels, one bit
// each, sent as 512 bytes in 4 pages of 8 rows. Byte page x 128 + x holds
// column x of the page, bit 7 - r being row page x 8 + r. A bit is set where
// the picture, as a one-bit image with the least significant bit first, has
// a pixel of index 0 (white: lit).
#include "WinTypes.h"

#include <QImage>
#include <QString>

class Kx810ScreenPicture
{
public:
    static constexpr int kWidth = 128;
    static constexpr int kHeight = 32;
    static constexpr int kBytes = kWidth * kHeight / 8;
    static constexpr int kRowsPerPage = 8;

    // The file as a one-bit image (least significant bit first); a null
    // image when it does not load.
    static QImage loadOneBit(const QString& path);
    // Packs the image into the 512 bytes; false (out untouched) unless the
    // image is a 128 x 32 one-bit image of 512 bytes and len is 512.
    static bool pack(const QImage& image, BYTE* out, int len);
    // The 512 bytes as the one-bit image pack takes (index 0 white, lit);
    // a null image unless len is 512.
    static QImage unpack(const BYTE* bytes, int len);
};
