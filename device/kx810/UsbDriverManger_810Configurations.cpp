// Stored configurations: the current one saved after a change, saved, loaded
// and matched against the mouse (record, played macros and the picture the
// screen shows); the former files.
#include "UsbDriverManger_810.h"

#include "Kx810ButtonCode.h"
#include "MouseModels.h"
#include "Paths.h"
#include "ProgramLog.h"

#include <QDebug>
#include <QFile>

using R = MouseData_Vortane;
using T = Kx810ButtonTable;

namespace {
// The compared part of a configuration: byte 0 and bytes 11..233.
constexpr int kFirstComparedByte = 11;
} // namespace

BOOL UsbDriverManger_810::WriteProfileIntoMouseAndSaveConfigFile()
{
    if (!writeProfile()) {
        qCDebug(programLog) << "WriteProfileIntoMouseAndSaveConfigFile failed";
        return false;
    }
    if (!saveChangeIntoCurrentConfiguration())
        return false;
    qCDebug(programLog) << "WriteProfileIntoMouseAndSaveConfigFile ok";
    return true;
}

BOOL UsbDriverManger_810::CompareMouseAndLocalFileData(int* configNumber)
{
    QByteArray mousePicture; // read once, when a configuration needs it
    for (int i = 1; i <= kUserConfigurations; ++i) {
        Kx810Configuration stored;
        readConfigFile(i, &stored);
        bool same = stored.record.bytes[0] == m_record.bytes[0];
        for (int b = 0; b < int(sizeof m_record.bytes); ++b) {
            qCDebug(programLog) << "test compare value" << b << stored.record.bytes[b]
                                << m_record.bytes[b];
            if (b >= kFirstComparedByte && stored.record.bytes[b] != m_record.bytes[b]) {
                qCDebug(programLog) << "compareValue" << b;
                same = false;
            }
        }
        if (!same || !playsTheSameMacros(stored) || !holdsPictureOf(i, stored, &mousePicture))
            continue;
        // The stored macros are the configuration's: the mouse's may be
        // what a load that failed part-way left, and its read-back ones
        // lack the end event the stored ones carry.
        for (int m = 0; m < kMacroCount; ++m)
            m_onMouse.macros[m] = m_macros[m] = stored.macros[m];
        setConfigNumber(i);
        if (configNumber)
            *configNumber = i;
        qCDebug(programLog) << "find  the config" << i;
        if (m_record.bytes[R::CurrentCpiStage] != returnDefaultDPIGear()) {
            // The mirror takes the default stage only once the mouse is on it.
            const BYTE stage = m_record.bytes[R::CurrentCpiStage];
            m_record.bytes[R::CurrentCpiStage] = BYTE(returnDefaultDPIGear());
            if (!WriteProfileIntoMouseAndSaveConfigFile())
                m_record.bytes[R::CurrentCpiStage] = stage;
        }
        return true;
    }
    qCDebug(programLog) << "didnt find  the config";
    return false;
}

bool UsbDriverManger_810::playsTheSameMacros(const Kx810Configuration& stored) const
{
    // The macros the buttons play, as read (m_macros) and as stored: a load
    // that went in part-way leaves the mouse with one configuration's record
    // and another's macros. A stored macro ends with a (0, 0) event the read
    // stops before.
    QList<int> played;
    for (int w = 0; w < Kx810Configuration::kMacroCount; ++w) {
        const DWORD word = m_record.buttonCode(w);
        if (T::codeByte(word, 0) == 0x09)
            played << T::mirrorIndex(T::codeByte(word, 3));
    }
    if (wordAt(R::ButtonCodes) == Kx810ButtonCode::kMacroListCode) {
        for (int k = 0; k < m_record.bytes[R::ExtraParameter] && k < 4; ++k)
            played << T::mirrorIndex(Kx810ButtonTable::listMacroAddress(k));
    }
    for (int i : played) {
        QVector<MacroEvent_Vortane> events = stored.macros[i].events;
        while (!events.isEmpty() && events.last() == MacroEvent_Vortane{0x00, 0x00})
            events.removeLast();
        const MacroData_Vortane& read = m_macros[i];
        if (read.events != events ||
            (!events.isEmpty() && read.repeatCount() != stored.macros[i].repeatCount())) {
            qCDebug(programLog) << "compareMacro" << i;
            return false;
        }
    }
    return true;
}

QByteArray UsbDriverManger_810::pictureShownBy(int n, const MouseData_Vortane& record)
{
    if (!hasOledScreen(mouseType()) || record.bytes[R::ScreenBehaviour] != kUploadedPictureCode)
        return QByteArray();
    return pictureBlockOf(shownPicturePath(mouseType(), n));
}

bool UsbDriverManger_810::holdsPictureOf(int n, const Kx810Configuration& stored,
                                         QByteArray* mousePicture)
{
    // A configuration whose screen shows its uploaded picture is the
    // mouse's only with that picture: a picture cut part-way leaves the
    // screen turned to it and the mouse holding the picture before. One
    // without an uploaded picture (or whose picture file is gone) leaves the
    // picture out of the match.
    if (!QFile::exists(currentPicturePath(mouseType(), QString::number(n))))
        return true;
    const QByteArray picture = pictureShownBy(n, stored.record);
    if (picture.isEmpty())
        return true;
    if (mousePicture->isEmpty() && !readMousePicture(mousePicture))
        return false; // unknown is no match
    return *mousePicture == picture;
}

Kx810ConfigFiles UsbDriverManger_810::configFiles()
{
    return Kx810ConfigFiles(modelKey(), mouseType(), returnDefaultDPIGear());
}

void UsbDriverManger_810::readConfigFile(int n, Kx810Configuration* configuration)
{
    configFiles().read(n, configuration);
}

bool UsbDriverManger_810::saveConfigJsonFile(int n, Kx810Configuration* configuration)
{
    const bool stored = configFiles().save(n, configuration);
    if (!stored)
        qWarning() << "configuration" << n << "could not be stored";
    checkAllMouseButtonIsOriginalMouseButton();
    return stored;
}

bool UsbDriverManger_810::storeConfiguration(int n)
{
    // Also the user's own save (or the factory reset): what the mirror holds
    // becomes configuration n, once it holds what the mouse holds.
    if (!BringMirrorInStep()) {
        qCDebug(programLog)
            << "SaveConfigFileByConfigureNumber: not saved, the mouse could not be read";
        return false;
    }
    Kx810Configuration configuration = mirror();
    const bool stored = saveConfigJsonFile(n, &configuration);
    m_record.bytes[R::CurrentCpiStage] = configuration.record.bytes[R::CurrentCpiStage];
    return stored;
}

BOOL UsbDriverManger_810::LoadConfigFileByNumber(int n)
{
    qCDebug(programLog) << "UsbDriverManger_810 LoadConfigFileByNumber number" << n;
    Kx810Configuration configuration;
    readConfigFile(n, &configuration);
    if (n == 0)
        takeOwnCpiCodes(configuration.record);
    const Kx810Configuration before = mirror();
    const int pictureBefore = pictureToWrite();
    const bool saveBefore = saveAfterRewrite();
    setMirror(configuration);
    const bool written = writeConfigurationLoad(n, true);
    if (written) {
        checkAllMouseButtonIsOriginalMouseButton();
    } else if (n == 0) {
        // A factory reset that did not go in is undone: the mouse gets back
        // the configuration it held, with the next write of the mirror.
        setMirror(before);
        setPictureToWrite(pictureBefore);
        setSaveAfterRewrite(saveBefore);
    }
    return written;
}

BOOL UsbDriverManger_810::LoadOnlyMouseConfigFileByNumber(int n)
{
    Kx810Configuration configuration;
    readConfigFile(n, &configuration);
    setMirror(configuration);
    // The buttons go to the pages once the mouse holds them.
    const bool written = writeConfigurationLoad(n, false);
    if (written)
        checkAllMouseButtonIsOriginalMouseButton();
    return written;
}

bool UsbDriverManger_810::writeConfigurationLoad(int n, bool withMacros)
{
    // A picture another change left to send is not this configuration's.
    setPictureToWrite(0);
    setSaveAfterRewrite(false);
    if (writeLoad(withMacros))
        return true;
    // The caller sends the picture the configuration shows after a load
    // that went in; a load that did not sends it with the next write of
    // the mirror, so that the mouse is on the configuration whole.
    if (mirrorState() == MirrorState::Unwritten)
        setPictureToWrite(pictureShownBy(n, m_record).isEmpty() ? 0 : n);
    return false;
}

void UsbDriverManger_810::takeOwnCpiCodes(MouseData_Vortane&) {}

USBDriverManger::FormerFiles UsbDriverManger_810::formerFiles()
{
    return formerFilesOf(configFiles());
}

void UsbDriverManger_810::saveConfigFile(int n, const Kx810Configuration& configuration)
{
    configFiles().saveFormerFile(n, configuration);
}
