/*
 * Turns an image file into the byte layout of the small screen and back. loadOneBit gives the
 * format that pack demands but does not scale, so pack refuses an image of another size; unpack
 * reverses pack pixel by pixel.
 */
#include "Kx810ScreenPicture.h"

#include "ProgramLog.h"

#include <QDebug>
#include <cstring>

QImage Kx810ScreenPicture::loadOneBit(const QString& path)
{
    QImage image(path);
    if (image.isNull())
        return QImage();
    return image.convertToFormat(QImage::Format_MonoLSB);
}

bool Kx810ScreenPicture::pack(const QImage& image, BYTE* out, int len)
{
    qCDebug(programLog) << "ImageToByteArr" << image.sizeInBytes() << len;
    // A row takes 128 / 8 = 16 bytes, so 32 rows make 512 without padding.
    const bool fits = image.format() == QImage::Format_MonoLSB && image.width() == kWidth &&
                      image.height() == kHeight && image.sizeInBytes() == kBytes;
    if (!out || len != kBytes || !fits) {
        qCDebug(programLog) << "ImageToByteArr 参数长度不正确,必须为4*128个字节";
        return false;
    }
    // Starts at zero because the loop only sets bits.
    BYTE packed[kBytes] = {};
    for (int y = 0; y < kHeight; ++y) {
        const int page = y / kRowsPerPage;
        // The top row of a page is the highest bit: y = 10 lies in page 1, bit 7 - 2 = 5.
        const int bit = kRowsPerPage - 1 - y % kRowsPerPage;
        for (int x = 0; x < kWidth; ++x) {
            if (image.pixelIndex(x, y) == 0)
                packed[page * kWidth + x] |= BYTE(1u << bit);
        }
    }
    std::memcpy(out, packed, kBytes);
    return true;
}

QImage Kx810ScreenPicture::unpack(const BYTE* bytes, int len)
{
    if (!bytes || len != kBytes)
        return QImage();
    QImage image(kWidth, kHeight, QImage::Format_MonoLSB);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < kHeight; ++y) {
        const int page = y / kRowsPerPage;
        const int bit = kRowsPerPage - 1 - y % kRowsPerPage;
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, (bytes[page * kWidth + x] >> bit) & 1 ? 0 : 1);
    }
    return image;
}
