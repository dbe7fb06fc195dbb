// The key setting dialog: key capture, OK on each page and the disable box,
// the basic rows by button and model, the macro rows with their check limit,
// the macro warnings, the page and values the dialog opens with and the
// current-assignment line, and the record of the macro a button plays.
#include "AnalyticsEventNames.h"
#include "ButtonNames.h"
#include "CurrentGearConfig.h"
#include "Form.h"
#include "JsonHandle.h"
#include "ButtonChangeType.h"
#include "KeySettingDialog.h"
#include "MacroAssignments.h"
#include "MacroNode.h"
#include "Paths.h"
#include "TestAppDir.h"
#include "TranslationFixture.h"
#include "WarningType.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QtTest>

namespace {
using Triple = QVariantList; // button, trueValue, modifyKey, changeType

// A macro file as the macro page writes it.
QString writeMacro(const QString& folder, const QString& file, const QString& name, int events,
                   int playType = 0)
{
    // The path is put together with the same separators that the dialog later reports, so tests
    // can compare the two as plain strings.
    const QString dir = MacroFilesDir() + QLatin1Char('/') + folder;
    // mkpath() also succeeds when the folder is already there, which lets a test write several
    // macros into one folder.
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + file;
    JsonHandle json;
    json.setName(path, name);
    json.setMacroType(path, playType);
    QList<MacroNode> nodes;
    // State alternates between 0 and 1 for the same key, so an even count gives complete pairs.
    // With events at 0 the file still gets a name and a play type but an empty list, which
    // refusesMacrosWithoutEvents() relies on.
    for (int i = 0; i < events; ++i) {
        MacroNode node;
        node.ValueType = MacroNode::KeyOrButton;
        node.KeyValue = 65;
        node.State = i % 2;
        node.Text = QStringLiteral("A");
        nodes << node;
    }
    json.setMacroNodeList(path, nodes);
    return path;
}

// One dialog on screen with a spy on each signal the tests read. Members are built in the order of
// their declaration, so dialog has to stay ahead of the spies that connect to it in the
// constructor. Each object counts only the signals of its own dialog, so a test can use several.
struct Dialog
{
    Dialog(int button, int mouseType = 11)
        : keys(&dialog, &KeySettingDialog::sig_ButtonChangeToKey),
          singles(&dialog, &KeySettingDialog::sig_WriteSingleMacro),
          lists(&dialog, &KeySettingDialog::sig_WriteListMacro),
          warnings(&dialog, &KeySettingDialog::sig_ShowWarningDialog),
          events(&dialog, &KeySettingDialog::sig_SendEventMessageToGA)
    {
        // The offered basic rows and the macro limit depend on both model and button, so these are
        // set before the assignment. Three times -1 stands for the button's own function, the
        // state in which a fresh Dialog starts.
        dialog.setMouseType(mouseType);
        dialog.setChangedButton(button);
        dialog.setTrueMouseValue(-1, -1, -1);
        // The dialog is shown so that isVisible() can tell later whether OK or a key has closed
        // it.
        dialog.show();
    }
    // Looks a control up by object name and class. The callers use the result without a null
    // check, so the names in these tests have to match those in the dialog.
    template <class T> T* child(const char* name) { return dialog.findChild<T*>(name); }
    void page(const char* pageButton)
    {
        QTest::mouseClick(child<QPushButton>(pageButton), Qt::LeftButton);
    }
    void ok() { QTest::mouseClick(child<QPushButton>("OKButton"), Qt::LeftButton); }
    void openFolder(const QString& name)
    {
        auto* folders = child<QListWidget>("MacroTitleListWidget");
        const QList<QListWidgetItem*> items = folders->findItems(name, Qt::MatchExactly);
        QVERIFY(!items.isEmpty());
        // The slot is called directly with the item, because choosing a list item in code does not
        // emit itemClicked().
        dialog.on_MacroTitleListWidget_itemClicked(items.first());
    }
    // The index is the position in the opened folder's list, so openFolder() has to come first
    // unless the dialog opened the folder by itself.
    QCheckBox* box(int row) { return dialog.formList().at(row)->findChild<QCheckBox*>("checkBox"); }
    QList<bool> checkedRows()
    {
        QList<bool> states;
        for (Form* form : dialog.formList())
            states << form->IsChecked();
        return states;
    }
    QList<int> basicRowCodes()
    {
        // The code stored under Qt::UserRole identifies the function, while the row number shifts
        // with the rows that a button or model leaves out. The codes are collected in display
        // order, so comparing them checks the order too.
        QList<int> codes;
        auto* list = child<QListWidget>("BasicFuctionListWidget");
        for (int i = 0; i < list->count(); ++i)
            codes << list->item(i)->data(Qt::UserRole).toInt();
        return codes;
    }

    KeySettingDialog dialog;
    QSignalSpy keys;
    QSignalSpy singles;
    QSignalSpy lists;
    QSignalSpy warnings;
    QSignalSpy events;
};

Triple triple(int button, uint trueValue, uint modifyKey, int changeType)
{
    // The values stand in the order of the arguments of sig_ButtonChangeToKey, so a whole signal
    // is compared at once. For example, triple(7, 65, 3, 29) is button 7, key 65, mask 3 and
    // change type 29.
    return {button, trueValue, modifyKey, changeType};
}

QList<int> range(int first, int last, const QList<int>& without = {})
{
    // Both ends are included: range(0, 21, {16}) gives 21 codes, 0 to 15 and 17 to 21.
    QList<int> codes;
    for (int i = first; i <= last; ++i)
        if (!without.contains(i))
            codes << i;
    return codes;
}
} // namespace

// Each test builds one or more Dialog objects, works their controls and reads the outcome from
// spies and child widgets. The result of OK is a signal, so the central question is which of the
// key, single macro and macro list signals came, how often and with what values. Macro files are
// written before the Dialog is built, because the folder list is expected to be filled from then
// on. The tests that set CurrentConfigObject clear it at the end, since it is global and outlives
// them.
class TstKeySettingDialog : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Qt Test calls init() and cleanup() around every table row as well, so each row starts
        // with new fixtures. The folder is made first and released last, so the texts exist only
        // while the folder does.
        m_dir.reset(new TestAppDir);
        m_texts.reset(new TranslationFixture);
        // The assignment line's forms, with the place of what they name.
        for (int n : {481, 482, 483, 484})
            m_texts->setText(n, QStringLiteral("T%1 %2").arg(n).arg(QStringLiteral("%1")));
    }
    void cleanup()
    {
        m_texts.reset();
        m_dir.reset();
    }

    void okOnTheKeyPage_data()
    {
        QTest::addColumn<QList<int>>("qtKeys"); // pressed in turn on page 0
        QTest::addColumn<QVariantList>("sent"); // empty: nothing sent
        QTest::addColumn<QString>("shown");
        // OK with nothing captured still closes the dialog. The empty list stands for no signal at
        // all, which differs from a signal with zeros.
        QTest::newRow("nothing set") << QList<int>{} << QVariantList{} << QString();
        // The mask adds one bit per modifier: Ctrl 1, Shift 2, Alt 4 and Win 8. Ctrl with Alt is 1
        // + 4 = 5, and the key stays 0 with an empty field because no ordinary key was pressed.
        QTest::newRow("a mask only")
            << QList<int>{Qt::Key_Control, Qt::Key_Alt} << triple(7, 0, 5, 29) << QString();
        QTest::newRow("key and mask") << QList<int>{Qt::Key_Control, Qt::Key_Shift, Qt::Key_A}
                                      << triple(7, 65, 3, 29) << QStringLiteral("A");
        // A modifier pressed after the key keeps the key.
        QTest::newRow("modifier after the key")
            << QList<int>{Qt::Key_A, Qt::Key_Shift} << triple(7, 65, 2, 29) << QStringLiteral("A");
        // Each press of a modifier flips its bit, so Meta sets 8 and then clears it, and F5 goes
        // out with mask 0. The value 116 is the Windows virtual key code of F5, not the Qt key.
        QTest::newRow("modifier pressed twice is off again")
            << QList<int>{Qt::Key_Meta, Qt::Key_Meta, Qt::Key_F5} << triple(7, 116, 0, 29)
            << QStringLiteral("F5");
        QTest::newRow("Escape is captured")
            << QList<int>{Qt::Key_Escape} << triple(7, 27, 0, 29) << QStringLiteral("ESC");
        QTest::newRow("Tab is captured")
            << QList<int>{Qt::Key_Tab} << triple(7, 9, 0, 29) << QStringLiteral("Tab");
        // A combination holds one ordinary key, so 13 from Return replaces the 65 from A.
        QTest::newRow("the last key wins") << QList<int>{Qt::Key_A, Qt::Key_Return}
                                           << triple(7, 13, 0, 29) << QStringLiteral("Enter");
    }

    void okOnTheKeyPage()
    {
        QFETCH(QList<int>, qtKeys);
        QFETCH(QVariantList, sent);
        QFETCH(QString, shown);
        Dialog d(7);
        d.page("ConbinationKeyButton"); // it opens on the button's own function
        // keyClick() presses and releases, so no modifier is still down when the next key arrives.
        // The mask has to be remembered from the presses and cannot be read from the keyboard
        // state.
        for (int key : qtKeys)
            QTest::keyClick(&d.dialog, Qt::Key(key));
        QVERIFY(d.dialog.isVisible()); // no key closes the dialog
        QCOMPARE(d.child<QLineEdit>("KeyCombinationLineEdit")->text(), shown);
        d.ok();
        QVERIFY(!d.dialog.isVisible());
        if (sent.isEmpty()) {
            QCOMPARE(d.keys.count(), 0);
            return;
        }
        QCOMPARE(d.keys.count(), 1);
        QCOMPARE(d.keys.first(), sent);
    }

    void okReportsTheCombination()
    {
        Dialog d(7);
        d.page("ConbinationKeyButton");
        QTest::keyClick(&d.dialog, Qt::Key_Control);
        QTest::keyClick(&d.dialog, Qt::Key_Shift);
        QTest::keyClick(&d.dialog, Qt::Key_A);
        d.ok();
        QCOMPARE(d.events.count(), 2);
        QCOMPARE(d.events.at(0), (QVariantList{GA_UI_EVENT, GA_CHANGE_KEY_NORMAL + GA_BUTTON,
                                               GA_PAGE_MOUSE, QStringLiteral("改键页面")}));
        // The second event spells the combination out: mask 3 becomes CTRL + SHIFT, and the key is
        // joined with a bare plus. The line in showsTheCurrentAssignment() has blanks around that
        // plus, so the two texts are not interchangeable.
        QCOMPARE(
            d.events.at(1),
            (QVariantList{GA_OPERATION_EVENT, GA_CHANGE_KEY_NORMAL + QStringLiteral("_T267"),
                          GA_CHANGE_KEY_NORMAL + QStringLiteral("_CTRL + SHIFT+A"), QString()}));
    }

    void keysOnOtherPagesAreSwallowed()
    {
        Dialog d(7);
        d.page("BasicFunctionButton");
        // In a QDialog, Return normally presses the default button, so a key that got through
        // could close the dialog here. The code staying 0 shows that no capture picked the keys up
        // either.
        QTest::keyClick(&d.dialog, Qt::Key_Return);
        QTest::keyClick(&d.dialog, Qt::Key_A);
        QVERIFY(d.dialog.isVisible());
        QCOMPARE(d.dialog.keyCode(), 0u);
    }

    // Escape closes the dialog unchanged wherever no capture runs: on every
    // page, on the key page it opened on, and once the capture took its key.
    // While a capture runs it is the key captured.
    void escapeClosesUnchangedWhereNoCaptureRuns_data()
    {
        QTest::addColumn<QString>("pageButton"); // empty: the page it opened on
        QTest::addColumn<QList<int>>("before");  // keys pressed before Escape
        QTest::addColumn<bool>("closes");
        QTest::newRow("opened on the key page") << QString() << QList<int>{} << true;
        QTest::newRow("macro page") << "MarcoEditButton" << QList<int>{} << true;
        QTest::newRow("basic page") << "BasicFunctionButton" << QList<int>{} << true;
        QTest::newRow("program page") << "HighestFunctionButton" << QList<int>{} << true;
        QTest::newRow("key page, its key taken")
            << "ConbinationKeyButton" << QList<int>{Qt::Key_A} << true;
        QTest::newRow("key page, capture running")
            << "ConbinationKeyButton" << QList<int>{} << false;
        QTest::newRow("key page, a modifier held in the capture")
            << "ConbinationKeyButton" << QList<int>{Qt::Key_Control} << false;
    }
    void escapeClosesUnchangedWhereNoCaptureRuns()
    {
        QFETCH(QString, pageButton);
        QFETCH(QList<int>, before);
        QFETCH(bool, closes);
        Dialog d(7);
        // The button's current function is a key: the dialog opens on the
        // key page, showing it.
        d.dialog.setTrueMouseValue(29, 'F', 0);
        QCOMPARE(d.child<QStackedWidget>("stackedWidget")->currentIndex(), 0);
        // click() is invoked by name and works on a hidden button too. The program page needs
        // this, as showsItsTextsAndTitle() expects its button to be hidden.
        if (!pageButton.isEmpty())
            QMetaObject::invokeMethod(d.child<QPushButton>(qPrintable(pageButton)), "click");
        for (int key : before)
            QTest::keyClick(&d.dialog, Qt::Key(key));
        QTest::keyClick(&d.dialog, Qt::Key_Escape);
        QCOMPARE(d.dialog.isVisible(), !closes);
        if (closes) {
            QCOMPARE(d.keys.count(), 0);
            QCOMPARE(d.singles.count() + d.lists.count(), 0);
            return;
        }
        // In these rows the first Escape is stored as key 27 and ends the capture. Nothing is
        // captured any more when the second one arrives, so it closes the dialog, and the stored
        // key is not sent because OK was never pressed.
        QCOMPARE(d.dialog.keyCode(), 27u);
        // The key taken, the next Escape closes.
        QTest::keyClick(&d.dialog, Qt::Key_Escape);
        QVERIFY(!d.dialog.isVisible());
        QCOMPARE(d.keys.count(), 0);
    }

    // A click on the key field starts a capture as the page's tab does.
    void aClickOnTheKeyFieldStartsACapture()
    {
        Dialog d(7);
        d.dialog.setTrueMouseValue(29, 'F', 0);
        auto* field = d.child<QLineEdit>("KeyCombinationLineEdit");
        // The click is sent to the dialog at the place of the field and not to the field itself.
        // geometry() is in the coordinates of the field's parent, so its centre is mapped from
        // there to the dialog.
        QTest::mouseClick(&d.dialog, Qt::LeftButton, {},
                          field->parentWidget()->mapTo(&d.dialog, field->geometry().center()));
        // Escape serves as the probe: without a running capture it would close the dialog, and
        // with one it is stored as 27.
        QTest::keyClick(&d.dialog, Qt::Key_Escape);
        QVERIFY(d.dialog.isVisible());
        QCOMPARE(d.dialog.keyCode(), 27u);
    }

    void theDisableBoxWinsOnEveryPage_data()
    {
        QTest::addColumn<QString>("pageButton");
        QTest::newRow("key page") << "ConbinationKeyButton";
        QTest::newRow("macro page") << "MarcoEditButton";
        QTest::newRow("basic page") << "BasicFunctionButton";
        QTest::newRow("program page") << "HighestFunctionButton";
    }

    void theDisableBoxWinsOnEveryPage()
    {
        QFETCH(QString, pageButton);
        writeMacro(QStringLiteral("Set"), QStringLiteral("a.json"), QStringLiteral("a"), 2);
        Dialog d(5);
        d.page("ConbinationKeyButton");
        QTest::keyClick(&d.dialog, Qt::Key_A); // a key is captured
        d.dialog.on_HighestFunctionButton_clicked();
        d.openFolder(QStringLiteral("Set"));
        d.box(0)->click();                                                // and a macro chosen
        d.child<QListWidget>("BasicFuctionListWidget")->setCurrentRow(3); // and a basic row
        // The page under test is opened after the key, the macro and the basic row were chosen. OK
        // is then pressed with that page in front while the choices made on the others are still
        // around.
        QMetaObject::invokeMethod(d.child<QPushButton>(qPrintable(pageButton)), "click");
        d.child<QCheckBox>("ForbidenPressKeyCheckBox")->setChecked(true);
        d.ok();
        QCOMPARE(d.keys.count(), 1);
        // Disabling is change type 41 with key 0 and mask 0, so the captured 65 must not show up
        // in the signal.
        QCOMPARE(d.keys.first(), triple(5, 0, 0, 41));
        QCOMPARE(d.singles.count(), 0);
        // The text fixture shows text number n as Tn, and T149 is the caption of the disable box,
        // so the event is named after disabling and not after the page.
        QCOMPARE(d.events.first().at(1).toString(), QStringLiteral("T149") + GA_BUTTON);
    }

    void backToDefaultAndTheProgramPageSendTheOriginal()
    {
        Dialog d(6);
        d.page("ConbinationKeyButton");
        QTest::keyClick(&d.dialog, Qt::Key_B);
        QMetaObject::invokeMethod(d.child<QPushButton>("BackToDefalutButton"), "click");
        // This button sends at once, without OK. The captured B still travels along as 66, and
        // change type 32 is what marks the original function.
        QCOMPARE(d.keys.first(), triple(6, 66, 0, 32));
        Dialog program(6);
        program.dialog.on_HighestFunctionButton_clicked();
        program.ok();
        // No key was captured in this second dialog, so the same change type comes with 0.
        QCOMPARE(program.keys.first(), triple(6, 0, 0, 32));
    }

    void offersTheBasicRowsOfTheButtonAndModel_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("mouseType");
        QTest::addColumn<QList<int>>("rowCodes");
        // Model and button both shorten the list. Code 21 is offered on type 3 but not on type 11,
        // the wheel buttons 11 and 12 lack code 16, and the left button lacks code 20. The left
        // button of type 11 therefore ends at 19.
        QTest::newRow("wheel, KX810") << 11 << 3 << range(0, 21, {16});
        QTest::newRow("wheel back, QZR07") << 12 << 11 << range(0, 20, {16});
        QTest::newRow("left, QZR07") << 4 << 11 << range(0, 19);
        QTest::newRow("left, KX810") << 4 << 3 << range(0, 21, {20});
        QTest::newRow("middle, KX810") << 5 << 3 << range(0, 21);
        QTest::newRow("middle, QZR07") << 5 << 11 << range(0, 20);
    }

    void offersTheBasicRowsOfTheButtonAndModel()
    {
        QFETCH(int, button);
        QFETCH(int, mouseType);
        QFETCH(QList<int>, rowCodes);
        Dialog d(button, mouseType);
        QCOMPARE(d.basicRowCodes(), rowCodes);
    }

    void aBasicRowSendsItsAssignment_data()
    {
        QTest::addColumn<int>("rowCode");
        QTest::addColumn<QVariantList>("sent");
        // 0x57 is the key code of W and mask 1 is Ctrl. The shortcut goes out with change type 30,
        // where a combination captured on the key page has 29.
        QTest::newRow("Ctrl+W") << 0 << triple(11, 0x57, 1, 30);
        QTest::newRow("media player") << 12 << triple(11, 131, 1, 39);
        // Here the change type alone names the function, so key and mask are both 0.
        QTest::newRow("CPI+") << 18 << triple(11, 0, 0, 45);
        QTest::newRow("cycle configurations") << 21 << triple(11, 0, 0, 56);
    }

    void aBasicRowSendsItsAssignment()
    {
        QFETCH(int, rowCode);
        QFETCH(QVariantList, sent);
        Dialog d(11, 3);
        d.page("BasicFunctionButton");
        auto* list = d.child<QListWidget>("BasicFuctionListWidget");
        // The code is turned into a row number first, because this button has no code 16: code 18
        // sits in row 17 and code 21 in row 20.
        list->setCurrentRow(d.basicRowCodes().indexOf(rowCode));
        d.ok();
        QCOMPARE(d.keys.count(), 1);
        QCOMPARE(d.keys.first(), sent);
        // Without a chosen row nothing is sent.
        Dialog none(11, 3);
        none.page("BasicFunctionButton");
        none.ok();
        QCOMPARE(none.keys.count(), 0);
    }

    void listsTheMacroFoldersAndRows()
    {
        writeMacro(QStringLiteral("beta"), QStringLiteral("b.json"), QStringLiteral("Second"), 2);
        // Z.json and a.json tell two orders apart: a sort by character code would put Z first,
        // while the expected list ignores case.
        writeMacro(QStringLiteral("Alpha"), QStringLiteral("Z.json"), QStringLiteral("Zed"), 2);
        writeMacro(QStringLiteral("Alpha"), QStringLiteral("a.json"), QStringLiteral("Ay"), 2);
        const QString folder = MacroFilesDir() + QStringLiteral("/Alpha/");
        QFile nameless(folder + QStringLiteral("m.json"));
        QVERIFY(nameless.open(QIODevice::WriteOnly));
        // This is valid JSON without a macro name. The file keeps its row, shown as ErrorName, and
        // is not dropped from the list.
        nameless.write("{}");
        nameless.close();
        // A file left over from an unfinished save must not become a row, so the four files in the
        // folder give three names.
        QFile unfinished(folder + QStringLiteral(".n.json.q3Ztx0.saving"));
        QVERIFY(unfinished.open(QIODevice::WriteOnly));
        unfinished.close();
        Dialog d(5);
        auto* folders = d.child<QListWidget>("MacroTitleListWidget");
        QCOMPARE(folders->count(), 2);
        QCOMPARE(folders->item(0)->text(), QStringLiteral("Alpha"));
        QCOMPARE(folders->item(1)->text(), QStringLiteral("beta"));
        d.openFolder(QStringLiteral("Alpha"));
        QStringList names;
        for (int i = 0; i < d.dialog.formList().size(); ++i)
            names << d.box(i)->text();
        QCOMPARE(names, (QStringList{"Ay", "ErrorName", "Zed"}));
        // GetName() returns the full path of the file, while the name for the user is the text of
        // the box. That path is also what the macro signals carry.
        QCOMPARE(d.dialog.formList().at(2)->GetName(), folder + QStringLiteral("Z.json"));
    }

    // The user's own folder shows by a name in the row's language, not by
    // its name on disk, and opens as any other.
    void theUsersOwnFolderShowsByItsName()
    {
        // The folder's name is taken from PlayerCustomDir() and not written out, so the test
        // follows if that folder is ever called something else.
        writeMacro(QFileInfo(PlayerCustomDir()).fileName(), QStringLiteral("a.json"),
                   QStringLiteral("Ay"), 2);
        Dialog d(5);
        auto* folders = d.child<QListWidget>("MacroTitleListWidget");
        QCOMPARE(folders->count(), 1);
        QCOMPARE(folders->item(0)->text(), QStringLiteral("T416"));
        d.openFolder(QStringLiteral("T416"));
        QCOMPARE(d.dialog.formList().size(), 1);
        QCOMPARE(d.box(0)->text(), QStringLiteral("Ay"));
    }

    // Folder and macro names may come from a download: a right-to-left
    // override shows as nothing, and the folder still opens by its real name.
    void namesShowWithoutBidiControls()
    {
        // U+202E makes the text after it run from right to left, so the macro name gnp.exe would
        // be displayed as exe.png.
        const QString override(QChar(0x202E));
        writeMacro(override + "ssap", QStringLiteral("a.json"), override + "gnp.exe", 2);
        Dialog d(5);
        auto* folders = d.child<QListWidget>("MacroTitleListWidget");
        QCOMPARE(folders->count(), 1);
        QCOMPARE(folders->item(0)->text(), QStringLiteral("ssap"));
        // The item is found by its shown text, yet the folder on disk has the control character in
        // its name. Getting one row proves that the item keeps the real name apart from its text.
        d.openFolder(QStringLiteral("ssap"));
        QCOMPARE(d.dialog.formList().size(), 1);
        QCOMPARE(d.box(0)->text(), QStringLiteral("gnp.exe"));
    }

    void keepsWithinTheMacroCheckLimit_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("mouseType");
        QTest::addColumn<int>("limit");
        QTest::newRow("one macro for the middle button") << 5 << 11 << 1;
        QTest::newRow("three for the left button of a QZR07") << 4 << 11 << 3;
        QTest::newRow("four for the left button of a KX810") << 4 << 3 << 4;
    }

    void keepsWithinTheMacroCheckLimit()
    {
        QFETCH(int, button);
        QFETCH(int, mouseType);
        QFETCH(int, limit);
        // Five files leave one row to click beyond the highest limit in the table, which is 4.
        for (int i = 0; i < 5; ++i)
            writeMacro(QStringLiteral("Set"), QStringLiteral("%1.json").arg(i),
                       QStringLiteral("m%1").arg(i), 2);
        Dialog d(button, mouseType);
        QCOMPARE(d.dialog.macroCheckLimit(), limit);
        d.openFolder(QStringLiteral("Set"));
        // With a limit of 3, boxes 0 to 3 are clicked. The fourth click exceeds the limit, so box
        // 0 is unticked and rows 1 to 3 remain. With a limit of 1, row 1 simply replaces row 0.
        for (int i = 0; i <= limit; ++i)
            d.box(i)->click();
        // One past the limit unchecked the first checked row in list order.
        QList<bool> expected;
        for (int i = 0; i < 5; ++i)
            expected << (i >= 1 && i <= limit);
        QCOMPARE(d.checkedRows(), expected);
        // A click beside an unchecked row's box does nothing at the limit.
        auto* rows = d.child<QListWidget>("MacroNameListWidget");
        // Picks a row that is certainly unticked: row 2 for a limit of 1 and row 4 for a limit of
        // 3. For a limit of 4 there is no row 5, so row 0 is used, which the last click has just
        // unticked.
        const int unchecked = limit + 1 < 5 ? limit + 1 : 0;
        d.dialog.on_MacroNameListWidget_itemClicked(rows->item(unchecked));
        QCOMPARE(d.checkedRows(), expected);
        // Beside a checked one it unchecks it.
        d.dialog.on_MacroNameListWidget_itemClicked(rows->item(1));
        QVERIFY(!d.checkedRows().at(1));
        QCOMPARE(rows->currentRow(), limit); // the last clicked box's row
    }

    void writesOneMacroOrAList_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<QList<int>>("checked");
        QTest::addColumn<bool>("asList");
        // The left button may take several macros, but a single ticked row still goes out as a
        // single macro. The list signal needs at least two.
        QTest::newRow("left, one row") << 4 << QList<int>{2} << false;
        QTest::newRow("left, two rows") << 4 << QList<int>{2, 0} << true;
        QTest::newRow("forward, one row") << 7 << QList<int>{1} << false;
    }

    void writesOneMacroOrAList()
    {
        QFETCH(int, button);
        QFETCH(QList<int>, checked);
        QFETCH(bool, asList);
        QStringList paths;
        for (int i = 0; i < 3; ++i)
            paths << writeMacro(QStringLiteral("Set"), QStringLiteral("%1.json").arg(i),
                                QStringLiteral("m%1").arg(i), 4);
        Dialog d(button);
        d.page("MarcoEditButton");
        d.openFolder(QStringLiteral("Set"));
        // The second table row ticks 2 before 0, to show that the order of the clicks does not
        // reach the signal.
        for (int row : checked)
            d.box(row)->click();
        d.ok();
        QVERIFY(!d.dialog.isVisible());
        QCOMPARE(d.warnings.count(), 0);
        if (asList) {
            QCOMPARE(d.lists.count(), 1);
            QCOMPARE(d.lists.first().first().toStringList(),
                     (QStringList{paths.at(0), paths.at(2)})); // list order
            QCOMPARE(d.singles.count(), 0);
        } else {
            QCOMPARE(d.singles.count(), 1);
            QCOMPARE(d.singles.first(), (QVariantList{button, paths.at(checked.first())}));
            QCOMPARE(d.lists.count(), 0);
        }
        QCOMPARE(d.events.last().at(0).toString(), GA_OPERATION_EVENT);
    }

    void refusesAHeldMacroWhereNoHoldIs_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("mouseType");
        QTest::addColumn<int>("playType");
        QTest::addColumn<bool>("refused");
        // A wheel notch has no held state, so play type 4, which needs one, is refused on buttons
        // 11 and 12.
        QTest::newRow("wheel forward") << 11 << 3 << 4 << true;
        QTest::newRow("wheel back") << 12 << 11 << 4 << true;
        QTest::newRow("CPI up of a QZR07") << 13 << 11 << 4 << true;
        QTest::newRow("CPI down of a QZR07") << 14 << 11 << 4 << true;
        // The same button 13 that is refused on type 11 is accepted on type 3, so the check needs
        // the model and not just the button.
        QTest::newRow("CPI up of a KX810") << 13 << 3 << 4 << false;
        // The wheel as such is no reason to refuse: play type 2 does not depend on holding and
        // goes through.
        QTest::newRow("wheel, played until pressed again") << 11 << 11 << 2 << false;
        QTest::newRow("side button") << 7 << 11 << 4 << false;
    }

    void refusesAHeldMacroWhereNoHoldIs()
    {
        QFETCH(int, button);
        QFETCH(int, mouseType);
        QFETCH(int, playType);
        QFETCH(bool, refused);
        // The macro gets two events, so that it is not turned down for being empty before its play
        // type matters.
        writeMacro(QStringLiteral("Set"), QStringLiteral("held.json"), QStringLiteral("h"), 2,
                   playType);
        Dialog d(button, mouseType);
        d.page("MarcoEditButton");
        d.openFolder(QStringLiteral("Set"));
        d.box(0)->click();
        d.ok();
        // Either the macro or the warning goes out, never both and never neither.
        QCOMPARE(d.singles.count(), refused ? 0 : 1);
        QCOMPARE(d.warnings.count(), refused ? 1 : 0);
        if (refused)
            QCOMPARE(d.warnings.first().first().toInt(), int(Warning::MacroOnWheelButton));
    }

    void refusesMacrosWithoutEvents()
    {
        const QString empty =
            writeMacro(QStringLiteral("Set"), QStringLiteral("0.json"), QStringLiteral("e"), 0);
        const QString full =
            writeMacro(QStringLiteral("Set"), QStringLiteral("1.json"), QStringLiteral("f"), 2);
        const QString gone =
            writeMacro(QStringLiteral("Set"), QStringLiteral("2.json"), QStringLiteral("g"), 2);
        {
            // Button 5 takes one macro, so this covers the single macro path. The macro is
            // refused, but the dialog closes as it does after an accepted OK.
            Dialog d(5);
            d.page("MarcoEditButton");
            d.openFolder(QStringLiteral("Set"));
            d.box(0)->click();
            d.ok();
            QCOMPARE(d.singles.count(), 0);
            QCOMPARE(d.warnings.first().first().toInt(), int(Warning::KeyDialog50));
            QVERIFY(!d.dialog.isVisible());
        }
        {
            // A file removed after it was listed: warning 50, and the check
            // leaves no file behind.
            Dialog d(5);
            d.page("MarcoEditButton");
            d.openFolder(QStringLiteral("Set"));
            d.box(2)->click();
            // The row is ticked before the file goes, so OK works with a path that was valid when
            // it was listed.
            QVERIFY(QFile::remove(gone));
            d.ok();
            QCOMPARE(d.warnings.first().first().toInt(), int(Warning::KeyDialog50));
            QVERIFY(!QFile::exists(gone));
        }
        {
            // Button 4 on type 3 takes several macros, so this block reaches the list path. One
            // empty macro refuses the whole list, although the other has events, and the warning
            // is 51 instead of 50.
            Dialog d(4, 3);
            d.page("MarcoEditButton");
            d.openFolder(QStringLiteral("Set"));
            d.box(1)->click();
            d.box(0)->click();
            d.ok();
            QCOMPARE(d.lists.count(), 0);
            QCOMPARE(d.warnings.first().first().toInt(), int(Warning::KeyDialog51));
        }
        // The two names only tell the reader what each file is for, as the rows are ticked by
        // index.
        Q_UNUSED(empty);
        Q_UNUSED(full);
    }

    void showsTheCurrentAssignment_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("changeType");
        QTest::addColumn<int>("trueValue");
        QTest::addColumn<int>("modifyKey");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("row");       // the basic row chosen; -1: none
        QTest::addColumn<QString>("keys");  // the modifier boxes ticked, the key field
        // The line joins a form text with a name: T481 for a key, T482 for a basic function and
        // T484 for the button's own function. T291 for a disabled button and T292 for an unknown
        // macro stand alone, without a name.
        QTest::newRow("key with mask")
            << 5 << 29 << 65 << 3 << 0 << "T481 CTRL + SHIFT + A" << -1 << "Ctrl Shift A";
        QTest::newRow("key alone") << 5 << 29 << 65 << 0 << 0 << "T481 A" << -1 << "A";
        QTest::newRow("mask alone") << 5 << 29 << 0 << 8 << 0 << "T481 WIN" << -1 << "Win";
        QTest::newRow("Enter") << 5 << 29 << 13 << 0 << 0 << "T481 Enter" << -1 << "Enter";
        QTest::newRow("shortcut row") << 5 << 31 << 4 << 0 << 2 << "T482 T129" << 4 << "";
        // Under change type 31 the value is not always the row code: 4 does choose code 4, but 45
        // chooses code 18 and 37 chooses code 14. In aBasicRowSendsItsAssignment_data(), 45 is the
        // change type that the CPI+ row sends.
        QTest::newRow("CPI+") << 5 << 31 << 45 << 0 << 2 << "T482 CPI+" << 18 << "";
        QTest::newRow("volume up") << 5 << 31 << 37 << 0 << 2 << "T482 T139" << 14 << "";
        // No link to a macro file is recorded for this button, so the line cannot name one, but
        // the dialog still opens on the macro page.
        QTest::newRow("macro of no known file") << 5 << 33 << -1 << 0 << 1 << "T292" << -1 << "";
        QTest::newRow("disabled") << 5 << 41 << 0 << 0 << 0 << "T291" << -1 << "";
        QTest::newRow("own function: middle click") << 5 << -1 << -1 << -1 << 2 << "T484 T134"
                                                    << 9 << "";
        QTest::newRow("own function: CPI+") << 13 << -1 << -1 << -1 << 2 << "T484 CPI+" << 18
                                            << "";
        // The placeholder is filled in by the test, because the expected name comes from
        // getButtonName() and is not a fixed text.
        QTest::newRow("own function without a row") << 11 << -1 << -1 << -1 << 2 << "T484 <name>" << -1
                                                     << "";
        // Not read from the mouse: no function is named or chosen.
        QTest::newRow("unread") << 5 << int(kButtonAssignmentUnread) << -1 << -1 << 2
                                << "T482 \u2013" << -1 << "";
    }

    // The dialog opens on the page and with the values of the key's current
    // assignment (its factory function too), and its line names it in one
    // form; the Disable box is ticked exactly when the key is disabled. A
    // dialog that showed another key before shows nothing of that one.
    void showsTheCurrentAssignment()
    {
        QFETCH(int, button);
        QFETCH(int, changeType);
        QFETCH(int, trueValue);
        QFETCH(int, modifyKey);
        QFETCH(int, page);
        QFETCH(QString, line);
        QFETCH(int, row);
        QFETCH(QString, keys);
        Dialog d(button);
        // Mask 15 is 1 + 2 + 4 + 8, so all four modifier boxes, the key field and the disable box
        // carry something from the other key. The next call has to reset each of them, or the
        // leftover turns up in the comparisons below.
        d.dialog.setTrueMouseValue(29, 'Q', 15); // the key shown before
        d.child<QCheckBox>("ForbidenPressKeyCheckBox")->setChecked(true);
        d.dialog.setTrueMouseValue(changeType, trueValue, modifyKey);
        auto* label = d.child<QLabel>("TrueMouseValueLabel");
        QVERIFY(label->isVisible());
        // 11 is the mouse type that Dialog uses when none is given, so the name is looked up for
        // the same model.
        line.replace(QStringLiteral("<name>"), getButtonName(button, 11)); // the wheel's own
        QCOMPARE(label->text(), line);
        QCOMPARE(d.child<QStackedWidget>("stackedWidget")->currentIndex(), page);
        QCOMPARE(d.child<QCheckBox>("ForbidenPressKeyCheckBox")->isChecked(), changeType == 41);
        // currentItem() is null when no row is chosen, which counts as -1 below. The row is
        // compared for page 2 alone and the key controls for page 0 alone.
        QListWidgetItem* chosen = d.child<QListWidget>("BasicFuctionListWidget")->currentItem();
        if (page == 2)
            QCOMPARE(chosen ? chosen->data(Qt::UserRole).toInt() : -1, row);
        if (page == 0) {
            // The boxes are read in a fixed order and the key comes last, so mask 3 with key 65
            // reads as Ctrl Shift A.
            QStringList shown;
            for (const char* name : {"Ctrl", "Shift", "Alt", "Win"})
                if (d.child<QCheckBox>(qPrintable(QStringLiteral("%1CheckBox").arg(name)))
                        ->isChecked())
                    shown << QLatin1String(name);
            const QString key = d.child<QLineEdit>("KeyCombinationLineEdit")->text();
            if (!key.isEmpty())
                shown << key;
            QCOMPARE(shown.join(QLatin1Char(' ')), keys);
        }
    }

    // The line sits below the title bar, clear of it, as wide as the pages.
    void theLineStandsClearOfTheTitleBar()
    {
        Dialog d(5);
        // geometry() is relative to a widget's parent, so comparing these rectangles directly
        // rests on the three widgets sharing one.
        const QRect line = d.child<QLabel>("TrueMouseValueLabel")->geometry();
        const QRect title = d.child<QPushButton>("ShowTitleButton")->geometry();
        const QRect pages = d.child<QPushButton>("ConbinationKeyButton")->geometry();
        // QRect::bottom() is the last row inside the rectangle, so a distance of 4 leaves three
        // free pixel rows between title bar and line.
        QVERIFY2(line.top() >= title.bottom() + 4, "the line overlaps the title bar");
        QVERIFY(line.bottom() < pages.top());
        QVERIFY(line.width() >= d.child<QStackedWidget>("stackedWidget")->width());
    }

    // A button that plays a macro file the program knows of opens on the
    // macro page with that macro ticked and its name in the line; the left
    // button's list, every one of its macros. A file gone since shows no
    // name.
    void opensOnTheMacroItPlays()
    {
        // The dialog is told the mouse type and the button but no configuration, so it has to take
        // that from this global object. Here configuration 2 of mouse type 11 becomes the current
        // one.
        CurrentConfigObject.replace(11, 2, QJsonObject());
        const QString first = writeMacro("Group", "a.json", "Recoil", 4);
        const QString second = writeMacro("Group", "b.json", "Burst", 4);
        writeMacro("Group", "c.json", "Other", 4);
        // The arguments are mouse type, configuration, button and files. A link is kept per button
        // and configuration, which the check with button 7 below depends on.
        QVERIFY(MacroAssignments::setMacros(11, 2, 4, {first, second}));
        QVERIFY(MacroAssignments::setMacros(11, 1, 7, {second})); // another configuration
        {
            Dialog d(4);
            // Change type 33 says that a macro is assigned, but the value 0 does not say which.
            // The files are found through the recorded link.
            d.dialog.setTrueMouseValue(33, 0, 0);
            QCOMPARE(d.child<QStackedWidget>("stackedWidget")->currentIndex(), 1);
            QCOMPARE(d.child<QLabel>("TrueMouseValueLabel")->text(),
                     QStringLiteral("T483 Recoil, Burst"));
            // The test never opens a folder, so having rows at all shows that the dialog opened
            // Group by itself. The third file is not linked and stays unticked.
            QCOMPARE(d.checkedRows(), (QList<bool>{true, true, false}));
            QCOMPARE(d.child<QListWidget>("MacroTitleListWidget")->currentItem()->text(),
                     QStringLiteral("Group"));
        }
        {
            Dialog d(7); // configuration 1's link is not configuration 2's
            d.dialog.setTrueMouseValue(33, 0, 0);
            QCOMPARE(d.child<QLabel>("TrueMouseValueLabel")->text(), QStringLiteral("T292"));
        }
        QVERIFY(QFile::remove(first));
        QVERIFY(QFile::remove(second));
        // The link of button 4 is still recorded, but both of its files are gone. The line falls
        // back to T292, the same text as for a button without any link.
        Dialog d(4);
        d.dialog.setTrueMouseValue(33, 0, 0);
        QCOMPARE(d.child<QLabel>("TrueMouseValueLabel")->text(), QStringLiteral("T292"));
        CurrentConfigObject.clear();
    }

    // The dialog sends the button's new function; the link of the button to
    // its macro files is recorded by the controller once the mouse took it
    // (a refused write leaves the link the mouse still plays), never here.
    void leavesTheMacroLinksToTheController()
    {
        CurrentConfigObject.replace(11, 3, QJsonObject());
        const QString path = writeMacro("Group", "a.json", "Recoil", 4);
        const QString other = writeMacro("Group", "b.json", "Other", 4);
        // Button 7 starts with a link to a different macro than the one chosen below, so a link
        // written by the dialog would show up as a changed path.
        QVERIFY(MacroAssignments::setMacros(11, 3, 7, {other}));
        {
            Dialog d(7);
            d.page("MarcoEditButton");
            d.openFolder("Group");
            d.box(0)->click();
            d.ok();
            QCOMPARE(d.singles.count(), 1);
        }
        QCOMPARE(MacroAssignments::macrosOf(11, 3, 7), QStringList{other});
        {
            // The second dialog moves the button from a macro to a basic function. Dropping the
            // link is no more the dialog's task than setting it, so the old path must still be
            // there afterwards.
            Dialog d(7);
            d.dialog.setTrueMouseValue(33, 0, 0);
            d.page("BasicFunctionButton");
            d.child<QListWidget>("BasicFuctionListWidget")->setCurrentRow(0);
            d.ok();
            QCOMPARE(d.keys.count(), 1);
        }
        QCOMPARE(MacroAssignments::macrosOf(11, 3, 7), QStringList{other});
        CurrentConfigObject.clear();
    }

    void showsItsTextsAndTitle()
    {
        Dialog d(13, 4); // a KX410: every "+" leaves the CPI-up name
        m_texts->setText(275, QStringLiteral("CPI+ key"));
        // The text is replaced after the dialog was built, so setChangedButton() runs again to
        // bring it into the title. CPI+ key then has to appear as CPI key.
        d.dialog.setChangedButton(13);
        QCOMPARE(d.child<QPushButton>("ShowTitleButton")->text(), QStringLiteral("CPI key"));
        QCOMPARE(d.child<QPushButton>("ConbinationKeyButton")->text(), QStringLiteral("T121"));
        QCOMPARE(d.child<QPushButton>("OKButton")->text(), QStringLiteral("T116"));
        QCOMPARE(d.child<QCheckBox>("ForbidenPressKeyCheckBox")->text(), QStringLiteral("T149"));
        QVERIFY(d.child<QPushButton>("HighestFunctionButton")->isHidden());
        // The argument is a virtual key code: 13 is Enter, and a code without a known name gives
        // an empty string and no placeholder.
        QCOMPARE(d.dialog.keyNameOf(13), QStringLiteral("Enter"));
        QCOMPARE(d.dialog.keyNameOf(200), QString());
    }

private:
    // Both are pointers so that init() can build new fixtures for every run and cleanup() can
    // release them in a chosen order.
    std::unique_ptr<TestAppDir> m_dir;
    std::unique_ptr<TranslationFixture> m_texts;
};

// The dialog is a widget, so the test needs the full QApplication that this macro sets up, unlike
// the key button look tests.
QTEST_MAIN(TstKeySettingDialog)
#include "tst_keysettingdialog.moc"
