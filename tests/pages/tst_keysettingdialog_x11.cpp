// The key setting dialog's capture with keys typed on a private X server:
// the codes it stores come from real X11 key events.
#include "KeySettingDialog.h"
#include "TestAppDir.h"
#include "TranslationFixture.h"
#include "XServerSession.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

// Types key sequences into a focused key setting dialog through an X server, checks the code and
// modifier mask it captures, then checks what pressing OK emits. A fresh dialog is built for each
// data row, switched to key capture and given the focus before the keys go out, since typed keys
// reach the focused window. The server outlives the dialogs, so a row that leaves a lock key on
// has to name it in its restore column.
class TstKeySettingDialogX11 : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QZR07_REQUIRE_X_SERVER(); }

    void storesTheCodesOfTypedKeys_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<uint>("code");
        QTest::addColumn<uint>("mask");
        QTest::addColumn<QString>("restore"); // typed once the dialog is closed
        QTest::newRow("letter") << "a" << 65u << 0u << "";
        QTest::newRow("shifted letter") << "shift+a" << 65u << 2u << "";
        // The mask adds up bits. Other rows give 1 for Control and 2 for Shift, so Alt and Super
        // together add 12 here: 1 + 12 = 13, and with Shift as well 15.
        QTest::newRow("left modifiers") << "Control_L Alt_L Super_L F5" << 116u << 13u << "";
        QTest::newRow("right modifiers") << "105 62 108 134 z" << 90u << 15u << "";
        QTest::newRow("modifier after the key") << "a Control_L" << 65u << 1u << "";
        QTest::newRow("Escape") << "Escape" << 27u << 0u << "";
        QTest::newRow("Tab") << "Tab" << 9u << 0u << "";
        QTest::newRow("shifted punctuation") << "shift+apostrophe" << 222u << 2u << "";
        QTest::newRow("pad 5 without NumLock") << "KP_Begin" << 12u << 0u << "";
        QTest::newRow("pad 5 with NumLock") << "Num_Lock KP_Begin" << 101u << 0u << "Num_Lock";
    }

    void storesTheCodesOfTypedKeys()
    {
        QFETCH(QString, keys);
        QFETCH(uint, code);
        QFETCH(uint, mask);
        QFETCH(QString, restore);
        TestAppDir dir;
        TranslationFixture texts;
        KeySettingDialog dialog;
        dialog.setMouseType(11);
        dialog.setChangedButton(7);
        dialog.setTrueMouseValue(-1, -1, -1);
        dialog.on_ConbinationKeyButton_clicked(); // it opens on the button's own function
        QSignalSpy sent(&dialog, &KeySettingDialog::sig_ButtonChangeToKey);
        QVERIFY2(XServerSession::focus(&dialog), "the dialog did not get the keyboard focus");
        XServerSession* server = XServerSession::current();
        const QString failure = server->keys(keys.split(QLatin1Char(' ')));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Key events arrive through the event loop some time after the server call returns, so the
        // code and the mask are polled instead of compared at once.
        QTRY_COMPARE(dialog.keyCode(), code);
        QTRY_COMPARE(uint(dialog.countModifyValue()), mask);
        QVERIFY(dialog.isVisible()); // Escape and Tab stay in the capture
        QTest::mouseClick(dialog.findChild<QPushButton*>("OKButton"), Qt::LeftButton);
        QCOMPARE(sent.count(), 1);
        // The leading 7 is the button given to setChangedButton above.
        QCOMPARE(sent.first(), (QVariantList{7, code, mask, 29}));
        if (!restore.isEmpty())
            QCOMPARE(server->keys(restore.split(QLatin1Char(' '))), QString());
    }
};

QZR07_X11_TEST_MAIN(TstKeySettingDialogX11)
#include "tst_keysettingdialog_x11.moc"
