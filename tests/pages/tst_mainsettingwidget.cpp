// The main settings page: adapting to a model, the device's stages on the
// rows and in the gear file, the last-stage rule, report rate, pointer speed
// and wheel lines, key buttons and markers, and the usage events.
#include "AnalyticsEventNames.h"
#include "CPIForm.h"
#include "CPISlider.h"
#include "CpiStageMapping.h"
#include "CurrentGearConfig.h"
#include "FakePointerSettings.h"
#include "GearHandle.h"
#include "MacroAssignments.h"
#include "ButtonChangeType.h"
#include "MainSettingWidget.h"
#include "MoveSlider.h"
#include "MyPushButton.h"
#include "Paths.h"
#include "TestAppDir.h"
#include "TranslationFixture.h"
#include "USpinBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {
using Enables = QList<bool>;

// Builds a gear object with one row for each entry of enables. GearPosition counts from 1 while
// the lists count from 0, and a row without a value gets 0. Enables {true, false} with values
// {800} give position 1 on at 800 and position 2 off at 0.
QJsonObject gearObject(bool variable, const Enables& enables, const QList<int>& values = {})
{
    QJsonArray rows;
    for (int i = 0; i < enables.size(); ++i) {
        rows.append(QJsonObject{{"GearPosition", i + 1},
                                {"GearCurrentValue", i < values.size() ? values.at(i) : 0},
                                {"GearEnable", enables.at(i)}});
    }
    return QJsonObject{{"GearVariable", variable}, {"GearData", rows}};
}

// The gear file of a configuration as stored.
struct StoredGear
{
    // Both lists follow the order of GearData, so index i in one and in the other describe the
    // same row.
    QList<int> values;
    Enables enables;
};
// Reads the gear data through a GearHandle of its own, so a test compares what was stored and not
// what the page or CurrentConfigObject holds. Without a GearData array both lists come back empty,
// and indexing them would then be out of range.
StoredGear storedGear(int type, int config)
{
    StoredGear gear;
    const QJsonArray rows = GearHandle().loadGearFile(type, config).value("GearData").toArray();
    for (const QJsonValue& row : rows) {
        gear.values << row.toObject().value("GearCurrentValue").toInt();
        gear.enables << row.toObject().value("GearEnable").toBool();
    }
    return gear;
}

// Reads the state of all seven rows, hidden ones included, so a five-row model has to report false
// for rows 5 and 6. This is the row's own state; tests that care also look at its check box.
QList<bool> ticks(const MainSettingWidget& page)
{
    QList<bool> states;
    for (int level = 0; level < 7; ++level)
        states << page.cpiForm(level)->isCheckState();
    return states;
}

// Reads the spin boxes of all seven rows, ticked or not. An unticked row keeps showing its value
// here although cpiList() gives 0 for it.
QList<int> shownValues(const MainSettingWidget& page)
{
    QList<int> values;
    for (int level = 0; level < 7; ++level)
        values << page.cpiForm(level)->spinBox()->value();
    return values;
}

// Delivers a hover event directly, without moving a real pointer. sendEvent returns after the
// widget has handled the event, so the caller can check the outcome on the next line and the event
// may live on the stack.
void hover(QWidget* widget, QEvent::Type type)
{
    QHoverEvent event(type, QPointF(5, 5), QPointF(-1, -1));
    QApplication::sendEvent(widget, &event);
}

// Points spread over a widget's whole area, its edges one pixel in.
QList<QPoint> pointsAcross(const QWidget* widget)
{
    QList<QPoint> points;
    const QRect area = widget->rect().adjusted(1, 1, -1, -1);
    // Gives 7 by 3 points. Multiplying before dividing keeps the integer steps even: on a 150 by
    // 25 button x takes 1, 25, 50, 75, 99, 124 and 149, and y takes 1, 12 and 24.
    for (int i = 0; i <= 6; ++i)
        for (int j = 0; j <= 2; ++j)
            points << QPoint(area.left() + area.width() * i / 6,
                             area.top() + area.height() * j / 2);
    return points;
}

// Where on the button a click through the page's hit-testing lands on a
// widget that is no button (a caption lying over it, say). (Neighbouring key
// buttons of a row share their edges; that is the row's layout.)
QStringList coveredPoints(QWidget* page, QAbstractButton* button)
{
    QStringList covered;
    for (const QPoint& point : pointsAcross(button)) {
        // childAt expects the page's coordinates, so the point is mapped from the button first.
        const QPoint onPage = button->mapTo(page, point);
        QWidget* hit = page->childAt(onPage);
        // The button itself, a child of it and any other button are accepted. A null hit passes
        // none of these checks, so a point where the page has no child is reported too, as
        // "nothing".
        if (hit != button && !button->isAncestorOf(hit) && !qobject_cast<QAbstractButton*>(hit))
            covered << QStringLiteral("%1,%2 by %3")
                           .arg(point.x())
                           .arg(point.y())
                           .arg(hit ? QString::fromLatin1(hit->metaObject()->className()) +
                                          QLatin1Char(' ') + hit->objectName()
                                    : QStringLiteral("nothing"));
    }
    return covered;
}

// Turns recorded usage signals into lists of their four arguments as text, so that a test can
// compare a whole sequence, order included, in one step. The signal must carry at least four
// arguments.
QList<QStringList> events(const QSignalSpy& spy)
{
    QList<QStringList> all;
    for (const QList<QVariant>& call : spy) {
        all << QStringList{call.at(0).toString(), call.at(1).toString(), call.at(2).toString(),
                           call.at(3).toString()};
    }
    return all;
}
} // namespace

// Tests the page from both sides: slots are called the way the device's reports arrive, and mouse
// clicks stand for the user. What the page asks for is caught with signal spies, while gear files
// are read back separately. Each test builds its own page, but the current configuration is shared
// state, so init and cleanup reset it around every test.
class TstMainSettingWidget : public QObject
{
    Q_OBJECT
private slots:
    // QSignalSpy stores arguments as variants, and it can do so for a list of DWORD when that type
    // is registered under the name used in the signal.
    void initTestCase() { qRegisterMetaType<QList<DWORD>>("QList<DWORD>"); }

    // Runs before each test function and each data row, giving it a new application directory and
    // new texts. Clearing the shared configuration keeps a gear object loaded by an earlier test
    // from placing this test's stages.
    void init()
    {
        m_dir.reset(new TestAppDir);
        m_texts.reset(new TranslationFixture);
        CurrentConfigObject.clear();
    }

    // Undoes init in the opposite order. The pages are local to the test functions, so they are
    // already gone when the texts and the directory are released.
    void cleanup()
    {
        CurrentConfigObject.clear();
        m_texts.reset();
        m_dir.reset();
    }

    // The fixture's texts read as T plus their number, so each comparison shows which text number
    // a control was given, whatever the language.
    void texts()
    {
        MainSettingWidget page;
        QCOMPARE(page.findChild<QLabel*>("PonitSpeed_TitleLabel")->toolTip(), QString("T187"));
        QCOMPARE(page.findChild<QLabel*>("USBReportRate_TitleLabel")->toolTip(), QString("T186"));
        QCOMPARE(page.findChild<QLabel*>("OLEDLabel")->toolTip(), QString("T112"));
        QCOMPARE(page.findChild<QLabel*>("TrolleySpeed_TitleLabel")->toolTip(), QString("T180"));
        QCOMPARE(page.findChild<QLabel*>("TrolleySpeed_Label")->toolTip(), QString("T181"));
        QCOMPARE(page.findChild<QRadioButton*>("TrolleySpeed_RadioButton_1")->toolTip(),
                 QString("T182"));
        QCOMPARE(page.findChild<QRadioButton*>("TrolleySpeed_RadioButton_2")->toolTip(),
                 QString("T183"));
        QCOMPARE(page.findChild<QLabel*>("Ponit_SpeedLabel_1")->text(), QString("T400"));
        QCOMPARE(page.findChild<QLabel*>("Ponit_SpeedLabel_2")->text(), QString("T401"));
        // The rate captions are plain text and carry no text number.
        QCOMPARE(page.findChild<QRadioButton*>("USBReportRate_500RadioButton")->text(),
                 QString("500Hz"));
    }

    void qzr07Layout()
    {
        MainSettingWidget page;
        // A child widget counts as visible once its window is shown, so the visibility checks
        // below need this call.
        page.show();
        page.setMouseType(11);
        QCOMPARE(page.findChild<QWidget*>("MouseWidget")->styleSheet(),
                 QString("border-image: url(:/picture/kx860/picture/KX860/bg_main_mouse.png);"));
        QCOMPARE(page.findChild<QLabel*>("DPI_TitleLabel")->toolTip(), QString("T177T184"));
        for (int level = 0; level < 7; ++level) {
            QVERIFY(page.cpiForm(level)->isVisible());
            QVERIFY(page.cpiForm(level)->isAvailable());
            QCOMPARE(page.cpiForm(level)->slider()->maximum(), 16000);
        }
        QCOMPARE(page.cpiForm(3)->pos(), QPoint(50, 177));
        QCOMPARE(page.cpiForm(6)->pos(), QPoint(387, 137));
        QCOMPARE(page.findChild<QWidget*>("LeftWidget")->pos(), QPoint(8, 233));
        QVERIFY(page.findChild<QPushButton*>("DrawButton")->isVisible());
        QVERIFY(page.findChild<QLabel*>("OLEDLabel")->isVisible());
        // Family E: keys 4..14, 15..17 hidden.
        for (int key = 4; key <= 17; ++key)
            QCOMPARE(page.keyButton(key)->isVisible(), key <= 14);
        QCOMPARE(page.keyButton(9)->pos(), QPoint(255, 406));
        QCOMPARE(page.keyButton(13)->pos(), QPoint(430, 436));
        QCOMPARE(page.keyButton(4)->mouseType(), 11);
        // Markers: positions and numbers of family E, all hidden.
        QCOMPARE(page.keyLabel(9)->pos(), QPoint(190, 180));
        // Family E numbers its keys in the order 7, 8, 9, 10, 11, 12, 4, 5, 6, 13, 14. Key 7 comes
        // first and gets picture 1; key 14 comes eleventh and gets picture 11.
        QCOMPARE(page.keyLabel(7)->styleSheet(),
                 QString("border-image: url(:/picture/picture/icon_um1.png);"));
        QCOMPARE(page.keyLabel(14)->styleSheet(),
                 QString("border-image: url(:/picture/picture/icon_um11.png);"));
        // Adapting to a model places and numbers the markers but shows none; a marker appears
        // while its button is hovered, as keyButtonsAndMarkers checks.
        for (int key = 4; key <= 17; ++key)
            QVERIFY(!page.keyLabel(key)->isVisible());
    }

    void fiveRowModelAndUnknownTypes()
    {
        MainSettingWidget page;
        page.show();
        // The seven-row model comes first on purpose: the switch to type 7 then has to take things
        // back, hiding rows 5 and 6 and the screen button and lowering the slider's maximum from
        // 16000 to 5000.
        page.setMouseType(11);
        page.setMouseType(7);
        QCOMPARE(page.findChild<QWidget*>("MouseWidget")->styleSheet(),
                 QString("border-image: url(:/picture/kx560c/picture/KX560C/bg_main_mouse.png);"));
        QCOMPARE(page.findChild<QLabel*>("DPI_TitleLabel")->toolTip(), QString("T178T185"));
        for (int level = 0; level < 7; ++level)
            QCOMPARE(page.cpiForm(level)->isVisible(), level < 5);
        // Hidden rows must also be marked unavailable; the page may not count them when it looks
        // for the last ticked stage.
        QVERIFY(!page.cpiForm(5)->isAvailable());
        QVERIFY(!page.cpiForm(6)->isAvailable());
        QCOMPARE(page.cpiForm(3)->pos(), QPoint(400, 57));
        QCOMPARE(page.cpiForm(0)->slider()->maximum(), 5000);
        QCOMPARE(page.findChild<QWidget*>("LeftWidget")->pos(), QPoint(8, 203));
        QVERIFY(!page.findChild<QPushButton*>("DrawButton")->isVisible());
        QVERIFY(!page.findChild<QLabel*>("OLEDLabel")->isVisible());
        QCOMPARE(page.keyButton(4)->size(), QSize(150, 25)); // family D looks
        QCOMPARE(page.keyButton(5)->pos(), QPoint(160, 436));
        QCOMPARE(page.keyLabel(4)->pos(), QPoint(82, 102));

        // An unknown type: no title, the layout as it was, no screen row.
        page.setMouseType(99);
        // Type 99 has no family and no row layout, so what type 7 set stays in place: the maximum
        // of 5000, five rows and key 5 at (160, 436). The title is emptied, and the buttons still
        // take over the new type number.
        QCOMPARE(page.findChild<QLabel*>("DPI_TitleLabel")->text(), QString());
        QCOMPARE(page.cpiForm(0)->slider()->maximum(), 5000);
        QVERIFY(!page.cpiForm(5)->isVisible());
        QCOMPARE(page.keyButton(5)->pos(), QPoint(160, 436));
        QVERIFY(page.keyButton(9)->isVisible());
        QCOMPARE(page.keyLabel(4)->pos(), QPoint(82, 102));
        QCOMPARE(page.keyButton(4)->mouseType(), 99);
    }

    // From a family-B mouse (keys 15..17) to a family-D one (keys 9, 10).
    void switchingFamilies()
    {
        MainSettingWidget page;
        page.show();
        page.setMouseType(3);
        for (int key : {15, 16, 17})
            QVERIFY(page.keyButton(key)->isVisible());
        QVERIFY(!page.keyButton(9)->isVisible());
        // The same label changes its number with the family. Key 16 opens family B's numbering and
        // so carries 1.
        QCOMPARE(page.keyLabel(16)->styleSheet(),
                 QString("border-image: url(:/picture/picture/icon_um1.png);"));
        page.setMouseType(8);
        // Keys the new family lacks have to be hidden explicitly, or they would stay behind from
        // the previous mouse.
        for (int key : {15, 16, 17})
            QVERIFY(!page.keyButton(key)->isVisible());
        QVERIFY(page.keyButton(9)->isVisible());
        QVERIFY(page.keyButton(10)->isVisible());
        QCOMPARE(page.keyButton(10)->pos(), QPoint(367, 406));
        // Key 9 is third in family D's numbering, after 7 and 8.
        QCOMPARE(page.keyLabel(9)->styleSheet(),
                 QString("border-image: url(:/picture/picture/icon_um3.png);"));
        // Family C: eight keys, eight markers numbered.
        page.setMouseType(4);
        int shown = 0;
        for (int key = 4; key <= 17; ++key)
            shown += page.keyButton(key)->isVisible() ? 1 : 0;
        // Of the fourteen buttons 4 to 17, family C leaves 4 to 8 and 11 to 13.
        QCOMPARE(shown, 8);
        QCOMPARE(page.keyLabel(6)->styleSheet(),
                 QString("border-image: url(:/picture/picture/icon_um8.png);"));
    }

    // The device's stages on the rows, the page's list and the gear file.
    void deviceStagesOnTheRows_data()
    {
        // Decides how the device's list is read. When true, the list is compact and its stages
        // fill the enabled rows from the top; when false, the index in the list is the row itself.
        QTest::addColumn<bool>("variable");
        // What the gear file holds before the device reports; fileEnables is what it must hold
        // afterwards.
        QTest::addColumn<Enables>("enables");
        QTest::addColumn<QList<DWORD>>("device");
        QTest::addColumn<QList<bool>>("ticked");
        QTest::addColumn<QList<DWORD>>("list");
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<QList<int>>("fileValues");
        QTest::addColumn<Enables>("fileEnables");
        const bool T = true, F = false;
        // The stored values of the rows: 100 * (row + 1).
        QTest::newRow("enabled rows in order")
            << T << Enables{T, F, T, T, F, F, F} << QList<DWORD>{800, 1600, 3200, 0, 0, 0, 0}
            << QList<bool>{T, F, T, T, F, F, F} << QList<DWORD>{800, 0, 1600, 3200, 0, 0, 0}
            << QList<int>{800, 200, 1600, 3200, 500, 600, 700}
            << QList<int>{800, 200, 1600, 3200, 500, 600, 700} << Enables{T, F, T, T, F, F, F};
        // One enabled row cannot hold three stages, so they take rows 0 to 2 in order and those
        // rows become enabled in the file. Without this, 1600 and 3200 would have no row of their
        // own.
        QTest::newRow("collapse: stages never share row 0")
            << T << Enables{T, F, F, F, F, F, F} << QList<DWORD>{800, 1600, 3200, 0, 0, 0, 0}
            << QList<bool>{T, T, T, F, F, F, F} << QList<DWORD>{800, 1600, 3200, 0, 0, 0, 0}
            << QList<int>{800, 1600, 3200, 400, 500, 600, 700}
            << QList<int>{800, 1600, 3200, 400, 500, 600, 700} << Enables{T, T, T, F, F, F, F};
        // The 0 at index 1 stays on row 1 instead of being closed up. Row 3 is enabled in the file
        // but the device reports 0 for it, so it is unticked on the page while the file keeps both
        // its 400 and its enabled flag.
        QTest::newRow("fixed slots")
            << F << Enables{T, F, T, T, F, F, F} << QList<DWORD>{800, 0, 1600, 0, 0, 0, 0}
            << QList<bool>{T, F, T, F, F, F, F} << QList<DWORD>{800, 0, 1600, 0, 0, 0, 0}
            << QList<int>{800, 200, 1600, 400, 500, 600, 700}
            << QList<int>{800, 200, 1600, 400, 500, 600, 700} << Enables{T, F, T, T, F, F, F};
    }
    void deviceStagesOnTheRows()
    {
        QFETCH(bool, variable);
        QFETCH(Enables, enables);
        QFETCH(QList<DWORD>, device);
        QFETCH(QList<bool>, ticked);
        QFETCH(QList<DWORD>, list);
        QFETCH(QList<int>, shown);
        QFETCH(QList<int>, fileValues);
        QFETCH(Enables, fileEnables);

        // The file has to exist before loadConfig makes the configuration current, because its
        // flags decide on which rows the stages land.
        GearHandle().writeGearFile(
            11, 1, gearObject(variable, enables, {100, 200, 300, 400, 500, 600, 700}));
        CurrentConfigObject.loadConfig(11, 1);
        MainSettingWidget page;
        page.setMouseType(11);
        QSignalSpy sent(&page, &MainSettingWidget::sig_ChangeCPIListValue);

        // The controller records the stages as it reports them; the page
        // shows them on the same rows.
        recordCpiStages(11, 1, device);
        // The page and recordCpiStages work out the rows separately from the same list. The checks
        // below hold both to the same result: the page's ticks and values, and the stored file.
        page.slot_SetCpidListValueOnPage(device);
        QCOMPARE(ticks(page), ticked);
        // An unticked row is 0 in this list although its spin box still shows the stored value: in
        // the first data row, row 1 gives 0 here and 200 in the box.
        QCOMPARE(page.cpiList(), list);
        QCOMPARE(shownValues(page), shown);
        for (int level = 0; level < 7; ++level)
            QCOMPARE(page.cpiForm(level)->checkBox()->isChecked(), ticked.at(level));
        const StoredGear stored = storedGear(11, 1);
        QCOMPARE(stored.values, fileValues);
        QCOMPARE(stored.enables, fileEnables);
        QVERIFY(sent.isEmpty()); // showing the device's stages sends nothing back
    }

    // A short, empty or shapeless list or gear object is handled, never a crash.
    void shortListsAndGearFiles()
    {
        // This object says the stages are variable but has no GearData, so there are no enabled
        // rows to guide the page and the stages simply go in from row 0.
        CurrentConfigObject.replace(11, 1, QJsonObject{{"GearVariable", true}});
        MainSettingWidget page;
        page.setMouseType(11);
        // An empty list still leaves seven entries, all 0. Other code may index the page's list by
        // row without asking for its length.
        page.slot_SetCpidListValueOnPage({});
        QCOMPARE(page.cpiList(), (QList<DWORD>{0, 0, 0, 0, 0, 0, 0}));
        // A short list is filled up with zeros to seven entries.
        page.slot_SetCpidListValueOnPage({800, 1600});
        QCOMPARE(page.cpiList(), (QList<DWORD>{800, 1600, 0, 0, 0, 0, 0}));
        // Of nine values the first seven are kept and 8 and 9 are dropped.
        page.slot_SetCpidListValueOnPage({1, 2, 3, 4, 5, 6, 7, 8, 9});
        QCOMPARE(page.cpiList(), (QList<DWORD>{1, 2, 3, 4, 5, 6, 7}));
        // Rows run from 0 to 6. Calls for rows 7, -1 and 9 must leave the list exactly as it was.
        page.slot_ChangeCPIValueOnMouse(7, 800);
        page.slot_ChangeCPIValueOnMouse(-1, 800);
        page.slot_CheckIsLastOneCpi(9, 800);
        QCOMPARE(page.cpiList(), (QList<DWORD>{1, 2, 3, 4, 5, 6, 7}));
    }

    void aRowChangeSendsTheListAndWritesTheFile()
    {
        CurrentConfigObject.loadConfig(11, 2);
        MainSettingWidget page;
        page.setMouseType(11);
        // The page has to receive a list before the click, because a change made on an unread page
        // sends nothing.
        page.slot_SetCpidListValueOnPage({800, 1600, 3200, 0, 0, 0, 0});
        QSignalSpy sent(&page, &MainSettingWidget::sig_ChangeCPIListValue);
        QSignalSpy usage(&page, &MainSettingWidget::sig_SendEventMessageToGA);
        page.show();
        // One click on the up button raises the value by 50, so row 2 goes from 3200 to 3250.
        QTest::mouseClick(page.cpiForm(2)->spinBox()->upButton(), Qt::LeftButton);
        QCOMPARE(sent.count(), 1);
        // The signal carries all seven rows and not just the changed one, with 0 for the rows that
        // are off.
        QCOMPARE(sent.first().first().value<QList<DWORD>>(),
                 (QList<DWORD>{800, 1600, 3250, 0, 0, 0, 0}));
        // The page writes no file: the controller records the list once the
        // mouse took it.
        QCOMPARE(storedGear(11, 2).values.at(2), 0);
        // The test takes the controller's part here and records the rows that the page sent; the
        // stored value moves from 0 to 3250 at this call and not at the click.
        recordCpiRows(11, 2, sent.first().first().value<QList<DWORD>>());
        QCOMPARE(storedGear(11, 2).values.at(2), 3250);
        // The operation event counts rows from 1, so row 2 is reported as 3, followed by its new
        // value. It comes before the event for the spin box itself.
        QCOMPARE(events(usage),
                 (QList<QStringList>{
                     {GA_OPERATION_EVENT, GA_CHANGE_CPI + "3", GA_CHANGE_CPI + "3250", ""},
                     {GA_UI_EVENT, GA_CHANGE_CPI_SPINBOX, GA_PAGE_MOUSE, "T189"}}));
    }

    // Before the device's first list the page is unread: a change sends no
    // list and writes no file; it asks for the mouse to be read, and the
    // page still shows nothing it did not read.
    void noListBeforeTheDevicesList()
    {
        CurrentConfigObject.loadConfig(11, 1);
        MainSettingWidget page;
        page.setMouseType(11);
        QSignalSpy sent(&page, &MainSettingWidget::sig_ChangeCPIListValue);
        QSignalSpy read(&page, &MainSettingWidget::sig_ReadMouseAgain);
        // Called without any earlier slot_SetCpidListValueOnPage, which is what keeps the page
        // unread. Sending a list now would put zeros in the place of stages the page has never
        // seen.
        page.slot_ChangeCPIValueOnMouse(2, 1600);
        QVERIFY(sent.isEmpty());
        QCOMPARE(read.count(), 1);
        QVERIFY(page.isUnread());
        QCOMPARE(storedGear(11, 1).values.at(2), 0);
        QVERIFY(!page.cpiForm(2)->checkBox()->isChecked());
        // The text is compared because a spin box's value is always a number; an empty text is
        // what tells an unread row from one showing 0.
        QCOMPARE(page.cpiForm(2)->spinBox()->lineEdit()->text(), QString());
    }

    // Edits name their configuration: once the device thread has made
    // another one current, an edit for the one before lands in no file.
    void anEditForAConfigurationNoLongerCurrent()
    {
        CurrentConfigObject.loadConfig(11, 3);
        MainSettingWidget page;
        page.setMouseType(11);
        QSignalSpy sent(&page, &MainSettingWidget::sig_ChangeCPIListValue);
        // Ends the unread state, so that the edit on the next line produces a list.
        page.slot_SetCpidListValueOnPage({800, 1600, 0, 0, 0, 0, 0});
        page.slot_ChangeCPIValueOnMouse(0, 2400);
        QCOMPARE(sent.count(), 1);
        const QList<DWORD> rows = sent.first().first().value<QList<DWORD>>();
        // Configuration 3 is current, so recording the rows for configuration 1 must change
        // neither file. The same rows named for configuration 3 are then stored.
        recordCpiRows(11, 1, rows);
        QCOMPARE(storedGear(11, 3).values.at(0), 0);
        QCOMPARE(storedGear(11, 1).values.at(0), 0);
        recordCpiRows(11, 3, rows);
        QCOMPARE(storedGear(11, 3).values.at(0), 2400);
    }

    // The device must keep at least one stage, so the page refuses to switch off the last ticked
    // row. The clicks go to the real check boxes, because the box changes its own state first and
    // the page then has to tick it again.
    void theLastStageStaysOn()
    {
        CurrentConfigObject.loadConfig(11, 1);
        MainSettingWidget page;
        page.setMouseType(11);
        page.show();
        page.slot_SetCpidListValueOnPage({800, 1600, 0, 0, 0, 0, 0});
        QSignalSpy sent(&page, &MainSettingWidget::sig_ChangeCPIListValue);

        // One of two: that stage goes off.
        QTest::mouseClick(page.cpiForm(1)->checkBox(), Qt::LeftButton);
        QCOMPARE(sent.count(), 1);
        // A row switched off stays in the list as 0, so the other rows keep their places.
        QCOMPARE(sent.first().first().value<QList<DWORD>>(), (QList<DWORD>{800, 0, 0, 0, 0, 0, 0}));
        QVERIFY(!page.cpiForm(1)->isCheckState());
        QVERIFY(!page.cpiForm(1)->checkBox()->isChecked());

        // The only one: ticked again with its value, nothing sent.
        QTest::mouseClick(page.cpiForm(0)->checkBox(), Qt::LeftButton);
        // The count is still 1 from the click before, so the refused click sent nothing.
        QCOMPARE(sent.count(), 1);
        QVERIFY(page.cpiForm(0)->checkBox()->isChecked());
        QVERIFY(page.cpiForm(0)->isCheckState());
        // The refused row must also remain usable: its slider stays enabled and its value is still
        // 800, not the 0 of a row that is off.
        QVERIFY(page.cpiForm(0)->slider()->isEnabled());
        QCOMPARE(page.cpiForm(0)->spinBox()->value(), 800);

        // Ticking a row again sends its stage.
        QTest::mouseClick(page.cpiForm(1)->checkBox(), Qt::LeftButton);
        // Row 1 comes back with 1600, although it was sent as 0 while off. The row kept its value
        // in the meantime.
        QCOMPARE(sent.last().first().value<QList<DWORD>>(),
                 (QList<DWORD>{800, 1600, 0, 0, 0, 0, 0}));
    }

    // Five rows: the hidden rows 5 and 6 never count as ticked.
    void theLastStageOnAFiveRowModel()
    {
        // Every row is enabled in the file, even the two that this model does not show, so the
        // file alone would not keep them from counting.
        GearHandle().writeGearFile(7, 1,
                                   gearObject(false, {true, true, true, true, true, true, true}));
        CurrentConfigObject.loadConfig(7, 1);
        MainSettingWidget page;
        page.setMouseType(7);
        page.show();
        // The list also holds 1000 and 1200 for rows 5 and 6. If those counted as ticked, row 0
        // would not be the last stage and the click below would switch it off.
        page.slot_SetCpidListValueOnPage({800, 0, 0, 0, 0, 1000, 1200});
        QCOMPARE(ticks(page), (QList<bool>{true, false, false, false, false, false, false}));
        QSignalSpy sent(&page, &MainSettingWidget::sig_ChangeCPIListValue);
        QTest::mouseClick(page.cpiForm(0)->checkBox(), Qt::LeftButton);
        QVERIFY(sent.isEmpty());
        QVERIFY(page.cpiForm(0)->checkBox()->isChecked());
    }

    void reportRate()
    {
        MainSettingWidget page;
        page.show();
        QSignalSpy sent(&page, &MainSettingWidget::sig_ChangeUSBReportRate);
        auto* r500 = page.findChild<QRadioButton*>("USBReportRate_500RadioButton");
        auto* r1000 = page.findChild<QRadioButton*>("USBReportRate_1000RadioButton");
        // A new page starts at 1000 Hz, so the change to 500 below is a real one.
        QVERIFY(r1000->isChecked());
        // Rates are passed as an index: 2 selects 500 Hz here, and the click on 250 Hz further
        // down sends 1.
        page.slot_SetUSBReportRateOnPage(2);
        QVERIFY(r500->isChecked());
        // 4 and -1 name no rate, so the selection stays at 500 Hz.
        page.slot_SetUSBReportRateOnPage(4);
        page.slot_SetUSBReportRateOnPage(-1);
        QVERIFY(r500->isChecked());
        // Showing a rate reported by the mouse must not emit the change signal, or the report
        // would be sent straight back as a new setting.
        QVERIFY(sent.isEmpty());

        QSignalSpy usage(&page, &MainSettingWidget::sig_SendEventMessageToGA);
        // A radio button answers on its indicator and caption and not necessarily across its full
        // width, so the click is aimed near the left edge instead of the centre.
        QTest::mouseClick(page.findChild<QRadioButton*>("USBReportRate_250RadioButton"),
                          Qt::LeftButton, {}, QPoint(5, 8));
        QCOMPARE(sent.count(), 1);
        QCOMPARE(sent.first().first().toInt(), 1);
        QCOMPARE(events(usage),
                 (QList<QStringList>{{GA_UI_EVENT, GA_CHANGE_REPORT_RATE + "Hz250" + GA_BUTTON,
                                      GA_PAGE_MOUSE, "T189"},
                                     {GA_OPERATION_EVENT, GA_CHANGE_REPORT_RATE,
                                      GA_CHANGE_REPORT_RATE + "_Hz250", ""}}));
    }

    void desktopSettingsAtStart()
    {
        // The arguments are the pointer speed and the wheel lines. Lines of -1 stand for scrolling
        // a screen at a time, which selects the second radio button and disables the line count.
        FakePointerSettings oneScreen(15, -1);
        MainSettingWidget page(nullptr, &oneScreen);
        QCOMPARE(page.findChild<MoveSlider*>("PointSpeed_Slider")->value(), 15);
        QVERIFY(page.findChild<QRadioButton*>("TrolleySpeed_RadioButton_2")->isChecked());
        QVERIFY(!page.findChild<QSpinBox*>("spinBox")->isEnabled());
        // Building a page reads the desktop's settings twice in all and sets none of them.
        QCOMPARE(oneScreen.reads, 2);
        QVERIFY(oneScreen.speedsSet.isEmpty() && oneScreen.wheelLinesSet.isEmpty());

        FakePointerSettings lines(3, 7);
        // A positive line count selects the first radio button, and the spin box is then enabled
        // and shows the count.
        MainSettingWidget other(nullptr, &lines);
        QVERIFY(other.findChild<QRadioButton*>("TrolleySpeed_RadioButton_1")->isChecked());
        QCOMPARE(other.findChild<QSpinBox*>("spinBox")->value(), 7);
        QVERIFY(other.findChild<QSpinBox*>("spinBox")->isEnabled());
    }

    // A control the desktop does not take is disabled with its note (the
    // wheel's note in its caption's place); a click on it changes nothing.
    void pointerControlsFollowWhatTheDesktopTakes_data()
    {
        QTest::addColumn<bool>("speed");
        QTest::addColumn<bool>("wheelLines");
        QTest::addColumn<bool>("oneScreen");
        QTest::addColumn<QString>("wheelNote");
        QTest::newRow("everything") << true << true << true << QString();
        // The wheel note depends on what is missing: T561 when neither wheel setting is taken,
        // T562 when the lines are taken and the full screen is not.
        QTest::newRow("nothing") << false << false << false << QString("T561");
        QTest::newRow("wheel lines only") << false << true << false << QString("T562");
    }
    void pointerControlsFollowWhatTheDesktopTakes()
    {
        QFETCH(bool, speed);
        QFETCH(bool, wheelLines);
        QFETCH(bool, oneScreen);
        QFETCH(QString, wheelNote);
        // Both start values matter for the clicks below: 12 is short of the slider's right end and
        // 4 lines leave the full-screen button unselected, so a control that is enabled is bound
        // to change.
        FakePointerSettings desktop(12, 4);
        // Set before the page is built, because the checks follow construction directly with
        // nothing that would make the page ask again.
        desktop.can = {speed, wheelLines, oneScreen};
        MainSettingWidget page(nullptr, &desktop);
        page.show();
        auto* slider = page.findChild<MoveSlider*>("PointSpeed_Slider");
        auto* speedNote = page.findChild<QLabel*>("PointSpeed_DesktopNoteLabel");
        auto* wheelNoteLabel = page.findChild<QLabel*>("TrolleySpeed_DesktopNoteLabel");
        QCOMPARE(slider->isEnabled(), speed);
        // A disabled slider still shows the desktop's current speed.
        QCOMPARE(slider->value(), 12);
        QCOMPARE(speedNote->isVisible(), !speed);
        if (!speed)
            QCOMPARE(speedNote->text(), QString("T560"));
        QCOMPARE(page.findChild<QRadioButton*>("TrolleySpeed_RadioButton_1")->isEnabled(),
                 wheelLines);
        QCOMPARE(page.findChild<QSpinBox*>("spinBox")->isEnabled(), wheelLines);
        QCOMPARE(page.findChild<QRadioButton*>("TrolleySpeed_RadioButton_2")->isEnabled(),
                 oneScreen);
        QCOMPARE(wheelNoteLabel->isVisible(), !wheelNote.isEmpty());
        // The note and the caption share one place, so exactly one of them may be visible.
        QCOMPARE(page.findChild<QLabel*>("TrolleySpeed_Label")->isVisible(), wheelNote.isEmpty());
        if (!wheelNote.isEmpty())
            QCOMPARE(wheelNoteLabel->text(), wheelNote);

        QSignalSpy changes(&page, &MainSettingWidget::sig_SetPointSpeed);
        QSignalSpy wheel(&page, &MainSettingWidget::sig_SetTrolleySpeed);
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, 5));
        QTest::mouseClick(page.findChild<QRadioButton*>("TrolleySpeed_RadioButton_2"),
                          Qt::LeftButton, {}, QPoint(5, 8));
        // One signal from an enabled control and none from a disabled one; the same clicks serve
        // both cases.
        QCOMPARE(changes.count(), speed ? 1 : 0);
        QCOMPARE(wheel.count(), oneScreen ? 1 : 0);
    }

    void pointerSpeedAndWheelLines()
    {
        FakePointerSettings desktop(10, 3);
        MainSettingWidget page(nullptr, &desktop);
        page.show();
        QSignalSpy speed(&page, &MainSettingWidget::sig_SetPointSpeed);
        QSignalSpy wheel(&page, &MainSettingWidget::sig_SetTrolleySpeed);
        QSignalSpy usage(&page, &MainSettingWidget::sig_SendEventMessageToGA);

        auto* slider = page.findChild<MoveSlider*>("PointSpeed_Slider");
        // The last pixel on the right stands for the highest speed, 20, so the click moves the
        // slider there from 10 in one step.
        QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() - 1, 5));
        QCOMPARE(speed.count(), 1);
        QCOMPARE(speed.first().first().toInt(), 20);
        // The operation event with the new value is the last one recorded, so earlier events of
        // the same click do not matter here.
        QCOMPARE(events(usage).last(), (QStringList{GA_OPERATION_EVENT, GA_CHANGE_POINTER_SPEED,
                                                    GA_CHANGE_POINTER_SPEED + "_20", ""}));

        auto* screen = page.findChild<QRadioButton*>("TrolleySpeed_RadioButton_2");
        QTest::mouseClick(screen, Qt::LeftButton, {}, QPoint(5, 8));
        // Full-screen scrolling is sent as -1, the same value that selects it when the desktop's
        // settings are read.
        QCOMPARE(wheel.last().first().toInt(), -1);
        QVERIFY(!page.findChild<QSpinBox*>("spinBox")->isEnabled());
        // This event ends in the name of the mode and not in a number.
        QCOMPARE(events(usage).last(),
                 (QStringList{GA_OPERATION_EVENT, GA_CHANGE_WHEEL_SPEED,
                              GA_CHANGE_WHEEL_SPEED + "_" + QString::fromUtf8("整屏滚动"), ""}));

        auto* linesButton = page.findChild<QRadioButton*>("TrolleySpeed_RadioButton_1");
        QTest::mouseClick(linesButton, Qt::LeftButton, {}, QPoint(5, 8));
        // Going back to lines sends 3, the count the page started with: the spin box kept it while
        // it was disabled.
        QCOMPARE(wheel.last().first().toInt(), 3);
        // setValue on the spin box sends the new count just as a click on its arrows would,
        // without a further confirmation.
        page.findChild<QSpinBox*>("spinBox")->setValue(9);
        QCOMPARE(wheel.last().first().toInt(), 9);
        // The spin box's own event is the second to last one; another event follows it.
        QCOMPARE(events(usage).at(events(usage).size() - 2),
                 (QStringList{GA_UI_EVENT, "T182SpinBox", GA_PAGE_COMPUTER, "T189"}));
        // The page only asks the desktop's settings; the main window sets them.
        QVERIFY(desktop.speedsSet.isEmpty() && desktop.wheelLinesSet.isEmpty());
    }

    void keyButtonsAndMarkers()
    {
        MainSettingWidget page;
        page.setMouseType(11);
        page.show();
        QSignalSpy asked(&page, &MainSettingWidget::sig_showKeySettingDialog);
        // A button report comes in two calls: first whether the button still has its own function,
        // then the function number and its two values. The page keeps them and hands them on when
        // the button is clicked.
        page.slot_SetMouseButtonStyleSheetIsOriginal(false, 7);
        page.slot_SetKeyTrueValue(7, 33, -1, 0);
        page.slot_SetKeyTrueValue(99, 33, -1, 0); // no such key: ignored
        // Key 3 lies below the first button, 4, so this call has no button to style and must be
        // ignored like the one for 99.
        page.slot_SetMouseButtonStyleSheetIsOriginal(false, 3);
        QTest::mouseClick(page.keyButton(7), Qt::LeftButton);
        QTest::mouseClick(page.keyButton(8), Qt::LeftButton);
        QCOMPARE(asked.count(), 2);
        // The click passes on the reported numbers unchanged, so the dialog can open on the
        // current assignment.
        QCOMPARE(asked.at(0), (QList<QVariant>{7, 33, -1, 0}));
        // Key 8 was not reported: what it does is unread.
        QCOMPARE(asked.at(1), (QList<QVariant>{8, kButtonAssignmentUnread, -1, -1}));

        // The loop checks every marker, so it would also notice a neighbour's marker being shown
        // along with number 12's.
        hover(page.keyButton(12), QEvent::HoverEnter);
        for (int key = 4; key <= 17; ++key)
            QCOMPARE(page.keyLabel(key)->isVisible(), key == 12);
        hover(page.keyButton(12), QEvent::HoverLeave);
        QVERIFY(!page.keyLabel(12)->isVisible());
    }

    // What the mouse reports for the configuration in use keeps the record
    // of the macro files its buttons play true: a button reported playing
    // a macro keeps its link, one reported with another function or its
    // own loses it; other configurations' links stay.
    void buttonReportsKeepTheMacroRecordTrue()
    {
        const QString path = MacroFilesDir() + QStringLiteral("/PlayerCustom/a.json");
        // Makes configuration 2 of type 11 current. The reports below name a button but no
        // configuration, so the page has to take it from here.
        CurrentConfigObject.replace(11, 2, QJsonObject());
        for (int button : {5, 7, 8})
            QVERIFY(MacroAssignments::setMacros(11, 2, button, {path}));
        // The same button 7 is linked in a configuration that is not in use. The report for button
        // 7 must clear its link in configuration 2 and leave this one alone.
        QVERIFY(MacroAssignments::setMacros(11, 1, 7, {path}));
        MainSettingWidget page;
        page.setMouseType(11);
        // This first call only says that the button is changed, not to what. The link has to
        // survive it, because the next call reports a macro.
        page.slot_SetMouseButtonStyleSheetIsOriginal(false, 8);
        page.slot_SetKeyTrueValue(8, 33, 2, 0); // a macro
        // A button with its own function gets no second call, so this one has to drop the link by
        // itself.
        page.slot_SetMouseButtonStyleSheetIsOriginal(true, 7); // its own function
        page.slot_SetMouseButtonStyleSheetIsOriginal(false, 5);
        page.slot_SetKeyTrueValue(5, 29, 65, 0); // a key
        QCOMPARE(MacroAssignments::macrosOf(11, 2, 8), QStringList{path});
        QVERIFY(MacroAssignments::macrosOf(11, 2, 7).isEmpty());
        QVERIFY(MacroAssignments::macrosOf(11, 2, 5).isEmpty());
        QCOMPARE(MacroAssignments::macrosOf(11, 1, 7), QStringList{path});
    }

    void screenButton()
    {
        // Type 11 is used because its page shows the screen button; on type 7 it is hidden and
        // could not be clicked.
        MainSettingWidget page;
        page.setMouseType(11);
        page.show();
        QSignalSpy draw(&page, &MainSettingWidget::sig_showDrawDialog);
        QSignalSpy usage(&page, &MainSettingWidget::sig_SendEventMessageToGA);
        QTest::mouseClick(page.findChild<QPushButton*>("DrawButton"), Qt::LeftButton);
        QCOMPARE(draw.count(), 1);
        // The whole list is compared, so the click must report exactly one usage event.
        QCOMPARE(events(usage),
                 (QList<QStringList>{{GA_UI_EVENT, "T112", GA_PAGE_NORMAL, "T189"}}));
    }

    // The screen button opens its dialog from wherever on it the user
    // clicks, its caption included, as the window's hit-testing finds it.
    void theScreenButtonAnswersOnItsWholeArea()
    {
        MainSettingWidget page;
        page.setMouseType(11);
        page.show();
        // Hit-testing depends on final places and visibility, so the window has to be up before
        // any point is looked up.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* button = page.findChild<QPushButton*>("DrawButton");
        QSignalSpy draw(&page, &MainSettingWidget::sig_showDrawDialog);
        int clicks = 0;
        for (const QPoint& point : pointsAcross(button)) {
            const QPoint onPage = button->mapTo(&page, point);
            // childAt returns the topmost visible child, which may be a caption lying on the
            // button. The click is then sent to that widget, as the window would do, and the
            // dialog has to open all the same.
            QWidget* hit = page.childAt(onPage);
            // A null result means that the page has no child there; it is caught before the widget
            // is used below.
            QVERIFY(hit);
            QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(&page, onPage));
            // Each of the 21 points must add exactly one request, so a missed click and a doubled
            // one both fail at the point concerned.
            QCOMPARE(draw.count(), ++clicks);
        }
    }

    // No visible button of the page is covered anywhere by another widget.
    void noButtonIsCovered_data()
    {
        QTest::addColumn<int>("mouseType");
        // The three types belong to families E, B and C, whose key buttons are arranged
        // differently.
        QTest::newRow("QZR07") << 11;
        QTest::newRow("KX810") << 3;
        QTest::newRow("KX410") << 4;
    }
    void noButtonIsCovered()
    {
        QFETCH(int, mouseType);
        MainSettingWidget page;
        page.setMouseType(mouseType);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // findChildren searches the whole tree, so buttons nested in other widgets, such as the
        // check boxes of the stage rows, are tested as well as the key buttons.
        for (QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
            // childAt passes over hidden widgets, so a hidden button would appear covered at every
            // point.
            if (!button->isVisible())
                continue;
            const QStringList covered = coveredPoints(&page, button);
            // The message names the button's class, object name and place and lists all covered
            // points, so a failure shows what lies over it.
            QVERIFY2(covered.isEmpty(),
                     qPrintable(QString::fromLatin1(button->metaObject()->className()) +
                                QLatin1Char(' ') + button->objectName() + QStringLiteral(" at ") +
                                QString::number(button->x()) + QLatin1Char(',') +
                                QString::number(button->y()) + QStringLiteral(": ") +
                                covered.join(QStringLiteral("; "))));
        }
    }

private:
    // Held by pointer so that init can build a new one for each test and cleanup can release it at
    // a chosen moment.
    std::unique_ptr<TestAppDir> m_dir;
    std::unique_ptr<TranslationFixture> m_texts;
};

// The page is a widget, so these tests need the full application object, unlike the layout tables.
QTEST_MAIN(TstMainSettingWidget)
#include "tst_mainsettingwidget.moc"
