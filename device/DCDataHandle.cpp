// The device controller's construction and its manager: the family's manager and
// driver made for a device table row, installed (its model the program's) and
// dropped, and the current configuration asked of it.
#include "DCDataHandle.h"

#include "CurrentMouseType.h"
#include "FamilyManagerFactory.h"
#include "FirmwareUpdateRunner.h"

#include <QTimer>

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

void DCDataHandle::installManager(USBDriverManger* manager, USBDriver860* receiverDriver)
{
    m_manager = manager;
    m_receiverDriver = receiverDriver;
    m_pairing.setReceiver(receiverDriver);
    // The program's model is the model the manager was made for.
    CurrentMouseType = manager->mouseType();
}

int DCDataHandle::configNumber() const
{
    // With no device the answer is the configuration the next one opens on.
    return m_manager ? m_manager->configNumber() : USBDriverManger::kStartConfiguration;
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
    const FamilyManager made = makeFamilyManager(row);
    if (!made.manager)
        return false;
    installManager(made.manager, made.receiverDriver);
    return true;
}

void DCDataHandle::createATalvoInitObject(TalvoUSBDriver*, int mosueType, const wchar_t* mouseId,
                                          const wchar_t* receiverId, bool isWireless)
{
    const FamilyManager made = makeKx860Manager(mosueType, QString::fromWCharArray(mouseId),
                                                QString::fromWCharArray(receiverId), isWireless);
    installManager(made.manager, made.receiverDriver);
}
