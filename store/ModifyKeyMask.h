#pragma once
// The modifier keys of a key assignment, as a bit set; 0 is no modifier.
enum ModifyKeyMask : int
{
    ModifyKeyNone = 0,
    ModifyKeyCtrl = 1,
    ModifyKeyShift = 2,
    ModifyKeyAlt = 4,
    ModifyKeyWin = 8,
    ModifyKeyAll = ModifyKeyCtrl | ModifyKeyShift | ModifyKeyAlt | ModifyKeyWin,
};
