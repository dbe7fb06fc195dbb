#pragma once
// The macro slots of a KX860-family mouse and their copy in the manager's
// mirror: mirror blocks 0..10 are the buttons' slots, blocks 11..13 the left
// button's list. Clearing a slot empties mirror block and device slot; writing
// sends the mirror's blocks back. Used by the manager on the device thread.
#include "Kx860MemoryMap.h"
#include "TalvoConfigImage.h"

class USBDriver860;

class Kx860MacroSlots
{
public:
    static constexpr int kListSlots = 3;
    static constexpr int kFirstListBlock = Kx860Memory::kButtonMacroSlots;

    // driver may be null: the device operations then fail.
    Kx860MacroSlots(USBDriver860* driver, TalvoConfigImage& mirror);

    // Reads every slot the mouse holds into the image; the left button's
    // list slots as far as the record's list count goes. False at the first
    // slot the mouse does not answer for, or answers with what no macro is;
    // the image then holds the slots read so far.
    [[nodiscard]] bool readFromMouse();
    // True once the mouse's slots are empty too.
    [[nodiscard]] bool clearButtonSlot(int i);
    [[nodiscard]] bool clearListSlots();
    void put(int block, const MacroData_Talvo& converted);
    // Writes the mirror's blocks back; true when every write succeeded.
    [[nodiscard]] bool writeButtonSlots();
    [[nodiscard]] bool writeListSlots();

private:
    [[nodiscard]] bool clearSlot(MacroData_Talvo& block, DWORD& length, UINT address);
    // A length word of size 2 or 4 bytes at address; false when it cannot be
    // read or is no macro's length.
    [[nodiscard]] bool readLengthWord(UINT address, UINT size, int* length);
    [[nodiscard]] bool readSlot(UINT address, bool askEmptyFirst, MacroData_Talvo& block);
    [[nodiscard]] bool writeBlock(int block, UINT address);

    USBDriver860* m_driver;
    TalvoConfigImage& m_mirror;
};
