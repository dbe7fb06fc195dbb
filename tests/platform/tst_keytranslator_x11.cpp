#include "KeyTranslator.h"
#include "XServerSession.h"

#include <QKeyEvent>
#include <QWidget>
#include <QtTest>

namespace {
// A window that notes the code of every key press it gets, Tab included.
class KeyRecorder : public QWidget
{
public:
    KeyRecorder() { setFocusPolicy(Qt::StrongFocus); }
    QList<int> codes;
    QList<int> autoRepeats;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->isAutoRepeat()) {
            autoRepeats << event->key();
            return;
        }
        codes << windowsVirtualKeyCode(nativeKeyFacts(*event));
    }
    bool focusNextPrevChild(bool) override { return false; }
};
} // namespace

// Keys typed by xdotool on a private X server: the translator reads the
// keycodes and keysyms the server really sends, NumLock state included.
class TstKeyTranslatorX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QZR07_REQUIRE_X_SERVER(); }

    void translatesTypedKeys_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QList<int>>("codes");
        auto row = [](const char* name, const QString& keys, const QList<int>& codes) {
            QTest::newRow(name) << keys.split(QLatin1Char(' ')) << codes;
        };
        row("letters", QStringLiteral("a z shift+q"), {65, 90, 160, 81});
        row("digits and shifted digits", QStringLiteral("1 0 shift+1 shift+9"),
            {49, 48, 160, 49, 160, 57});
        row("function keys", QStringLiteral("F1 F10 F11 F12"), {112, 121, 122, 123});
        row("keys that print nothing", QStringLiteral("Escape Tab Return BackSpace space"),
            {27, 9, 13, 8, 32});
        row("navigation", QStringLiteral("Insert Delete Home End Prior Next Left Up Right Down"),
            {45, 46, 36, 35, 33, 34, 37, 38, 39, 40});
        row("punctuation",
            QStringLiteral("semicolon equal comma minus period slash grave bracketleft backslash "
                           "bracketright apostrophe"),
            {186, 187, 188, 189, 190, 191, 192, 219, 220, 221, 222});
        row("shifted punctuation", QStringLiteral("shift+semicolon shift+apostrophe shift+slash"),
            {160, 186, 160, 222, 160, 191});
        // Right-hand modifiers by keycode (see XServerSession::keys).
        row("side-specific modifiers", QStringLiteral("Shift_L 62 Control_L 105 Alt_L 108"),
            {160, 161, 162, 163, 164, 165});
        row("Windows keys", QStringLiteral("Super_L 134"), {91, 92});
        // The server starts with NumLock off: the pad's keys are navigation,
        // its 5 the Clear key; with NumLock on the same keys are digits.
        row("pad without NumLock", QStringLiteral("KP_Home KP_Begin KP_Insert KP_Delete"),
            {36, 12, 45, 46});
        row("pad with NumLock",
            QStringLiteral("Num_Lock KP_Home KP_Begin KP_Insert KP_Delete Num_Lock"),
            {144, 103, 101, 96, 110, 144});
        row("pad operators", QStringLiteral("KP_Multiply KP_Add KP_Subtract KP_Divide KP_Enter"),
            {106, 107, 109, 111, 13});
    }

    void translatesTypedKeys()
    {
        QFETCH(QStringList, keys);
        QFETCH(QList<int>, codes);
        KeyRecorder window;
        window.resize(200, 100);
        QVERIFY2(XServerSession::focus(&window), "the window did not get the keyboard focus");
        const QString failure = XServerSession::current()->keys(keys);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QTRY_COMPARE(window.codes.size(), codes.size());
        QCOMPARE(window.codes, codes);
    }
};

QZR07_X11_TEST_MAIN(TstKeyTranslatorX11)
#include "tst_keytranslator_x11.moc"
