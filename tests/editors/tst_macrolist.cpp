// The macro page's list of the user's macro files and the play settings
// stored with each: what every action writes, and what it must not.
#include "ButtonNames.h"
#include "CurrentGearConfig.h"
#include "MacroAssignments.h"
#include "MacroFileAccess.h"
#include "MacroMousePicture.h"
#include "MacroPageFixture.h"
#include "WarningType.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QtTest>

namespace {
// Names without paths, in QDir's default order by name, so comparisons with a fixed list hold.
// Hidden files are included because a leftover such as ".b.json.Ab12Cd.saving" would otherwise go
// unnoticed.
QStringList userFiles()
{
    return QDir(PlayerCustomDir()).entryList(QDir::Files | QDir::Hidden);
}
} // namespace

// Qt Test runs the private slots one after another, and a slot ending in _data supplies the rows
// for its namesake. A typical test writes macro files, reloads the page's list, presses a row,
// works a control, and then compares the file on disk with what it held before. The page and its
// folder belong to one test, but CurrentConfigObject is global, so the tests that fill it also
// clear it.
class TstMacroList : public QObject
{
    Q_OBJECT
private slots:
    // Clicks the create button in an empty folder and checks both sides of the result: the one
    // file on disk and the one row in the list.
    void creatingAMacro()
    {
        MacroPageFixture f;
        f.click("CreateButton");
        const QStringList files = userFiles();
        QCOMPARE(files.size(), 1);
        // The name is the creation time down to the millisecond: 4 digits for the year, 2 each for
        // month, day, hour, minute and second, and 3 for milliseconds, 17 in all.
        QVERIFY2(QRegularExpression("^\\d{17}\\.json$").match(files.first()).hasMatch(),
                 qPrintable(files.first()));
        const QDateTime named =
            QDateTime::fromString(files.first().left(17), QStringLiteral("yyyyMMddhhmmsszzz"));
        // The difference is taken without its sign, and a minute is allowed so that a slow run
        // does not fail.
        QVERIFY(qAbs(named.secsTo(QDateTime::currentDateTime())) < 60);
        const QString path = PlayerCustomDir() + "/" + files.first();
        // The whole object is compared, so a new macro holds its default name and nothing else.
        // Play settings and events are absent until something writes them.
        QCOMPARE(MacroPageFixture::fileObject(path), (QJsonObject{{"Name", "T294"}}));
        QCOMPARE(f.macroNames(), QStringList{"T294"});
        QVERIFY(!f.macroList()->currentItem()); // the new macro is not selected
        QCOMPARE(f.macroList()->item(0)->textAlignment(), int(Qt::AlignCenter));
        // Renaming works through the list's own editor, which Qt opens only for items with this
        // flag.
        QVERIFY(f.macroList()->item(0)->flags() & Qt::ItemIsEditable);
    }

    // Passes the same moment to both calls, so the clock cannot make the names differ; the second
    // call has to step aside from the first name by itself.
    void twoMacrosInOneMillisecondGetTwoFiles()
    {
        TestAppDir dir;
        const QDateTime now = QDateTime::currentDateTime();
        const QString first = MacroFileAccess::newMacroFilePath(PlayerCustomDir(), now);
        // Storing a name creates the first file. It has to exist before the second call, or its
        // name would still be free.
        JsonHandle().setName(first, "one");
        const QString second = MacroFileAccess::newMacroFilePath(PlayerCustomDir(), now);
        QVERIFY(first != second);
        // The next free name is one millisecond later: if the first ends in 123, the second ends
        // in 124.
        QCOMPARE(QFileInfo(second).fileName(),
                 now.addMSecs(1).toString("yyyyMMddhhmmsszzz") + ".json");
    }

    // Puts eight entries in the folder, of which five are listed. The half-written .saving file,
    // the symbolic link and the folder called "folder.json" are left out, although two of them end
    // in .json.
    void theListedFiles()
    {
        MacroPageFixture f;
        MacroPageFixture::writeMacro("b.json", {{"Name", "second"}});
        MacroPageFixture::writeMacro("A.json", {{"Name", "first"}});
        MacroPageFixture::writeMacro("c.json", {{"MacroType", 2}}); // no name
        MacroPageFixture::writeMacro(".d.json", {{"Name", "hidden"}});
        // Text that breaks off is no JSON, yet the file is still listed, as the second
        // "ErrorName". The first is c.json, which is sound but has no name.
        f.appDir.writeFile("ConfigFiles/MacroFiles/PlayerCustom/e.json", "{ cut sh");
        f.appDir.writeFile("ConfigFiles/MacroFiles/PlayerCustom/.b.json.Ab12Cd.saving",
                           "{\"Name\":\"half\"}");
        // If links were followed, "first" would show twice, as two rows that write into one file.
        QVERIFY(QFile::link(PlayerCustomDir() + "/A.json", PlayerCustomDir() + "/link.json"));
        QDir(PlayerCustomDir()).mkdir("folder.json");
        f.page->slot_reLoadMacroNamelist();
        // Rows follow the file names, not the macro names or the order of writing: .d, A, b, c, e.
        QCOMPARE(f.macroNames(),
                 (QStringList{"hidden", "first", "second", "ErrorName", "ErrorName"}));
        // The item carries the full path of its file under role 6. Row 1 is A.json because .d.json
        // sorts before it.
        QCOMPARE(f.macroList()->item(1)->data(6).toString(), PlayerCustomDir() + "/A.json");
    }

    // Names from files (a download's among them) show without bidirectional
    // controls: "\u202Egnp.exe" reads "gnp.exe", never "exe.png".
    void namesShowWithoutBidiControls()
    {
        MacroPageFixture f;
        // U+202E, the right-to-left override, is given by number so that this source itself still
        // reads in order.
        const QString override(QChar(0x202E));
        MacroPageFixture::writeMacro("a.json", {{"Name", override + "gnp.exe"}});
        QDir().mkpath(MacroFilesDir() + "/" + override + "ssap");
        f.page->slot_reLoadMacroNamelist();
        QCOMPARE(f.macroNames(), QStringList{"gnp.exe"});
        // A second page is built here because the folder was made after the fixture's page already
        // existed.
        MacroEditWidget page;
        auto* box = page.findChild<QComboBox*>("MacroTitleComboBox");
        QStringList shown;
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
        QCOMPARE(shown, (QStringList{"PlayerCustom", "ssap"}));
    }

    // Gives two folders a macro each and checks that the list stays with the user's own folder,
    // whichever folder the box is set to.
    void theFolderBoxNeverChangesTheList()
    {
        MacroPageFixture f;
        MacroPageFixture::writeMacro("a.json", {{"Name", "mine"}});
        QDir().mkpath(MacroFilesDir() + "/another");
        JsonHandle().writeJsonFile(MacroFilesDir() + "/another/x.json", {{"Name", "other"}});
        MacroEditWidget page;
        auto* box = page.findChild<QComboBox*>("MacroTitleComboBox");
        QVERIFY(!box->isEnabled());
        // The order ignores case; by plain character codes "PlayerCustom" would come before
        // "another".
        QCOMPARE(page.folderNames(), (QStringList{"another", "PlayerCustom"}));
        // A disabled box still obeys calls from code. Whichever of the two indexes is current at
        // first, at least one of these calls changes it, so a reaction to the change would show in
        // the list.
        box->setCurrentIndex(1);
        box->setCurrentIndex(0);
        QCOMPARE(page.findChild<QListWidget*>("MacroNameListWidget")->count(), 1);
        QCOMPARE(page.findChild<QListWidget*>("MacroNameListWidget")->item(0)->text(),
                 QStringLiteral("mine"));
    }

    // An empty entry is not stored as such: the macro gets the default text T295 instead.
    void renaming_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("a name") << "Jump"
                                << "Jump";
        QTest::newRow("empty") << ""
                               << "T295";
    }
    // Types into the list's editor and checks that the name changes in both row and file, while
    // the repeat count and the events in the same file survive.
    void renaming()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        MacroPageFixture f;
        const QString path = f.selectNewMacro(
            {{"Name", "m"}, {"RepeatTimes", 4}, {"Macro", QJsonArray{keyEvent('A', 0, 5)}}});
        QListWidgetItem* item = f.macroList()->item(0);
        f.typeName(0, typed);
        // The editor's text is committed in a later turn of the event loop, so the comparison is
        // retried until it holds or times out.
        QTRY_COMPARE(item->text(), stored);
        const QJsonObject file = MacroPageFixture::fileObject(path);
        QCOMPARE(file.value("Name").toString(), stored);
        QCOMPARE(file.value("RepeatTimes").toInt(), 4);
        QCOMPARE(file.value("Macro").toArray().size(), 1);
        QCOMPARE(item->text(), stored);
    }

    // Type 3 has no button of its own, so the button checked before stays checked.
    void selectingShowsTheFileAndWritesNothing_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("checked");
        QTest::newRow("0") << 0 << "LoopCount_RadioButton";
        QTest::newRow("2") << 2 << "PlayUntilPressAgain_RadioButton";
        QTest::newRow("4") << 4 << "PlayWhenItPressed_RadioButton";
        QTest::newRow("other: the former one stays") << 3 << "PlayWhenItPressed_RadioButton";
    }
    // Loading a file sets the controls, and their change signals could write the values straight
    // back. The bytes are compared, not the parsed members, so even a rewrite with the same
    // meaning but another layout would be noticed.
    void selectingShowsTheFileAndWritesNothing()
    {
        QFETCH(int, type);
        QFETCH(QString, checked);
        MacroPageFixture f;
        // Gives the row with type 3 a known former button. No macro is selected yet, so this
        // choice has no file to go to.
        f.child<QRadioButton>("PlayWhenItPressed_RadioButton")->setChecked(true);
        const QString path = f.selectNewMacro({{"Name", "m"},
                                               {"RepeatTimes", 7},
                                               {"IgnoreDelayTime", 2},
                                               {"MacroType", type},
                                               {"Macro", QJsonArray{keyEvent('A', 0, 5)}}});
        const QByteArray before = MacroPageFixture::fileBytes(path);
        f.pressRow(f.macroList(), 0);
        QCOMPARE(MacroPageFixture::fileBytes(path), before);
        QCOMPARE(f.child<QSpinBox>("RepeatTimesSpinBox")->value(), 7);
        QVERIFY(f.child<QCheckBox>("IgnoreEventWaiteTimeCheckBox")->isChecked());
        QVERIFY(f.child<QRadioButton>(qPrintable(checked))->isChecked());
        // One key event fills two rows, the key and the delay after it: 'A' with 5 becomes "A" and
        // "5ms".
        QCOMPARE(f.rowTexts(), (QStringList{"A", "5ms"}));
    }

    // Works each control in turn and reads the file straight after, with no save step in between.
    void playSettingsAreWrittenAtOnce()
    {
        MacroPageFixture f;
        const QString path = f.selectNewMacro(
            {{"Name", "m"}, {"Custom", "kept"}, {"Macro", QJsonArray{keyEvent('A', 0, 5)}}});
        // Reads the file anew on each call. A missing member gives -1, so it cannot pass for a
        // stored 0, which is a valid value for both MacroType and IgnoreDelayTime.
        const auto value = [&path](const char* key) {
            return MacroPageFixture::fileObject(path).value(key).toInt(-1);
        };
        // Qt's radio buttons and check boxes react only to clicks on their indicator or text, so
        // the click goes near the left edge and not to the middle of a possibly wider widget.
        QTest::mouseClick(f.child<QRadioButton>("PlayUntilPressAgain_RadioButton"), Qt::LeftButton,
                          {}, QPoint(5, 8));
        QCOMPARE(value("MacroType"), 2);
        QTest::mouseClick(f.child<QRadioButton>("PlayWhenItPressed_RadioButton"), Qt::LeftButton,
                          {}, QPoint(5, 8));
        QCOMPARE(value("MacroType"), 4);
        QTest::mouseClick(f.child<QRadioButton>("LoopCount_RadioButton"), Qt::LeftButton, {},
                          QPoint(5, 8));
        QCOMPARE(value("MacroType"), 0);
        auto* ignore = f.child<QCheckBox>("IgnoreEventWaiteTimeCheckBox");
        QTest::mouseClick(ignore, Qt::LeftButton, {}, QPoint(5, 8));
        // The checked state is stored as 2 and the unchecked one as 0, not as 1 and 0.
        QCOMPARE(value("IgnoreDelayTime"), 2);
        QTest::mouseClick(ignore, Qt::LeftButton, {}, QPoint(5, 8));
        QCOMPARE(value("IgnoreDelayTime"), 0);
        f.child<QSpinBox>("RepeatTimesSpinBox")->setValue(12);
        QCOMPARE(value("RepeatTimes"), 12);
        // Every other member is as it was.
        const QJsonObject file = MacroPageFixture::fileObject(path);
        QCOMPARE(file.value("Name").toString(), QStringLiteral("m"));
        // "Custom" matches no control used here. It survives because a change goes into the object
        // already in the file and does not replace that object.
        QCOMPARE(file.value("Custom").toString(), QStringLiteral("kept"));
        QCOMPARE(file.value("Macro").toArray(), QJsonArray{keyEvent('A', 0, 5)});
    }

    // After a reload no row is selected, so the controls can be worked but have no file to write
    // to, and the delete button has none to remove.
    void nothingIsWrittenWithoutASelectedMacro()
    {
        MacroPageFixture f;
        const QString path = MacroPageFixture::writeMacro("a.json", {{"Name", "m"}});
        f.page->slot_reLoadMacroNamelist();
        const QByteArray before = MacroPageFixture::fileBytes(path);
        QTest::mouseClick(f.child<QRadioButton>("PlayUntilPressAgain_RadioButton"), Qt::LeftButton,
                          {}, QPoint(5, 8));
        QTest::mouseClick(f.child<QCheckBox>("IgnoreEventWaiteTimeCheckBox"), Qt::LeftButton, {},
                          QPoint(5, 8));
        f.child<QSpinBox>("RepeatTimesSpinBox")->setValue(9);
        f.click("DeleteButton");
        QCOMPARE(MacroPageFixture::fileBytes(path), before);
        QCOMPARE(userFiles(), QStringList{"a.json"});
        QVERIFY(!f.usage->isEmpty()); // the usage events are still sent
    }

    // A macro that buttons play (in any configuration of the model) is not
    // deleted: the user is told which buttons play it, and file, list and
    // record stay as they were. Once no button plays it, it goes.
    void aMacroThatButtonsPlayIsNotDeleted()
    {
        MacroPageFixture f;
        // In text 485, %1 is the macro's name and %2 the list of uses; in text 487, %1 is the
        // button and %2 the configuration. The message compared below is built from both.
        f.texts.setText(485, QStringLiteral("T485 %1: %2"));
        f.texts.setText(487, QStringLiteral("%1 in %2"));
        f.page->setMouseType(11);
        QSignalSpy told(f.page.get(), &MacroEditWidget::sig_ShowWarningWithMessageOnMacroEditWidget);
        const QString played = MacroPageFixture::writeMacro("1.json", {{"Name", "Recoil"}});
        const QString free = MacroPageFixture::writeMacro("2.json", {{"Name", "two"}});
        // The arguments are mouse type, configuration, button and its macros. The played macro
        // comes second here, so the search has to look through the whole list of a button.
        QVERIFY(MacroAssignments::setMacros(11, 1, 4, {free, played})); // the left button's list
        QVERIFY(MacroAssignments::setMacros(11, 3, 7, {played}));
        QVERIFY(MacroAssignments::setMacros(14, 2, 5, {free})); // another model's
        f.page->slot_reLoadMacroNamelist();
        f.pressRow(f.macroList(), 0);
        f.click("DeleteButton");
        QCOMPARE(told.count(), 1);
        QCOMPARE(told.first().at(0).toInt(), int(Warning::MacroInUse));
        // Both uses of type 11 are named, joined by a comma: button 4 in configuration 1 (T193)
        // and button 7 in configuration 3 (T195).
        QCOMPARE(told.first().at(1).toString(),
                 QStringLiteral("T485 Recoil: %1 in T193, %2 in T195")
                     .arg(getButtonName(4, 11), getButtonName(7, 11)));
        QCOMPARE(userFiles(), (QStringList{"1.json", "2.json"}));
        QCOMPARE(f.macroNames(), (QStringList{"Recoil", "two"}));
        QCOMPARE(f.page->currentMacroPath(), played);
        QCOMPARE(MacroAssignments::usesOf(11, played).size(), 2);
        // The refusal goes out through the signal that carries a text, so the fixture's own record
        // of warnings stays empty.
        QVERIFY(f.warnings->isEmpty());

        // Another model's buttons are not this mouse's: the open mouse's
        // type counts before the page's.
        CurrentConfigObject.replace(14, 1, QJsonObject());
        f.pressRow(f.macroList(), 1);
        f.click("DeleteButton");
        QCOMPARE(told.count(), 2);
        // With no open mouse left, the page's own type, 11, decides again.
        CurrentConfigObject.clear();

        // An empty list takes the macros off the button. Both uses have to go before the file may
        // be deleted.
        QVERIFY(MacroAssignments::setMacros(11, 1, 4, {}));
        QVERIFY(MacroAssignments::setMacros(11, 3, 7, {}));
        f.pressRow(f.macroList(), 0);
        f.click("DeleteButton");
        QCOMPARE(told.count(), 2);
        QCOMPARE(userFiles(), QStringList{"2.json"});
    }

    // After a deletion no neighbour becomes the selected macro, so the
    // controls write into no other file.
    void deletingClearsTheSelection()
    {
        MacroPageFixture f;
        MacroPageFixture::writeMacro("1.json", {{"Name", "one"}});
        const QString other = MacroPageFixture::writeMacro("2.json", {{"Name", "two"}});
        f.page->slot_reLoadMacroNamelist();
        f.pressRow(f.macroList(), 0);
        f.click("DeleteButton");
        QCOMPARE(userFiles(), QStringList{"2.json"});
        QCOMPARE(f.macroNames(), QStringList{"two"});
        // When the current row is removed, Qt's item views move on to a neighbour by themselves,
        // here "two". The page has to undo that.
        QVERIFY(f.page->currentMacroPath().isEmpty());
        const QByteArray before = MacroPageFixture::fileBytes(other);
        QTest::mouseClick(f.child<QRadioButton>("PlayWhenItPressed_RadioButton"), Qt::LeftButton,
                          {}, QPoint(5, 8));
        // Recording needs a selected macro to store into, so the click must not start one.
        f.click("StartRecordButton");
        QVERIFY(!f.page->isRecording());
        QCOMPARE(MacroPageFixture::fileBytes(other), before);
    }

    // A file that holds no JSON is listed as "ErrorName"; a change then
    // writes all the page shows of it, not a file of one member.
    void anUnreadableFileBecomesWhole()
    {
        MacroPageFixture f;
        f.appDir.writeFile("ConfigFiles/MacroFiles/PlayerCustom/x.json", "{\"Name\": \"cut");
        f.page->slot_reLoadMacroNamelist();
        QCOMPARE(f.macroNames(), QStringList{"ErrorName"});
        f.pressRow(f.macroList(), 0);
        // A spin box signals only a real change, so the value set has to differ from the one
        // shown, or nothing would be written.
        f.child<QSpinBox>("RepeatTimesSpinBox")->setValue(3);
        const QJsonObject file = MacroPageFixture::fileObject(PlayerCustomDir() + "/x.json");
        QCOMPARE(file.value("Name").toString(), QStringLiteral("ErrorName"));
        QCOMPARE(file.value("RepeatTimes").toInt(), 3);
        // The default of -1 tells a stored 0 from a member that was not written.
        QCOMPARE(file.value("MacroType").toInt(-1), 0);
        QCOMPARE(file.value("IgnoreDelayTime").toInt(-1), 0);
        QCOMPARE(file.value("MacroLength").toInt(-1), 0);
        QVERIFY(file.value("Macro").isArray());
    }

    // A JSON file whose top is no object is not a macro file of ours.
    void aFileOfAnotherFormIsLeftAlone()
    {
        MacroPageFixture f;
        // Unlike a text that breaks off, this parses as JSON; it is left alone because its top is
        // an array.
        f.appDir.writeFile("ConfigFiles/MacroFiles/PlayerCustom/x.json", "[1,2]");
        f.page->slot_reLoadMacroNamelist();
        f.pressRow(f.macroList(), 0);
        f.child<QSpinBox>("RepeatTimesSpinBox")->setValue(3);
        // The raw bytes are compared, since a parsed object would look empty for the old content
        // too.
        QCOMPARE(f.appDir.readFile("ConfigFiles/MacroFiles/PlayerCustom/x.json"),
                 QByteArray("[1,2]"));
    }

    void theTexts()
    {
        MacroPageFixture f;
        // Pairs a widget's object name with the number of the text it shows. A widget renamed in
        // the form has to be renamed here as well.
        const QList<QPair<const char*, int>> shown{{"MacroSelected_Label", 173},
                                                   {"CreateButton", 171},
                                                   {"DeleteButton", 165},
                                                   {"EvenList_Label", 168},
                                                   {"StartRecordButton", 176},
                                                   {"IgnoreEventWaiteTimeCheckBox", 169},
                                                   {"LoopCount_RadioButton", 175},
                                                   {"PlayUntilPressAgain_RadioButton", 166},
                                                   {"PlayWhenItPressed_RadioButton", 174},
                                                   {"RecordMouseClick_Label", 170},
                                                   {"Editor_Label", 172},
                                                   {"ChangeOrInsertKeyRadioButton", 164},
                                                   {"ChangeOrInsertDelayTimeRadioButton", 167},
                                                   {"ChangeOrInsetAMousePositionRadioButton", 163}};
        for (const auto& [name, number] : shown) {
            QWidget* widget = f.child(name);
            // The tool tip holds the whole text, however much of it fits.
            QVERIFY2(widget->toolTip() == TranslationFixture::text(number), name);
        }
    }

    // An empty picture stands for a type that has none of its own; types 17 and 19 are such cases.
    void theMousePicture_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("picture");
        QTest::newRow("QZR07") << 11 << ":/picture/kx860/picture/KX860/bg_macro.png";
        QTest::newRow("KX410") << 18 << ":/picture/kx410/picture/KX410/bg_macro.png";
        QTest::newRow("KX410S") << 6 << ":/picture/kx410s/picture/KX410S/bg_macro.png";
        QTest::newRow("KX560") << 12 << ":/picture/kx560/picture/KX560/bg_macro.png";
        QTest::newRow("KX810") << 3 << ":/picture/picture/bg_macro.png";
        QTest::newRow("17 keeps the picture") << 17 << "";
        QTest::newRow("outside the types") << 19 << "";
    }
    void theMousePicture()
    {
        QFETCH(int, type);
        QFETCH(QString, picture);
        QCOMPARE(macroMousePicture(type).value_or(QString()), picture);
        MacroPageFixture f;
        // Type 9 comes first so that a known picture is set. A type without a picture must then
        // leave that one in place.
        f.page->setMouseType(9);
        f.page->setMouseType(type);
        const QString style = f.child<QListView>("MouseWidget")->styleSheet();
        // Every string contains the empty one, so an empty picture is replaced by the former
        // picture's path; otherwise the check could not fail.
        QVERIFY2(style.contains(picture.isEmpty() ? ":/picture/kx860/picture/KX860/bg_macro.png"
                                                  : picture),
                 qPrintable(style));
    }

    // A page destroyed while it records (the program ends) leaves nothing
    // running that would still write: the macro file stays as it was, and
    // nothing queued for the page (its warning, say) runs on after it.
    void destroyingThePageEndsNothingRunning()
    {
        MacroPageFixture f;
        const QString path =
            f.selectNewMacro({{"Name", "m"}, {"Macro", QJsonArray{keyEvent('A', 0, 5)}}});
        const QByteArray before = MacroPageFixture::fileBytes(path);
        QSignalSpy handedOn(f.page.get(), &MacroEditWidget::sig_WriteMacroIntoButtons);
        f.click("StartRecordButton");
        QVERIFY(f.page->isRecording());
        // One key pressed and released 30 ms later gives the recording something that could be
        // written.
        f.press(Keys::B);
        f.advance(30);
        f.release(Keys::B);
        f.page.reset();
        // Runs the event loop for a moment, so that a call still queued for the page would show
        // itself now.
        QTest::qWait(20);
        QCOMPARE(MacroPageFixture::fileBytes(path), before);
        QVERIFY(handedOn.isEmpty());
    }

    // A change of what a macro plays is handed on for the buttons of the
    // current configuration that play it, never for a new name or a macro
    // no button of it plays; the buttons of other configurations are named
    // once while the page is shown.
    void aChangedMacroIsHandedOnForItsButtons()
    {
        MacroPageFixture f;
        f.texts.setText(496, QStringLiteral("T496 %1: %2"));
        f.texts.setText(487, QStringLiteral("%1 in %2"));
        f.page->setMouseType(11);
        // Makes configuration 2 of type 11 the current one; which uses are handed on and which are
        // merely named depends on this.
        CurrentConfigObject.replace(11, 2, QJsonObject());
        QSignalSpy handedOn(f.page.get(), &MacroEditWidget::sig_WriteMacroIntoButtons);
        QSignalSpy told(f.page.get(), &MacroEditWidget::sig_ShowWarningWithMessageOnMacroEditWidget);
        const QString played = MacroPageFixture::writeMacro(
            "1.json", {{"Name", "Hola"}, {"Macro", QJsonArray{keyEvent('A', 0, 5)}}});
        const QString elsewhere = MacroPageFixture::writeMacro("2.json", {{"Name", "two"}});
        const QString free = MacroPageFixture::writeMacro("3.json", {{"Name", "three"}});
        // The first macro is on button 4 of the current configuration and on button 8 of
        // configuration 4. The second is on a button of configuration 1 alone, and the third on
        // none.
        QVERIFY(MacroAssignments::setMacros(11, 2, 4, {played}));
        QVERIFY(MacroAssignments::setMacros(11, 4, 8, {played}));
        QVERIFY(MacroAssignments::setMacros(11, 1, 7, {elsewhere}));
        f.page->slot_reLoadMacroNamelist();

        f.pressRow(f.macroList(), 0);
        f.child<QSpinBox>("RepeatTimesSpinBox")->setValue(3);
        QCOMPARE(handedOn.count(), 1);
        QCOMPARE(handedOn.last().at(0).toString(), played);
        QCOMPARE(told.count(), 1);
        QCOMPARE(told.last().at(0).toInt(), int(Warning::MacroCopiesKept));
        // Only the use outside the current configuration is named: button 8 in configuration 4,
        // whose text is T196. Button 4 is served by the hand-over.
        QCOMPARE(told.last().at(1).toString(),
                 QStringLiteral("T496 Hola: %1 in T196").arg(getButtonName(8, 11)));
        QTest::mouseClick(f.child<QRadioButton>("PlayUntilPressAgain_RadioButton"), Qt::LeftButton,
                          {}, QPoint(5, 8));
        QCOMPARE(handedOn.count(), 2);
        // The second change is handed on again, but the kept copies were already named for this
        // macro.
        QCOMPARE(told.count(), 1);

        // A new name is nothing the mouse holds.
        f.typeName(0, QStringLiteral("Adios"));
        QTRY_COMPARE(MacroPageFixture::fileObject(played).value("Name").toString(),
                     QStringLiteral("Adios"));
        QCOMPARE(handedOn.count(), 2);

        // Played only in another configuration: named, not handed on.
        f.pressRow(f.macroList(), 1);
        f.child<QSpinBox>("RepeatTimesSpinBox")->setValue(4);
        QCOMPARE(handedOn.count(), 2);
        // The count rises although a warning was given before, because that one was for another
        // macro.
        QCOMPARE(told.count(), 2);
        // Played by no button: neither.
        f.pressRow(f.macroList(), 2);
        f.child<QSpinBox>("RepeatTimesSpinBox")->setValue(5);
        QCOMPARE(handedOn.count(), 2);
        QCOMPARE(told.count(), 2);

        // Shown anew, the page names the kept copies again.
        f.page->slot_reLoadMacroNamelist();
        f.pressRow(f.macroList(), 0);
        f.child<QSpinBox>("RepeatTimesSpinBox")->setValue(6);
        QCOMPARE(handedOn.count(), 3);
        QCOMPARE(told.count(), 3);
        // The object is global and would otherwise still name a current configuration after this
        // test.
        CurrentConfigObject.clear();
    }
};

// Supplies main() with the application object the widgets need. The moc output is included below
// because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TstMacroList)
#include "tst_macrolist.moc"
