// Changes of the small screen: its behaviour, brightness and picture, and
// the screen settings read from the mirror.
#include "UsbDriverManger860.h"

#include "Kx860ValueCodes.h"
#include "USBDriver860.h"

#include <QFile>

namespace {
constexpr int kBuiltInPicture = 7;
constexpr int kShowCpi = 1;
constexpr int kScreenOff = 3;
} // namespace

BOOL UsbDriverManger860::SetOLEDScreenBehaviour(int behaviour)
{
    return runChange([&]() -> bool {
        const BYTE off = behaviour == kScreenOff ? 1 : 0;
        if (!m_driver || !m_driver->SetOledDisplayMode(BYTE(behaviour), off, 1))
            return false;
        m_mirror.record.settings.screenWord[1] = BYTE(behaviour);
        m_mirror.record.settings.screenWord[2] = off;
        return saveChangeIntoCurrentConfiguration();
    });
}

BOOL UsbDriverManger860::SetOLEDScreenLightIntensity(int value)
{
    return runChange([&]() -> bool {
        if (!m_driver || !m_driver->SetOledLightIntensity(BYTE(value), 1))
            return false;
        m_mirror.record.settings.functionWord[0] = BYTE(value);
        return saveChangeIntoCurrentConfiguration();
    });
}

int UsbDriverManger860::GetOLEDScreenBehaviour()
{
    return m_mirror.record.settings.screenWord[1];
}

int UsbDriverManger860::GetOLEDScreenLightIntensity()
{
    return m_mirror.record.settings.functionWord[0];
}

BOOL UsbDriverManger860::resetToBuiltInPicture(int mouseType, int dwMode)
{
    if (!m_driver->SetOledPictureSource(kBuiltInPicture, dwMode) ||
        !SetOLEDScreenBehaviour(kShowCpi))
        return false;
    m_mirror.record.settings.pictureSource = kBuiltInPicture;
    if (!saveChangeIntoCurrentConfiguration())
        return false;
    QFile::remove(currentPicturePath(mouseType, QString::number(m_currentConfiguration)));
    return true;
}

BOOL UsbDriverManger860::writeUploadedPicture(int mouseType, const QString& configNumber,
                                              int pictureNumber, int dwMode)
{
    QImage image(64, 48, QImage::Format_Mono);
    if (!image.load(currentPicturePath(mouseType, configNumber)))
        return false;
    image = image.convertToFormat(QImage::Format_MonoLSB);
    BYTE bytes[Kx860Memory::kPictureSize];
    if (!USBDriver860::ImageToByteArr(&image, bytes, int(Kx860Memory::kPictureSize)))
        return false;
    // A picture the mouse did not take is reported as such (warning 32).
    if (!m_driver->SetPictureByNumber(pictureNumber, bytes) ||
        !m_driver->SetOledPictureSource(Kx860ValueCodes::kScreenUploadedPicture, dwMode) ||
        !SetOLEDScreenBehaviour(Kx860ValueCodes::kScreenUploadedPicture))
        return false;
    m_mirror.record.settings.pictureSource = Kx860ValueCodes::kScreenUploadedPicture;
    return saveChangeIntoCurrentConfiguration();
}

BOOL UsbDriverManger860::slot_WriteImageToMouse(int mouseType, QString configNumber,
                                                int pictureNumber, int dwMode)
{
    return runChange([&]() -> bool {
        if (!m_driver)
            return false;
        if (configNumber == QLatin1String("0"))
            return resetToBuiltInPicture(mouseType, dwMode);
        return writeUploadedPicture(mouseType, configNumber, pictureNumber, dwMode);
    });
}

BOOL UsbDriverManger860::GetImageFromMouse(int n, QImage* image, int)
{
    BYTE bytes[Kx860Memory::kPictureSize];
    return m_driver && m_driver->GetPictureByNumber(n, bytes) &&
           USBDriver860::ByteArrToImage(image, bytes, int(Kx860Memory::kPictureSize));
}

BOOL UsbDriverManger860::SetScreenParameters(int, int, int, int, int, int p5, int, int, int, int,
                                             int, int, int, int dwMode)
{
    if (m_driver)
        m_driver->SetScreenByte(0, BYTE(p5), dwMode);
    return false;
}

BOOL UsbDriverManger860::GetScreenParameters(int params[13], int dwMode)
{
    if (!params || !m_driver)
        return false;
    DWORD word = 0;
    BYTE byte = 0;
    if (!m_driver->GetOledPictureSource(&word, dwMode))
        return false;
    params[0] = int(word);
    if (!m_driver->GetOledScreenWord(&word, dwMode))
        return false;
    params[1] = int(word);
    if (!m_driver->GetScreenWord2(&word, dwMode))
        return false;
    params[4] = int(word);
    if (!m_driver->GetOledDisplayMode(&byte, dwMode))
        return false;
    params[2] = byte;
    if (!m_driver->GetScreenWord1(&word, dwMode))
        return false;
    params[3] = int(word);
    for (int i = 0; i < 8; ++i) {
        if (!m_driver->GetScreenByte(i, &byte, dwMode))
            return false;
        params[5 + i] = byte;
    }
    return true;
}
