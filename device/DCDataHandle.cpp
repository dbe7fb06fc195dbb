// The device controller's construction and its manager: the family's manager and
// driver made for a device table row, installed (its model the program's) and
// dropped, the current configuration asked of it; and what every request
// uses: the loading cover, the manager's answers and the read/write warning,
// the mirror brought in step, the usage events.
//
// The controller's cut files call one way, each only files after it: the
// requests (Settings, Configurations, Wireless, Firmware; none calls
// another), the open and its profile read (Open), what shows the mouse on
// the pages (Pages), and this file, which calls none of them. Only signals
// wired to slots run the other way (here the pairing timer's and the
// firmware runner's; the open's relays of the manager's signals).
#include "DCDataHandle.h"

#include "AnalyticsEventNames.h"
#include "CurrentMouseType.h"
#include "FamilyManagerFactory.h"
#include "FirmwareUpdateRunner.h"
#include "Paths.h"
#include "WarningType.h"

#include <QTimer>

namespace {
const QString kActionReadWriteFailed = QStringLiteral("读取或写入鼠标数据失败");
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
    // Every report of the current configuration, whichever request made it,
    // is what the window marks.
    connect(
        this, &DCDataHandle::sig_SetCurrentConfigure, this,
        [this](int configNumber) { m_markedConfiguration.store(configNumber); },
        Qt::DirectConnection);
}

DCDataHandle::~DCDataHandle()
{
    dropManager();
}

void DCDataHandle::installManager(const FamilyManager& made)
{
    m_manager = made.manager;
    m_pairing = made.pairing;
    // The program's model is the model the manager was made for.
    CurrentMouseType = m_manager->mouseType();
}

int DCDataHandle::configNumber() const
{
    // With no device the answer is the configuration the next one opens on.
    return m_manager ? m_manager->configNumber() : USBDriverManger::kStartConfiguration;
}

int DCDataHandle::matchingConfiguration() const
{
    return m_manager && m_manager->matchesNoConfiguration() ? 0 : configNumber();
}

void DCDataHandle::dropManager()
{
    publishFormerFileConversion({});
    USBDriverManger* old = m_manager;
    m_manager = nullptr;
    m_pairing.setReceiver(nullptr);
    m_markedConfiguration.store(USBDriverManger::kStartConfiguration);
    m_relays.clear();
    m_screenLightIntensity = 0;
    m_shownMirror.reset();
    m_loadUnfinished = false;
    // No device is open: a mouse in update mode found next is not taken for
    // one behind the receiver opened before.
    m_isWireless = false;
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
    // 0 (no brightness a screen has) while the mirror holds no read: after
    // a failed read it holds the model's defaults, not the mouse's value.
    const bool read =
        m_manager && m_manager->mirrorState() != USBDriverManger::MirrorState::Unread;
    m_screenLightIntensity = read ? m_manager->GetOLEDScreenLightIntensity() : 0;
}

bool DCDataHandle::createManagerAndDriver(const DeviceTableRow& row)
{
    const FamilyManager made = makeFamilyManager(row);
    if (!made.manager)
        return false;
    installManager(made);
    return true;
}

void DCDataHandle::createATalvoInitObject(TalvoUSBDriver*, int mosueType, const wchar_t* mouseId,
                                          const wchar_t* receiverId, bool isWireless)
{
    const FamilyManager made = makeKx860Manager(mosueType, QString::fromWCharArray(mouseId),
                                                QString::fromWCharArray(receiverId), isWireless);
    installManager(made);
}

// ------------------------------------------------------- what requests use

QString DCDataHandle::modelKey() const
{
    return MouseTypeName(mouseType());
}

void DCDataHandle::sendOperationEvent(QString action, QString label)
{
    label = label.isEmpty() ? action : action + "_" + label;
    emit sig_SendOperationEventMessageToGA(GA_OPERATION_EVENT, action, label, QString());
}

DCDataHandle::LoadingCover::LoadingCover(DCDataHandle* controller) : m_controller(controller)
{
    if (m_controller->m_coverDepth++ == 0)
        emit m_controller->sig_ShowLoadingDialog();
}

DCDataHandle::LoadingCover::~LoadingCover()
{
    if (--m_controller->m_coverDepth == 0)
        emit m_controller->sig_EndLoadingDialog();
}

bool DCDataHandle::deviceAnswer(ChangeResult result)
{
    if (result.failed())
        warningReadOrWriteError();
    else if (result.refused())
        emit sig_ShowWarningDialog(result.notice());
    return result.done();
}

void DCDataHandle::warningReadOrWriteError()
{
    // Said once: the battery reads that fail after it do not say it again.
    m_answersStopped = true;
    m_batteryFilter.requireSteadyReadings();
    emit sig_ShowWarningDialog(Warning::ReadOrWriteError);
    if (m_manager && m_manager->GetReadErrorCount() >= kUpdateOfferReadErrors)
        emit sig_ShowUpdateWidget(true, true, mouseType(), false);
    sendOperationEvent(kActionReadWriteFailed, modelKey());
}

bool DCDataHandle::mirrorAnswer(ChangeResult result, const USBDriverManger::MirrorSteps& steps)
{
    // A profile read that failed gave the warning itself.
    return steps.failedReads && result.failed() ? false : deviceAnswer(result);
}

bool DCDataHandle::mirrorInStep(USBDriverManger::MirrorSteps* steps)
{
    const USBDriverManger::MirrorSteps before = m_manager->mirrorSteps();
    const bool inStep = m_manager->BringMirrorInStep();
    const USBDriverManger::MirrorSteps taken = m_manager->mirrorSteps().since(before);
    if (steps)
        *steps = taken;
    mirrorStepsTaken(taken);
    return mirrorAnswer(inStep, taken);
}

void DCDataHandle::mirrorStepsTaken(const USBDriverManger::MirrorSteps& steps)
{
    // A load written in whole now: the mouse holds the loaded configuration.
    if (steps.rewrites && m_loadUnfinished)
        m_manager->setMatchesNoConfiguration(false);
    if (steps.reads || steps.rewrites)
        m_loadUnfinished = false;
    // Only a configuration the files back is marked: while the mouse holds
    // none of them (the first-start question unanswered), none.
    if (steps.rewrites)
        emit sig_SetCurrentConfigure(matchingConfiguration());
}
