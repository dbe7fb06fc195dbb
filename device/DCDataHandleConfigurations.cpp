// Stored configurations: a configuration loaded into the mouse, the first one
// saved from it, the factory reset and the former files. Calls Open, Pages
// and DCDataHandle.cpp.
#include "DCDataHandle.h"

#include "AtomicFile.h"
#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "DeviceValueCodes.h"
#include "HighestFunction.h"
#include "MacroAssignments.h"
#include "MouseModels.h"
#include "Paths.h"
#include "ProgramLog.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>

namespace {
const QString kActionFactoryReset = QStringLiteral("恢复出厂设置");
} // namespace

void DCDataHandle::slot_LoadLocalConfigFileAndWriteIntoMouse(int number)
{
    loadConfiguration(number, true);
}

void DCDataHandle::slot_LoadOnlyLocalMouseConfigFileAndWriteIntoMouse(int number)
{
    loadConfiguration(number, false);
}

void DCDataHandle::loadConfiguration(int number, bool withMacros)
{
    if (!m_manager)
        return;
    const LoadingCover cover(this);
    const int before = configNumber();
    qCDebug(programLog)
        << (withMacros ? "slot_LoadLocalConfigFileAndWriteIntoMouse m_configNumber"
                       : "slot_LoadOnlyLocalMouseConfigFileAndWriteIntoMouse m_configNumber")
        << number;
    loadGearFileForConfig(number);

    bool loaded = deviceAnswer(m_manager->SetConfigureNumber(number));
    if (loaded)
        loaded = deviceAnswer(withMacros ? m_manager->LoadConfigFileByNumber(number)
                                         : m_manager->LoadOnlyMouseConfigFileByNumber(number));
    // A family whose load leaves the picture out gets it after the load; a
    // switch is done only once the picture is in too.
    if (loaded && !m_manager->loadWritesScreenPicture() && hasOledScreen(CurrentMouseType) &&
        m_manager->GetOLEDScreenBehaviour() == DeviceValueCodes::kScreenUploadedPicture)
        loaded = deviceAnswer(
            m_manager->slot_WriteImageToMouse(CurrentMouseType, QString::number(number), 0, 1));
    // A switch cut part-way is not shown as done: the pages keep what they
    // showed until the mouse answers again and the switch is finished
    // (mouseAnswersAgain) or the next change finishes it first.
    if (loaded) {
        // Current once it went into the mouse: the window marks it now.
        m_loadUnfinished = false;
        m_manager->setMatchesNoConfiguration(false);
        emit sig_SetCurrentConfigure(number);
        refreshAllPages();
        keepMirroredPageValues();
    } else if (m_manager->mirrorState() == USBDriverManger::MirrorState::Unwritten) {
        // The mouse may hold part of it; the mirror holds all of it, to be
        // written again before the next change.
        m_loadUnfinished = true;
    } else if (m_manager->mirrorState() == USBDriverManger::MirrorState::Unread) {
        // Nothing was written (the mouse was not even read): the
        // configuration the mouse works on is still the one before.
        loadGearFileForConfig(before);
        if (!m_manager->SetConfigureNumber(before))
            qCDebug(programLog) << "loadConfiguration: the number before could not be put back"
                                << before;
    }
    refreshScreenLightIntensity();
}

void DCDataHandle::slot_SaveProfileToConfig1()
{
    if (!m_manager)
        return;
    const LoadingCover cover(this);
    qCDebug(programLog) << "slot_SaveProfileToConfig1";
    // What is kept is what the mouse holds: read whole first.
    if (!mirrorInStep())
        return;
    // The mouse's settings become configuration 1, which is current from
    // now on: the window marks it, and later changes are saved to it.
    bool kept = deviceAnswer(m_manager->SetConfigureNumber(1));
    if (kept)
        kept = deviceAnswer(m_manager->storeConfiguration(1));
    if (kept) {
        m_manager->setMatchesNoConfiguration(false);
        keepMouseStagesAndPicture();
    }
    // A keep that did not go in leaves the mouse holding none of them.
    emit sig_SetCurrentConfigure(matchingConfiguration());
    if (kept)
        deviceAnswer(m_manager->WriteProfileIntoMouse());
    refreshAllPages();
}

void DCDataHandle::keepMouseStagesAndPicture()
{
    // The stage switches of configuration 1 are the mouse's stages (a stage
    // of 0 is switched off), written to its gear file.
    // A read that fails is said: configuration 1 then keeps other stage
    // switches or another picture than the mouse's.
    DWORD cpi[7] = {};
    if (deviceAnswer(m_manager->GetCPIStageMatrix(cpi, m_dwMode))) {
        CurrentConfigObject.resetConfigToDefault(CurrentMouseType, 1);
        for (int i = 0; i < GearHandle::kGearCount && i < 7; ++i) {
            if (cpi[i] != 0 &&
                !CurrentConfigObject.setGearCurrentValue(CurrentMouseType, 1, i, int(cpi[i])))
                qWarning() << "stage" << i << "of configuration 1 not kept";
            if (!CurrentConfigObject.setGearEnable(CurrentMouseType, 1, i, cpi[i] != 0))
                qWarning() << "stage switch" << i << "of configuration 1 not kept";
        }
    }
    // A mouse that shows its uploaded picture keeps it as configuration 1's.
    if (!hasOledScreen(CurrentMouseType) ||
        m_manager->GetOLEDScreenBehaviour() != DeviceValueCodes::kScreenUploadedPicture)
        return;
    QImage picture;
    const QString path = currentPicturePath(CurrentMouseType, QStringLiteral("1"));
    if (!deviceAnswer(m_manager->GetImageFromMouse(0, &picture, m_dwMode)))
        return;
    QByteArray bmp;
    QBuffer buffer(&bmp);
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "BMP") ||
        !writeFileAtomically(path, bmp)) {
        qWarning() << "the mouse's screen picture could not be kept";
        emit sig_ShowWarningDialog(Warning::ScreenPictureNotSaved);
    }
}

void DCDataHandle::slot_ResetConfigToOriginal()
{
    if (!m_manager)
        return;
    sendOperationEvent(kActionFactoryReset, QString());
    const LoadingCover cover(this);
    if (!deviceAnswer(m_manager->LoadConfigFileByNumber(0)))
        return;
    // The mouse holds the factory's configuration now (a reset that did not
    // go in leaves the mirror as it was), as every stored one will.
    m_loadUnfinished = false;
    m_manager->setMatchesNoConfiguration(false);
    const int type = CurrentMouseType;
    // No button of a factory configuration plays a macro; nor is the
    // highest function kept.
    MacroAssignments::forgetAll(type);
    deleteHighestFile();
    bool stored = true;
    for (int i = 1; i <= kUserConfigurations; ++i) {
        stored = m_manager->storeConfiguration(i) && stored;
        CurrentConfigObject.resetConfigToDefault(type, i);
        const QString picture = currentPicturePath(type, QString::number(i));
        qCDebug(programLog) << "slot_ResetConfigToOriginal" << picture;
        QFile::remove(picture);
    }
    deviceAnswer(stored);
    // Every gear file now holds the defaults; the current configuration's
    // own object stays current so that page edits go to its file.
    loadGearFileForConfig(configNumber());
    // Each stored configuration now equals the mouse: the current one is
    // marked again (also where the mouse held none of them before).
    if (stored)
        emit sig_SetCurrentConfigure(configNumber());
    refreshScreenLightIntensity();
    if (isKX810(type))
        deviceAnswer(m_manager->slot_WriteImageToMouse(3, QStringLiteral("0"), 0, 1));
    refreshAllPages();
    keepMirroredPageValues();
}

void DCDataHandle::slot_TurnNewFileToOldFile()
{
    qCDebug(programLog) << "slot_TurnNewFileToOldFile Start";
    if (m_manager)
        m_manager->TurnNewFileToOldFile();
    emit sig_StartToUploadFile();
    qCDebug(programLog) << "slot_TurnNewFileToOldFile End";
}

void DCDataHandle::slot_removeOldTxtFile()
{
    if (m_manager)
        m_manager->removeOldTxtFile();
}
