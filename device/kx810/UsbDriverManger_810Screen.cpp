// Changes of the small screen: its behaviour and brightness in the profile,
// and a picture sent to the mouse block by block.
#include "UsbDriverManger_810.h"

#include "DeviceClock.h"
#include "Kx810ScreenPicture.h"
#include "LogHandler.h"

#include <QFile>
#include <cstring>

using R = MouseData_Vortane;

namespace {
constexpr int kPictureBlock = 1024;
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
            code = 7;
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
    case 7:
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

bool UsbDriverManger_810::ImageToByteArr(const QImage& image, BYTE* out, int len)
{
    return Kx810ScreenPicture::pack(image, out, len);
}

BOOL UsbDriverManger_810::slot_WriteImageToMouse(int mouseType, QString configNumber, int, int)
{
    return runChange([&]() -> bool {
        QString path = currentPicturePath(mouseType, QString::number(this->configNumber()));
        if (configNumber == QLatin1String("0") && QFile::exists(path))
            QFile::remove(path);
        if (QFile::exists(path)) {
            if (!SetOLEDScreenBehaviour(8))
                return false;
        } else
            path = currentDefaultPicturePath(mouseType);

        BYTE picture[Kx810ScreenPicture::kBytes] = {};
        if (!ImageToByteArr(Kx810ScreenPicture::loadOneBit(path), picture,
                            Kx810ScreenPicture::kBytes))
            std::memset(picture, 0, sizeof picture);
        BYTE block[kPictureBlock];
        std::memcpy(block, picture, sizeof picture);
        std::memcpy(block + sizeof picture, picture, sizeof picture);
        logInfo(QStringLiteral("writeImageToMouse"));
        return sendPicture(block);
    });
}

bool UsbDriverManger_810::sendPicture(const BYTE* block)
{
    BYTE sent[kPictureBlock];
    std::memcpy(sent, block, kPictureBlock);
    if (!m_opened || !m_driver || !m_driver->SetPicture(sent)) {
        logInfo(QStringLiteral("slot_WriteImageToMouse SetPicture failed"));
        return false;
    }
    deviceSleep(kAfterPictureMs);
    if (!WriteProfileIntoMouseAndSaveConfigFile())
        return false;
    logInfo(QStringLiteral("slot_WriteImageToMouse succed"));
    BYTE readBack[kPictureBlock] = {};
    if (!m_driver->GetPicture(readBack))
        return false;
    return std::memcmp(readBack, block, kPictureBlock) == 0;
}
