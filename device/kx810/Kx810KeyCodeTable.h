#pragma once
// The keys of the KX810 family: the mouse stores HID keyboard usages, the
// program speaks Windows virtual keys. Both directions search the one table
// from its first pair and give the partner of the first match, 0 when none
// matches; so usage 0xE3 gives 91, both 91 and 92 give 0xE3, and virtual key
// 13 gives 0x28. Usages 0xF0, 0xF1 and 0xF2 are the family's own codes of
// the left, right and middle mouse button in macros (virtual keys 1, 2, 4).
int DeviceKeyToVk(int usage);
int VkToDeviceKey(int vk);
