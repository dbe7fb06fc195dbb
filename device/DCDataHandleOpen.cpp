// The open of a device: the receiver checked against its mouse, the profile read
// and every page filled from what the mouse holds; the same read brings an
// unread mirror in step for the manager. Calls Pages and DCDataHandle.cpp.
#include "DCDataHandle.h"

#include "CurrentGearConfig.h"
#include "CurrentMouseType.h"
#include "FamilyCollections.h"
#include "HidAction.h"
#include "HidLink.h"
#include "HidSystem.h"
#include "MouseModels.h"
#include "ProgramLog.h"
#include "WarningType.h"

#include <QDebug>

namespace {
const QString kActionDeviceInserted = QStringLiteral("设备插入");
const QString kActionOpenSucceeded = QStringLiteral("打开设备成功");
const QString kActionOpenFailed = QStringLiteral("打开设备失败");
const QString kActionReceiverMismatch = QStringLiteral("接收器与鼠标不匹配");
const QString kActionProfileRead = QStringLiteral("从鼠标读取数据");
const QString kLabelWired = QStringLiteral("有线");
const QString kLabelWireless = QStringLiteral("无线");
} // namespace

// ------------------------------------------------------------------ opening

QString DCDataHandle::connectionLabel() const
{
    return m_isWireless ? kLabelWireless : kLabelWired;
}

void DCDataHandle::slot_OpenDevice(USHORT Pid, USHORT Vid)
{
    if (Pid == DeviceTable::kUpdateModeProductId)
        return;
    // One action: a mouse that leaves a command unanswered is not waited
    // for again by the open's later commands, so that the open ends within
    // one exchange's time (HidAction).
    const HidAction action;
    m_isWireless = false;
    CurrentMouseType = 0;
    dropManager();
    m_openProductId = 0;
    qCDebug(programLog, "openDevice Pid 0x%x", Pid);
    ++m_openCount;
    qCDebug(programLog) << "openDevice Count" << m_openCount;

    const DeviceTableRow* row = DeviceTable::find(Pid);
    if (row && row->wireless)
        m_isWireless = true;
    if (!row || !createManagerAndDriver(*row)) {
        emit sig_OpenDeviceResult(false, mouseType(), m_isWireless);
        return;
    }
    const QString label = connectionLabel() + modelKey();
    m_manager->SetPidVid(Pid, Vid);
    // An unread mirror that a change or a save needs in step is read as the
    // open reads it.
    m_manager->setMirrorReader([this] { return readProfile(); });
    // Mouse type, model key and product id are set: the GUI thread may convert.
    publishFormerFileConversion(m_manager->formerFileConversion());
    qCDebug(programLog) << "openDevice" << modelKey();
    sendOperationEvent(kActionDeviceInserted, label);

    if (!m_manager->OpenDevice()) {
        sendOperationEvent(kActionOpenFailed, label);
        if (!reportMissingRights(Pid, Vid))
            reportUnusableDevice(*row, Vid);
        emit sig_OpenDeviceResult(false, mouseType(), m_isWireless);
        return;
    }
    // A mouse that does not take its profile number answers the profile
    // read below no better: that read gives the warning.
    if (!m_manager->SetCurrentProfile(m_dwMode))
        qCDebug(programLog) << "openDevice: SetCurrentProfile failed";
    if (checkReceiverMatchesMouse(Pid)) {
        connectSignal();
        m_openProductId = Pid;
        emit sig_OpenDeviceResult(true, mouseType(), m_isWireless);
        GetProfileFromMouse();
    }
    sendOperationEvent(kActionOpenSucceeded, label);
}

// A mouse whose node this user may not open (hidraw nodes are root's until
// the README's udev rule gives them to the user): said as such, with what to
// do, not as a mouse that failed.
bool DCDataHandle::reportMissingRights(USHORT pid, USHORT vid)
{
    const QString node = HidSystem::nodeWithoutRights(vid, pid);
    if (node.isEmpty())
        return false;
    qWarning().noquote() << QStringLiteral("Cannot open the mouse %1:%2: this user has no read "
                                           "and write rights on %3; install the udev rule "
                                           "70-ironmantis-qzr07.rules (README, Reaching the "
                                           "mouse without root) and plug the mouse in again")
                                .arg(vid, 4, 16, QLatin1Char('0'))
                                .arg(pid, 4, 16, QLatin1Char('0'))
                                .arg(node);
    emit sig_ShowWarningDialog(Warning::NoRightsOnMouse);
    return true;
}

// A device with the ids whose collections are not those the family's driver
// speaks (a look-alike device, a firmware with another report descriptor):
// said as such, with its collections and what was missing in the log, not
// as a mouse that is not there or does not answer.
bool DCDataHandle::reportUnusableDevice(const DeviceTableRow& row, USHORT vid)
{
    QList<HidDeviceInfo> collections;
    for (const HidDeviceInfo& info : HidSystem::enumerate()) {
        if (info.vendorId == vid && info.productId == row.productId)
            collections << info;
    }
    const QStringList missing = FamilyCollections::missing(row.family, collections);
    if (collections.isEmpty() || missing.isEmpty())
        return false;
    QStringList has;
    for (const HidDeviceInfo& info : qAsConst(collections))
        has << HidLink::describeCollection(info);
    qCDebug(programLog).noquote()
        << QStringLiteral("openDevice: %1:%2 is not a device this program can use: it lacks %3; "
                          "its collections: %4")
               .arg(vid, 4, 16, QLatin1Char('0'))
               .arg(row.productId, 4, 16, QLatin1Char('0'))
               .arg(missing.join(QStringLiteral(", ")), has.join(QStringLiteral(" | ")));
    emit sig_ShowWarningDialog(Warning::DeviceNotUsable);
    return true;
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
    // A receiver whose mouse does not answer (switched off, not paired)
    // opens; the profile read then says the mouse is not answering.
    if (!m_manager->GetMousePid(&paired))
        paired = 0;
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
    m_relays << connect(m_manager, &USBDriverManger::sig_TrueMouseValue, this,
                        &DCDataHandle::sig_TrueMouseValue);
    m_relays << connect(m_manager, &USBDriverManger::sig_TalvoMouseUpdateResult, this,
                        &DCDataHandle::FirmWareUpdateResult);
}

void DCDataHandle::destroyUselessThings()
{
    emit sig_RemoveReloadWidget();
    qCDebug(programLog) << "DCDataHandle::destroyUselessThings()";
    if (isUpdatingFirmware() || !m_manager)
        return;
    for (const QMetaObject::Connection& relay : qAsConst(m_relays))
        disconnect(relay);
    m_manager->UnInitDevice();
    dropManager();
    m_openProductId = 0;
    qCDebug(programLog) << "DCDataHandle::destroyUselessThings() End";
}

void DCDataHandle::releaseObject()
{
    dropManager();
}

// ------------------------------------------------------------ profile read

void DCDataHandle::slot_GetProfileFromMouse()
{
    const LoadingCover cover(this);
    GetProfileFromMouse();
}

void DCDataHandle::readFirmwareVersion()
{
    int version = 0;
    if (!m_manager->GetFwVersion(&version)) {
        // The profile was read: the version the model starts with stands in.
        qCDebug(programLog) << "GetFwVersion failed";
        version = DefaultVersionNumber(mouseType());
    }
    emit sig_VersionNumber(version);
    m_firmwareVersion = version;
    qCDebug(programLog) << "GetProfileFromMouse GetFwVersion" << version;
}

void DCDataHandle::GetProfileFromMouse()
{
    if (m_manager)
        static_cast<void>(readProfile()); // it warns itself when the read fails
}

bool DCDataHandle::readProfile()
{
    const LoadingCover cover(this);
    qCDebug(programLog) << "GetProfileFromMouse";
    const bool read = m_manager->GetProfileData();
    if (read) {
        readFirmwareVersion();
        turnOldTxtFileToNewJsonFile();
        int matching = configNumber();
        // A match makes the matching configuration the manager's current
        // one, so that the next change is saved to it and to its gear file.
        if (m_manager->CompareMouseAndLocalFileData(&matching)) {
            m_manager->setMatchesNoConfiguration(false);
            emit sig_SetCurrentConfigure(matching);
            loadGearFileForConfig(matching);
            refreshAllPages();
            keepMirroredPageValues();
        } else {
            // Until the user answers the question, a change goes into the
            // mouse and into no stored configuration.
            m_manager->setMatchesNoConfiguration(true);
            // The pages' gear values are the model's defaults, owned by no
            // configuration: no edit of them goes into a gear file.
            CurrentConfigObject.replace(mouseType(), CurrentGearConfig::kNoConfiguration,
                                        m_gearHandle.createDefaultGearObject(mouseType()));
            emit sig_SetCurrentConfigure(0);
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
        emit sig_VersionNumber(DefaultVersionNumber(mouseType()));
        qCDebug(programLog) << "slot_GetProfileFromMouse failed";
    }
    m_batteryFilter.restart();
    refreshScreenLightIntensity();
    sendOperationEvent(kActionProfileRead, modelKey());
    return read;
}

void DCDataHandle::loadGearFileForConfig(int n)
{
    CurrentConfigObject.loadConfig(mouseType(), n);
}
