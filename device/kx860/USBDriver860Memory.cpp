// The device memory: reads and writes of any length, in blocks and as words.
#include "USBDriver860.h"

#include "Kx860MemoryMap.h"
#include "Kx860ReadCheck.h"
#include "ProgramLog.h"

#include <QDebug>
#include <QtEndian>
#include <cstddef>
#include <cstring>

using namespace Kx860Memory;

namespace {
QString hexText(UINT value)
{
    return QString::number(value, 16);
}

// Fills bytes 2 to 5, behind the command byte and the length; the command must already be six
// bytes long.
void putAddress(QByteArray& command, UINT address)
{
    qToLittleEndian<quint32>(address, command.data() + 2);
}

// Whether a settings word just read is one the mouse can hold: a change that
// rewrites part of it writes the rest back, so a garbled read is written
// nowhere and fails the change.
bool isHeldSettingsWord(int mouseType, UINT address, const BYTE word[4])
{
    // The copies lie kCopyStride apart, so the remainder gives a word the same offset in whichever
    // copy it lies. The address must be inside a settings block: one before the block's start
    // would wrap round to a huge unsigned offset.
    const UINT offset = address % kCopyStride - kSettingsBlock % kCopyStride;
    const bool held = Kx860ReadCheck::isSettingsWord(mouseType, offset, word);
    if (!held)
        qCDebug(programLog).noquote() << QString::asprintf(
            "the mouse answered %02x %02x %02x %02x at %x, which it cannot hold", word[0], word[1],
            word[2], word[3], address);
    return held;
}
} // namespace

// Splits the read into exchanges of at most 24 bytes: 60 bytes go as 24, 24 and 12. Below
// kWordAlignedBelow only whole words are accepted, and since 24 is a multiple of 4 each piece then
// stays whole too. When a later piece fails, dst already holds the earlier ones, so its content
// counts only if the call returns true.
BOOL USBDriver860::ReadEEPROM(UINT address, UINT len, BYTE* dst)
{
    qCDebug(programLog).noquote() << QString::asprintf("ReadEEPROM %x", address);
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
        // The answer has four bytes ahead of the data, the status among them, so a full piece
        // needs 28 of the report's 32 bytes.
        if (!ExchangeCommand(buf, 6, piece + 4)) {
            const char* rest = full ? "bytestoread" : "BytesOfRest";
            qCDebug(programLog).noquote() << QString::asprintf(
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

// Splits like ReadEEPROM, but a failure part way leaves the earlier pieces in the mouse; nothing
// is rolled back. A full piece with its six header bytes makes 30, exactly kMaxCommandLength, so
// kPieceLength cannot grow.
BOOL USBDriver860::WriteEEPROM(UINT address, UINT len, const BYTE* src)
{
    qCDebug(programLog).noquote() << QString::asprintf("WriteEEPROM %x", address);
    if (!src || len == 0 || (address < kWordAlignedBelow && len % 4 != 0))
        return false;
    // Counted after the argument checks and before the first exchange: a refused call is not
    // counted, while one that fails on the way is.
    countWriteStarted();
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
            qCDebug(programLog).noquote() << QString::asprintf(
                "WriteEEPROM Failed, Addr=%x, bytestowrite=%d", address, piece);
            if (full)
                emit sigMsg(QStringLiteral("WriteEEPROM Failed,Addr=%1, bytestowrite=%2 error = %3")
                                .arg(hexText(address))
                                .arg(piece)
                                .arg(m_transport.errorCode()));
            else
                emit sigMsg(
                    QStringLiteral("WriteEEPROM Failed, Addr=%1, bytestowrite=%2 error = %3 Cmd=%4")
                        .arg(hexText(address))
                        .arg(piece)
                        .arg(m_transport.errorCode())
                        .arg(buf[0]));
            return false;
        }
        // Lowered before the message, which for a full piece reports what is still to come: a
        // 60-byte write shows 36, then 12. The short last piece reports its own length instead.
        remaining -= piece;
        if (full) {
            emit sigMsg(QStringLiteral("WriteEEPROM OK, dwAddr= %1, BytesOfRest= %2")
                            .arg(hexText(address))
                            .arg(remaining));
        } else {
            const QString text = QStringLiteral("WriteEEPROM OK, dwAddr= %1, bytestowrite= %2")
                                     .arg(hexText(address))
                                     .arg(piece);
            qCDebug(programLog).noquote() << text;
            emit sigMsg(text);
        }
        address += piece;
        src += piece;
    }
    return true;
}

// Blocks are counted from one stride in, so block 0 starts at kCopyStride and block -1 at address
// 0. At least 32 bytes must be read at once.
BOOL USBDriver860::ReadEEPROMBlock(BYTE* buf, UINT len, int block)
{
    if (len < 32 || len % 4 != 0)
        return false;
    return ReadEEPROM(UINT(block + 1) * kCopyStride, len, buf);
}

// Uses the same shifted numbering as ReadEEPROMBlock, but takes at most 32 bytes; a length of 0 is
// refused further down by WriteEEPROM.
BOOL USBDriver860::WriteEEPROMBlock(BYTE* buf, UINT len, int block)
{
    if (len > 32 || len % 4 != 0)
        return false;
    return WriteEEPROM(UINT(block + 1) * kCopyStride, len, buf);
}

// Here block is not shifted: block 1 with offset 0 is the address ReadEEPROMBlock reaches as block
// 0.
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
    // The null check comes first, so no exchange is spent on it; on failure *value keeps what it
    // held.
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

// False means either a failed read or a word the model cannot hold. In the second case word is
// already filled, so callers must go by the result.
BOOL USBDriver860::readSettingsWord(UINT address, BYTE word[4])
{
    return readWord(address, word) && isHeldSettingsWord(mouseType(), address, word);
}

// Changes bytes inside a word by rewriting all four, as WriteEEPROM refuses shorter lengths below
// kWordAlignedBelow. With index 1 and count 2, the bytes AA BB turn 11 22 33 44 into 11 AA BB 44.
// index + count must not exceed 4.
BOOL USBDriver860::modifyWord(UINT address, int index, const BYTE* bytes, int count)
{
    BYTE word[4];
    if (!readSettingsWord(address, word))
        return false;
    std::memcpy(word + index, bytes, size_t(count));
    return writeWord(address, word);
}
