// The small screen's settings in a profile copy, its pictures, and a picture
// turned into the mouse's bytes and back.
#include "USBDriver860.h"

#include "Kx860MemoryMap.h"
#include "ProgramLog.h"

#include <QDebug>
#include <cstring>

using namespace Kx860Memory;

// Reads and changes the screen settings in a profile copy, moves whole pictures to and from the
// mouse, and converts between a picture's bytes and a QImage. The settings methods check the copy
// number with isCopy before they use an address, and answer false when the check or the transfer
// fails. A value that shares its word with others goes through modifyWord, or is changed in a
// block read beforehand. The two converters touch no device: ByteArrToImage suits the bytes
// GetPictureByNumber delivers, and ImageToByteArr makes the bytes SetPictureByNumber takes.
BOOL USBDriver860::GetOledLightIntensity(BYTE* value, int dwMode)
{
    BYTE word[4];
    if (!value || !isCopy(dwMode) || !readSettingsWord(inCopy(kFunctionWord, dwMode), word))
        return false;
    *value = word[0];
    return true;
}

BOOL USBDriver860::SetOledLightIntensity(BYTE value, int dwMode)
{
    // The intensity is byte 0 of the function word. Bytes 1 and 2 hold the rapid-fire mode and the
    // left button's macro count, so one byte is handed over, not a whole word.
    return isCopy(dwMode) && modifyWord(inCopy(kFunctionWord, dwMode), 0, &value, 1);
}

BOOL USBDriver860::SetOledDisplayMode(BYTE behaviour, BYTE screenOff, int dwMode)
{
    // The two values lie side by side as bytes 1 and 2 of the screen word; GetOledDisplayMode
    // reads byte 1 back.
    const BYTE bytes[2] = {behaviour, screenOff};
    return isCopy(dwMode) && modifyWord(inCopy(kScreenWord, 1), 1, bytes, 2);
}

BOOL USBDriver860::SetOledPictureSource(DWORD v, int dwMode)
{
    return isCopy(dwMode) && writeDword(inCopy(kPictureSource, 1), v);
}

BOOL USBDriver860::GetOledPictureSource(DWORD* v, int dwMode)
{
    return isCopy(dwMode) && readDword(inCopy(kPictureSource, 1), v);
}

BOOL USBDriver860::SetScreenByte(int index, BYTE v, int dwMode)
{
    // The eight bytes travel as one block: a change of index 3 reads all eight, replaces bytes[3]
    // and writes all eight. A failed read ends the call before unread bytes could reach the mouse.
    BYTE bytes[8];
    if (index < 0 || index > 7 || !isCopy(dwMode) || !ReadEEPROM(inCopy(kScreenBytes, 1), 8, bytes))
        return false;
    bytes[index] = v;
    return WriteEEPROM(inCopy(kScreenBytes, 1), 8, bytes);
}

BOOL USBDriver860::GetScreenByte(int index, BYTE* v, int dwMode)
{
    BYTE bytes[8];
    if (!v || index < 0 || index > 7 || !isCopy(dwMode) ||
        !ReadEEPROM(inCopy(kScreenBytes, dwMode), 8, bytes))
        return false;
    *v = bytes[index];
    return true;
}

BOOL USBDriver860::SetOledScreenWord(DWORD v, int dwMode)
{
    return isCopy(dwMode) && writeDword(inCopy(kScreenWord, dwMode), v);
}

BOOL USBDriver860::GetOledScreenWord(DWORD* v, int dwMode)
{
    return isCopy(dwMode) && readDword(inCopy(kScreenWord, dwMode), v);
}

BOOL USBDriver860::GetOledDisplayMode(BYTE* v, int dwMode)
{
    BYTE word[4];
    if (!v)
        return false;
    // The caller gets a defined 0 on failure, so the result has to be tested to tell it from a
    // stored 0.
    if (!isCopy(dwMode) || !readSettingsWord(inCopy(kScreenWord, dwMode), word)) {
        *v = 0;
        return false;
    }
    *v = word[1];
    return true;
}

BOOL USBDriver860::SetScreenWord1(DWORD v, int dwMode)
{
    return isCopy(dwMode) && writeDword(inCopy(kScreenWord1, dwMode), v);
}
BOOL USBDriver860::GetScreenWord1(DWORD* v, int dwMode)
{
    return isCopy(dwMode) && readDword(inCopy(kScreenWord1, dwMode), v);
}
BOOL USBDriver860::SetScreenWord2(DWORD v, int dwMode)
{
    return isCopy(dwMode) && writeDword(inCopy(kScreenWord2, dwMode), v);
}
BOOL USBDriver860::GetScreenWord2(DWORD* v, int dwMode)
{
    return isCopy(dwMode) && readDword(inCopy(kScreenWord2, dwMode), v);
}

BOOL USBDriver860::SetPictureByNumber(int n, BYTE* data384)
{
    return WriteEEPROM(picture(n), kPictureSize, data384);
}

// data384 must have room for kPictureSize bytes.
BOOL USBDriver860::GetPictureByNumber(int n, BYTE* data384)
{
    qCDebug(programLog) << "read picture addr " << QString::number(picture(n), 16);
    return ReadEEPROM(picture(n), kPictureSize, data384);
}

bool USBDriver860::ByteArrToImage(QImage* image, const BYTE* data, int len)
{
    if (!image || !data || len != int(kPictureSize)) {
        qCDebug(programLog) << "ByteArrToImage: the data must be 6 x 64 bytes";
        return false;
    }
    QImage picture(64, 48, QImage::Format_MonoLSB);
    // A lit pixel is therefore index 0, not 1, and ImageToByteArr tests for the same index.
    picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)}); // index 0 lit (white)
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The bytes form six bands of 64. Each byte is a column of eight pixels with its
            // lowest bit on top: pixel (5, 10) is bit 2 of byte 1 * 64 + 5 = 69.
            const bool lit = data[(y / 8) * 64 + x] & (1 << (y % 8));
            picture.setPixel(x, y, lit ? 0 : 1);
        }
    }
    *image = picture;
    return true;
}

bool USBDriver860::ImageToByteArr(const QImage* image, BYTE* data, int len)
{
    // A row of 64 one-bit pixels takes 8 bytes, which QImage's 4-byte row alignment does not pad,
    // so 48 rows make exactly 384 bytes.
    if (!image || !data || image->sizeInBytes() != qsizetype(kPictureSize) ||
        len != int(kPictureSize) || image->depth() != 1 || image->width() != 64 ||
        image->height() != 48) {
        qCDebug(programLog)
            << "ImageToByteArr: the picture must be 64 x 48 pixels of 1 bit, 6 x 64 bytes";
        return false;
    }
    qCDebug(programLog) << "ImageToByteArr image.byteCount()  imageDataLen" << image->size()
                        << image->sizeInBytes() << len;
    // The loop below sets bits but clears none, so unlit pixels depend on this zeroing.
    std::memset(data, 0, kPictureSize);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // The image's colour table is not consulted: index 0 counts as lit, whatever colour it
            // has there.
            if (image->pixelIndex(x, y) == 0)
                data[(y / 8) * 64 + x] |= BYTE(1 << (y % 8));
        }
    }
    return true;
}
