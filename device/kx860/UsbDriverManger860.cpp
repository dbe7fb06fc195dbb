// The KX860-family manager's construction, its driver and the device's ids,
// profile number, firmware version and battery level.
#include "UsbDriverManger860.h"

#include "Kx860ValueCodes.h"
#include "ProgramLog.h"
#include "USBDriver860.h"

#include <QDebug>

// Sets the manager up with a cleared mirror and passes simple device requests on to the driver it
// holds. Without a driver those requests answer false, and the getters fill their output once the
// device has answered, except the battery level, which is set to 0 beforehand. A default button
// layout is installed at construction and chosen again when SetPidVid brings the product id. The
// manager owns its driver and deletes it when it is replaced or at the end.
UsbDriverManger860::UsbDriverManger860(QObject* parent)
    : USBDriverManger(parent), m_jsonHandle(new JsonHandle)
{
    m_mirror.clear();
    installButtonLayout(false);
    setMirrorState(MirrorState::Unread);
}

UsbDriverManger860::~UsbDriverManger860()
{
    delete m_jsonHandle;
    delete m_driver;
}

void UsbDriverManger860::installButtonLayout(bool kx560)
{
    m_layout = Kx860ButtonLayout(kx560);
    // Overwrites the mirror's button codes, so a call after a profile was read into the mirror
    // would lose the codes read.
    for (int i = 0; i < kButtonEntries; ++i)
        m_mirror.record.buttonCodes[i] = m_layout.factoryCode(i);
}

void UsbDriverManger860::SetDriver(TalvoUSBDriver* driver)
{
    // The cast gives null for a driver of another class, which leaves the manager without one.
    // Setting the same driver again must not delete it, hence the comparison below.
    USBDriver860* family = qobject_cast<USBDriver860*>(driver);
    if (m_driver && m_driver != family)
        delete m_driver;
    m_driver = family;
}

BOOL UsbDriverManger860::OpenDevice()
{
    return m_driver && m_driver->FindHIDDevice();
}

void UsbDriverManger860::UnInitDevice()
{
    if (m_driver)
        m_driver->UnInitDevice();
}

void UsbDriverManger860::SetPidVid(USHORT pid, USHORT)
{
    installButtonLayout(Kx860ButtonLayout::isKx560ProductId(pid));
}

BOOL UsbDriverManger860::SetCurrentProfile(int n)
{
    return m_driver && m_driver->SetCurrentProfile(BYTE(n));
}

BOOL UsbDriverManger860::GetCurrentProfile(int* n)
{
    BYTE profile = 0;
    if (!n || !m_driver || !m_driver->GetCurrentProfile(&profile))
        return false;
    *n = profile;
    return true;
}

BOOL UsbDriverManger860::GetMousePid(int* pid)
{
    // The id is put together from two bytes: hi 2 and lo 16 give 2 * 256 + 16 = 528.
    BYTE lo = 0, hi = 0;
    if (!pid || !m_driver || !m_driver->GetMousePidBytes(&lo, &hi))
        return false;
    *pid = hi * 256 + lo;
    qCDebug(programLog) << "GetMousePid" << lo << hi << *pid;
    return true;
}

void UsbDriverManger860::setMouseTypeName(QString modelKey)
{
    m_modelKey = modelKey;
}

BOOL UsbDriverManger860::GetFwVersion(int* version)
{
    DWORD value = 0;
    if (!version || !m_driver || !m_driver->GetFwVersion(&value))
        return false;
    *version = int(value);
    return true;
}

BOOL UsbDriverManger860::SetConfigureNumber(int n)
{
    m_currentConfiguration = n;
    return true;
}

BOOL UsbDriverManger860::GetBatteryPower(DWORD* value)
{
    if (!value)
        return false;
    *value = 0;
    DWORD word = 0;
    if (!m_driver || !m_driver->GetBatteryPower(&word))
        return false;
    *value = Kx860ValueCodes::batteryWordToLevel(word);
    return true;
}

void UsbDriverManger860::SetSpareValue(int v)
{
    m_spareValue = BYTE(v);
}
