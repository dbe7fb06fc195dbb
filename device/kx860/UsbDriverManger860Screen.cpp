// Changes of the small screen: its behaviour, brightness and picture, and
// the screen settings read from the mirror.
#include "UsbDriverManger860.h"

#include "Kx860ValueCodes.h"
#include "ProgramLog.h"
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
    // The configuration's picture goes with it; while the mouse holds none
    // of them, no configuration's picture is touched.
    if (!matchesNoConfiguration())
        QFile::remove(currentPicturePath(mouseType, QString::number(configNumber())));
    return true;
}

bool UsbDriverManger860::storedPictureBytes(int n, BYTE* bytes) const
{
    QImage image(64, 48, QImage::Format_Mono);
    if (!image.load(currentPicturePath(mouseType(), QString::number(n))))
        return false;
    image = image.convertToFormat(QImage::Format_MonoLSB);
    return USBDriver860::ImageToByteArr(&image, bytes, int(Kx860Memory::kPictureSize));
}

bool UsbDriverManger860::showsUploadedPicture(const MouseData_Talvo& record)
{
    return record.settings.screenWord[1] == Kx860ValueCodes::kScreenUploadedPicture;
}

int UsbDriverManger860::pictureOfLoad(int n) const
{
    BYTE bytes[Kx860Memory::kPictureSize];
    return showsUploadedPicture(m_mirror.record) && storedPictureBytes(n, bytes) ? n : 0;
}

bool UsbDriverManger860::writePendingPicture()
{
    if (pictureToWrite() <= 0)
        return true;
    BYTE bytes[Kx860Memory::kPictureSize];
    if (!storedPictureBytes(pictureToWrite(), bytes)) {
        // The picture file went away: nothing is left to send.
        setPictureToWrite(0);
        return true;
    }
    if (!m_driver || !m_driver->SetPictureByNumber(0, bytes))
        return false;
    setPictureToWrite(0);
    return true;
}

bool UsbDriverManger860::mouseHoldsStoredPicture(int n, const MouseData_Talvo& stored,
                                                 QByteArray* mousePicture)
{
    // A configuration without an uploaded picture (or whose picture file is
    // gone) leaves the picture memory out of the match.
    BYTE bytes[Kx860Memory::kPictureSize];
    if (!showsUploadedPicture(stored) || !storedPictureBytes(n, bytes))
        return true;
    if (mousePicture->isEmpty()) {
        BYTE read[Kx860Memory::kPictureSize];
        if (!m_driver || !m_driver->GetPictureByNumber(0, read))
            return false; // unknown is no match
        *mousePicture = QByteArray(reinterpret_cast<const char*>(read), int(sizeof read));
    }
    return *mousePicture == QByteArray(reinterpret_cast<const char*>(bytes), int(sizeof bytes));
}

BOOL UsbDriverManger860::writeUploadedPicture(const QString& configNumber, int pictureNumber,
                                              int dwMode)
{
    BYTE bytes[Kx860Memory::kPictureSize];
    if (!storedPictureBytes(configNumber.toInt(), bytes))
        return false;
    // A picture the mouse did not take is reported as such (warning 32).
    if (!m_driver->SetPictureByNumber(pictureNumber, bytes) ||
        !m_driver->SetOledPictureSource(Kx860ValueCodes::kScreenUploadedPicture, dwMode) ||
        !m_driver->SetOledDisplayMode(Kx860ValueCodes::kScreenUploadedPicture, 0, 1))
        return false;
    m_mirror.record.settings.pictureSource = Kx860ValueCodes::kScreenUploadedPicture;
    m_mirror.record.settings.screenWord[1] = Kx860ValueCodes::kScreenUploadedPicture;
    m_mirror.record.settings.screenWord[2] = 0;
    return saveChangeIntoCurrentConfiguration();
}

BOOL UsbDriverManger860::slot_WriteImageToMouse(int mouseType, QString configNumber,
                                                int pictureNumber, int dwMode)
{
    const bool ok = runChange([&]() -> bool {
        if (!m_driver)
            return false;
        if (configNumber == QLatin1String("0"))
            return resetToBuiltInPicture(mouseType, dwMode);
        return writeUploadedPicture(configNumber, pictureNumber, dwMode);
    });
    if (!ok && configNumber != QLatin1String("0") && mirrorState() == MirrorState::Unwritten) {
        // The picture file already holds the new picture and the mouse part
        // of it: it goes in whole, shown, with the next write of the mirror,
        // and the configuration is saved with it.
        setPictureToWrite(configNumber.toInt());
        m_mirror.record.settings.pictureSource = Kx860ValueCodes::kScreenUploadedPicture;
        m_mirror.record.settings.screenWord[1] = Kx860ValueCodes::kScreenUploadedPicture;
        m_mirror.record.settings.screenWord[2] = 0;
        setSaveAfterRewrite(true);
    }
    return ok;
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
    // Only the first screen byte is sent; the answer says the parameters
    // did not go in as given.
    if (m_driver && !m_driver->SetScreenByte(0, BYTE(p5), dwMode))
        qCDebug(programLog) << "SetScreenParameters: the screen byte was refused";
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
