#pragma once
// The model number of the open device (0 while none is open). Only the device
// controller writes it, when it opens a device; everything else reads it, from
// any thread.
#include <atomic>

extern std::atomic<int> CurrentMouseType;
