#pragma once
// The reminder switch ({app}/NoLongerRemind.ini, key "NotRemind" of the
// default section): 1 keeps the new-software reminder from showing by itself.

// The stored value; 0 when absent.
int readNotRemind();
// Stores the value (the warning dialog stores 1 when its box is ticked).
void writeNotRemind(int value);
