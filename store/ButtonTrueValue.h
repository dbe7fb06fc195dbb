#pragma once
// The assignment of one mouse button: its kind (ButtonChangeType), its value
// (a key code, a function code or a shortcut row) and its modifier mask
// (ModifyKeyMask). (-1, -1, -1) is the button's own function.
struct ButtonTrueValue
{
    int changeType = -1;
    int trueValue = -1;
    int modifyKey = -1;

    static ButtonTrueValue original() { return ButtonTrueValue(); }
    bool isOriginal() const { return changeType == -1 && trueValue == -1 && modifyKey == -1; }

    friend bool operator==(const ButtonTrueValue& a, const ButtonTrueValue& b)
    {
        return a.changeType == b.changeType && a.trueValue == b.trueValue &&
               a.modifyKey == b.modifyKey;
    }
    friend bool operator!=(const ButtonTrueValue& a, const ButtonTrueValue& b) { return !(a == b); }
};
