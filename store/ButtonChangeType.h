#pragma once
// What kind of assignment a mouse button holds or is given. The values cross
// between the pages, the device controller and the family managers as plain
// ints; 53 and 54 are not used.
//
// Basic functions and the seven fixed shortcuts are reported back as
// MouseButtonChangeToBasicFunction with the function's own value (or the
// shortcut row 0..6) as true value.
enum ButtonChangeType : int
{
    MouseButtonChangeToKey = 29,           // virtual-key code, ModifyKeyMask
    MouseButtonChangeToShortcut = 30,      // one of the fixed shortcut rows 0..6
    MouseButtonChangeToBasicFunction = 31, // the report form of basic functions
    MouseButtonChangeToOriginal = 32,      // back to the button's own function
    MouseButtonChangeToMacro = 33,
    MouseButtonChangeToConsumerKey = 34,
    MouseButtonChangeToMute = 35,
    MouseButtonChangeToPlayPause = 36,
    MouseButtonChangeToVolumeUp = 37,
    MouseButtonChangeToVolumeDown = 38,
    MouseButtonChangeToMediaPlayer = 39,
    MouseButtonChangeToMouseKey = 40,
    MouseButtonChangeToForbidden = 41,
    MouseButtonChangeToCpiKey = 42,
    MouseButtonChangeToSpecialKey = 43,
    MouseButtonChangeToGunFire = 44,
    MouseButtonChangeToCpiAdd = 45,
    MouseButtonChangeToCpiReduce = 46,
    MouseButtonChangeToDpiInstant = 47,
    MouseButtonChangeToLeftKey = 48,
    MouseButtonChangeToRightKey = 49,
    MouseButtonChangeToMiddleKey = 50,
    MouseButtonChangeToForwardKey = 51,
    MouseButtonChangeToBackKey = 52,
    MouseButtonChangeToSwitchMacroKey = 55,
    MouseButtonChangeToProfileLoop = 56,
};

// Not an assignment: what a button does was not read from the mouse (the
// key dialog opened from a button before any report of it). Never sent to a
// mouse.
constexpr int kButtonAssignmentUnread = -2;
