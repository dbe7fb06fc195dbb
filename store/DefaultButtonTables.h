#pragma once
// The two button-code tables a KX810-family record starts with: the default
// one, which every new 234-byte record receives, and an alternate one that
// differs in three words. Each is 16 words, stored little-endian in the record.
#include "WinTypes.h"

constexpr int kButtonTableWords = 16;

void initDefaultButtonTable(DWORD table[kButtonTableWords]);
void initAlternateButtonTable(DWORD table[kButtonTableWords]);
