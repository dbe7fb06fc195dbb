#include "USBDriver860.h"

#include "CurrentMouseType.h"
#include "DeviceClock.h"
#include "HidLink.h"
#include "Kx860MacroEncoder.h"
#include "Kx860MemoryMap.h"
#include "Kx860ReadCheck.h"

#include <QDebug>
#include <QThread>
#include <QtEndian>
#include <atomic>
#include <cstring>

using namespace Kx860Memory;

namespace {
// Whether the HID library has been "loaded" (shared by every driver, as the
// library's module is process-wide; drivers of the device thread and of a
// firmware transfer set it).
std::atomic<bool> s_libraryLoaded{false};

// Device button number (1..11) -> offset within the button block.
struct ButtonOffset
{
    int button;
    UINT offset;
};
const ButtonOffset kButtonOffsets[] = {{1, 0x00}, {2, 0x08},  {3, 0x04}, {4, 0x0C},
                                       {5, 0x10}, {6, 0x14},  {7, 0x18}, {8, 0x24},
                                       {9, 0x28}, {10, 0x1C}, {11, 0x20}};

bool buttonOffset(int button, UINT* offset)
{
    for (const ButtonOffset& b : kButtonOffsets) {
        if (b.button == button) {
            *offset = b.offset;
            return true;
        }
    }
    return false;
}

QString hexText(UINT value)
{
    return QString::number(value, 16);
}

void putAddress(QByteArray& command, UINT address)
{
    qToLittleEndian<quint32>(address, command.data() + 2);
}

// Whether a settings word just read is one the mouse can hold: a change that
// rewrites part of it writes the rest back, so a garbled read is written
// nowhere and fails the change.
bool isHeldSettingsWord(UINT address, const BYTE word[4])
{
    const UINT offset = address % kCopyStride - kSettingsBlock % kCopyStride;
    const bool held = Kx860ReadCheck::isSettingsWord(CurrentMouseType, offset, word);
    if (!held)
        qDebug().noquote() << QString::asprintf(
            "the mouse answered %02x %02x %02x %02x at %x, which it cannot hold", word[0], word[1],
            word[2], word[3], address);
    return held;
}
} // namespace

USBDriver860::USBDriver860(QObject* parent) : TalvoUSBDriver(parent) {}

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
    qDebug() << "FindHIDDevice";
    UnInitDevice();
    s_libraryLoaded = HidLink::load();
    if (!s_libraryLoaded) {
        qDebug() << "load dll failed.";
        return false;
    }
    QString id;
    if (m_connectionKind == WiredConnection) {
        qDebug() << "DeviceWiredDefault";
        id = m_wiredId;
    } else if (m_connectionKind == WirelessConnection) {
        qDebug() << "DeviceWireless24G";
        id = m_wirelessId;
    } else {
        qDebug() << "DeviceWireless error";
        return false;
    }
    return m_transport.open(kVendorUsagePage, kVendorUsage, id);
}

void USBDriver860::UnInitDevice()
{
    qDebug() << "UnInitDevice";
    m_transport.close();
    if (s_libraryLoaded.exchange(false)) {
        qDebug() << "UnInitDevice FreeLibrary Result" << true;
    }
}

void USBDriver860::SetWiredWirelessString(QString wired, QString wireless)
{
    qDebug() << "SetWiredWirelessString";
    m_wiredId = wired;
    m_wirelessId = wireless;
}

// ---------------------------------------------------------------- transport

BOOL USBDriver860::SendReport(const BYTE* cmd, UINT len)
{
    return m_transport.sendReport(cmd, len, m_connectionKind == WiredConnection);
}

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
    if (!simpleCommand(QByteArray("\xA2\x00", 2), reply, 2))
        return false;
    m_currentProfile = reply[1];
    if (n)
        *n = reply[1];
    return true;
}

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

BOOL USBDriver860::GetBatteryPowerDirect(DWORD* v)
{
    BYTE buffer[kReportLength] = {0xAA};
    if (!v || !SendReport(buffer, 1))
        return false;
    for (int i = 0; i < 5; ++i) {
        if (buffer[0] == 1) {
            *v = qFromLittleEndian<quint16>(buffer + 1);
            return true;
        }
        deviceSleep(m_transport.pollInterval());
        ReceiveRawReport(buffer, 4);
    }
    return false;
}

// ---------------------------------------------------------------- device memory

BOOL USBDriver860::ReadEEPROM(UINT address, UINT len, BYTE* dst)
{
    qDebug().noquote() << QString::asprintf("ReadEEPROM %x", address);
    if (!dst || len == 0 || (address < kWordAlignedBelow && len % 4 != 0))
        return false;
    UINT remaining = len;
    while (remaining > 0) {
        const UINT piece = qMin(remaining, kPieceLength);
        const bool full = piece == kPieceLength;
        BYTE buf[kReportLength] = {};
        QByteArray command(6, 0);
        command[0] = char(0xA4);
        command[1] = char(piece);
        putAddress(command, address);
        std::memcpy(buf, command.constData(), 6);
        if (!ExchangeCommand(buf, 6, piece + 4)) {
            const char* rest = full ? "bytestoread" : "BytesOfRest";
            qDebug().noquote() << QString::asprintf(
                "ReadEEPROM Failed, FW return 0, Addr=%x, %s=%d", address, rest, piece);
            emit sigMsg(QStringLiteral("ReadEEPROM Failed, FW return 0, Addr=%1, %2=%3")
                            .arg(hexText(address), QString::fromLatin1(rest))
                            .arg(piece));
            return false;
        }
        std::memcpy(dst, buf + 4, piece);
        if (full)
            emit sigMsg(QStringLiteral("ReadEEPROM OK, Addr=%1, bytestoread=%2")
                            .arg(hexText(address))
                            .arg(piece));
        address += piece;
        dst += piece;
        remaining -= piece;
    }
    return true;
}

BOOL USBDriver860::WriteEEPROM(UINT address, UINT len, const BYTE* src)
{
    qDebug().noquote() << QString::asprintf("WriteEEPROM %x", address);
    if (!src || len == 0 || (address < kWordAlignedBelow && len % 4 != 0))
        return false;
    ++m_writesStarted;
    UINT remaining = len;
    while (remaining > 0) {
        const UINT piece = qMin(remaining, kPieceLength);
        const bool full = piece == kPieceLength;
        BYTE buf[kReportLength] = {};
        buf[0] = 0xA5;
        buf[1] = BYTE(piece);
        qToLittleEndian<quint32>(address, buf + 2);
        std::memcpy(buf + 6, src, piece);
        if (!ExchangeCommand(buf, 6 + piece, 1)) {
            qDebug().noquote() << QString::asprintf(
                "WriteEEPROM Failed, Addr=%x, bytestowrite=%d\n", address, piece);
            if (full)
                emit sigMsg(
                    QStringLiteral("WriteEEPROM Failed,Addr=%1, bytestowrite=%2 error = %3\n")
                        .arg(hexText(address))
                        .arg(piece)
                        .arg(m_transport.errorCode()));
            else
                emit sigMsg(QStringLiteral(
                                "WriteEEPROM Failed, Addr=%1, bytestowrite=%2 error = %3 Cmd=%4\n")
                                .arg(hexText(address))
                                .arg(piece)
                                .arg(m_transport.errorCode())
                                .arg(buf[0]));
            return false;
        }
        remaining -= piece;
        if (full) {
            emit sigMsg(QStringLiteral("WriteEEPROM OK, dwAddr= %1, BytesOfRest= %2\n")
                            .arg(hexText(address))
                            .arg(remaining));
        } else {
            const QString text = QStringLiteral("WriteEEPROM OK, dwAddr= %1, bytestowrite= %2,\n")
                                     .arg(hexText(address))
                                     .arg(piece);
            qDebug().noquote() << text;
            emit sigMsg(text);
        }
        address += piece;
        src += piece;
    }
    return true;
}

BOOL USBDriver860::ReadEEPROMBlock(BYTE* buf, UINT len, int block)
{
    if (len < 32 || len % 4 != 0)
        return false;
    return ReadEEPROM(UINT(block + 1) * kCopyStride, len, buf);
}

BOOL USBDriver860::WriteEEPROMBlock(BYTE* buf, UINT len, int block)
{
    if (len > 32 || len % 4 != 0)
        return false;
    return WriteEEPROM(UINT(block + 1) * kCopyStride, len, buf);
}

BOOL USBDriver860::ReadEEPROMData(BYTE* buf, UINT len, int block, int offset)
{
    return ReadEEPROM(UINT(block) * kCopyStride + UINT(offset), len, buf);
}

BOOL USBDriver860::WriteEEPROMData(BYTE* buf, UINT len, int block, int offset)
{
    return WriteEEPROM(UINT(block) * kCopyStride + UINT(offset), len, buf);
}

BOOL USBDriver860::readWord(UINT address, BYTE word[4])
{
    return ReadEEPROM(address, 4, word);
}

BOOL USBDriver860::writeWord(UINT address, const BYTE word[4])
{
    return WriteEEPROM(address, 4, word);
}

BOOL USBDriver860::readDword(UINT address, DWORD* value)
{
    BYTE word[4];
    if (!value || !readWord(address, word))
        return false;
    *value = qFromLittleEndian<quint32>(word);
    return true;
}

BOOL USBDriver860::writeDword(UINT address, DWORD value)
{
    BYTE word[4];
    qToLittleEndian<quint32>(value, word);
    return writeWord(address, word);
}

BOOL USBDriver860::readSettingsWord(UINT address, BYTE word[4])
{
    return readWord(address, word) && isHeldSettingsWord(address, word);
}

BOOL USBDriver860::modifyWord(UINT address, int index, const BYTE* bytes, int count)
{
    BYTE word[4];
    if (!readSettingsWord(address, word))
        return false;
    std::memcpy(word + index, bytes, size_t(count));
    return writeWord(address, word);
}

// ---------------------------------------------------------------- settings

BOOL USBDriver860::GetButtonValue(int button, DWORD* code, int profile)
{
    UINT offset = 0;
    if (!buttonOffset(button, &offset) || (profile != 1 && profile != 2))
        return false;
    return readDword(inCopy(kButtonBlock, profile) + offset, code);
}

BOOL USBDriver860::SetButtonValue(int button, DWORD code, int profile)
{
    UINT offset = 0;
    if (!buttonOffset(button, &offset) || !isSettingsCopy(profile))
        return false;
    return writeDword(inCopy(kButtonBlock, profile) + offset, code);
}

BOOL USBDriver860::GetReportRate(DWORD* rate, int dwMode)
{
    return isCopy(dwMode) && readDword(inCopy(kReportRate, dwMode), rate);
}

BOOL USBDriver860::SetReportRate(DWORD rate, int dwMode)
{
    return isCopy(dwMode) && writeDword(inCopy(kReportRate, dwMode), rate);
}

BOOL USBDriver860::GetSilentHeight(DWORD* height, int dwMode)
{
    return isCopy(dwMode) && readDword(inCopy(kLiftOff, dwMode), height);
}

BOOL USBDriver860::SetSilentHeight(DWORD height, int dwMode)
{
    return isCopy(dwMode) && writeDword(inCopy(kLiftOff, dwMode), height);
}

BOOL USBDriver860::GetDpiStageMatrix(WORD* stages, UINT len, int dwMode)
{
    BYTE table[kCpiTableSize];
    if (!stages || !isCopy(dwMode) || !ReadEEPROM(inCopy(kCpiStages, dwMode), kCpiTableSize, table))
        return false;
    std::memcpy(stages, table, qMin(len, kCpiTableSize));
    return true;
}

BOOL USBDriver860::SetDpiStageMatrix(WORD* stages, UINT len, int dwMode)
{
    if (!stages || !isCopy(dwMode))
        return false;
    BYTE* table = reinterpret_cast<BYTE*>(stages);
    if (len == kCpiTableSize) {
        // The table's last two bytes are the stage count and a zero: keep the
        // mouse's own count. Without it the write would give the mouse the
        // caller's byte there, so it does not go ahead.
        BYTE word[4];
        if (!readSettingsWord(inCopy(kStageCountWord, 1), word)) {
            qDebug() << "SetDpiStageMatrix: the stage count could not be read";
            return false;
        }
        table[14] = word[2];
        table[15] = 0;
    }
    return WriteEEPROM(inCopy(kCpiStages, dwMode), len, table);
}

BOOL USBDriver860::SetDpiStageTable(WORD* table8, BYTE expectedLast, int dwMode)
{
    if (!table8 || !isCopy(dwMode))
        return false;
    BYTE* table = reinterpret_cast<BYTE*>(table8);
    BYTE word[4];
    if (!readSettingsWord(inCopy(kStageCountWord, 1), word))
        return false;
    if (word[2] != expectedLast) {
        qDebug() << "SetDpiStageTable: the mouse answered stage count" << word[2] << "for"
                 << expectedLast;
        return false;
    }
    table[14] = word[2];
    table[15] = 0;
    return WriteEEPROM(inCopy(kCpiStages, dwMode), kCpiTableSize, table);
}

BOOL USBDriver860::GetDpiLedRateLightIntensity(BYTE* dpi, BYTE* led, BYTE* rate, BYTE* intensity,
                                               int dwMode)
{
    BYTE word[4];
    if (!isCopy(dwMode) || !readSettingsWord(inCopy(kLightWord, dwMode), word))
        return false;
    if (dpi)
        *dpi = word[0];
    if (led)
        *led = word[1];
    if (rate)
        *rate = word[2];
    if (intensity)
        *intensity = word[3];
    return true;
}

BOOL USBDriver860::SetDpiLedRateLightIntensity(BYTE dpi, BYTE led, BYTE rate, BYTE intensity,
                                               int dwMode)
{
    const BYTE word[4] = {dpi, led, rate, intensity};
    return isCopy(dwMode) && writeWord(inCopy(kLightWord, 1), word);
}

BOOL USBDriver860::readLightWordByte(int index, BYTE* value, int dwMode)
{
    BYTE word[4];
    if (!value || !GetDpiLedRateLightIntensity(&word[0], &word[1], &word[2], &word[3], dwMode))
        return false;
    *value = word[index];
    return true;
}

BOOL USBDriver860::writeLightWordByte(int index, BYTE value, int dwMode)
{
    BYTE word[4];
    if (!GetDpiLedRateLightIntensity(&word[0], &word[1], &word[2], &word[3], dwMode))
        return false;
    word[index] = value;
    return SetDpiLedRateLightIntensity(word[0], word[1], word[2], word[3], dwMode);
}

BOOL USBDriver860::GetCurrentDpiStage(BYTE* stage, int dwMode)
{
    return readLightWordByte(0, stage, dwMode);
}
BOOL USBDriver860::SetCurrentDpiStage(BYTE stage, int dwMode)
{
    return writeLightWordByte(0, stage, dwMode);
}
BOOL USBDriver860::GetLedMode(BYTE* mode, int dwMode)
{
    return readLightWordByte(1, mode, dwMode);
}
BOOL USBDriver860::SetLedMode(BYTE mode, int dwMode)
{
    return writeLightWordByte(1, mode, dwMode);
}
BOOL USBDriver860::GetLedRate(BYTE* rate, int dwMode)
{
    return readLightWordByte(2, rate, dwMode);
}
BOOL USBDriver860::SetLedRate(BYTE rate, int dwMode)
{
    return writeLightWordByte(2, rate, dwMode);
}
BOOL USBDriver860::GetLightIntensity(BYTE* intensity, int dwMode)
{
    return readLightWordByte(3, intensity, dwMode);
}
BOOL USBDriver860::SetLightIntensity(BYTE intensity, int dwMode)
{
    return writeLightWordByte(3, intensity, dwMode);
}

BOOL USBDriver860::GetFunctionParameter(DWORD* value, int dwMode)
{
    return isCopy(dwMode) && readDword(inCopy(kFunctionWord, dwMode), value);
}

BOOL USBDriver860::SetFunctionParameter(DWORD value, int dwMode)
{
    return isCopy(dwMode) && writeDword(inCopy(kFunctionWord, dwMode), value);
}

BOOL USBDriver860::GetOledLightIntensity(BYTE* value, int dwMode)
{
    BYTE word[4];
    if (!value || !isCopy(dwMode) || !readSettingsWord(inCopy(kFunctionWord, dwMode), word))
        return false;
    *value = word[0];
    return true;
}

BOOL USBDriver860::SetOledLightIntensity(BYTE value, int dwMode)
{
    return isCopy(dwMode) && modifyWord(inCopy(kFunctionWord, dwMode), 0, &value, 1);
}

BOOL USBDriver860::GetGunFireMode(BYTE* mode, int dwMode)
{
    BYTE word[4];
    if (!mode || !isCopy(dwMode) || !readSettingsWord(inCopy(kFunctionWord, dwMode), word))
        return false;
    *mode = word[1];
    return true;
}

BOOL USBDriver860::SetGunFireMode(BYTE mode, int dwMode)
{
    return isCopy(dwMode) && modifyWord(inCopy(kFunctionWord, dwMode), 1, &mode, 1);
}

BOOL USBDriver860::SetOledDisplayMode(BYTE behaviour, BYTE screenOff, int dwMode)
{
    const BYTE bytes[2] = {behaviour, screenOff};
    return isCopy(dwMode) && modifyWord(inCopy(kScreenWord, 1), 1, bytes, 2);
}

BOOL USBDriver860::GetLedColor(DWORD* colour, UINT byteOffset, int dwMode)
{
    return isCopy(dwMode) && readDword(inCopy(kLedColors, dwMode) + byteOffset, colour);
}

BOOL USBDriver860::SetLedColor(DWORD colour, UINT byteOffset, int dwMode)
{
    return isCopy(dwMode) && writeDword(inCopy(kLedColors, 1) + byteOffset, colour);
}

BOOL USBDriver860::SetLedColorMatrixAll(DWORD* colours, UINT count, int dwMode)
{
    qDebug().noquote() << QString::asprintf("SetLedColorMatrixAll %x", inCopy(kLedColors, 1));
    // The block holds three colours; more would overwrite what follows it.
    if (!colours || count == 0 || count > kLedColorCount || !isCopy(dwMode))
        return false;
    BYTE bytes[4 * kLedColorCount];
    for (UINT i = 0; i < count; ++i)
        qToLittleEndian<quint32>(colours[i], bytes + 4 * i);
    return WriteEEPROM(inCopy(kLedColors, 1), 4 * count, bytes);
}

BOOL USBDriver860::GetLedColorMatrixAll(DWORD* colours, UINT count, int dwMode)
{
    qDebug().noquote() << QString::asprintf("GetLedColorMatrixAll %x", inCopy(kLedColors, dwMode));
    if (!colours || count == 0 || count > kLedColorCount || !isCopy(dwMode))
        return false;
    BYTE bytes[4 * kLedColorCount];
    if (!ReadEEPROM(inCopy(kLedColors, dwMode), 4 * count, bytes))
        return false;
    for (UINT i = 0; i < count; ++i)
        colours[i] = qFromLittleEndian<quint32>(bytes + 4 * i);
    return true;
}

BOOL USBDriver860::SetDpiStageCount(BYTE last, int)
{
    return modifyWord(inCopy(kStageCountWord, 1), 2, &last, 1);
}

BOOL USBDriver860::GetDpiStageCount(BYTE* last, int dwMode)
{
    BYTE word[4];
    if (!last || !readSettingsWord(inCopy(kStageCountWord, dwMode), word))
        return false;
    *last = word[2];
    return true;
}

BOOL USBDriver860::SetOledPictureSource(DWORD v, int dwMode)
{
    return isCopy(dwMode) && writeDword(inCopy(kPictureSource, 1), v);
}

BOOL USBDriver860::GetOledPictureSource(DWORD* v, int dwMode)
{
    return isCopy(dwMode) && readDword(inCopy(kPictureSource, 1), v);
}

BOOL USBDriver860::SetScreenByte(int index, BYTE v, int dwMode)
{
    BYTE bytes[8];
    if (index < 0 || index > 7 || !isCopy(dwMode) || !ReadEEPROM(inCopy(kScreenBytes, 1), 8, bytes))
        return false;
    bytes[index] = v;
    return WriteEEPROM(inCopy(kScreenBytes, 1), 8, bytes);
}

BOOL USBDriver860::GetScreenByte(int index, BYTE* v, int dwMode)
{
    BYTE bytes[8];
    if (!v || index < 0 || index > 7 || !isCopy(dwMode) ||
        !ReadEEPROM(inCopy(kScreenBytes, dwMode), 8, bytes))
        return false;
    *v = bytes[index];
    return true;
}

BOOL USBDriver860::SetOledScreenWord(DWORD v, int dwMode)
{
    return isCopy(dwMode) && writeDword(inCopy(kScreenWord, dwMode), v);
}

BOOL USBDriver860::GetOledScreenWord(DWORD* v, int dwMode)
{
    return isCopy(dwMode) && readDword(inCopy(kScreenWord, dwMode), v);
}

BOOL USBDriver860::GetOledDisplayMode(BYTE* v, int dwMode)
{
    BYTE word[4];
    if (!v)
        return false;
    if (!isCopy(dwMode) || !readSettingsWord(inCopy(kScreenWord, dwMode), word)) {
        *v = 0;
        return false;
    }
    *v = word[1];
    return true;
}

BOOL USBDriver860::SetGunFireNumber(BYTE n, int dwMode)
{
    return isCopy(dwMode) && modifyWord(inCopy(kFunctionWord, 1), 2, &n, 1);
}

BOOL USBDriver860::GetLeftKeyMacroFlag(BYTE* v, int dwMode)
{
    BYTE word[4];
    if (!v)
        return false;
    if (!isCopy(dwMode) || !readSettingsWord(inCopy(kFunctionWord, dwMode), word)) {
        *v = 0;
        return false;
    }
    *v = word[2];
    return true;
}

BOOL USBDriver860::SetScreenWord1(DWORD v, int dwMode)
{
    return isCopy(dwMode) && writeDword(inCopy(kScreenWord1, dwMode), v);
}
BOOL USBDriver860::GetScreenWord1(DWORD* v, int dwMode)
{
    return isCopy(dwMode) && readDword(inCopy(kScreenWord1, dwMode), v);
}
BOOL USBDriver860::SetScreenWord2(DWORD v, int dwMode)
{
    return isCopy(dwMode) && writeDword(inCopy(kScreenWord2, dwMode), v);
}
BOOL USBDriver860::GetScreenWord2(DWORD* v, int dwMode)
{
    return isCopy(dwMode) && readDword(inCopy(kScreenWord2, dwMode), v);
}

BOOL USBDriver860::SetPictureByNumber(int n, BYTE* data384)
{
    return WriteEEPROM(picture(n), kPictureSize, data384);
}

BOOL USBDriver860::GetPictureByNumber(int n, BYTE* data384)
{
    qDebug() << "read picture addr " << hexText(picture(n));
    return ReadEEPROM(picture(n), kPictureSize, data384);
}

// ---------------------------------------------------------------- profile

BOOL USBDriver860::GetProfileData(BYTE* record)
{
    qDebug() << metaObject()->className() << " GetProfileData currentThreadId"
             << QThread::currentThreadId();
    if (!record)
        return false;
    // The results of these three do not stop the read.
    GetCurrentProfile(record);
    WORD profileWord = 0;
    if (GetProfileWord(&profileWord))
        qToLittleEndian<quint16>(profileWord, record + 8);
    DWORD batteryWord = 0;
    if (GetBatteryPower(&batteryWord))
        qToLittleEndian<quint32>(batteryWord, record + 12);
    // The profile number picks a copy of the settings memory; a number the
    // memory has no copy for would read elsewhere.
    if (!isSettingsCopy(m_currentProfile)) {
        qDebug() << "GetProfileData: no settings copy for profile" << m_currentProfile;
        return false;
    }
    return ReadEEPROMData(record + 16, kButtonBlockSize, m_currentProfile, kButtonBlock) &&
           ReadEEPROMData(record + 60, kSettingsBlockSize, m_currentProfile, kSettingsBlock);
}

BOOL USBDriver860::SetProfileData(BYTE* record)
{
    // Checked before anything is written: a profile number out of range
    // would put the settings block into a macro slot.
    if (!record || !isSettingsCopy(m_currentProfile))
        return false;
    return WriteEEPROMData(record + 16, kButtonBlockSize, 1, kButtonBlock) &&
           WriteEEPROMData(record + 60, kSettingsBlockSize, m_currentProfile, kSettingsBlock);
}

// ---------------------------------------------------------------- members for the manager

BOOL USBDriver860::GetMousePidBytes(BYTE* lo, BYTE* hi)
{
    qDebug() << "GetMousePid";
    BYTE word[4];
    if (!lo || !hi || !readWord(kProductId, word))
        return false;
    *lo = word[0];
    *hi = word[1];
    return true;
}

BOOL USBDriver860::IsMacroSlotEmpty(int i)
{
    if (i < 0 || i >= kButtonMacroSlots)
        return false;
    BYTE buf[kReportLength] = {0xA4, 2};
    qToLittleEndian<quint32>(buttonMacroSlot(i), buf + 2);
    if (!ExchangeCommand(buf, 6, 6))
        return false;
    const int length = qFromLittleEndian<quint16>(buf + 4);
    return length == 0 || length > int(kMacroSlotSize);
}

BYTE* USBDriver860::ReadMacro(BYTE* dst, int i, bool list)
{
    if (!dst)
        return dst;
    std::memset(dst, 0, kMacroSlotSize);
    if (i < 0 || i >= kButtonMacroSlots)
        return dst;
    const UINT address = list ? listMacroSlot(i) : buttonMacroSlot(i);
    BYTE head[4];
    if (!ReadEEPROM(address, 4, head))
        return dst;
    const UINT length = qFromLittleEndian<quint16>(head);
    qDebug().noquote() << QString::asprintf("LEN %0x", length);
    if (length >= 1 && length <= kMacroSlotSize && !ReadEEPROM(address, length, dst))
        std::memset(dst, 0, kMacroSlotSize); // a half-read macro is no macro
    return dst;
}

BOOL USBDriver860::StandardToHardware(const Kx860StandardMacro& macro, MacroData_Talvo& block)
{
    return Kx860MacroEncoder::StandardToHardware(macro, block);
}

BOOL USBDriver860::WriteMacro(int index, const Kx860StandardMacro& macro, bool list)
{
    if (index < 0 || index >= kButtonMacroSlots) {
        qDebug().noquote() << QString::asprintf("TotalSize = 0x%x", unsigned(index));
        return false;
    }
    MacroData_Talvo block;
    if (!StandardToHardware(macro, block)) {
        qDebug().noquote() << QString::asprintf("StandardToHardware = 0x%x", 0u);
        return false;
    }
    const UINT address = list ? listMacroSlot(index) : buttonMacroSlot(index);
    qDebug().noquote() << QString::asprintf("macro addr:%0x %d %d", address, int(list), index);
    return WriteEEPROM(address, UINT(block.macroSize()), block.bytes);
}

bool USBDriver860::ByteArrToImage(QImage* image, const BYTE* data, int len)
{
    if (!image || !data || len != int(kPictureSize)) {
        qDebug() << "ByteArrToImage: the data must be 6 x 64 bytes";
        return false;
    }
    QImage picture(64, 48, QImage::Format_MonoLSB);
    picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)}); // index 0 lit (white)
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool lit = data[(y / 8) * 64 + x] & (1 << (y % 8));
            picture.setPixel(x, y, lit ? 0 : 1);
        }
    }
    *image = picture;
    return true;
}

bool USBDriver860::ImageToByteArr(const QImage* image, BYTE* data, int len)
{
    if (!image || !data || image->sizeInBytes() != qsizetype(kPictureSize) ||
        len != int(kPictureSize) || image->depth() != 1 || image->width() != 64 ||
        image->height() != 48) {
        qDebug() << "ImageToByteArr: the picture must be 64 x 48 pixels of 1 bit, 6 x 64 bytes";
        return false;
    }
    qDebug() << "ImageToByteArr image.byteCount()  imageDataLen" << image->size()
             << image->sizeInBytes() << len;
    std::memset(data, 0, kPictureSize);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (image->pixelIndex(x, y) == 0)
                data[(y / 8) * 64 + x] |= BYTE(1 << (y % 8));
        }
    }
    return true;
}
