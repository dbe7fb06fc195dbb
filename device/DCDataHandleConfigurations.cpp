// Stored configurations: a configuration loaded into the mouse, the factory
// reset and the former files (Keep, the first one saved from the mouse, is in
// DCDataHandleKeep.cpp). Calls Open, Pages and DCDataHandle.cpp.
#include "DCDataHandle.h"

#include "CurrentGearConfig.h"
#include "DeviceValueCodes.h"
#include "HighestFunction.h"
#include "MacroAssignments.h"
#include "MouseModels.h"
#include "Paths.h"
#include "ProgramLog.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    if (loaded && m_manager->callerSendsScreenPicture() &&
        m_manager->GetOLEDScreenBehaviour() == DeviceValueCodes::kScreenUploadedPicture)
        loaded = deviceAnswer(
            m_manager->slot_WriteImageToMouse(mouseType(), QString::number(number), 0, 1));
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
    const int type = mouseType();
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
    // The built-in picture, where the load left it out (the same rule as a
    // load's picture).
    if (m_manager->callerSendsScreenPicture())
        deviceAnswer(m_manager->slot_WriteImageToMouse(type, QStringLiteral("0"), 0, 1));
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
