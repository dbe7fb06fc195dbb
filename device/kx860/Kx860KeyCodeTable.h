#pragma once
// The key-code table of the KX860 family: each key's usage on the HID
// keyboard page beside its Windows virtual-key code, for button codes and
// macro events alike. Lookups search from the first row; the first match
// wins and a key the table lacks maps to 0.
#include "WinTypes.h"

namespace Kx860KeyCodeTable {
struct Row
{
    BYTE usage;
    BYTE vk;
};

int rowCount();
const Row& row(int index);
BYTE VkToHid(int vk);
BYTE HidToVk(int usage);
} // namespace Kx860KeyCodeTable
