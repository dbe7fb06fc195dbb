#pragma once
// Where the buttons of a KX860-family mouse sit: the device offset of each
// button entry and the factory code of each device slot. The KX560 models
// place their buttons otherwise and have other factory codes.
//
//   page button 4..14 -> button entry 0..10 (buttons 4, 5, 6, 13, 14, 7..12)
//   button entry      -> device offset (0x200 + 4 * slot)
//   device slot 0..10 -> factory code (a little-endian word)
#include "WinTypes.h"

class Kx860ButtonLayout
{
public:
    static constexpr int kEntries = 11;
    // The page's buttons that have an entry.
    static constexpr int kFirstButton = 4;
    static constexpr int kLastButton = 14;
    // The page's left button (entry 0).
    static constexpr int kLeftButton = 4;

    explicit Kx860ButtonLayout(bool kx560 = false);
    static Kx860ButtonLayout forProductId(USHORT pid);
    static bool isKx560ProductId(USHORT pid);

    // The button entry (0..10) of a page button 4..14, -1 for any other.
    static int entryOfButton(int button);
    int offset(int entry) const { return m_offsets[entry]; }
    int slotOfEntry(int entry) const;
    const DWORD& factoryCode(int slot) const { return m_factoryCodes[slot]; }

private:
    DWORD m_factoryCodes[kEntries];
    int m_offsets[kEntries];
};
