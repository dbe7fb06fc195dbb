#pragma once
// A keyboard event in the key codes the program stores and the mice's tables
// speak: the Windows virtual-key codes (letters 65-90, digits 48-57, F1-F12
// 112-123, the numeric pad 96-111, the OEM punctuation codes 186-192 and
// 219-222, the side-specific modifiers 160-165, the Windows keys 91 and 92).
//
// On X11 and Wayland Qt hands over the XKB keycode (the kernel's evdev code
// + 8) as the native scan code and the keysym as the native virtual key. The
// translation reads those first: the keycode for what depends on the key's
// place (which Shift, Ctrl or Alt; punctuation folded back to its unshifted
// key, as a Windows virtual key names the key and not the character), the
// keysym for what depends on the layout (letters) and on NumLock (the pad).
// An event without native facts (synthesized by a test or an input method)
// falls back to its Qt key and modifiers.
#include <Qt>
#include <QtGlobal>

class QKeyEvent;

// What a key event says of itself, as Qt hands it over on X11/Wayland.
struct NativeKeyFacts
{
    quint32 nativeScanCode = 0;   // XKB keycode (evdev + 8)
    quint32 nativeVirtualKey = 0; // keysym
    int qtKey = 0;
    Qt::KeyboardModifiers modifiers;
};

NativeKeyFacts nativeKeyFacts(const QKeyEvent& event);

// The Windows virtual-key code the stored files and device tables use; 0 when
// the key has none.
int windowsVirtualKeyCode(const NativeKeyFacts& facts);
