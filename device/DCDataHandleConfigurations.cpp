// Stored configurations: a configuration loaded into the mouse, the first one
// saved from it, the factory reset and the former files.
#include "DCDataHandle.h"

#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "Kx860ValueCodes.h"
#include "MouseModels.h"
#include "UsbDriverManger_810.h"
#include "WarningType.h"

#include <QDebug>
#include <QFile>

namespace {
const QString kActionReadWriteFailed = QStringLiteral("读取或写入鼠标数据失败");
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
    emit sig_ShowLoadingDialog();
    const int before = m_configNumber;
    m_configNumber = number;
    qDebug() << (withMacros ? "slot_LoadLocalConfigFileAndWriteIntoMouse m_configNumber"
                            : "slot_LoadOnlyLocalMouseConfigFileAndWriteIntoMouse m_configNumber")
             << number;
    loadGearFileForConfig(number);

    emit sig_ShowLoadingDialog();
    m_manager->SetConfigureNumber(number);
    const bool loaded = withMacros ? m_manager->LoadConfigFileByNumber(number)
                                   : m_manager->LoadOnlyMouseConfigFileByNumber(number);
    if (loaded) {
        // Current once it went into the mouse: the window marks it now.
        emit sig_SetCurrentConfigure(number);
        refreshAllPages();
        emit sig_EndLoadingDialog();
    } else {
        if (m_manager->mirrorState() == USBDriverManger::MirrorState::Unread) {
            // Nothing was written (the mouse was not even read): the
            // configuration the mouse works on is still the one before.
            m_configNumber = before;
            loadGearFileForConfig(before);
            m_manager->SetConfigureNumber(before);
        }
        warningReadOrWriteError();
    }
    refreshScreenLightIntensity();

    if (hasOledScreen(CurrentMouseType) &&
        m_manager->GetOLEDScreenBehaviour() == Kx860ValueCodes::kScreenUploadedPicture) {
        emit sig_ShowLoadingDialog();
        m_manager->slot_WriteImageToMouse(CurrentMouseType, QString::number(m_configNumber), 0, 1);
        emit sig_EndLoadingDialog();
    }
    emit sig_EndLoadingDialog();
}

void DCDataHandle::slot_SaveProfileToConfig1()
{
    if (!m_manager)
        return;
    emit sig_ShowLoadingDialog();
    qDebug() << "slot_SaveProfileToConfig1";
    // What is kept is what the mouse holds: read whole first.
    if (!mirrorInStep()) {
        emit sig_EndLoadingDialog();
        return;
    }
    // The mouse's settings become configuration 1, which is current from
    // now on: the window marks it, and later changes are saved to it.
    m_configNumber = 1;
    m_manager->SetConfigureNumber(1);
    m_manager->SaveConfigFileByConfigureNumber(1);
    emit sig_SetCurrentConfigure(1);
    if (!m_manager->WriteProfileIntoMouse())
        warningReadOrWriteError();
    refreshAllPages();
    emit sig_EndLoadingDialog();
}

void DCDataHandle::slot_ResetConfigToOriginal()
{
    if (!m_manager)
        return;
    sendOperationEvent(kActionFactoryReset, QString());
    emit sig_ShowLoadingDialog();
    if (!m_manager->LoadConfigFileByNumber(0)) {
        warningReadOrWriteError();
        emit sig_EndLoadingDialog();
        return;
    }
    const int type = CurrentMouseType;
    for (int i = 1; i <= kUserConfigurations; ++i) {
        m_manager->SaveConfigFileByConfigureNumber(i);
        CurrentConfigObject.resetConfigToDefault(type, i);
        const QString picture = currentPicturePath(type, QString::number(i));
        qDebug() << "slot_ResetConfigToOriginal" << picture;
        QFile::remove(picture);
    }
    // Every gear file now holds the defaults; the current configuration's
    // own object stays current so that page edits go to its file.
    loadGearFileForConfig(m_configNumber);
    refreshScreenLightIntensity();
    if (isKX810(type)) {
        emit sig_ShowLoadingDialog();
        m_manager->slot_WriteImageToMouse(3, QStringLiteral("0"), 0, 1);
        emit sig_EndLoadingDialog();
    }
    refreshAllPages();
    emit sig_EndLoadingDialog();
}

void DCDataHandle::slot_TurnNewFileToOldFile()
{
    qDebug() << "slot_TurnNewFileToOldFile Start";
    if (m_manager)
        m_manager->TurnNewFileToOldFile();
    emit sig_StartToUploadFile();
    qDebug() << "slot_TurnNewFileToOldFile End";
}

void DCDataHandle::slot_removeOldTxtFile()
{
    if (m_manager)
        m_manager->removeOldTxtFile();
}

void DCDataHandle::warningReadOrWriteError()
{
    // Said once: the battery reads that fail after it do not say it again.
    m_answersStopped = true;
    m_batteryFilter.requireSteadyReadings();
    emit sig_ShowWarningDialog(Warning::ReadOrWriteError);
    if (m_manager && m_manager->GetReadErrorCount() >= kUpdateOfferReadErrors)
        emit sig_ShowUpdateWidget(true, true, CurrentMouseType, false);
    sendOperationEvent(kActionReadWriteFailed, modelKey());
}
