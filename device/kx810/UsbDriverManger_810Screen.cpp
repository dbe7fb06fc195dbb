// Changes of the small screen: its behaviour and brightness in the profile,
// and a picture sent to the mouse block by block.
#include "UsbDriverManger_810.h"

#include "DeviceClock.h"
#include "Kx810ScreenPicture.h"
#include "LogHandler.h"
#include "Paths.h"

#include <QFile>
#include <cstring>

using R = MouseData_Vortane;

namespace {
constexpr int kPictureBlock = Kx810ScreenPicture::kBytes * 2;
constexpr int kAfterPictureMs = 100;
} // namespace

BOOL UsbDriverManger_810::SetOLEDScreenBehaviour(int behaviour)
{
    return runChange([&]() -> bool {
        BYTE code = 1;
        if (behaviour == 2)
            code = 4;
        else if (behaviour == 3)
            code = 0;
        else if (behaviour == 8)
            code = kUploadedPictureCode;
        m_record.bytes[R::ScreenBehaviour] = code;
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

int UsbDriverManger_810::GetOLEDScreenBehaviour()
{
    switch (m_record.bytes[R::ScreenBehaviour]) {
    case 0:
        return 3;
    case 1:
        return 1;
    case 4:
        return 2;
    case kUploadedPictureCode:
        return 8;
    default:
        return m_record.bytes[R::ScreenBehaviour];
    }
}

BOOL UsbDriverManger_810::SetOLEDScreenLightIntensity(int value)
{
    return runChange([&]() -> bool {
        m_record.bytes[R::ScreenBrightness] = BYTE(value);
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

int UsbDriverManger_810::GetOLEDScreenLightIntensity()
{
    return m_record.bytes[R::ScreenBrightness];
}

BOOL UsbDriverManger_810::GetImageFromMouse(int, QImage* image, int)
{
    // The screen holds one picture (twice): the first copy is the picture.
    QByteArray picture;
    if (!image || !readMousePicture(&picture))
        return false;
    *image = Kx810ScreenPicture::unpack(reinterpret_cast<const BYTE*>(picture.constData()),
                                        Kx810ScreenPicture::kBytes);
    return !image->isNull();
}

bool UsbDriverManger_810::ImageToByteArr(const QImage& image, BYTE* out, int len)
{
    return Kx810ScreenPicture::pack(image, out, len);
}

QByteArray UsbDriverManger_810::pictureBlockOf(const QString& path)
{
    // The screen takes the packed picture twice; a file that gives no
    // 128 x 32 one-bit picture leaves it dark.
    QByteArray picture(Kx810ScreenPicture::kBytes, '\0');
    if (!ImageToByteArr(Kx810ScreenPicture::loadOneBit(path),
                        reinterpret_cast<BYTE*>(picture.data()), Kx810ScreenPicture::kBytes))
        logInfo(QStringLiteral("screen picture: none in %1, the screen is dark").arg(path));
    return picture + picture;
}

QString UsbDriverManger_810::shownPicturePath(int mouseType, int n)
{
    const QString path = currentPicturePath(mouseType, QString::number(n));
    return QFile::exists(path) ? path : currentDefaultPicturePath(mouseType);
}

BOOL UsbDriverManger_810::slot_WriteImageToMouse(int mouseType, QString configNumber, int, int)
{
    const int n = this->configNumber();
    const QString path = currentPicturePath(mouseType, QString::number(n));
    const bool toDefault = configNumber == QLatin1String("0");
    bool began = false;
    QByteArray block; // the picture sent, read from its file once
    const bool ok = runChange([&]() -> bool {
        began = true;
        if (toDefault && QFile::exists(path))
            QFile::remove(path);
        if (QFile::exists(path)) {
            // The screen turns to the uploaded picture before it comes; the
            // configuration is saved showing it once the mouse holds it.
            m_record.bytes[R::ScreenBehaviour] = kUploadedPictureCode;
            if (!writeProfile())
                return false;
        }
        logInfo(QStringLiteral("writeImageToMouse"));
        block = pictureBlockOf(shownPicturePath(mouseType, n));
        return sendPicture(block) && saveChangeIntoCurrentConfiguration();
    });
    if (!ok && mirrorState() == MirrorState::Unwritten && (began || !toDefault)) {
        // The picture file already holds the new picture, and the mouse may
        // hold part of the change (or the mirror waits to be written in
        // again): the picture goes in with the next write of the mirror,
        // which then saves the configuration with it.
        if (QFile::exists(path))
            m_record.bytes[R::ScreenBehaviour] = kUploadedPictureCode;
        setPictureToWrite(n);
        setSaveAfterRewrite(true);
    }
    return ok;
}

bool UsbDriverManger_810::sendPicture(const QByteArray& block)
{
    BYTE sent[kPictureBlock];
    std::memcpy(sent, block.constData(), kPictureBlock);
    if (!m_opened || !m_driver || !m_driver->SetPicture(sent)) {
        logInfo(QStringLiteral("slot_WriteImageToMouse SetPicture failed"));
        return false;
    }
    deviceSleep(kAfterPictureMs);
    if (!writeProfile())
        return false;
    logInfo(QStringLiteral("slot_WriteImageToMouse succed"));
    return mouseHoldsPicture(block);
}

bool UsbDriverManger_810::mouseHoldsPicture(const QByteArray& block)
{
    QByteArray readBack;
    return readMousePicture(&readBack) && readBack == block;
}

bool UsbDriverManger_810::readMousePicture(QByteArray* picture)
{
    QByteArray read(kPictureBlock, '\0');
    if (!m_opened || !m_driver || !m_driver->GetPicture(reinterpret_cast<BYTE*>(read.data())))
        return false;
    *picture = read;
    return true;
}

bool UsbDriverManger_810::writePendingPicture()
{
    if (pictureToWrite() <= 0)
        return true;
    if (!sendPicture(pictureBlockOf(shownPicturePath(mouseType(), pictureToWrite()))))
        return false;
    setPictureToWrite(0);
    return true;
}
