// Stored configurations: the current one saved after a change, saved, loaded
// and matched against the mouse; the former text files.
#include "UsbDriverManger860.h"

#include "MouseModels.h"
#include "ProgramLog.h"

#include <QDebug>
#include <QThread>
#include <cstring>
#include <memory>

namespace {
constexpr int kFirstConfiguration = Kx860ConfigFiles::kFirstConfiguration;
constexpr int kLastConfiguration = Kx860ConfigFiles::kLastConfiguration;
} // namespace

bool UsbDriverManger860::storeConfiguration(int n)
{
    // Also the user's own save (and the factory reset): the mirror becomes
    // configuration n, once it holds what the mouse holds.
    if (!BringMirrorInStep()) {
        qCDebug(programLog)
            << "SaveConfigFileByConfigureNumber: not saved, the mouse could not be read";
        return false;
    }
    qCDebug(programLog) << metaObject()->className()
                        << " SaveConfigFileByConfigureNumber currentThreadId"
                        << QThread::currentThreadId();
    // Record and macros in one rewrite of the file.
    const bool stored = configFiles().save(n, m_mirror);
    if (!stored)
        qWarning() << "configuration" << n << "could not be stored";
    checkAllMouseButtonIsOriginalMouseButton();
    BYTE profile = 0xFF;
    if (m_driver && m_driver->GetCurrentProfile(&profile) && profile == 0 &&
        !m_driver->SetCurrentProfile(1))
        qWarning() << "the mouse stays on profile 0";
    return stored;
}

// ---------------------------------------------------------------- configurations

Kx860ConfigFiles UsbDriverManger860::configFiles() const
{
    return Kx860ConfigFiles(modelKey(), mouseType());
}

Kx860MacroSlots UsbDriverManger860::macroSlots()
{
    return Kx860MacroSlots(m_driver, m_mirror);
}

void UsbDriverManger860::ReadConfigImage(int n, TalvoConfigImage& image) const
{
    configFiles().read(n, image);
}

BOOL UsbDriverManger860::LoadConfigFileByNumber(int n)
{
    qCDebug(programLog) << metaObject()->className() << " LoadConfigFileByNumber number" << n;
    if (!readBeforeLoad())
        return false;
    // A factory reset that did not go in is undone: the mouse gets back
    // the configuration it held, with the next write of the mirror.
    std::unique_ptr<TalvoConfigImage> before;
    if (n == 0)
        before = std::make_unique<TalvoConfigImage>(m_mirror);
    const int pictureBefore = pictureToWrite();
    ReadConfigImage(n, m_mirror);
    setSaveAfterRewrite(false);
    setPictureToWrite(pictureOfLoad(n));
    const bool ok = writeLoad(true);
    if (!ok && before) {
        m_mirror = *before;
        setPictureToWrite(pictureBefore);
    }
    // The buttons go to the pages once the mouse holds them.
    if (ok)
        checkAllMouseButtonIsOriginalMouseButton();
    qCDebug(programLog) << "LoadConfigNumber OLEDPictureNumber"
                        << m_mirror.record.settings.pictureSource;
    qCDebug(programLog) << "LoadConfigNumber currentPictureIndex"
                        << m_mirror.record.settings.screenWord[1];
    return ok;
}

BOOL UsbDriverManger860::LoadOnlyMouseConfigFileByNumber(int n)
{
    if (!readBeforeLoad())
        return false;
    ReadConfigImage(n, m_mirror);
    setSaveAfterRewrite(false);
    setPictureToWrite(pictureOfLoad(n));
    const bool ok = writeLoad(false);
    if (ok)
        checkAllMouseButtonIsOriginalMouseButton();
    return ok;
}

bool UsbDriverManger860::mouseHoldsStoredMacros(const TalvoConfigImage& stored) const
{
    // Every slot a load of the configuration writes (those that hold a
    // macro) must hold that macro; the list slots as far as the record's
    // list count goes, which the read took. An empty stored slot is not
    // written by a load, so what the mouse keeps there plays for no button.
    const int listCount =
        qMin(int(stored.record.settings.functionWord[2]), Kx860MacroSlots::kListSlots);
    for (int i = 0; i < TalvoConfigImage::kMacroBlocks; ++i) {
        const DWORD length = stored.macroLengths[i];
        if (length == 0)
            continue;
        if (i >= Kx860MacroSlots::kFirstListBlock && i - Kx860MacroSlots::kFirstListBlock >= listCount)
            continue;
        if (length > DWORD(MacroData_Talvo::kBlockSize) || m_mirror.macroLengths[i] != length ||
            std::memcmp(m_mirror.macroBlocks[i].bytes, stored.macroBlocks[i].bytes, length) != 0)
            return false;
    }
    return true;
}

BOOL UsbDriverManger860::CompareMouseAndLocalFileData(int* configNumber)
{
    auto image = std::make_unique<TalvoConfigImage>();
    const int stage =
        qMin(int(m_mirror.record.settings.lastStageIndex), defaultCpiGear(mouseType()));
    const Kx860ConfigFiles files = configFiles();
    QByteArray mousePicture; // read once, when a configuration needs it
    for (int n = kFirstConfiguration; n <= kLastConfiguration; ++n) {
        files.read(n, *image);
        // A configuration matches only when the mouse holds everything its
        // load writes: settings record, macro slots, list slots and screen
        // picture. A switch cut part-way matches neither configuration.
        const bool equal = Kx860ConfigFiles::sameSettings(m_mirror.record, image->record) &&
                           mouseHoldsStoredMacros(*image) &&
                           mouseHoldsStoredPicture(n, image->record, &mousePicture);
        qCDebug(programLog) << "CompareMouseAndLocalFileData ret" << !equal << 128;
        if (!equal)
            continue;
        setConfigNumber(n);
        if (configNumber)
            *configNumber = n;
        // The stored macros are the configuration's: the mouse's may be what
        // a load that failed part-way left, or what another configuration
        // put into a slot this one does not use.
        std::memcpy(m_mirror.macroLengths, image->macroLengths, sizeof m_mirror.macroLengths);
        for (int i = 0; i < TalvoConfigImage::kMacroBlocks; ++i)
            m_mirror.macroBlocks[i] = image->macroBlocks[i];
        // The current stage never decides; the mirror takes the stored one,
        // then the default stage once the mouse is on it.
        m_mirror.record.settings.lightWord[0] = image->record.settings.lightWord[0];
        if (m_driver && m_driver->SetCurrentDpiStage(BYTE(stage), 1))
            m_mirror.record.settings.lightWord[0] = BYTE(stage);
        return true;
    }
    // No match: the mirror keeps the stage the mouse is on.
    qCDebug(programLog) << "didnt find  the config";
    return false;
}

// ---------------------------------------------------------------- former files

USBDriverManger::FormerFiles UsbDriverManger860::formerFiles()
{
    return formerFilesOf(configFiles());
}

bool UsbDriverManger860::saveToOldTxtFile(int n, const TalvoConfigImage& image) const
{
    return configFiles().saveFormerFile(n, image);
}
