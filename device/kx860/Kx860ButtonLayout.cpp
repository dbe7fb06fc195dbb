#include "Kx860ButtonLayout.h"

#include "Kx860MemoryMap.h"
#include "MouseModels.h"
#include "ProductTable.h"

namespace {
// Factory button codes of device slots 0..10, as little-endian words.
// Default: left, middle, right, CPI up, CPI down, forward, back, forward,
// back, none, none.
const DWORD kDefaultFactoryCodes[Kx860ButtonLayout::kEntries] = {
    0x00010003, 0x00040003, 0x00020003, 0x00050008, 0x00060008, 0x00100003,
    0x00080003, 0x00100003, 0x00080003, 0xFFFFFFFF, 0xFFFFFFFF};
// KX560 models: forward, CPI down, CPI up, key 1, left, key 3, back, middle,
// right, none, none.
const DWORD kKx560FactoryCodes[Kx860ButtonLayout::kEntries] = {
    0x00100003, 0x00060008, 0x00050008, 0x001E0000, 0x00010003, 0x00200000,
    0x00080003, 0x00040003, 0x00020003, 0xFFFFFFFF, 0xFFFFFFFF};
// Device offset of each button entry (page buttons 4, 5, 6, 13, 14, 7..12).
const int kDefaultButtonOffsets[Kx860ButtonLayout::kEntries] = {
    0x200, 0x204, 0x208, 0x20C, 0x210, 0x214, 0x218, 0x21C, 0x220, 0x224, 0x228};
const int kKx560ButtonOffsets[Kx860ButtonLayout::kEntries] = {
    0x210, 0x21C, 0x220, 0x208, 0x204, 0x200, 0x218, 0x20C, 0x214, 0x224, 0x228};

// Page button 4..14 -> its button entry.
const int kEntryOfButton[] = {0, 1, 2, 5, 6, 7, 8, 9, 10, 3, 4};
} // namespace

Kx860ButtonLayout::Kx860ButtonLayout(bool kx560)
{
    for (int i = 0; i < kEntries; ++i) {
        m_factoryCodes[i] = kx560 ? kKx560FactoryCodes[i] : kDefaultFactoryCodes[i];
        m_offsets[i] = kx560 ? kKx560ButtonOffsets[i] : kDefaultButtonOffsets[i];
    }
}

Kx860ButtonLayout Kx860ButtonLayout::forProductId(USHORT pid)
{
    return Kx860ButtonLayout(isKx560ProductId(pid));
}

bool Kx860ButtonLayout::isKx560ProductId(USHORT pid)
{
    const ProductRow* row = ProductTable::find(pid);
    return row && isKX560Series(row->mouseType);
}

int Kx860ButtonLayout::entryOfButton(int button)
{
    if (button < kFirstButton || button > kLastButton)
        return -1;
    return kEntryOfButton[button - kFirstButton];
}

int Kx860ButtonLayout::slotOfEntry(int entry) const
{
    return (m_offsets[entry] - int(Kx860Memory::kButtonBlock)) / 4;
}
