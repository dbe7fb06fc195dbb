/*
 * Checks that the facts of a key press give the right Windows virtual-key code. Each row of a
 * table holds one key's facts and the code expected for it, and translatesKeyFacts() fills a
 * NativeKeyFacts by hand and compares the result of windowsVirtualKeyCode(). The rows share no
 * state, so their order does not matter. The last test starts from a QKeyEvent instead and goes
 * through nativeKeyFacts() first. Together the rows settle which fact wins when keycode, keysym
 * and Qt key disagree.
 */
#include "KeyTranslator.h"

#include <QKeyEvent>
#include <QtTest>

// What X11 and Wayland hand over for a key: the XKB keycode, the keysym, the
// Qt key and the modifiers; and the Windows virtual-key code it must become.
class TstKeyTranslator : public QObject
{
    Q_OBJECT
private slots:
    void translatesKeyFacts_data()
    {
        QTest::addColumn<uint>("keycode");
        QTest::addColumn<uint>("keysym");
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("code");
        const int none = Qt::NoModifier;
        const int shift = Qt::ShiftModifier;
        const int pad = Qt::KeypadModifier;
        // The typed parameters turn Qt's enum values into the plain ints the columns were declared
        // with. Streaming an enum straight into an int column would stop the test over the type
        // mismatch.
        auto row = [](const char* name, uint keycode, uint keysym, int qtKey, int modifiers,
                      int code) {
            QTest::newRow(name) << keycode << keysym << qtKey << modifiers << code;
        };
        // Letters and digits, shifted or not.
        row("a", 38, 0x61, Qt::Key_A, none, 65);
        // The keysym changes with Shift, 0x61 to 0x41, but both give 65, the code of the key.
        row("shift a", 38, 0x41, Qt::Key_A, shift, 65);
        row("z", 52, 0x7a, Qt::Key_Z, none, 90);
        row("1", 10, 0x31, Qt::Key_1, none, 49);
        row("shift 1 is !", 10, 0x21, Qt::Key_Exclam, shift, 49);
        // The digit keycodes run from 10 for 1 to 19 for 0, so 0 needs a case of its own: counting
        // on from 49 would give 58 instead of 48.
        row("shift 0 is )", 19, 0x29, Qt::Key_ParenRight, shift, 48);
        row("0", 19, 0x30, Qt::Key_0, none, 48);
        // Function keys.
        row("F1", 67, 0xffbe, Qt::Key_F1, none, 112);
        row("F10", 76, 0xffc7, Qt::Key_F10, none, 121);
        // The keycodes jump from 76 to 95 after F10, while the keysyms run on without a gap:
        // 0xffc8 is 10 above F1's 0xffbe, and 112 + 10 is 122.
        row("F11", 95, 0xffc8, Qt::Key_F11, none, 122);
        row("F12", 96, 0xffc9, Qt::Key_F12, none, 123);
        // Keys that print nothing.
        row("Escape", 9, 0xff1b, Qt::Key_Escape, none, 27);
        row("Tab", 23, 0xff09, Qt::Key_Tab, none, 9);
        // Shift turns Tab into another keysym and another Qt key, and both must lead back to 9.
        row("shift Tab", 23, 0xfe20, Qt::Key_Backtab, shift, 9);
        row("Return", 36, 0xff0d, Qt::Key_Return, none, 13);
        row("BackSpace", 22, 0xff08, Qt::Key_Backspace, none, 8);
        row("space", 65, 0x20, Qt::Key_Space, none, 32);
        row("Caps Lock", 66, 0xffe5, Qt::Key_CapsLock, none, 20);
        row("Num Lock", 77, 0xff7f, Qt::Key_NumLock, none, 144);
        row("Scroll Lock", 78, 0xff14, Qt::Key_ScrollLock, none, 145);
        row("Print", 107, 0xff61, Qt::Key_Print, none, 44);
        row("Pause", 127, 0xff13, Qt::Key_Pause, none, 19);
        // This is the context menu key, 93. The Windows code named VK_MENU is 18 and means Alt.
        row("Menu", 135, 0xff67, Qt::Key_Menu, none, 93);
        // Navigation block.
        row("Insert", 118, 0xff63, Qt::Key_Insert, none, 45);
        // Code 46 is Delete although 46 is also the character code of the full stop, which has to
        // become 190.
        row("Delete", 119, 0xffff, Qt::Key_Delete, none, 46);
        row("Home", 110, 0xff50, Qt::Key_Home, none, 36);
        row("End", 115, 0xff57, Qt::Key_End, none, 35);
        row("Page Up", 112, 0xff55, Qt::Key_PageUp, none, 33);
        row("Page Down", 117, 0xff56, Qt::Key_PageDown, none, 34);
        row("Left", 113, 0xff51, Qt::Key_Left, none, 37);
        row("Up", 111, 0xff52, Qt::Key_Up, none, 38);
        row("Right", 114, 0xff53, Qt::Key_Right, none, 39);
        row("Down", 116, 0xff54, Qt::Key_Down, none, 40);
        // Punctuation to the OEM codes, shifted symbols folded back.
        row(";", 47, 0x3b, Qt::Key_Semicolon, none, 186);
        row(":", 47, 0x3a, Qt::Key_Colon, shift, 186);
        row("=", 21, 0x3d, Qt::Key_Equal, none, 187);
        row("+", 21, 0x2b, Qt::Key_Plus, shift, 187);
        row(",", 59, 0x2c, Qt::Key_Comma, none, 188);
        row("<", 59, 0x3c, Qt::Key_Less, shift, 188);
        // The character code of the minus sign is 45, which Windows uses for Insert, so
        // punctuation cannot be passed through as it is.
        row("-", 20, 0x2d, Qt::Key_Minus, none, 189);
        row("_", 20, 0x5f, Qt::Key_Underscore, shift, 189);
        row(".", 60, 0x2e, Qt::Key_Period, none, 190);
        row(">", 60, 0x3e, Qt::Key_Greater, shift, 190);
        row("/", 61, 0x2f, Qt::Key_Slash, none, 191);
        row("?", 61, 0x3f, Qt::Key_Question, shift, 191);
        row("`", 49, 0x60, Qt::Key_QuoteLeft, none, 192);
        row("~", 49, 0x7e, Qt::Key_AsciiTilde, shift, 192);
        row("[", 34, 0x5b, Qt::Key_BracketLeft, none, 219);
        row("{", 34, 0x7b, Qt::Key_BraceLeft, shift, 219);
        row("backslash", 51, 0x5c, Qt::Key_Backslash, none, 220);
        row("|", 51, 0x7c, Qt::Key_Bar, shift, 220);
        row("]", 35, 0x5d, Qt::Key_BracketRight, none, 221);
        row("}", 35, 0x7d, Qt::Key_BraceRight, shift, 221);
        row("'", 48, 0x27, Qt::Key_Apostrophe, none, 222);
        row("\"", 48, 0x22, Qt::Key_QuoteDbl, shift, 222);
        // Side-specific modifiers by keycode, Windows keys.
        row("left Shift", 50, 0xffe1, Qt::Key_Shift, none, 160);
        // Qt reports the same key for both sides; only the keycode and the keysym tell left from
        // right.
        row("right Shift", 62, 0xffe2, Qt::Key_Shift, none, 161);
        row("left Ctrl", 37, 0xffe3, Qt::Key_Control, none, 162);
        row("right Ctrl", 105, 0xffe4, Qt::Key_Control, none, 163);
        row("left Alt", 64, 0xffe9, Qt::Key_Alt, none, 164);
        row("right Alt", 108, 0xffea, Qt::Key_Alt, none, 165);
        // Layouts with AltGr send another keysym and Qt key from the same place, and the code
        // stays that of the right Alt key.
        row("AltGr", 108, 0xfe03, Qt::Key_AltGr, none, 165);
        row("left Super", 133, 0xffeb, Qt::Key_Meta, none, 91);
        row("right Super", 134, 0xffec, Qt::Key_Meta, none, 92);
        // Numeric pad with NumLock ...
        row("pad 0", 90, 0xffb0, Qt::Key_0, pad, 96);
        // Pad digits count up from 96: 0xffb5 is 5 above 0xffb0, which gives 101. The digit row's
        // 5 would be 53.
        row("pad 5", 84, 0xffb5, Qt::Key_5, pad, 101);
        row("pad 9", 81, 0xffb9, Qt::Key_9, pad, 105);
        row("pad point", 91, 0xffae, Qt::Key_Period, pad, 110);
        // ... and without it.
        row("pad 5 without NumLock", 84, 0xff9d, Qt::Key_Clear, pad, 12);
        // Keycode 90 gave 96 above and gives 45 here, so the keycode alone cannot decide for the
        // pad.
        row("pad 0 without NumLock", 90, 0xff9e, Qt::Key_Insert, pad, 45);
        row("pad 7 without NumLock", 79, 0xff95, Qt::Key_Home, pad, 36);
        row("pad 2 without NumLock", 88, 0xff99, Qt::Key_Down, pad, 40);
        row("pad point without NumLock", 91, 0xff9f, Qt::Key_Delete, pad, 46);
        row("pad *", 63, 0xffaa, Qt::Key_Asterisk, pad, 106);
        row("pad +", 86, 0xffab, Qt::Key_Plus, pad, 107);
        row("pad -", 82, 0xffad, Qt::Key_Minus, pad, 109);
        row("pad /", 106, 0xffaf, Qt::Key_Slash, pad, 111);
        // Windows has one code for both Enter keys, so this matches Return.
        row("pad Enter", 104, 0xff8d, Qt::Key_Enter, pad, 13);
        // Other layouts: letters follow the layout, the rest the key's place.
        row("German z on the Y place", 29, 0x7a, Qt::Key_Z, none, 90);
        // Keycode 24 is Q on a US keyboard, which would give 81. The keysym says a, so 65 is
        // right.
        row("French a on the Q place", 24, 0x61, Qt::Key_A, none, 65);
        // The ampersand is no letter, so the place counts: keycode 10 gives 49. Folding the symbol
        // back by the US layout would give 55, the 7 key.
        row("French & on the 1 place", 10, 0x26, Qt::Key_Ampersand, none, 49);
        row("German u-umlaut on the [ place", 34, 0xfc, Qt::Key_Udiaeresis, none, 219);
        // The keysym is a letter but not one from A to Z, so it has no code of its own and the
        // place decides, 81 for Q. The Qt key 0x419 is the letter's Unicode value.
        row("Russian short i on the Q place", 24, 0x6ca, 0x419, none, 81);
        // A remapped key follows its new meaning: 27 for Escape, not the 20 that keycode 66 gives
        // as Caps Lock.
        row("Caps Lock made Escape", 66, 0xff1b, Qt::Key_Escape, none, 27);
        // Events without native facts (synthesized): the Qt key.
        row("synthesized A", 0, 0, Qt::Key_A, none, 65);
        row("synthesized Escape", 0, 0, Qt::Key_Escape, none, 27);
        row("synthesized F5", 0, 0, Qt::Key_F5, none, 116);
        // Without a keycode there is no place to go by, so the symbol is folded back as on a US
        // keyboard, where ? shares its key with /.
        row("synthesized ?", 0, 0, Qt::Key_Question, shift, 191);
        row("synthesized pad 5", 0, 0, Qt::Key_5, pad, 101);
        row("synthesized pad Clear", 0, 0, Qt::Key_Clear, pad, 12);
        row("synthesized pad Home", 0, 0, Qt::Key_Home, pad, 36);
        row("synthesized Home", 0, 0, Qt::Key_Home, none, 36);
        // The Qt key does not say which side was pressed, so the left one is taken; the same goes
        // for Meta below.
        row("synthesized Shift", 0, 0, Qt::Key_Shift, shift, 160);
        row("synthesized Meta", 0, 0, Qt::Key_Meta, none, 91);
        // Keys without a code.
        row("volume mute", 121, 0x1008ff12, Qt::Key_VolumeMute, none, 0);
        // A result of 0 means that the key has no code. Facts that are all zero must end there
        // too.
        row("nothing at all", 0, 0, 0, none, 0);
        row("unknown Qt key", 0, 0, Qt::Key_unknown, none, 0);
    }

    void translatesKeyFacts()
    {
        QFETCH(uint, keycode);
        QFETCH(uint, keysym);
        QFETCH(int, qtKey);
        QFETCH(int, modifiers);
        QFETCH(int, code);
        NativeKeyFacts facts;
        facts.nativeScanCode = keycode;
        facts.nativeVirtualKey = keysym;
        facts.qtKey = qtKey;
        // The column holds a plain int, which is turned back into Qt's flag type here.
        facts.modifiers = Qt::KeyboardModifiers(modifiers);
        QCOMPARE(windowsVirtualKeyCode(facts), code);
    }

    void readsTheFactsOfAKeyEvent()
    {
        // The facts disagree on purpose: the Qt key says pad 5, which alone gives 101, while the
        // keysym 0xff9d is the pad's 5 without NumLock. The expected 12 shows that the native
        // facts are carried over and win.
        const QKeyEvent event(QEvent::KeyPress, Qt::Key_5, Qt::KeypadModifier, 84, 0xff9d, 0x10);
        const NativeKeyFacts facts = nativeKeyFacts(event);
        QCOMPARE(facts.nativeScanCode, quint32(84));
        QCOMPARE(facts.nativeVirtualKey, quint32(0xff9d));
        QCOMPARE(facts.qtKey, int(Qt::Key_5));
        QCOMPARE(facts.modifiers, Qt::KeyboardModifiers(Qt::KeypadModifier));
        QCOMPARE(windowsVirtualKeyCode(facts), 12);
    }
};

// Starts without a GUI application, so no display is needed; a QKeyEvent can be built without a
// window.
QTEST_GUILESS_MAIN(TstKeyTranslator)
#include "tst_keytranslator.moc"
