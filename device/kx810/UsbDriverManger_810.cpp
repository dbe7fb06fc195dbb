// The KX810-family manager's construction, its driver, the device's version,
// battery and extra values, and the mirror (record and macros) as one configuration.
#include "UsbDriverManger_810.h"

#include "ProgramLog.h"
#include "USBDriver_810.h"

#include <QDebug>

using R = MouseData_Vortane;

UsbDriverManger_810::UsbDriverManger_810(QObject* parent)
    : USBDriverManger(parent), m_json(new JsonHandle)
{
    qCDebug(programLog) << metaObject()->className();
    setMirrorState(MirrorState::Unread);
}

UsbDriverManger_810::~UsbDriverManger_810()
{
    delete m_driver;
    delete m_json;
}

// Takes ownership of the driver, even of one it can't use: the cast then gives null, the object is
// deleted and OpenDevice answers false.
void UsbDriverManger_810::SetDriver(TalvoUSBDriver* driver)
{
    // Without this return, setting the same driver again would delete the object about to be kept.
    if (driver == m_driver)
        return;
    delete m_driver;
    m_driver = qobject_cast<USBDriver_810*>(driver);
    if (!m_driver)
        delete driver; // ours to own, but of another family
}

BOOL UsbDriverManger_810::OpenDevice()
{
    // Cleared before the search, so a read from an earlier opening doesn't count for this one,
    // even when no device is found.
    m_profileRead = false;
    m_opened = m_driver && m_driver->FindHIDDevice();
    return m_opened;
}

void UsbDriverManger_810::UnInitDevice()
{
    if (m_driver)
        m_driver->UnInitDevice();
}

void UsbDriverManger_810::SetPidVid(USHORT pid, USHORT vid)
{
    if (m_driver)
        m_driver->SetPidVid(pid, vid);
}

// Changes only the manager's own copy and sends nothing; the number is cut to its low byte, so 256
// becomes 0.
BOOL UsbDriverManger_810::SetCurrentProfile(int n)
{
    m_profile[0] = BYTE(n);
    return true;
}

BOOL UsbDriverManger_810::GetCurrentProfile(int* n)
{
    if (n)
        *n = m_profile[0];
    return true;
}

void UsbDriverManger_810::setMouseTypeName(QString modelKey)
{
    m_modelKey = modelKey;
}

BOOL UsbDriverManger_810::GetFwVersion(int* version)
{
    // Without a driver the version is 0 and the answer still true.
    if (version)
        *version = m_driver ? m_driver->GetVersionNumber() : 0;
    return true;
}

BOOL UsbDriverManger_810::SetConfigureNumber(int n)
{
    m_configNumber = n;
    return true;
}

BOOL UsbDriverManger_810::GetBatteryPower(DWORD*)
{
    return false;
}

int UsbDriverManger_810::GetReadErrorCount()
{
    return m_readErrors;
}

void UsbDriverManger_810::SetSpareValue(int value)
{
    m_spareValue = value;
}

BOOL UsbDriverManger_810::GetExtraParameter(BYTE* value, int)
{
    if (value)
        *value = m_record.bytes[R::ExtraParameter];
    return true;
}

// Goes into the mirror through m_record, without a write here; only the low byte is kept, so 300
// is stored as 44.
BOOL UsbDriverManger_810::SetExtraParameter(int value, int)
{
    m_record.bytes[R::ExtraParameter] = BYTE(value);
    return true;
}

BOOL UsbDriverManger_810::SetExtraString(QString)
{
    return true;
}

