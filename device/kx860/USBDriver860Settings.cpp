// The settings in a profile copy: buttons, report rate, lift-off height, CPI
// stages, lighting and rapid fire.
#include "USBDriver860.h"

#include "Kx860MemoryMap.h"
#include "ProgramLog.h"

#include <QDebug>
#include <QtEndian>
#include <cstring>

using namespace Kx860Memory;

namespace {
// Device button number (1..11) -> offset within the button block.
struct ButtonOffset
{
    int button;
    UINT offset;
};

// The offsets step by one 4-byte code but do not follow the button numbers: 3 lies before 2, and
// 10 and 11 lie before 8 and 9. The last code, button 9 at 0x28, ends 44 bytes into the block.
const ButtonOffset kButtonOffsets[] = {{1, 0x00}, {2, 0x08},  {3, 0x04}, {4, 0x0C},
                                       {5, 0x10}, {6, 0x14},  {7, 0x18}, {8, 0x24},
                                       {9, 0x28}, {10, 0x1C}, {11, 0x20}};

// Leaves *offset as it was for a number outside the table, so the result must be tested before the
// offset is used.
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
} // namespace

BOOL USBDriver860::GetButtonValue(int button, DWORD* code, int profile)
{
    UINT offset = 0;
    if (!buttonOffset(button, &offset) || (profile != 1 && profile != 2))
        return false;
    // Button 4 of profile 2, for example, is read 0x0C bytes past the start of the button block in
    // copy 2.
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

// len counts bytes, not stages. A len below the table size gets the front of the table, a larger
// one gets the table and no more, and a failed read leaves stages untouched.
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
    // The table is the caller's own buffer, not a copy. At full length its last two bytes,
    // stages[7], are replaced before the write, so afterwards the caller sees what was sent. A
    // shorter len is written as given, without asking for the count.
    BYTE* table = reinterpret_cast<BYTE*>(stages);
    if (len == kCpiTableSize) {
        // The table's last two bytes are the stage count and a zero: keep the
        // mouse's own count. Without it the write would give the mouse the
        // caller's byte there, so it does not go ahead.
        BYTE word[4];
        if (!readSettingsWord(inCopy(kStageCountWord, 1), word)) {
            qCDebug(programLog) << "SetDpiStageMatrix: the stage count could not be read";
            return false;
        }
        table[14] = word[2];
        table[15] = 0;
    }
    return WriteEEPROM(inCopy(kCpiStages, dwMode), len, table);
}

// Writes the full table, but only if the mouse already holds the stage count the caller expects.
// With a stored count of 4 and expectedLast 5 nothing is written and the answer is false. A new
// count therefore has to be set with SetDpiStageCount first. As in SetDpiStageMatrix, the caller's
// last two bytes are replaced.
BOOL USBDriver860::SetDpiStageTable(WORD* table8, BYTE expectedLast, int dwMode)
{
    if (!table8 || !isCopy(dwMode))
        return false;
    BYTE* table = reinterpret_cast<BYTE*>(table8);
    BYTE word[4];
    if (!readSettingsWord(inCopy(kStageCountWord, 1), word))
        return false;
    if (word[2] != expectedLast) {
        qCDebug(programLog) << "SetDpiStageTable: the mouse answered stage count" << word[2]
                            << "for" << expectedLast;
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
    // Each output may be null, so a caller can ask for some of the four values; they all come from
    // the one read above.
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
    // The byte order must match the getter's, as must the indices the single-value methods below
    // pass.
    const BYTE word[4] = {dpi, led, rate, intensity};
    return isCopy(dwMode) && writeWord(inCopy(kLightWord, 1), word);
}

// index picks the byte of the light word: 0 the CPI stage, 1 the light mode, 2 the light rate, 3
// the intensity. It must stay within 0 to 3; the methods below pass constants.
BOOL USBDriver860::readLightWordByte(int index, BYTE* value, int dwMode)
{
    BYTE word[4];
    if (!value || !GetDpiLedRateLightIntensity(&word[0], &word[1], &word[2], &word[3], dwMode))
        return false;
    *value = word[index];
    return true;
}

// The four values share one word, so the present word is read first and sent back with one byte
// exchanged. SetLedRate(5) on a word of 2, 1, 3, 4 sends 2, 1, 5, 4. If the read fails nothing is
// written, since the other three bytes would be unknown.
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

// Replaces the whole word, and with it the screen intensity, the rapid-fire mode and the left
// button's macro count. SetOledLightIntensity, SetGunFireMode and SetGunFireNumber each hand over
// a single byte of it.
BOOL USBDriver860::SetFunctionParameter(DWORD value, int dwMode)
{
    return isCopy(dwMode) && writeDword(inCopy(kFunctionWord, dwMode), value);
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

BOOL USBDriver860::GetLedColor(DWORD* colour, UINT byteOffset, int dwMode)
{
    // byteOffset counts bytes, not colours: a colour takes four, so the second one is at 4 and the
    // third at 8.
    return isCopy(dwMode) && readDword(inCopy(kLedColors, dwMode) + byteOffset, colour);
}

BOOL USBDriver860::SetLedColor(DWORD colour, UINT byteOffset, int dwMode)
{
    return isCopy(dwMode) && writeDword(inCopy(kLedColors, 1) + byteOffset, colour);
}

BOOL USBDriver860::SetLedColorMatrixAll(DWORD* colours, UINT count, int dwMode)
{
    qCDebug(programLog).noquote() << QString::asprintf("SetLedColorMatrixAll %x",
                                                       inCopy(kLedColors, 1));
    // The block holds three colours; more would overwrite what follows it.
    if (!colours || count == 0 || count > kLedColorCount || !isCopy(dwMode))
        return false;
    // The local buffer gives the colours the mouse's little-endian order on any host and leaves
    // the caller's array unchanged. Only the colours given are sent: a count of 2 writes 8 bytes
    // and does not reach the third colour.
    BYTE bytes[4 * kLedColorCount];
    for (UINT i = 0; i < count; ++i)
        qToLittleEndian<quint32>(colours[i], bytes + 4 * i);
    return WriteEEPROM(inCopy(kLedColors, 1), 4 * count, bytes);
}

BOOL USBDriver860::GetLedColorMatrixAll(DWORD* colours, UINT count, int dwMode)
{
    qCDebug(programLog).noquote() << QString::asprintf("GetLedColorMatrixAll %x",
                                                       inCopy(kLedColors, dwMode));
    if (!colours || count == 0 || count > kLedColorCount || !isCopy(dwMode))
        return false;
    BYTE bytes[4 * kLedColorCount];
    if (!ReadEEPROM(inCopy(kLedColors, dwMode), 4 * count, bytes))
        return false;
    // colours is filled after the read has succeeded, so a failure leaves the caller's array as it
    // was.
    for (UINT i = 0; i < count; ++i)
        colours[i] = qFromLittleEndian<quint32>(bytes + 4 * i);
    return true;
}

// The count is byte 2 of its word in copy 1; the unnamed argument has no effect. SetDpiStageMatrix
// and SetDpiStageTable read this byte back into byte 14 of the CPI table, so a new count has to be
// in the mouse before the table is written.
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

// Writes the same byte that GetLeftKeyMacroFlag reads; the manager keeps its list-macro count
// there.
BOOL USBDriver860::SetGunFireNumber(BYTE n, int dwMode)
{
    return isCopy(dwMode) && modifyWord(inCopy(kFunctionWord, 1), 2, &n, 1);
}

BOOL USBDriver860::GetLeftKeyMacroFlag(BYTE* v, int dwMode)
{
    BYTE word[4];
    if (!v)
        return false;
    // A failed read hands out 0, which is also a valid stored count, so callers must look at the
    // result.
    if (!isCopy(dwMode) || !readSettingsWord(inCopy(kFunctionWord, dwMode), word)) {
        *v = 0;
        return false;
    }
    *v = word[2];
    return true;
}
