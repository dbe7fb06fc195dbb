// The device controller's construction and its manager: the family's manager and
// driver made for a device table row, installed and dropped.
#include "DCDataHandle.h"

#include "CurrentMouseType.h"
#include "FirmwareUpdateRunner.h"
#include "USBDriver860.h"
#include "USBDriver_810.h"
#include "USBDriver_KX530.h"
#include "UsbDriverManger860.h"
#include "UsbDriverManger_530.h"
#include "UsbDriverManger_810.h"

#include <QTimer>
#include <string>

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
