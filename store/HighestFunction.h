#pragma once
// The program-side button functions of the older models
// ({app}/keysetting/HighestFunction.ini): one section per button, named by
// buttonSectionName, with the keys "state" (non-zero: a function is set),
// "function" and "path". The program only reads and deletes the file.
#include <QString>

// When the button's "state" is not 0, stores its "function" and "path" and
// returns true; otherwise (a missing file included) returns false and leaves
// the outputs alone. A null output is skipped.
bool ReadHighestFunction(int button, int* function, QString* path);

// Deletes the file when it exists (a reset to factory settings).
void deleteHighestFile();
