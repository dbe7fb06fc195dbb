// The macro page offscreen: recording with the page's keys and mouse
// buttons, editing the event list, and what each reaches the macro file.
#include "AnalyticsEventNames.h"
#include "MacroPageFixture.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QtTest>

namespace {
// Value() on a missing "Macro" gives an undefined value and toArray() turns that into an empty
// array, so a macro without events yields an empty list instead of an error.
QJsonArray events(const QString& path)
{
    return MacroPageFixture::fileObject(path).value("Macro").toArray();
}
// Reads one number per saved event, in file order, so the lists for "KeyValue", "State" and
// "TimeLapse" line up by index. A member that is missing or not a number reads as 0, the same as a
// stored 0.
QList<int> field(const QString& path, const char* name)
{
    QList<int> values;
    for (const QJsonValue& event : events(path))
        values << event.toObject().value(name).toInt();
    return values;
}
} // namespace

// Qt Test runs the private slots in the order they are declared and feeds a test from the slot of
// the same name ending in _data. Each test builds its own fixture, so none depends on what another
// left behind. Q_OBJECT in a .cpp file needs the .moc include at the end.
class TstMacroEditWidget : public QObject
{
    Q_OBJECT
private slots:
    // ------------------------------------------------------------ recording

    void aPressThenAReleaseTMillisecondsLater_data()
    {
        QTest::addColumn<int>("t");
        QTest::addColumn<int>("length");
        // The length counts units, not milliseconds or events: the same two key events come to 6
        // with a gap of 60 ms and to 10 with one of 450 ms, so a long delay takes room of its own.
        QTest::newRow("short gap") << 60 << 3 + 3;
        QTest::newRow("long gap") << 450 << 3 + 7;
    }
    void aPressThenAReleaseTMillisecondsLater()
    {
        QFETCH(int, t);
        QFETCH(int, length);
        MacroPageFixture f;
        const QString path = f.selectNewMacro();
        f.click("StartRecordButton");
        QVERIFY(f.page->isRecording());
        QCOMPARE(f.child<QPushButton>("StartRecordButton")->text(), QStringLiteral("T296"));
        f.advance(1000); // the wait before the first key is no delay
        f.press(Keys::A);
        f.advance(t);
        f.release(Keys::A);
        // The list shows a delay as a row of its own, while the file keeps it in the TimeLapse of
        // the event before it. Two saved events therefore make three rows here, and row numbers
        // are not event numbers.
        QCOMPARE(f.rowTexts(), (QStringList{"A", QStringLiteral("%1ms").arg(t), "A"}));
        f.click("StartRecordButton");
        QVERIFY(!f.page->isRecording());
        QCOMPARE(f.child<QPushButton>("StartRecordButton")->text(), QStringLiteral("T176"));

        QCOMPARE(field(path, "KeyValue"), (QList<int>{65, 65}));
        // State 0 is a press and 1 a release.
        QCOMPARE(field(path, "State"), (QList<int>{0, 1}));
        QCOMPARE(field(path, "TimeLapse"), (QList<int>{t, 0}));
        const QJsonObject file = MacroPageFixture::fileObject(path);
        QCOMPARE(file.value("MacroLength").toInt(), length);
        QCOMPARE(file.value("Name").toString(), QStringLiteral("m")); // kept
        QCOMPARE(file.value("RepeatTimes").toInt(), 1);
        QCOMPARE(file.value("MacroType").toInt(), 0);
        QVERIFY(f.warnings->isEmpty());
    }

    void sideSpecificModifiersAndMouseButtons()
    {
        MacroPageFixture f;
        const QString path = f.selectNewMacro();
        f.click("StartRecordButton");
        f.press(Keys::LeftCtrl);
        f.advance(5);
        f.press(Keys::RightShift);
        f.advance(5);
        // The widget pressed decides what is recorded, not the physical button: a left click on
        // "RightMouseButton" is saved as the right button, code 2.
        QTest::mousePress(f.child<QPushButton>("RightMouseButton"), Qt::LeftButton);
        f.advance(5);
        QTest::mouseRelease(f.child<QPushButton>("RightMouseButton"), Qt::LeftButton);
        f.advance(5);
        f.release(Keys::RightShift);
        f.release(Keys::LeftCtrl);
        f.click("StartRecordButton");
        QCOMPARE(field(path, "KeyValue"), (QList<int>{162, 161, 2, 2, 161, 162}));
        QCOMPARE(f.rowTexts().first(), QStringLiteral("L_Ctrl"));
        // The 5 ms gaps take rows too, so the button's press is at row 4, not 2; contains() spares
        // the test that count.
        QVERIFY(f.rowTexts().contains("Right Button"));
    }

    // Auto-repeated keys, keys without a code of their own and the pad's 5
    // without NumLock (code 12) make no event.
    void keysThatAreNotRecorded()
    {
        MacroPageFixture f;
        const QString path = f.selectNewMacro();
        f.click("StartRecordButton");
        f.press(Keys::A);
        // The last argument marks the event as auto-repeated. Were the repeated release taken as
        // real, A would count as let go while it is still held.
        f.key(QEvent::KeyPress, Keys::A, true);
        f.key(QEvent::KeyRelease, Keys::A, true);
        f.press(Keys::PadFiveWithoutNumLock);
        f.release(Keys::PadFiveWithoutNumLock);
        f.press(X11Key{Qt::Key_unknown, 0, 0, ""});
        f.release(Keys::A);
        f.click("StartRecordButton");
        // Only the real press and release of A are left; the five key events sent between them add
        // nothing.
        QCOMPARE(field(path, "KeyValue"), (QList<int>{65, 65}));
    }

    // Keys held while the recording ends (the user stops it, or the mouse
    // goes away) are released in the macro.
    void stoppingReleasesHeldKeys()
    {
        MacroPageFixture f;
        const QString path = f.selectNewMacro();
        f.click("StartRecordButton");
        f.press(Keys::LeftCtrl);
        f.advance(40);
        f.press(Keys::A);
        // Ends the recording without a click and with both keys still down, so the page has to add
        // the two missing releases itself.
        f.page->stopRecordIfRunning();
        QVERIFY(!f.page->isRecording());
        // The added releases run in reverse order of the presses: A (65), pressed last, goes up
        // first, then Ctrl (162). They follow at once, which is why only the 40 ms before A shows
        // up in TimeLapse.
        QCOMPARE(field(path, "KeyValue"), (QList<int>{162, 65, 65, 162}));
        QCOMPARE(field(path, "State"), (QList<int>{0, 0, 1, 1}));
        QCOMPARE(field(path, "TimeLapse"), (QList<int>{40, 0, 0, 0}));
        f.page->stopRecordIfRunning(); // nothing runs: nothing happens
        // Four events and one delay row. A second stop that released the keys again would make the
        // list longer.
        QCOMPARE(f.rowTexts().size(), 5);
    }

    void crossingTheLimit()
    {
        MacroPageFixture f;
        const QString path = f.selectNewMacro();
        // Connected before the recording starts, so the count below covers the whole recording:
        // two signals, the last with both arguments false.
        QSignalSpy banned(f.page.get(), &MacroEditWidget::sig_BanClickTopButton);
        f.click("StartRecordButton");
        // Ctrl stays down throughout, so the limit is reached with at least one key held and the
        // page must release it.
        f.press(Keys::LeftCtrl);
        // The bound keeps the test from hanging if the recording never ends. It is high enough: at
        // 3 units for a key event, 301 events come to 903, past the limit of 900.
        for (int i = 0; i < 300 && f.page->isRecording(); ++i) {
            f.advance(200);
            // Even rounds press A and odd rounds release it, so A may be up or down when the
            // recording stops.
            i % 2 == 0 ? f.press(Keys::A) : f.release(Keys::A);
        }
        QVERIFY(!f.page->isRecording());
        QCOMPARE(f.warnings->size(), 1);
        QCOMPARE(f.warnings->at(0).at(0).toInt(), 27);
        QCOMPARE(banned.size(), 2);
        QCOMPARE(banned.last(), (QVariantList{false, false}));
        const QList<int> codes = field(path, "KeyValue");
        const QList<int> states = field(path, "State");
        // Each counter adds 1 for a press and takes 1 off for a release, so 0 means every press
        // has its release. For example, Ctrl down, A down, A up, Ctrl up gives 1 - 1 for both.
        int ctrl = 0, a = 0;
        for (int i = 0; i < codes.size(); ++i)
            (codes.at(i) == 162 ? ctrl : a) += states.at(i) == 0 ? 1 : -1;
        QCOMPARE(ctrl, 0);
        QCOMPARE(a, 0);
        const int length = MacroPageFixture::fileObject(path).value("MacroLength").toInt();
        // The releases added at the stop count towards the length as well, so the recording must
        // end early enough for them to fit below 900. The lower bound catches one that gives up
        // much too soon.
        QVERIFY(length < 900);
        QVERIFY(length > 880);
        QCOMPARE(f.child<QPushButton>("AddEventButton")->isVisible(), true);
    }

    // A mouse arriving ends an edit; a recording keeps its covers, and a
    // reload of the list ends it in its own macro first.
    void aRecordingOutlivesWhatTheWindowAsks()
    {
        MacroPageFixture f;
        const QString path = f.selectNewMacro();
        f.click("StartRecordButton");
        f.press(Keys::A);
        // The call that ends an edit must leave a running recording alone: the covers stay, and
        // the release sent 30 ms later is still recorded.
        f.page->EditArrayEditable(false);
        QVERIFY(f.child<QWidget>("MacroBandingWidget_2")->isVisible());
        QVERIFY(f.child<QWidget>("LeftMouseButton")->isVisible());
        f.advance(30);
        f.release(Keys::A);
        // The reload rebuilds the list the recording belongs to, so the events have to be saved to
        // the old path before the selection is lost.
        f.page->slot_reLoadMacroNamelist();
        QVERIFY(!f.page->isRecording());
        QCOMPARE(field(path, "TimeLapse"), (QList<int>{30, 0}));
    }

    void recordingNeedsASelectedMacro()
    {
        MacroPageFixture f;
        MacroPageFixture::writeMacro("1.json", QJsonObject{{"Name", "m"}});
        // The reload puts the macro in the list, but no row is pressed, so none is selected and
        // the record button has nothing to record into.
        f.page->slot_reLoadMacroNamelist();
        f.click("StartRecordButton");
        QVERIFY(!f.page->isRecording());
        // A refused start must not leave the page listening: this key would otherwise add a row.
        f.press(Keys::A);
        QVERIFY(f.rowTexts().isEmpty());
    }

    void recordingCoversTheListAndThePlaySettings()
    {
        MacroPageFixture f;
        f.selectNewMacro();
        QVERIFY(!f.child<QWidget>("MacroBandingWidget")->isVisible());
        QVERIFY(!f.child<QWidget>("LeftMouseButton")->isVisible());
        f.click("StartRecordButton");
        QVERIFY(f.child<QWidget>("MacroBandingWidget")->isVisible());
        QVERIFY(f.child<QWidget>("MacroBandingWidget_2")->isVisible());
        QVERIFY(f.child<QWidget>("LeftMouseButton")->isVisible());
        // The editing buttons are hidden during a recording, so the list can't be edited while
        // events are being added to it.
        QVERIFY(!f.child<QWidget>("AddEventButton")->isVisible());
        // In a usage record, index 1 is the action, 2 the page and 3 a label. The label expected
        // here is neither of the two texts the record button shows.
        QCOMPARE(f.usage->last().at(1).toString(), QString::fromUtf8("开始录制") + GA_BUTTON);
        QCOMPARE(f.usage->last().at(2).toString(), GA_PAGE_MACRO);
        QCOMPARE(f.usage->last().at(3).toString(), QStringLiteral("T191"));
        f.click("StartRecordButton");
        QVERIFY(!f.child<QWidget>("MacroBandingWidget")->isVisible());
    }

    // ------------------------------------------------------------ editing

    void insertingAKeyPair()
    {
        MacroPageFixture f;
        // The arguments of keyEvent are the key code, the state (0 press, 1 release) and the delay
        // after the event in milliseconds.
        const QString path = f.selectNewMacro(
            {{"Name", "m"}, {"Macro", QJsonArray{keyEvent('A', 0, 10), keyEvent('A', 1, 0)}}});
        QCOMPARE(f.rowTexts(), (QStringList{"A", "10ms", "A"}));
        // Row 1 is the 10 ms delay, not the second event. Inserting goes below the chosen row, so
        // the delay stays with the first A and the new pair follows it.
        f.pressRow(f.eventList(), 1);
        f.click("AddEventButton");
        QVERIFY(f.child<QWidget>("AddCertainButton")->isVisible());
        QVERIFY(!f.child<QWidget>("transparentWidget")->isVisible());
        // One press is enough: the page inserts both the press and the release of B, with no delay
        // between them.
        f.press(Keys::B);
        QCOMPARE(f.child<QLineEdit>("lineEdit")->text(), QStringLiteral("B"));
        f.click("AddCertainButton");
        QCOMPARE(f.rowTexts(), (QStringList{"A", "10ms", "B", "B", "A"}));
        QCOMPARE(field(path, "KeyValue"), (QList<int>{65, 66, 66, 65}));
        QCOMPARE(field(path, "State"), (QList<int>{0, 0, 1, 1}));
        QCOMPARE(field(path, "TimeLapse"), (QList<int>{10, 0, 0, 0}));
        // Four key events at 3 units each; the short delay of 10 ms adds nothing.
        QCOMPARE(MacroPageFixture::fileObject(path).value("MacroLength").toInt(), 12);
        QVERIFY(f.child<QWidget>("transparentWidget")->isVisible());
    }

    // The kinds of an edited event take a choice only while an event is
    // edited, and before that are disabled (so they look it, grey); the
    // pencil offers only the kind of the row it edits; the edit's end
    // disables them again.
    void theEventKindsAreEnabledOnlyWhileEditing()
    {
        MacroPageFixture f;
        f.selectNewMacro(
            {{"Name", "m"}, {"Macro", QJsonArray{keyEvent('A', 0, 10), keyEvent('A', 1, 0)}}});
        const char* const kinds[] = {"ChangeOrInsertKeyRadioButton",
                                     "ChangeOrInsertDelayTimeRadioButton",
                                     "ChangeOrInsetAMousePositionRadioButton"};
        // Looks the three buttons up anew on every call and returns their states in the order of
        // kinds: key, delay, pointer move.
        const auto enabled = [&] {
            QList<bool> states;
            for (const char* kind : kinds)
                states << f.child<QRadioButton>(kind)->isEnabled();
            return states;
        };
        QCOMPARE(enabled(), (QList<bool>{false, false, false}));
        f.pressRow(f.eventList(), 0);
        f.click("AddEventButton");
        QCOMPARE(enabled(), (QList<bool>{true, true, true}));
        f.page->EditArrayEditable(false);
        QCOMPARE(enabled(), (QList<bool>{false, false, false}));
        f.pressRow(f.eventList(), 1); // the delay
        f.click("EditEventButton");
        QCOMPARE(enabled(), (QList<bool>{false, true, false}));
    }

    // Changing a key changes its press and its release, so playback leaves
    // no key held down.
    void changingAKeyChangesThePair()
    {
        MacroPageFixture f;
        const QString path = f.selectNewMacro(
            {{"Name", "m"}, {"Macro", QJsonArray{keyEvent('A', 0, 10), keyEvent('A', 1, 0)}}});
        // Row 2 is the second event of the pair, so the change also has to find its way back to
        // the press in row 0.
        f.pressRow(f.eventList(), 2); // the release
        f.click("EditEventButton");
        QVERIFY(!f.child<QRadioButton>("ChangeOrInsertDelayTimeRadioButton")->isEnabled());
        f.press(Keys::C);
        f.click("AddCertainButton");
        QCOMPARE(f.rowTexts(), (QStringList{"C", "10ms", "C"}));
        QCOMPARE(field(path, "KeyValue"), (QList<int>{67, 67}));
        QCOMPARE(field(path, "State"), (QList<int>{0, 1}));
    }

    void delaysMergeWhenInserted_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<QStringList>("rows");
        // The 25 ms typed in joins the 10 ms already there, as two delay rows side by side would
        // both belong to the same event: 10 + 25 = 35.
        QTest::newRow("inserted beside a delay: the sum") << false << QStringList{"A", "35ms", "A"};
        QTest::newRow("changed: no merge") << true << QStringList{"A", "25ms", "A"};
    }
    void delaysMergeWhenInserted()
    {
        QFETCH(bool, change);
        QFETCH(QStringList, rows);
        MacroPageFixture f;
        const QString path = f.selectNewMacro(
            {{"Name", "m"}, {"Macro", QJsonArray{keyEvent('A', 0, 10), keyEvent('A', 1, 0)}}});
        f.pressRow(f.eventList(), 1);
        f.click(change ? "EditEventButton" : "AddEventButton");
        // An insertion starts with the key kind chosen, so the delay has to be picked. Editing a
        // delay row offers nothing else.
        if (!change)
            f.click("ChangeOrInsertDelayTimeRadioButton");
        auto* value = f.child<QLineEdit>("lineEdit");
        QVERIFY(value->validator());
        QTest::keyClicks(value, "25");
        // keyClicks types into whatever the field holds, so this also shows that the old 10 is not
        // left in it.
        QCOMPARE(value->text(), QStringLiteral("25"));
        f.usage->clear();
        f.click("AddCertainButton");
        QCOMPARE(f.rowTexts(), rows);
        // chopped(2) cuts off the "ms", so "35ms" is compared as 35 with the delay saved in the
        // first event.
        QCOMPARE(field(path, "TimeLapse").first(), rows.at(1).chopped(2).toInt());
        // The confirmation's usage event, then the edit's own.
        QCOMPARE(f.usage->size(), 2);
        // The usage event reports the 25 that was typed, also where the merge makes the saved
        // delay 35.
        const QString action = (change ? GA_MODIFY_MACRO_EVENT : GA_ADD_MACRO_EVENT) + GA_DELAY;
        QCOMPARE(f.usage->at(1),
                 (QVariantList{GA_OPERATION_EVENT, action, action + "_25", QString()}));
    }

    void typedDelaysStayWithinTheirRange()
    {
        MacroPageFixture f;
        f.selectNewMacro({{"Name", "m"}, {"Macro", QJsonArray{keyEvent('A', 0, 10)}}});
        f.pressRow(f.eventList(), 0);
        f.click("AddEventButton");
        f.click("ChangeOrInsertDelayTimeRadioButton");
        auto* value = f.child<QLineEdit>("lineEdit");
        QTest::keyClicks(value, "123456");
        // The validator turns away the 5 and the 6 as they are typed; the text keeps its first
        // four digits and is not set to a maximum.
        QCOMPARE(value->text(), QStringLiteral("1234"));
    }

    void aDeletionMergesTheDelaysItJoins()
    {
        MacroPageFixture f;
        const QString path =
            f.selectNewMacro({{"Name", "m"},
                              {"Macro", QJsonArray{keyEvent('A', 0, 10), keyEvent('B', 0, 20),
                                                   keyEvent('A', 1, 0)}}});
        QCOMPARE(f.rowTexts(), (QStringList{"A", "10ms", "B", "20ms", "A"}));
        // Row 2 is the press of B, which has no release in this macro, so a single event goes. The
        // 10 ms before it and the 20 ms after it then meet and become 30.
        f.pressRow(f.eventList(), 2);
        f.click("ReduceEventButton");
        QCOMPARE(f.rowTexts(), (QStringList{"A", "30ms", "A"}));
        QCOMPARE(field(path, "TimeLapse"), (QList<int>{30, 0}));
    }

    void aPointerMoveTypedIn()
    {
        MacroPageFixture f;
        const QString path =
            f.selectNewMacro({{"Name", "m"}, {"Macro", QJsonArray{keyEvent('A', 0, 0)}}});
        f.pressRow(f.eventList(), 0);
        f.click("AddEventButton");
        f.click("ChangeOrInsetAMousePositionRadioButton");
        f.child<QSpinBox>("XSpinBox")->setValue(-12);
        f.child<QSpinBox>("YSpinBox")->setValue(300); // beyond the box: held at 127
        f.click("AddCertainButton");
        // No delay row appears yet, although the move is saved with a TimeLapse of 1.
        QCOMPARE(f.rowTexts(), (QStringList{"A", "(-12,127)"}));
        // ValueType 3 marks a key event and 6 a pointer move. The move takes 7 units of length
        // against 3 for the key.
        QCOMPARE(field(path, "ValueType"), (QList<int>{3, 6}));
        QCOMPARE(field(path, "TimeLapse"), (QList<int>{0, 1}));
        QCOMPARE(MacroPageFixture::fileObject(path).value("MacroLength").toInt(), 3 + 7);

        f.page->slot_reLoadMacroNamelist();
        // Choosing the macro again rebuilds the rows from the file, which shows that the position
        // was saved and brings the 1 ms into view.
        f.pressRow(f.macroList(), 0);
        QCOMPARE(f.rowTexts(), (QStringList{"A", "(-12,127)", "1ms"}));
    }

    void editsWithoutASelectedRow()
    {
        MacroPageFixture f;
        f.selectNewMacro({{"Name", "m"}, {"Macro", QJsonArray{keyEvent('A', 0, 0)}}});
        // No event row has been pressed, so adding, editing and deleting must all do nothing: no
        // edit opens and the A stays.
        f.click("AddEventButton");
        f.click("EditEventButton");
        f.click("ReduceEventButton");
        QVERIFY(!f.child<QWidget>("AddCertainButton")->isVisible());
        QCOMPARE(f.rowTexts(), QStringList{"A"});
    }

    void noNewEventsAtTheLimit()
    {
        MacroPageFixture f;
        // The length is set by hand, as one key event would come to only 3. The page has to take
        // the stored 900 for its limit check, and exactly 900 already counts as full.
        f.selectNewMacro(
            {{"Name", "m"}, {"MacroLength", 900}, {"Macro", QJsonArray{keyEvent('A', 0, 0)}}});
        f.pressRow(f.eventList(), 0);
        f.click("AddEventButton");
        QVERIFY(!f.child<QWidget>("AddCertainButton")->isVisible());
        QCOMPARE(f.warnings->size(), 1);
        QCOMPARE(f.warnings->at(0).at(0).toInt(), 27);
    }

    // The play type and the kind of an edit are two choices apart: an edit
    // keeps the play type, in the page and in the file.
    void anEditKeepsThePlayType()
    {
        MacroPageFixture f;
        // MacroType 2 is the type that plays until the key is pressed again, so its radio button
        // must come up checked.
        const QString path = f.selectNewMacro(
            {{"Name", "m"}, {"MacroType", 2}, {"Macro", QJsonArray{keyEvent('A', 0, 10)}}});
        auto* untilPressedAgain = f.child<QRadioButton>("PlayUntilPressAgain_RadioButton");
        QVERIFY(untilPressedAgain->isChecked());
        f.pressRow(f.eventList(), 0);
        f.click("AddEventButton");
        // Both radio buttons are checked at once, which works only while the play types and the
        // event kinds are in separate exclusive groups. Otherwise choosing a kind would clear the
        // play type.
        QVERIFY(f.child<QRadioButton>("ChangeOrInsertKeyRadioButton")->isChecked());
        QVERIFY(untilPressedAgain->isChecked());
        f.click("ChangeOrInsetAMousePositionRadioButton");
        f.click("AddCertainButton");
        QVERIFY(untilPressedAgain->isChecked());
        QCOMPARE(MacroPageFixture::fileObject(path).value("MacroType").toInt(), 2);
        // The move goes in directly below row 0, so it lands between A and its delay, and the 10
        // ms now follow the move. The untouched spin boxes give (0,0).
        QCOMPARE(f.rowTexts(), (QStringList{"A", "(0,0)", "10ms"}));
    }

    // The main window ends an edit when a mouse arrives; the next edit then
    // starts afresh and does not replace the row the earlier one meant.
    void anEditEndedFromOutside()
    {
        MacroPageFixture f;
        QSignalSpy header(f.page.get(), &MacroEditWidget::sig_HeaderButtonEnable);
        const QString path = f.selectNewMacro(
            {{"Name", "m"}, {"Macro", QJsonArray{keyEvent('A', 0, 10), keyEvent('A', 1, 0)}}});
        f.pressRow(f.eventList(), 0);
        f.click("EditEventButton");
        QCOMPARE(header.last().at(0).toBool(), false);
        // Ends the edit without confirming it: A stays as it was, and the header and the record
        // button can be used again.
        f.page->EditArrayEditable(false);
        QCOMPARE(header.last().at(0).toBool(), true);
        QVERIFY(f.child<QWidget>("StartRecordButton")->isEnabled());
        // No row is pressed again, so this relies on row 0 still being selected after the edit was
        // ended.
        f.click("AddEventButton");
        f.press(Keys::B);
        f.click("AddCertainButton");
        // Had the earlier edit still been in force, B would have replaced the pair and left "B",
        // "10ms", "B".
        QCOMPARE(f.rowTexts(), (QStringList{"A", "B", "B", "10ms", "A"}));
    }
};

// Because the file uses widgets, the macro creates a QApplication, which must exist before the
// fixture builds any page.
QTEST_MAIN(TstMacroEditWidget)
#include "tst_macroeditwidget.moc"
