// The KX860-family driver's opening and closing, its transport calls and the
// fixed commands (profile number, firmware version, update mode, battery).
#include "USBDriver860.h"

#include "DeviceClock.h"
#include "HidLink.h"
#include "Kx860MemoryMap.h"
#include "ProgramLog.h"

#include <QDebug>
#include <QtEndian>
#include <atomic>
#include <cstddef>
#include <cstring>

using namespace Kx860Memory;

namespace {
// Whether the HID library has been "loaded" (shared by every driver, as the
// library's module is process-wide; drivers of the device thread and of a
// firmware transfer set it).
std::atomic<bool> s_libraryLoaded{false};
} // namespace

USBDriver860::USBDriver860(QObject* parent) : TalvoUSBDriver(parent) {}

// By this point a derived part is already destroyed, so the virtual call runs this class's own
// UnInitDevice.
USBDriver860::~USBDriver860()
{
    UnInitDevice();
}

bool USBDriver860::isCopy(int dwMode)
{
    return dwMode == 0 || dwMode == 1;
}

bool USBDriver860::isSettingsCopy(int profile)
{
    return profile >= 0 && profile < kCopies;
}

// ---------------------------------------------------------------- opening

BOOL USBDriver860::FindHIDDevice()
{
    qCDebug(programLog) << "FindHIDDevice";
    // Closing comes first because UnInitDevice also clears the library flag; after the load it
    // would wipe the flag just set. A failed search therefore leaves the driver closed, even if it
    // was open before.
    UnInitDevice();
    s_libraryLoaded = HidLink::load();
    if (!s_libraryLoaded) {
        qCDebug(programLog) << "load dll failed.";
        return false;
    }
    QString id;
    if (m_connectionKind == WiredConnection) {
        qCDebug(programLog) << "DeviceWiredDefault";
        id = m_wiredId;
    } else if (m_connectionKind == WirelessConnection) {
        qCDebug(programLog) << "DeviceWireless24G";
        id = m_wirelessId;
    } else {
        qCDebug(programLog) << "DeviceWireless error";
        return false;
    }
    return m_transport.open(kVendorUsagePage, kVendorUsage, id);
}

void USBDriver860::UnInitDevice()
{
    qCDebug(programLog) << "UnInitDevice";
    m_transport.close();
    // Reading and clearing the flag is one atomic step, so of several drivers closing on different
    // threads only one logs the release. A second call finds the flag clear and only closes the
    // transport.
    if (s_libraryLoaded.exchange(false)) {
        qCDebug(programLog) << "UnInitDevice FreeLibrary Result" << true;
    }
}

// The ids take effect at the next FindHIDDevice; a collection already open stays as it is.
void USBDriver860::SetWiredWirelessString(QString wired, QString wireless)
{
    qCDebug(programLog) << "SetWiredWirelessString";
    m_wiredId = wired;
    m_wirelessId = wireless;
}

// ---------------------------------------------------------------- transport

BOOL USBDriver860::SendReport(const BYTE* cmd, UINT len)
{
    return m_transport.sendReport(cmd, len, m_connectionKind == WiredConnection);
}

// The connection kind plays no part here: the caller puts the target byte first in bytes, whereas
// SendReport chooses it from the connection.
BOOL USBDriver860::SendRawReport(const BYTE* bytes, UINT len)
{
    return m_transport.sendRawReport(bytes, len);
}

BOOL USBDriver860::ReceiveRawReport(BYTE* dst, UINT len)
{
    return m_transport.receiveRawReport(dst, len);
}

BOOL USBDriver860::ExchangeCommand(BYTE* buf, UINT sendLen, UINT replyLen)
{
    return m_transport.exchange(buf, sendLen, replyLen, m_connectionKind == WiredConnection);
}

// Runs one command in a zeroed report-sized buffer, since the exchange overwrites the command with
// the answer. The command must fit kMaxCommandLength and replyLen must fit the buffer. The
// caller's reply is written only on success and starts with the status byte, so values begin at
// reply[1]. With the defaults only the status is asked for.
BOOL USBDriver860::simpleCommand(const QByteArray& command, BYTE* reply, UINT replyLen)
{
    BYTE buf[kReportLength] = {};
    std::memcpy(buf, command.constData(), size_t(command.size()));
    const BOOL ok = ExchangeCommand(buf, UINT(command.size()), replyLen);
    if (ok && reply)
        std::memcpy(reply, buf, replyLen);
    return ok;
}

// ---------------------------------------------------------------- fixed commands

BOOL USBDriver860::SetCurrentProfile(BYTE n)
{
    return simpleCommand(QByteArray("\xA1", 1) + char(n));
}

BOOL USBDriver860::GetCurrentProfile(BYTE* n)
{
    BYTE reply[2] = {};
    // The length is given explicitly because the command ends in a zero byte, which a plain C
    // string would lose.
    if (!simpleCommand(QByteArray("\xA2\x00", 2), reply, 2))
        return false;
    // SetCurrentProfile does not touch this member, so after a switch it holds the earlier number
    // until the mouse is asked again.
    m_currentProfile = reply[1];
    if (n)
        *n = reply[1];
    return true;
}

// The four bytes after the status form a little-endian number: 1, 2, 3, 4 give 0x04030201, while
// the message lists them in the order received.
BOOL USBDriver860::GetFwVersion(DWORD* v)
{
    if (!v)
        return false;
    BYTE reply[5] = {};
    if (!simpleCommand(QByteArray("\xA3\x00", 2), reply, 5))
        return false;
    *v = qFromLittleEndian<quint32>(reply + 1);
    emit sigMsg(QStringLiteral("version: %1 %2 %3 %4")
                    .arg(reply[1])
                    .arg(reply[2])
                    .arg(reply[3])
                    .arg(reply[4]));
    return true;
}

BOOL USBDriver860::GetWorkModel()
{
    return simpleCommand(QByteArray("\xA7", 1));
}

BOOL USBDriver860::EnterUpdateMode()
{
    return simpleCommand(QByteArray("\xA8", 1));
}

BOOL USBDriver860::GetProfileWord(WORD* v)
{
    if (!v)
        return false;
    BYTE reply[3] = {};
    if (!simpleCommand(QByteArray("\xA9", 1), reply, 3))
        return false;
    *v = qFromLittleEndian<quint16>(reply + 1);
    return true;
}

// Yields the whole battery word, lowest byte first: BC 02 00 00 after the status is 0x2BC, a
// reading of 700, which batteryWordToLevel turns into 99 percent.
BOOL USBDriver860::GetBatteryPower(DWORD* v)
{
    if (!v)
        return false;
    BYTE reply[5] = {};
    if (!simpleCommand(QByteArray("\xAA", 1), reply, 5))
        return false;
    *v = qFromLittleEndian<quint32>(reply + 1);
    return true;
}

BOOL USBDriver860::SendCommandAB(BYTE v)
{
    return simpleCommand(QByteArray("\xAB", 1) + char(v));
}

// Sends the command once and polls for the answer itself, without the resends of ExchangeCommand.
// Only two value bytes are taken, so the top byte of *v is zero and the result carries no charging
// or full state.
BOOL USBDriver860::GetBatteryPowerDirect(DWORD* v)
{
    BYTE buffer[kReportLength] = {0xAA};
    if (!v || !SendReport(buffer, 1))
        return false;
    for (int i = 0; i < 5; ++i) {
        // On the first pass the buffer still holds the command byte 0xAA, which is not the status
        // 1, so a wait and a read come before any value is taken.
        if (buffer[0] == 1) {
            *v = qFromLittleEndian<quint16>(buffer + 1);
            return true;
        }
        deviceSleep(m_transport.pollInterval());
        // A report not received leaves the buffer as it was: the next poll.
        if (!ReceiveRawReport(buffer, 4))
            qCDebug(programLog) << "GetBatteryPowerDirect: no report yet";
    }
    return false;
}
