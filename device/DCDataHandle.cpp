#include "DCDataHandle.h"

#include "AnalyticsEventNames.h"
#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "DeviceClock.h"
#include "FirmwareUpdateRunner.h"
#include "Kx860ValueCodes.h"
#include "LogHandler.h"
#include "MouseModels.h"
#include "Paths.h"
#include "USBDriver860.h"
#include "USBDriver_810.h"
#include "USBDriver_KX530.h"
#include "UsbDriverManger860.h"
#include "UsbDriverManger_530.h"
#include "UsbDriverManger_810.h"
#include "WarningType.h"

#include <QDebug>
#include <QFile>
#include <QTimer>
#include <algorithm>
#include <string>
#include <utility>

namespace {
const QString kActionDeviceInserted = QStringLiteral("设备插入");
const QString kActionOpenSucceeded = QStringLiteral("打开设备成功");
const QString kActionOpenFailed = QStringLiteral("打开设备失败");
const QString kActionReceiverMismatch = QStringLiteral("接收器与鼠标不匹配");
const QString kActionProfileRead = QStringLiteral("从鼠标读取数据");
const QString kActionReadWriteFailed = QStringLiteral("读取或写入鼠标数据失败");
const QString kActionFactoryReset = QStringLiteral("恢复出厂设置");
const QString kActionPairingSucceeded = QStringLiteral("对码成功");
const QString kActionPairingFailed = QStringLiteral("对码失败");
const QString kActionFirmwareResult = QStringLiteral("固件更新结果");
const QString kLabelWired = QStringLiteral("有线");
const QString kLabelWireless = QStringLiteral("无线");

constexpr int kUpdateResultSettleMs = 500;
constexpr int kUpdateRestartSettleMs = 100;

constexpr int kCpiStageCount = 7;
} // namespace

DCDataHandle::DCDataHandle()
    : m_pairingTimer(new QTimer(this)), m_gearHandle(this),
      m_firmwareRunner(new FirmwareUpdateRunner(this))
{
    connect(this, &DCDataHandle::sig_Update, m_firmwareRunner, &FirmwareUpdateRunner::slotUpdate);
    connect(m_firmwareRunner, &FirmwareUpdateRunner::sigPercent, this,
            &DCDataHandle::onFirmwarePercent);
    connect(m_firmwareRunner, &FirmwareUpdateRunner::sigResult, this,
            &DCDataHandle::FirmWareUpdateResult);
    connect(m_pairingTimer, &QTimer::timeout, this, &DCDataHandle::slot_codetimerout);
    connect(this, &DCDataHandle::sig_startTimer, m_pairingTimer,
            static_cast<void (QTimer::*)(int)>(&QTimer::start));
    connect(this, &DCDataHandle::sig_stopTimer, m_pairingTimer, &QTimer::stop);
}

DCDataHandle::~DCDataHandle()
{
    dropManager();
}

// ------------------------------------------------------------------ manager

void DCDataHandle::installManager(USBDriverManger* manager, USBDriver860* receiverDriver)
{
    m_manager = manager;
    m_receiverDriver = receiverDriver;
    m_pairing.setReceiver(receiverDriver);
}

void DCDataHandle::dropManager()
{
    publishFormerFileConversion({});
    USBDriverManger* old = m_manager;
    m_manager = nullptr;
    m_receiverDriver = nullptr;
    m_pairing.setReceiver(nullptr);
    m_relays.clear();
    m_screenLightIntensity = 0;
    m_shownMirror.reset();
    m_answersStopped = false;
    m_noticeFromBatteryRead = false;
    delete old; // deletes its driver, whose destructor closes the device
}

void DCDataHandle::publishFormerFileConversion(USBDriverManger::FormerFileConversion conversion)
{
    std::lock_guard<std::mutex> lock(m_conversionLock);
    m_formerFileConversion = std::move(conversion);
}

void DCDataHandle::turnOldTxtFileToNewJsonFile()
{
    USBDriverManger::FormerFileConversion conversion;
    {
        std::lock_guard<std::mutex> lock(m_conversionLock);
        conversion = m_formerFileConversion;
    }
    // Outside the lock: the files have locks of their own, and a device
    // dropped meanwhile leaves this copy whole.
    if (conversion)
        conversion();
}

void DCDataHandle::refreshScreenLightIntensity()
{
    m_screenLightIntensity = m_manager ? m_manager->GetOLEDScreenLightIntensity() : 0;
}

bool DCDataHandle::createManagerAndDriver(const DeviceTableRow& row)
{
    switch (row.family) {
    case DeviceFamily::Kx860: {
        const std::wstring mouseId = row.mouseId.toStdWString();
        const std::wstring receiverId = row.receiverId.toStdWString();
        createATalvoInitObject(nullptr, row.mouseType, mouseId.c_str(), receiverId.c_str(),
                               row.wireless);
        return true;
    }
    case DeviceFamily::Kx810:
        installVortanePair(new UsbDriverManger_810, new USBDriver_810, row.mouseType);
        return true;
    case DeviceFamily::Kx530:
        installVortanePair(new UsbDriverManger_530, new USBDriver_KX530, row.mouseType);
        return true;
    }
    return false;
}

void DCDataHandle::installVortanePair(USBDriverManger* manager, TalvoUSBDriver* driver,
                                      int mouseType)
{
    manager->SetDriver(driver);
    installManager(manager, nullptr);
    CurrentMouseType = mouseType;
}

void DCDataHandle::createATalvoInitObject(TalvoUSBDriver*, int mosueType, const wchar_t* mouseId,
                                          const wchar_t* receiverId, bool isWireless)
{
    auto* manager = new UsbDriverManger860;
    auto* driver = new USBDriver860;
    driver->SetWiredWirelessString(QString::fromWCharArray(mouseId),
                                   QString::fromWCharArray(receiverId));
    driver->setConnectionKind(isWireless ? USBDriver860::WirelessConnection
                                         : USBDriver860::WiredConnection);
    manager->SetDriver(driver);
    installManager(manager, isWireless ? driver : nullptr);
    CurrentMouseType = mosueType;
}

// ------------------------------------------------------------------ opening

QString DCDataHandle::modelKey() const
{
    return MouseTypeName(CurrentMouseType);
}

QString DCDataHandle::connectionLabel() const
{
    return m_isWireless ? kLabelWireless : kLabelWired;
}

void DCDataHandle::sendOperationEvent(QString action, QString label)
{
    label = label.isEmpty() ? action : action + "_" + label;
    emit sig_SendOperationEventMessageToGA(GA_OPERATION_EVENT, action, label, QString());
}

void DCDataHandle::slot_OpenDevice(USHORT Pid, USHORT Vid)
{
    if (Pid == DeviceTable::kUpdateModeProductId)
        return;
    m_isWireless = false;
    CurrentMouseType = 0;
    dropManager();
    m_openProductId = 0;
    qDebug("openDevice Pid 0x%x", Pid);
    ++m_openCount;
    qDebug() << "openDevice Count" << m_openCount;

    const DeviceTableRow* row = DeviceTable::find(Pid);
    if (row && row->wireless)
        m_isWireless = true;
    if (!row || !createManagerAndDriver(*row)) {
        emit sig_OpenDeviceResult(false, CurrentMouseType, m_isWireless);
        return;
    }
    const QString label = connectionLabel() + modelKey();
    m_manager->setMouseTypeName(modelKey());
    m_manager->SetPidVid(Pid, Vid);
    // Mouse type, model key and product id are set: the GUI thread may convert.
    publishFormerFileConversion(m_manager->formerFileConversion());
    qDebug() << "openDevice" << modelKey();
    sendOperationEvent(kActionDeviceInserted, label);

    if (!m_manager->OpenDevice()) {
        sendOperationEvent(kActionOpenFailed, label);
        emit sig_OpenDeviceResult(false, CurrentMouseType, m_isWireless);
        return;
    }
    m_manager->SetCurrentProfile(m_dwMode);
    if (checkReceiverMatchesMouse(Pid)) {
        connectSignal();
        m_openProductId = Pid;
        emit sig_OpenDeviceResult(true, CurrentMouseType, m_isWireless);
        GetProfileFromMouse();
    }
    sendOperationEvent(kActionOpenSucceeded, label);
}

void DCDataHandle::slot_OpenDeviceAgain()
{
    slot_OpenDevice(m_openProductId, DeviceTable::kVendorId);
}

bool DCDataHandle::checkReceiverMatchesMouse(int pid)
{
    if (!DeviceTable::isReceiver(USHORT(pid)))
        return true;
    const int expected = DeviceTable::receiverMouseProductId(USHORT(pid));
    int paired = 0;
    m_manager->GetMousePid(&paired);
    if (paired == expected || paired == 0)
        return true;
    sendReceiverMismatchCommands();
    emit sig_ShowWarningDialog(Warning::ReceiverMismatch);
    sendOperationEvent(kActionReceiverMismatch, QString());
    return false;
}

void DCDataHandle::sendReceiverMismatchCommands()
{
    m_pairing.sendMismatchCommands();
}

void DCDataHandle::connectSignal()
{
    if (!m_manager || !m_relays.isEmpty())
        return;
    m_relays << connect(m_manager, &USBDriverManger::sig_CurrentButtonIsOriginalButton, this,
                        &DCDataHandle::sig_CurrentButtonIsOriginalButton);
    m_relays << connect(m_manager, &USBDriverManger::sig_WarningOnlyLeftButton, this,
                        &DCDataHandle::sig_ShowWarningDialog);
    m_relays << connect(m_manager, &USBDriverManger::sig_TrueMouseValue, this,
                        &DCDataHandle::sig_TrueMouseValue);
    m_relays << connect(m_manager, &USBDriverManger::sig_TalvoMouseUpdateResult, this,
                        &DCDataHandle::FirmWareUpdateResult);
}

void DCDataHandle::destroyUselessThings()
{
    emit sig_RemoveReloadWidget();
    qDebug() << "DCDataHandle::destroyUselessThings()";
    if (m_updateRunning || !m_manager)
        return;
    for (const QMetaObject::Connection& relay : qAsConst(m_relays))
        disconnect(relay);
    m_manager->UnInitDevice();
    dropManager();
    m_openProductId = 0;
    qDebug() << "DCDataHandle::destroyUselessThings() End";
}

void DCDataHandle::releaseObject()
{
    dropManager();
}

// ------------------------------------------------------------ profile read

void DCDataHandle::slot_GetProfileFromMouse()
{
    emit sig_ShowLoadingDialog();
    GetProfileFromMouse();
    emit sig_EndLoadingDialog();
}

void DCDataHandle::readFirmwareVersion()
{
    int version = 0;
    m_manager->GetFwVersion(&version);
    emit sig_VersionNumber(version);
    m_firmwareVersion = version;
    qDebug() << "GetProfileFromMouse GetFwVersion" << version;
}

void DCDataHandle::GetProfileFromMouse()
{
    if (!m_manager)
        return;
    emit sig_ShowLoadingDialog();
    qDebug() << "GetProfileFromMouse";
    if (m_manager->GetProfileData()) {
        readFirmwareVersion();
        turnOldTxtFileToNewJsonFile();
        int matching = m_configNumber;
        if (m_manager->CompareMouseAndLocalFileData(&matching)) {
            // The matching configuration is the current one from now on, so
            // that the next change is saved to it and to its gear file.
            m_configNumber = matching;
            emit sig_SetCurrentConfigure(matching);
            loadGearFileForConfig(matching);
            refreshAllPages();
            keepMirroredPageValues();
        } else {
            CurrentConfigObject.replace(CurrentMouseType, m_configNumber,
                                        m_gearHandle.createDefaultGearObject(CurrentMouseType));
            // The question is judged against what the mouse holds: the pages
            // show it first, from the read just made (the values are queued
            // to the window before the question).
            showMirrorOnPages();
            if (!m_manager->reportsButtonsAsItReads())
                m_manager->checkAllMouseButtonIsOriginalMouseButton();
            emit sig_ShowWarningDialog(Warning::NoMatchingConfiguration);
        }
        m_answersStopped = false;
        m_noticeFromBatteryRead = false;
    } else {
        warningReadOrWriteError();
        emit sig_VersionNumber(DefaultVersionNumber(CurrentMouseType));
        qDebug() << "slot_GetProfileFromMouse failed";
    }
    m_batteryFilter.restart();
    refreshScreenLightIntensity();
    sendOperationEvent(kActionProfileRead, modelKey());
    emit sig_EndLoadingDialog();
}

void DCDataHandle::loadGearFileForConfig(int n)
{
    CurrentConfigObject.loadConfig(CurrentMouseType, n);
}

void DCDataHandle::refreshAllPages()
{
    setCPIValueOnPage();
    int rate = 0;
    if (m_manager->GetUsbReportRate(&rate, m_dwMode))
        emit sig_SetCurrentReportRate(rate);
    else
        warningReadOrWriteError();
    setLightParameterOnPage();
    setMouseButtonOnPage();
}

void DCDataHandle::setCPIValueOnPage()
{
    if (!m_manager)
        return;
    DWORD cpi[kCpiStageCount] = {};
    if (!m_manager->GetCPIStageMatrix(cpi, m_dwMode)) {
        qDebug() << "DCDataHandle setDPIValueOnPage false";
        warningReadOrWriteError();
        return;
    }
    QList<DWORD> list;
    for (DWORD value : cpi)
        list << value;
    emit sig_SetCurrentCpiListValueOnPage(list);
    qDebug() << "DCDataHandle setDPIValueOnPage" << list;
}

void DCDataHandle::setUsbReportRateOnPage()
{
    if (!m_manager)
        return;
    int rate = 0;
    if (m_manager->GetUsbReportRate(&rate, m_dwMode))
        emit sig_SetCurrentReportRate(rate);
    else
        warningReadOrWriteError();
}

void DCDataHandle::setLightParameterOnPage()
{
    if (!m_manager)
        return;
    emit sig_ShowLoadingDialog();
    // A light record the mouse did not give is not shown as if it had.
    LightColorParam read = m_lightParameters;
    if (m_manager->GetLightParameter(&read, m_dwMode)) {
        m_lightParameters = read;
        emit sig_SetLightParameterOnPage(m_lightParameters);
    } else {
        warningReadOrWriteError();
    }
    emit sig_EndLoadingDialog();
}

void DCDataHandle::setMouseButtonOnPage()
{
    if (!m_manager)
        return;
    emit sig_ShowLoadingDialog();
    m_manager->checkAllMouseButtonIsOriginalMouseButton();
    emit sig_EndLoadingDialog();
}

// ----------------------------------------------------------------- settings

bool DCDataHandle::mirrorInStep()
{
    using State = USBDriverManger::MirrorState;
    const State state = m_manager->mirrorState();
    if (state == State::InStep)
        return true;
    if (state == State::Unread) {
        GetProfileFromMouse(); // warns itself when the read fails
        return m_manager && m_manager->mirrorState() == State::InStep;
    }
    if (!m_manager->BringMirrorInStep()) {
        warningReadOrWriteError();
        return false;
    }
    refreshAllPages();
    return true;
}

template <typename Operation> void DCDataHandle::runSetting(Operation operation)
{
    if (!m_manager) {
        qDebug() << "DCDataHandle: no device open, request dropped";
        return;
    }
    emit sig_ShowLoadingDialog();
    const bool wasInStep = m_manager->mirrorState() == USBDriverManger::MirrorState::InStep;
    const bool inStep = mirrorInStep(); // warns itself when it fails
    if (inStep && operation()) {
        // Bringing the mirror in step showed the pages what the mouse held
        // before the change: they now show the change too.
        if (wasInStep)
            keepMirroredPageValues();
        else
            showMirrorOnPages();
    } else {
        // The page goes back to what the mouse holds, which is what the
        // mirror holds after a refused change.
        showMirrorOnPages();
        if (inStep)
            warningReadOrWriteError();
    }
    emit sig_EndLoadingDialog();
}

void DCDataHandle::keepMirroredPageValues()
{
    USBDriverManger::MirroredPageValues values;
    values.light = m_lightParameters;
    if (m_manager && m_manager->mirroredPageValues(&values))
        m_shownMirror = values;
}

bool DCDataHandle::showMirrorOnPages()
{
    keepMirroredPageValues();
    if (!m_shownMirror)
        return false;
    const USBDriverManger::MirroredPageValues& values = *m_shownMirror;
    QList<DWORD> stages;
    for (DWORD cpi : values.cpi)
        stages << cpi;
    emit sig_SetCurrentCpiListValueOnPage(stages);
    emit sig_SetCurrentReportRate(values.reportRate);
    m_lightParameters = values.light;
    emit sig_SetLightParameterOnPage(m_lightParameters);
    return true;
}

void DCDataHandle::slot_setCPIListValueOnMouse(QList<DWORD> dwordList)
{
    runSetting([&] {
        const bool ok = m_manager->SetCPIListValue(dwordList, m_dwMode);
        if (ok) {
            setGearEnableFromCpiList(dwordList);
            qDebug() << "slot_setDPIValueOnMouse is True";
        } else {
            qDebug() << "slot_setDPIValueOnMouse is False";
        }
        qDebug() << "slot_setCPIListValueOnMouse" << dwordList;
        return ok;
    });
}

void DCDataHandle::setGearEnableFromCpiList(const QList<DWORD>& list)
{
    for (int i = 0; i < list.size() && i < GearHandle::kGearCount; ++i) {
        qDebug() << "setGearHanlePositionEnable level value" << i << list.at(i);
        CurrentConfigObject.setGearEnable(CurrentMouseType, m_configNumber, i, list.at(i) != 0);
    }
}

void DCDataHandle::slot_ChangeUsbReportRate(int value)
{
    runSetting([&] { return m_manager->SetUsbReportRate(value, m_dwMode); });
}

void DCDataHandle::slot_SetMouseColor(bool isWheelLightChange, QList<COLORREF> colorList)
{
    qDebug() << "slot_SetMouseColor";
    runSetting([&] { return m_manager->SetMouseColor(isWheelLightChange, colorList, m_dwMode); });
}

void DCDataHandle::slot_setMouseLightMode(bool isWheelLightChange, int value)
{
    runSetting([&] { return m_manager->SetMouseLightMode(isWheelLightChange, value, m_dwMode); });
}

void DCDataHandle::slot_MouseContinueLightDegree(bool isWheelLightChange, int value)
{
    runSetting([&] {
        return m_manager->slot_MouseContinueLightDegree(isWheelLightChange, value, m_dwMode);
    });
}

void DCDataHandle::slot_MouseBreathSpeed(bool isWheelLightChange, int value)
{
    runSetting([&] { return m_manager->SetMouseBreathSpeed(isWheelLightChange, value, m_dwMode); });
}

void DCDataHandle::slot_ChangeButtonToKey(int button, uint vkCode, int modifyKey, int changeType)
{
    runSetting([&] {
        const bool ok =
            m_manager->SetChangeButtonToKey(button, vkCode, modifyKey, changeType, m_dwMode);
        if (!ok)
            qDebug() << "slot_ChangeButtonToKey failed";
        return ok;
    });
}

void DCDataHandle::slot_WriteSingleMacro(int button, QString path)
{
    if (!m_manager)
        return;
    emit sig_ShowLoadingDialog();
    if (!mirrorInStep()) {
        qDebug() << "slot_WriteSingleMacro: the mouse could not be read first";
    } else if (m_manager->slot_WriteSingleMacro(button, path)) {
        qDebug() << "slot_WriteSingleMacro True";
    } else {
        warningReadOrWriteError();
        qDebug() << "slot_WriteSingleMacro False";
    }
    emit sig_EndLoadingDialog();
}

void DCDataHandle::slot_WriteListMacro(QStringList macroList)
{
    if (!m_manager)
        return;
    emit sig_ShowLoadingDialog();
    if (mirrorInStep() && m_manager->WriteListMacro(macroList))
        emit sig_ShowWarningDialog(Warning::MacroListWritten);
    emit sig_EndLoadingDialog();
}

void DCDataHandle::slot_OLEDScreenpParameter(int behaviour)
{
    runSetting([&] { return m_manager->SetOLEDScreenBehaviour(behaviour); });
}

void DCDataHandle::slot_SetOLEDScreenLightIntensity(int intensity)
{
    runSetting([&] { return m_manager->SetOLEDScreenLightIntensity(intensity); });
    refreshScreenLightIntensity();
}

void DCDataHandle::slot_WriteImageToMouse(QString configNumber)
{
    runSetting([&] {
        m_manager->slot_WriteImageToMouse(CurrentMouseType, configNumber, 0, 1);
        return true;
    });
}

void DCDataHandle::slot_ChangeButtonToMacro(int macroType, int button, uint)
{
    runSetting([&] {
        m_manager->SetChangeButtonToMacro(button, 0, macroType);
        return true;
    });
}

void DCDataHandle::slotSetMouseSilentHeigh(int value)
{
    if (m_manager)
        m_manager->SetSilentHeight(value, m_dwMode);
}

void DCDataHandle::SetSilentHeightOnPage()
{
    int height = 0;
    if (m_manager)
        m_manager->GetSilentHeight(&height, m_dwMode);
}

bool DCDataHandle::ImageToByteArr(QImage, unsigned char*, int)
{
    return true;
}

// ----------------------------------------------------------- configurations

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
        refreshAllPages();
        emit sig_EndLoadingDialog();
    } else {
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

// ------------------------------------------------------------------ battery

void DCDataHandle::slot_GetBatteryPower()
{
    if (!m_manager || !m_isWireless)
        return;
    DWORD value = 0;
    if (!m_manager->GetBatteryPower(&value)) {
        qDebug() << "battery read failed";
        emit sig_BatteryPower(Kx860ValueCodes::kBatteryNoReading);
        m_batteryFilter.requireSteadyReadings();
        batteryReadFailed();
        return;
    }
    if (m_answersStopped) {
        // It answers again (woken, switched on): the notice the battery
        // read gave goes.
        m_answersStopped = false;
        if (std::exchange(m_noticeFromBatteryRead, false))
            emit sig_RemoveReloadWidget();
    }
    if (skipBatteryFilter(CurrentMouseType, m_firmwareVersion))
        emit sig_BatteryPower(value);
    else
        FilterTheQuantityOfElectricCharge(value);
}

void DCDataHandle::batteryReadFailed()
{
    // A wireless mouse switched off or out of reach answers nothing: the
    // user learns it now, not at the next change. Once per outage, so that
    // a notice the user closed does not come back with every poll.
    if (m_answersStopped)
        return;
    warningReadOrWriteError();
    m_noticeFromBatteryRead = true;
}

void DCDataHandle::FilterTheQuantityOfElectricCharge(DWORD value)
{
    int shown = 0;
    if (m_batteryFilter.addReading(int(value), &shown))
        emit sig_BatteryPower(DWORD(shown));
}

// ------------------------------------------------------------------ pairing

BOOL DCDataHandle::SendCommandDONGLE(BYTE* data, int len)
{
    return m_pairing.sendCommand(data, len);
}

BOOL DCDataHandle::readWorkModel(int* mode)
{
    return m_pairing.readWorkMode(mode);
}

void DCDataHandle::slot_startCode()
{
    if (!m_pairing.start()) {
        emit sig_startCode(false);
        return;
    }
    emit sig_startTimer(kPairingTickMs);
    emit sig_startCode(true);
}

void DCDataHandle::slot_codetimerout()
{
    switch (m_pairing.tick()) {
    case ReceiverPairing::Tick::Failed:
        finishPairing(false);
        break;
    case ReceiverPairing::Tick::Paired:
        finishPairing(true);
        break;
    case ReceiverPairing::Tick::Waiting:
        break;
    }
}

void DCDataHandle::finishPairing(bool ok)
{
    emit sig_stopTimer();
    qDebug() << (ok ? "对码完成" : "对码失败");
    sendOperationEvent(ok ? kActionPairingSucceeded : kActionPairingFailed, modelKey());
    emit sig_finishCode(ok);
}

void DCDataHandle::slot_stopCode()
{
    emit sig_stopTimer();
    qDebug() << "停止对码";
}

void DCDataHandle::slot_UpdateFirmwareTalvo(QString path, QString mouseType)
{
    m_updateRunning = true;
    qDebug() << "slot_UpdateFirmwareTalvo" << mouseType << path;
    if (!m_firmwareRunner->countRequest()) {
        emit sig_ShowWarningDialog(Warning::TooManyUpdateAttempts);
    } else {
        emit sig_StopCheckDeviceTimer();
        if (m_isWireless) {
            // No update over the receiver.
            emit sig_StartCheckDeviceTimer();
            emit sig_CloseUpdateMouseDialog();
            emit sig_ShowWarningDialog(Warning::NoUpdateThroughReceiver);
        } else {
            runFirmwareUpdate(path, mouseType);
        }
    }
    m_updateRunning = false;
}

void DCDataHandle::runFirmwareUpdate(QString path, QString modelKey)
{
    qDebug() << "FirmwareUpdate" << path;
    emit sig_ShowWarningDialog(Warning::FirmwareTransferRunning);
    m_firmwareRunner->prepare(modelKey);
    // The transfer lives on this thread: it runs inside this emit.
    emit sig_Update(path);
}

void DCDataHandle::onFirmwarePercent(int percent)
{
    qDebug() << percent;
    logInfo(QString::number(percent));
    emit sig_ProcessVaule(percent);
}

void DCDataHandle::FirmWareUpdateResult(bool result)
{
    qDebug() << "FirmWareUpdateResult" << result;
    deviceSleep(kUpdateResultSettleMs);
    emit sig_closeUpdatingWidget();
    if (result) {
        logInfo(QStringLiteral("firmWareUpdateResult TRUE"));
        emit sig_ShowWarningDialog(Warning::FirmwareUpdateDone);
        emit sig_CloseUpdateMouseDialog();
        sendOperationEvent(kActionFirmwareResult, GA_SUCCESS + "_" + m_firmwareRunner->modelKey());
    } else {
        logInfo(QStringLiteral("firmWareUpdateResult FALSE"));
        emit sig_ShowWarningDialog(Warning::FirmwareUpdateFailed);
        sendOperationEvent(kActionFirmwareResult, GA_FAILURE + "_" + m_firmwareRunner->modelKey());
    }
    emit sig_StartCheckDeviceTimer();
    deviceSleep(kUpdateRestartSettleMs);
}
