// Keep: what the mouse holds becomes configuration 1, the one current from
// then on (the first-start question's answer, and the first save of a new
// mouse). All of it or none of it: record, macros, stage rows and screen
// picture are taken from the mirror and from one read of the picture, every
// file of the configuration is written in one step, and the mirror goes back
// into the mouse whole, so that a match of the mouse against configuration 1
// then succeeds. Where any of it fails, the files are put back as they were,
// nothing is marked, and the user is told once. Calls Open (for a gear
// file), Pages and DCDataHandle.cpp.
#include "DCDataHandle.h"

#include "AtomicFile.h"
#include "CurrentGearConfig.h"
#include "DeviceValueCodes.h"
#include "MouseModels.h"
#include "Paths.h"
#include "ProgramLog.h"
#include "StoredFilesSnapshot.h"
#include "WarningType.h"

#include <QBuffer>
#include <QDebug>
#include <QImage>

namespace {
constexpr int kKept = 1; // Keep stores configuration 1
} // namespace

void DCDataHandle::slot_SaveProfileToConfig1()
{
    if (!m_manager)
        return;
    const LoadingCover cover(this);
    qCDebug(programLog) << "slot_SaveProfileToConfig1";
    // What is kept is what the mouse holds: read whole first (a read that
    // fails gives its own warning).
    if (!mirrorInStep())
        return;
    if (keepMouseAsConfiguration1())
        m_manager->setMatchesNoConfiguration(false);
    // Configuration 1, or, where nothing was kept, what the mouse held
    // before (none, on the first-start question).
    emit sig_SetCurrentConfigure(matchingConfiguration());
    // The mouse holds the mirror (written back whole, or, after a failed
    // write-back, to be written again before the next change): the pages
    // show it without another read.
    showMirrorOnPages();
    showMirroredButtons();
}

bool DCDataHandle::keepMouseAsConfiguration1()
{
    const int type = mouseType();
    const QString picturePath = currentPicturePath(type, QString::number(kKept));
    // The one read Keep makes besides the mirror.
    QByteArray picture;
    if (!deviceAnswer(readPictureToKeep(&picture)))
        return false;
    const int before = configNumber();
    const StoredFilesSnapshot files({currentConfigJsonFilePath(type, kKept),
                                     CpiSettingJsonPath(type, kKept), picturePath});
    // Stored first, then the mirror back into the mouse; the configuration
    // is current once all of it went in.
    bool kept = m_manager->SetConfigureNumber(kKept) && m_manager->storeConfiguration(kKept) &&
                storeGearFileOfMirror(kKept);
    const bool pictureStored = !kept || picture.isEmpty() || writeFileAtomically(picturePath, picture);
    kept = kept && pictureStored && m_manager->WriteProfileIntoMouse();
    if (kept) {
        loadGearFileForConfig(kKept);
        return true;
    }
    qCDebug(programLog) << "slot_SaveProfileToConfig1: nothing kept";
    if (!files.restore())
        qWarning() << "configuration" << kKept << "could not be put back as it was";
    if (!m_manager->SetConfigureNumber(before))
        qCDebug(programLog) << "Keep: the number before could not be put back" << before;
    // The stage rows in use are again those of what the mouse holds: the
    // configuration before, or, while it holds none, the defaults of none.
    if (matchingConfiguration())
        loadGearFileForConfig(before);
    else
        CurrentConfigObject.replace(type, CurrentGearConfig::kNoConfiguration,
                                    m_gearHandle.createDefaultGearObject(type));
    if (pictureStored)
        warningReadOrWriteError();
    else
        emit sig_ShowWarningDialog(Warning::ScreenPictureNotSaved);
    return false;
}

bool DCDataHandle::readPictureToKeep(QByteArray* bmp)
{
    bmp->clear();
    // A mouse that shows its uploaded picture keeps it as configuration 1's.
    if (!hasOledScreen(mouseType()) ||
        m_manager->GetOLEDScreenBehaviour() != DeviceValueCodes::kScreenUploadedPicture)
        return true;
    QImage picture;
    if (!m_manager->GetImageFromMouse(0, &picture, m_dwMode) || picture.isNull())
        return false;
    QBuffer buffer(bmp);
    return buffer.open(QIODevice::WriteOnly) && picture.save(&buffer, "BMP");
}

bool DCDataHandle::storeGearFileOfMirror(int n)
{
    // The stage rows of the configuration are the mouse's stages (a stage of
    // 0 is switched off), as the mirror holds them: no read of the mouse.
    USBDriverManger::MirroredPageValues mirrored;
    mirrored.light = m_lightParameters;
    if (!m_manager->mirroredPageValues(&mirrored))
        return false;
    const int type = mouseType();
    CurrentConfigObject.resetConfigToDefault(type, n);
    bool stored = true;
    for (int i = 0; i < GearHandle::kGearCount && i < 7; ++i) {
        const DWORD cpi = mirrored.cpi[i];
        if (cpi != 0 && !CurrentConfigObject.setGearCurrentValue(type, n, i, int(cpi)))
            stored = false;
        if (!CurrentConfigObject.setGearEnable(type, n, i, cpi != 0))
            stored = false;
    }
    if (!stored)
        qWarning() << "the stage rows of configuration" << n << "could not be stored";
    return stored;
}
