/*
 * Moves macros between the mouse's slots and the mirror's blocks. A read goes slot by slot: the
 * length word must pass Kx860ReadCheck before a block of that length is fetched. Changes start in
 * the mirror: put and the clear methods alter it, and the write methods send each block as far as
 * its entry in macroLengths says. Blocks of length 0 are skipped on writing, so a macro that must
 * leave the mouse has to be cleared; writing back does not remove it.
 */
#include "Kx860MacroSlots.h"

#include "Kx860ReadCheck.h"
#include "ProgramLog.h"
#include "USBDriver860.h"

#include <QDebug>
#include <QtEndian>
#include <QtGlobal>

Kx860MacroSlots::Kx860MacroSlots(USBDriver860* driver, TalvoConfigImage& mirror)
    : m_driver(driver), m_mirror(mirror)
{
}

// Only the first two bytes are decoded, whether size is 2 or 4, and size must not exceed the
// 4-byte buffer. The length is stored before it is checked, so callers may use it only after true.
bool Kx860MacroSlots::readLengthWord(UINT address, UINT size, int* length)
{
    BYTE head[4] = {};
    if (!m_driver->ReadEEPROM(address, size, head))
        return false;
    *length = qFromLittleEndian<quint16>(head);
    qCDebug(programLog).noquote() << QString::asprintf("LEN %0x", unsigned(*length));
    if (!Kx860ReadCheck::isMacroLength(*length)) {
        qCDebug(programLog) << "macro slot" << Qt::hex << address
                            << "answers a length no macro has";
        return false;
    }
    return true;
}

bool Kx860MacroSlots::readSlot(UINT address, bool askEmptyFirst, MacroData_Talvo& block)
{
    block.clear();
    int length = 0;
    // A button's slot is first asked whether it is empty (its length word
    // alone); a slot that holds a macro then gives its head, whose length
    // must be the one just answered, and then the macro of that length.
    if (askEmptyFirst) {
        if (!readLengthWord(address, 2, &length))
            return false;
        if (Kx860ReadCheck::isEmptyMacroLength(length))
            return true; // the mirror holds no macro the mouse does not have
    }
    int headLength = 0;
    if (!readLengthWord(address, 4, &headLength) || (askEmptyFirst && headLength != length))
        return false;
    // For a list slot this is the first test for emptiness; a button's slot gets here only with a
    // length already found not empty.
    if (Kx860ReadCheck::isEmptyMacroLength(headLength))
        return true;
    // The block must start with the length the head gave.
    if (!m_driver->ReadEEPROM(address, UINT(headLength), block.bytes) ||
        block.macroSize() != headLength) {
        block.clear();
        return false;
    }
    return true;
}

// The list count comes from the mirror's record, so the record must be filled before this runs.
// With a count of 2, blocks 11 and 12 are read and block 13 is only cleared; a count above 3 is
// held to 3.
bool Kx860MacroSlots::readFromMouse()
{
    if (!m_driver)
        return false;
    // The left button's list slots are read as far as its list count goes, so
    // a save after a profile read keeps the list macros.
    const int listCount = qMin(int(m_mirror.record.settings.functionWord[2]), kListSlots);
    for (int i = 0; i < TalvoConfigImage::kMacroBlocks; ++i) {
        MacroData_Talvo& block = m_mirror.macroBlocks[i];
        block.clear();
        bool read = true;
        if (i < kFirstListBlock)
            read = readSlot(Kx860Memory::buttonMacroSlot(i), true, block);
        else if (i - kFirstListBlock < listCount)
            read = readSlot(Kx860Memory::listMacroSlot(i - kFirstListBlock), false, block);
        if (!read) {
            qCDebug(programLog) << "GetProfileData: macro" << i << "could not be read";
            return false;
        }
        m_mirror.macroLengths[i] = DWORD(block.macroSize());
        qCDebug(programLog) << "GetProfileData  m_MACRO_CONFIGFILE.macroData[i].MacroSize"
                            << block.macroSize();
    }
    return true;
}

// The mirror block is emptied first and stays empty when the device write fails, so after false
// the mouse may still hold the macro. Two zero bytes are enough: they make the length word 0,
// which a read takes for an empty slot.
bool Kx860MacroSlots::clearSlot(MacroData_Talvo& block, DWORD& length, UINT address)
{
    length = 0;
    block.clear();
    BYTE empty[2] = {0, 0};
    const bool ok = m_driver && m_driver->WriteEEPROM(address, 2, empty);
    qCDebug(programLog) << (ok ? "ClearSingleMacroData ok" : "ClearSingleMacroData failed");
    return ok;
}

bool Kx860MacroSlots::clearButtonSlot(int i)
{
    // An index of -1 would give address 0, among the settings, and 11 would empty the mirror's
    // first list block.
    if (i < 0 || i >= Kx860Memory::kButtonMacroSlots)
        return false;
    return clearSlot(m_mirror.macroBlocks[i], m_mirror.macroLengths[i],
                     Kx860Memory::buttonMacroSlot(i));
}

bool Kx860MacroSlots::clearListSlots()
{
    bool all = true;
    // The call stands to the left of the && so that one failed slot does not keep the others from
    // being cleared.
    for (int k = 0; k < kListSlots; ++k)
        all = clearSlot(m_mirror.macroBlocks[kFirstListBlock + k],
                        m_mirror.macroLengths[kFirstListBlock + k], Kx860Memory::listMacroSlot(k)) &&
              all;
    return all;
}

void Kx860MacroSlots::put(int block, const MacroData_Talvo& converted)
{
    m_mirror.macroBlocks[block] = converted;
    m_mirror.macroLengths[block] = DWORD(converted.macroSize());
    qCDebug(programLog) << "getmacroid:" << block << converted.macroSize();
}

bool Kx860MacroSlots::writeBlock(int block, UINT address)
{
    const DWORD length = m_mirror.macroLengths[block];
    if (length == 0) {
        qCDebug(programLog) << "size == 0 i:" << block;
        return true;
    }
    // The bound is tested before the write because a longer length would send bytes from beyond
    // the block.
    const bool ok = m_driver && length <= DWORD(MacroData_Talvo::kBlockSize) &&
                    m_driver->WriteEEPROM(address, UINT(length), m_mirror.macroBlocks[block].bytes);
    qCDebug(programLog) << "i:" << block << ok << QString::number(address, 16) << length;
    return ok;
}

bool Kx860MacroSlots::writeButtonSlots()
{
    qCDebug(programLog) << "SetNormalMacroDataToMouse";
    bool all = true;
    for (int i = 0; i < Kx860Memory::kButtonMacroSlots; ++i)
        all = writeBlock(i, Kx860Memory::buttonMacroSlot(i)) && all;
    return all;
}

bool Kx860MacroSlots::writeListSlots()
{
    bool all = true;
    for (int k = 0; k < kListSlots; ++k)
        all = writeBlock(kFirstListBlock + k, Kx860Memory::listMacroSlot(k)) && all;
    return all;
}
