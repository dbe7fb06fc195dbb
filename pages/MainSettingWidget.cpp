/*
 * Runs the settings page that all mouse models share: it builds the key buttons, markers and CPI
 * rows once, then moves, shows or hides them for the opened model from the tables in
 * MainPageLayouts. Data from the device comes in through the slot_Set... methods, and the user's
 * changes go out as signals, most of them paired with an analytics event. m_cpiList holds one
 * value per CPI row, 0 for a stage that is off, and is empty until the device's list has arrived.
 * A model must therefore be set before its stages are shown, because the stage mapping uses the
 * model's row count.
 */
#include "MainSettingWidget.h"
#include "ui_MainSettingWidget.h"

#include "AnalyticsEventNames.h"
#include "ButtonChangeType.h"
#include "CPIForm.h"
#include "CpiStageMapping.h"
#include "CurrentGearConfig.h"
#include "MacroAssignments.h"
#include "MainPageLayouts.h"
#include "MouseButtonNumber.h"
#include "MouseModels.h"
#include "MyPushButton.h"
#include "Paths.h"
#include "StyleSheetChange.h"
#include "SystemPointerSettings.h"
#include "TextFit.h"
#include "TranslateArray.h"

#include <QSignalBlocker>

namespace {
// Text numbers of the page.
constexpr int kScreenCaptionText = 112;
constexpr int kWheelTitleText = 180;
constexpr int kWheelCaptionText = 181;
constexpr int kWheelLinesText = 182;
constexpr int kWheelScreenText = 183;
constexpr int kReportRateTitleText = 186;
constexpr int kPointerSpeedTitleText = 187;
constexpr int kPageTitleText = 189; // also the page's tab in the main window
constexpr int kSlowText = 400;
constexpr int kFastText = 401;
constexpr int kSpeedNotReachedText = 560;
constexpr int kWheelNotReachedText = 561;
constexpr int kOneScreenNotReachedText = 562;

// Stands in for the line count in the analytics detail when the wheel scrolls a whole screen. It
// is not translated, so the detail is the same in every interface language.
const QString kOneScreenDetail = QString::fromUtf8("整屏滚动");
} // namespace

// The order matters. setupUi creates the widgets that the other steps use, initKeyLabels gives the
// speed slider its range before initSystemMouseSettings sets a value in it, and the key buttons
// exist before initPageText, which ends by sizing them row by row.
MainSettingWidget::MainSettingWidget(QWidget* parent, const SystemPointerSettings* pointerSettings)
    : QWidget(parent), ui(new Ui::MainSettingWidget)
{
    // Also connects the on_<widget>_<signal> slots below by name, so renaming a widget in the form
    // or one of those slots silently breaks the connection.
    ui->setupUi(this);
    initKeyLabels();
    initSystemMouseSettings(pointerSettings);
    ui->PointPrecision_CheckBox->hide();
    ui->PointPrecision_Label->hide();
    initKeyButtons();
    initCPIForms();
    initPageText();
    ui->Sensor_TitleLabel->hide();
    ui->Sensor_Label->hide();
    ui->Sensor_RadioButton_1->hide();
    ui->Sensor_RadioButton_2->hide();
    // The screen button's caption lies over the button: the click goes
    // through it, so the whole button answers.
    ui->OLEDLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
}

MainSettingWidget::~MainSettingWidget()
{
    // Frees only the struct of pointers. The widgets are children of this page, and Qt deletes
    // them with it.
    delete ui;
}

// ------------------------------------------------------------ construction

void MainSettingWidget::initKeyLabels()
{
    // The table decides which marker belongs to a key, not the widget's name: Custom1Button has
    // Custom2Label, and Custom2Button has Custom1Label.
    m_keyLabelMap = {{LeftKeyButton, ui->LeftLabel},
                     {MidKeyButton, ui->MidLabel},
                     {RightKeyButton, ui->RightLabel},
                     {ForwardKeyButton, ui->ForwardLeftLabel},
                     {BackKeyButton, ui->BackLeftLabel},
                     {RightSideForwardButton, ui->ForwardRightLabel},
                     {RightSideBackButton, ui->BackRightLabel},
                     {WheelForwardButton, ui->WheelForwardLabel},
                     {WheelBackButton, ui->WheelBackLabel},
                     {DpiAddButton, ui->DPIPlusLabel},
                     {DpiReduceButton, ui->DPIReduceLabel},
                     {Custom1Button, ui->Custom2Label},
                     {Custom2Button, ui->Custom1Label},
                     {Custom3Button, ui->Custom3Label}};
    for (QWidget* label : qAsConst(m_keyLabelMap))
        label->hide();
    ui->PointSpeed_Slider->setCPIType(SystemPointerSettings::kMinSpeed,
                                      SystemPointerSettings::kMaxSpeed, 200, 10);
    connect(ui->PointSpeed_Slider, &MoveSlider::sig_ValueChange, this,
            &MainSettingWidget::slot_SetPointSpeed);
}

// Fills in the desktop's current speed and wheel setting. With a null settings pointer the
// controls keep the form's defaults and both notes stay hidden.
void MainSettingWidget::initSystemMouseSettings(const SystemPointerSettings* settings)
{
    ui->PointSpeed_DesktopNoteLabel->hide();
    ui->TrolleySpeed_DesktopNoteLabel->hide();
    ui->TrolleySpeed_Label->show();
    if (!settings)
        return;
    // Showing the desktop's values is no change of them: nothing is emitted.
    const QSignalBlocker sliderBlocker(ui->PointSpeed_Slider);
    // on_spinBox_valueChanged would otherwise run on setValue and send the desktop's own value
    // back as a user change. The radio buttons need no blocker: their slots listen to clicked,
    // which setChecked does not emit.
    const QSignalBlocker spinBlocker(ui->spinBox);
    ui->PointSpeed_Slider->setValue(SystemPointerSettings::boundedSpeed(settings->pointerSpeed()));
    const int lines = settings->wheelScrollLines();
    const bool oneScreen = lines == SystemPointerSettings::kWheelOneScreen;
    if (oneScreen)
        ui->TrolleySpeed_RadioButton_2->setChecked(true);
    else
        ui->TrolleySpeed_RadioButton_1->setChecked(true);
    // The one-screen setting is a special value and no line count, so the spin box then keeps its
    // number, which is used if the user switches to lines.
    if (!oneScreen)
        ui->spinBox->setValue(SystemPointerSettings::boundedWheelLines(lines));
    // Must follow the choice of radio button, since the spin box is enabled only if the lines
    // button is checked.
    showPointerCapabilities(settings->capabilities());
}

void MainSettingWidget::showPointerCapabilities(const PointerCapabilities& can)
{
    // Kept so that setTexts can choose the right wheel note again when it sets the texts anew.
    m_pointerCapabilities = can;
    // A control the desktop does not take from programs is disabled, with
    // the note that says why.
    ui->PointSpeed_Slider->setEnabled(can.speed);
    ui->PointSpeed_DesktopNoteLabel->setVisible(!can.speed);
    ui->TrolleySpeed_RadioButton_1->setEnabled(can.wheelLines);
    ui->TrolleySpeed_RadioButton_2->setEnabled(can.wheelOneScreen);
    // The number matters only while scrolling by lines is chosen. The two radio button slots keep
    // the same rule on a click.
    ui->spinBox->setEnabled(can.wheelLines && ui->TrolleySpeed_RadioButton_1->isChecked());
    // The wheel's note stands where its caption does (no other room is free
    // between the title and the key buttons).
    const bool wheelNote = !can.wheelLines || !can.wheelOneScreen;
    ui->TrolleySpeed_DesktopNoteLabel->setVisible(wheelNote);
    ui->TrolleySpeed_Label->setVisible(!wheelNote);
    setPointerNoteTexts();
}

void MainSettingWidget::setPointerNoteTexts()
{
    ui->PointSpeed_DesktopNoteLabel->setText(translatedText(kSpeedNotReachedText));
    // One label serves two cases. If line counts cannot be set, the general wheel note is used
    // even when one screen could be set; if they can, only the one-screen choice can be missing.
    // When both work the text is still set, but the label is hidden.
    ui->TrolleySpeed_DesktopNoteLabel->setText(translatedText(
        m_pointerCapabilities.wheelLines ? kOneScreenNotReachedText : kWheelNotReachedText));
}

void MainSettingWidget::initKeyButtons()
{
    for (int key = FirstMouseButton; key <= LastMouseButton; ++key) {
        // The page is the parent and so owns the button. Its place and visibility are decided
        // later, in setKeyButtonLayout.
        auto* button = new MyPushButton(this, key);
        connect(button, &MyPushButton::sig_ShowKeySettingDialog, this,
                &MainSettingWidget::slot_ShowKeySettingDialog);
        connect(button, &MyPushButton::sig_ShowMouseLeftLabel, this,
                &MainSettingWidget::showKeyLabel);
        m_keyButtonMap.insert(key, button);
    }
}

void MainSettingWidget::initCPIForms()
{
    // All seven rows are made whatever the model. A five-row model only hides the last two, so
    // another model can be set without creating or deleting rows.
    for (int level = 0; level < kCpiRowCount; ++level) {
        auto* row = new CPIForm(this, level);
        connect(row, &CPIForm::sig_CurrentCPIValue, this,
                &MainSettingWidget::slot_ChangeCPIValueOnMouse);
        connect(row, &CPIForm::sig_CheckIsLastOneCpi, this,
                &MainSettingWidget::slot_CheckIsLastOneCpi);
        connect(row, &CPIForm::sig_CpiSliderChange, this,
                &MainSettingWidget::slot_CpiChangeUIEvent);
        m_CPIFormMap.insert(level, row);
    }
}

void MainSettingWidget::initPageText()
{
    setTexts();
}

// Sets the texts that do not depend on the model. The CPI title does, and is put together in
// setCPITitleAndLayout.
void MainSettingWidget::setTexts()
{
    setElidedLabelText(ui->PonitSpeed_TitleLabel, translatedText(kPointerSpeedTitleText));
    setElidedLabelText(ui->USBReportRate_TitleLabel, translatedText(kReportRateTitleText));
    setElidedLabelText(ui->OLEDLabel, translatedText(kScreenCaptionText));
    setElidedLabelText(ui->TrolleySpeed_TitleLabel, translatedText(kWheelTitleText));
    setElidedLabelText(ui->TrolleySpeed_Label, translatedText(kWheelCaptionText));
    setElidedRadioButtonText(ui->TrolleySpeed_RadioButton_1, translatedText(kWheelLinesText));
    setElidedRadioButtonText(ui->TrolleySpeed_RadioButton_2, translatedText(kWheelScreenText));
    setElidedLabelText(ui->Ponit_SpeedLabel_1, translatedText(kSlowText));
    setElidedLabelText(ui->Ponit_SpeedLabel_2, translatedText(kFastText));
    shareFittedSize({ui->Ponit_SpeedLabel_1, ui->Ponit_SpeedLabel_2});
    shareFittedSize({ui->TrolleySpeed_RadioButton_1, ui->TrolleySpeed_RadioButton_2});
    setPointerNoteTexts();
    shareKeyButtonRowSizes();
}

void MainSettingWidget::shareKeyButtonRowSizes()
{
    // The key buttons stand in rows: those of one row read in one size.
    QMap<int, QList<QWidget*>> rows;
    // Buttons share a row only if their y is exactly equal: y values 100, 100 and 101 make two
    // rows. isHidden is used because isVisible is also false while the page itself is not on
    // screen, which would leave out all buttons.
    for (MyPushButton* button : qAsConst(m_keyButtonMap))
        if (!button->isHidden())
            rows[button->y()] << button;
    for (const QList<QWidget*>& row : qAsConst(rows))
        shareFittedSize(row);
}

// ------------------------------------------------------- model adaptation

void MainSettingWidget::setMouseType(int type)
{
    // Does the whole adaptation in one go. The parts can also be run one at a time through
    // setMouseTypePart, in the same ascending order.
    for (int part = 0; part < kMouseTypeParts; ++part)
        setMouseTypePart(type, part);
}

// Does one slice of the adaptation: part 0 sets the picture and markers, part 1 the key buttons,
// and each later part a group of kCpiRowsPerPart CPI rows. The last part also finishes the CPI
// section, so a run that stops early leaves the page half adapted.
void MainSettingWidget::setMouseTypePart(int type, int part)
{
    switch (part) {
    case 0:
        // Stored in the first part because visibleCpiRowCount, and through it the stage mapping,
        // reads it.
        m_mouseType = type;
        setMouseWidgetOnPage(type);
        return;
    case 1:
        setKeyButtonLayout(type);
        return;
    default:
        break;
    }
    // The rows' sliders and boxes, the largest piece of the adaptation.
    const int firstRow = (part - 2) * kCpiRowsPerPart;
    // Ignores part numbers outside the range. The last part must start below row 7, or this return
    // would also skip the finishing steps that follow.
    if (part < 2 || firstRow >= kCpiRowCount)
        return;
    // The end is cut to the row count, so the last group may be smaller than the others.
    setCpiRowsMouseType(type, firstRow, qMin(firstRow + kCpiRowsPerPart, kCpiRowCount));
    // The title, the row layout and the unread state wait until every row knows its model.
    if (part != kMouseTypeParts - 1)
        return;
    setCPITitleAndLayout(type);
    // What the mouse holds is read after the open: until then, nothing.
    showUnread();
    const bool screen = hasOledScreen(type);
    ui->DrawButton->setVisible(screen);
    ui->OLEDLabel->setVisible(screen);
}

void MainSettingWidget::setMouseWidgetOnPage(int type)
{
    const QString family = MouseFamilyName(type);
    // The family name appears twice in the resource path, the second time in capitals: a family
    // "abc" gives :/picture/abc/picture/ABC/bg_main_mouse.png. This happens before the layout
    // check, so a type without a layout still gets its picture set.
    setStyleSheetWhenChanged(ui->MouseWidget,
                             QStringLiteral("%1%2%3%4%5")
                                 .arg(QStringLiteral("border-image: url(:/picture/"), family,
                                      QStringLiteral("/picture/"), family.toUpper(),
                                      QStringLiteral("/bg_main_mouse.png);")));
    const PageLayoutFamily layout = pageLayoutFamily(type);
    if (layout == PageLayoutFamily::None)
        return;
    // A key without a position in this family is not moved, so its marker stays where the model
    // before it had put it.
    for (auto it = m_keyLabelMap.cbegin(); it != m_keyLabelMap.cend(); ++it) {
        if (const std::optional<QPoint> place = markerPosition(layout, it.key()))
            it.value()->move(*place);
    }
    const QVector<int> numbering = markerNumbering(layout);
    // Markers count from 1 and the list from 0: the key at index 0 gets picture 1, the one at
    // index 4 picture 5. Keys that are not in the list keep their former picture.
    for (int i = 0; i < numbering.size(); ++i)
        setKeyLabelNumber(m_keyLabelMap.value(numbering.at(i)), i + 1);
}

void MainSettingWidget::setKeyLabelNumber(QWidget* label, int number)
{
    // A key number without a marker in m_keyLabelMap comes here as null and is skipped.
    if (label)
        setStyleSheetWhenChanged(label, markerStyle(number));
}

void MainSettingWidget::setKeyButtonLayout(int type)
{
    const PageLayoutFamily layout = pageLayoutFamily(type);
    // For a type without a layout the buttons keep their places and visibility, but they are still
    // told the new type below.
    if (layout != PageLayoutFamily::None) {
        for (auto it = m_keyButtonMap.cbegin(); it != m_keyButtonMap.cend(); ++it) {
            const std::optional<QPoint> place = keyButtonPosition(layout, it.key());
            if (place)
                it.value()->move(*place);
            // A key without a position does not exist in this family, so its button is hidden.
            // Setting it both ways brings it back when a later model has it.
            it.value()->setVisible(bool(place));
        }
    }
    for (MyPushButton* button : qAsConst(m_keyButtonMap))
        button->setMouseType(type);
    // Must come last, as the rows are worked out from the new positions and from which buttons are
    // hidden.
    shareKeyButtonRowSizes();
}

void MainSettingWidget::setCpiRowsMouseType(int type, int first, int end)
{
    // The range is half open: first is included, end is not.
    for (int level = first; level < end; ++level)
        m_CPIFormMap.value(level)->setMouseType(type);
}

void MainSettingWidget::setCPITitleAndLayout(int type)
{
    const CpiSection section = cpiSection(type);
    QString title;
    // The title can consist of several texts, such as a word and a unit, which follow each other
    // without a space.
    for (int text : section.titleTexts)
        title += translatedText(text);
    setElidedLabelText(ui->DPI_TitleLabel, title);
    // With CpiRowLayout::None neither branch runs, and rows and left block stay as they were.
    if (section.rows == CpiRowLayout::FiveRows)
        setFiveRowCPILayout(type);
    else if (section.rows == CpiRowLayout::SevenRows)
        setSevenRowCPILayout(type);
}

void MainSettingWidget::setFiveRowCPILayout(int)
{
    for (int level = 0; level < kCpiRowCount; ++level) {
        CPIForm* row = m_CPIFormMap.value(level);
        const bool shown = level < visibleCpiRows(CpiRowLayout::FiveRows);
        if (shown)
            row->move(cpiRowPosition(CpiRowLayout::FiveRows, level));
        row->setVisible(shown);
    }
    // Hiding alone is not enough: the two rows beyond the fifth, levels 5 and 6, are also marked
    // unavailable. setSevenRowCPILayout reverses both steps.
    m_CPIFormMap.value(6)->setIsAvailable(false);
    m_CPIFormMap.value(5)->setIsAvailable(false);
    ui->LeftWidget->move(leftWidgetPosition(CpiRowLayout::FiveRows));
}

void MainSettingWidget::setSevenRowCPILayout(int)
{
    for (int level = 0; level < kCpiRowCount; ++level) {
        CPIForm* row = m_CPIFormMap.value(level);
        row->move(cpiRowPosition(CpiRowLayout::SevenRows, level));
        row->show();
    }
    // Needed when the model before had five rows, since that layout had turned these two off.
    m_CPIFormMap.value(6)->setIsAvailable(true);
    m_CPIFormMap.value(5)->setIsAvailable(true);
    ui->LeftWidget->move(leftWidgetPosition(CpiRowLayout::SevenRows));
}

int MainSettingWidget::visibleCpiRowCount() const
{
    return visibleRowsOf(m_mouseType);
}

// ------------------------------------------------------------- CPI stages

void MainSettingWidget::resetCPIListOnPage(const GearRows& gear)
{
    // Leaves exactly seven zeros in the list, which marks the page as read for
    // slot_ChangeCPIValueOnMouse. The rows show the gear file's values, so a stage that is off
    // still has a number to show.
    m_cpiList.clear();
    for (int level = 0; level < kCpiRowCount; ++level) {
        m_cpiList.append(0);
        m_CPIFormMap.value(level)->setCPIValue(gear.values[size_t(level)], false);
    }
}

void MainSettingWidget::showUnread()
{
    // The empty list is the mark for "not read": slot_ChangeCPIValueOnMouse sends nothing while
    // the size is not seven.
    m_cpiList.clear();
    for (CPIForm* row : qAsConst(m_CPIFormMap))
        row->setUnread();
    showNoReportRate();
}

void MainSettingWidget::showNoReportRate()
{
    for (QRadioButton* button :
         {ui->USBReportRate_125RadioButton, ui->USBReportRate_250RadioButton,
          ui->USBReportRate_500RadioButton, ui->USBReportRate_1000RadioButton}) {
        // Only a checked button needs the steps below, and the others keep their exclusive setting
        // untouched.
        if (!button->isChecked())
            continue;
        // One of a group of exclusive buttons unchecks only on its own.
        button->setAutoExclusive(false);
        button->setChecked(false);
        button->setAutoExclusive(true);
    }
}

void MainSettingWidget::setCPIValueOnPage(int row, DWORD value)
{
    // A value of 0 means the stage is off, so its row stays unticked with 0 in the list. m_cpiList
    // must already hold seven entries, which resetCPIListOnPage sees to.
    if (row < 0 || row >= kCpiRowCount || value == 0)
        return;
    CPIForm* form = m_CPIFormMap.value(row);
    form->setIsCheckState(true);
    m_cpiList[row] = value;
    form->setCPIValue(int(value), true);
}

// Shows the device's stage list. All rows are first reset to the gear file's values and unticked,
// then each stage that is on fills and ticks its row. If stage 2 holds 1600 and maps to row 4,
// m_cpiList[4] becomes 1600 and row 4 is ticked, while rows without a stage stay at 0 in the list.
void MainSettingWidget::slot_SetCpidListValueOnPage(QList<DWORD> listDword)
{
    const GearRows gear = gearRowsOf(CurrentConfigObject.object());
    resetCPIListOnPage(gear);
    for (CPIForm* row : qAsConst(m_CPIFormMap))
        row->setIsCheckState(false);
    // Each device stage has a row of its own, as the controller recorded
    // them in the gear file when it reported them (recordCpiStages).
    const StageMapping mapping = mapDeviceStagesToRows(gear, listDword, visibleCpiRowCount());
    // The list may be shorter or longer than seven: missing stages leave their rows off, and extra
    // ones are ignored.
    for (int stage = 0; stage < kCpiRowCount && stage < listDword.size(); ++stage)
        setCPIValueOnPage(mapping.rowOfStage[size_t(stage)], listDword.at(stage));
}

void MainSettingWidget::slot_ChangeCPIValueOnMouse(int level, int value)
{
    // The event counts stages from 1: level 2 with value 800 is reported as "800" and "3". It is
    // sent before the checks, so a change made on an unread page is reported too.
    sendOperationEvent(GA_CHANGE_CPI, QString::number(value), QString::number(level + 1));
    if (level < 0 || level >= kCpiRowCount)
        return;
    // Before the device's list there is no list to change or send: the
    // mouse is read (which says so when it does not answer), and the page
    // shows no value that was not read.
    if (m_cpiList.size() != kCpiRowCount) {
        // Takes the user's entry off the page again, before the request to read goes out.
        showUnread();
        emit sig_ReadMouseAgain();
        return;
    }
    // DWORD is unsigned, so a negative value would turn into a huge one; it becomes 0, which means
    // off. The whole list is sent, not just the changed row.
    m_cpiList[level] = DWORD(qMax(0, value));
    // The gear file takes the value once the mouse took it (the controller).
    emit sig_ChangeCPIListValue(m_cpiList);
}

// Answers a request to switch a row off. The row must still be ticked when the signal comes, as it
// is part of the count: a count of 1 means it is the last one and gets its value back. With rows
// 0, 1 and 3 ticked and level 3 given, the count is 3, so m_cpiList[3] becomes 0, the list is sent
// and the row is unticked.
void MainSettingWidget::slot_CheckIsLastOneCpi(int level, int value)
{
    CPIForm* unticked = m_CPIFormMap.value(level);
    if (!unticked)
        return;
    int ticked = 0;
    for (CPIForm* row : qAsConst(m_CPIFormMap)) {
        if (row->isCheckState())
            ++ticked;
    }
    if (ticked < 2) {
        // The last stage stays on.
        unticked->setCPIValue(value, true);
        return;
    }
    slot_ChangeCPIValueOnMouse(level, 0);
    unticked->setIsCheckState(false);
}

void MainSettingWidget::slot_CpiChangeUIEvent(bool type)
{
    // The flag tells how the user changed the value: true for the slider, false for the spin box.
    sendUIEvent(type ? GA_CHANGE_CPI_SLIDER : GA_CHANGE_CPI_SPINBOX, GA_PAGE_MOUSE);
}

// ------------------------------------------------------------ report rate

void MainSettingWidget::reportRateClicked(int value, const QString& caption)
{
    sendUIEvent(GA_CHANGE_REPORT_RATE + caption + GA_BUTTON, GA_PAGE_MOUSE);
    // On the unread page the choice is no value the mouse holds: the
    // controller reads the mouse before the change (and says so when it
    // does not answer), and the values read come back to the page.
    if (isUnread())
        showNoReportRate();
    // The choice is cleared before this signal, not after it. With a direct connection the values
    // read could reach the page during the emit, and clearing afterwards would wipe them.
    emit sig_ChangeUSBReportRate(value);
    sendOperationEvent(GA_CHANGE_REPORT_RATE, caption, QString());
}

void MainSettingWidget::on_USBReportRate_125RadioButton_clicked()
{
    // The number is the rate's index, from 0 for 125 Hz to 3 for 1000 Hz. It must match the order
    // of the buttons in slot_SetUSBReportRateOnPage.
    reportRateClicked(0, QStringLiteral("Hz125"));
}

void MainSettingWidget::on_USBReportRate_250RadioButton_clicked()
{
    reportRateClicked(1, QStringLiteral("Hz250"));
}

void MainSettingWidget::on_USBReportRate_500RadioButton_clicked()
{
    reportRateClicked(2, QStringLiteral("Hz500"));
}

void MainSettingWidget::on_USBReportRate_1000RadioButton_clicked()
{
    reportRateClicked(3, QStringLiteral("Hz1000"));
}

void MainSettingWidget::slot_SetUSBReportRateOnPage(int value)
{
    QRadioButton* const buttons[] = {
        ui->USBReportRate_125RadioButton, ui->USBReportRate_250RadioButton,
        ui->USBReportRate_500RadioButton, ui->USBReportRate_1000RadioButton};
    // An unknown index leaves the present choice as it is.
    if (value >= 0 && value < 4)
        buttons[value]->setChecked(true); // no click: nothing is emitted
}

// ------------------------------------------------- pointer speed and wheel

void MainSettingWidget::slot_SetPointSpeed(int value)
{
    sendUIEvent(GA_CHANGE_POINTER_SPEED, GA_PAGE_COMPUTER);
    emit sig_SetPointSpeed(value);
    sendOperationEvent(GA_CHANGE_POINTER_SPEED, QString::number(value), QString());
}

void MainSettingWidget::on_TrolleySpeed_RadioButton_1_clicked()
{
    sendUIEvent(translatedText(kWheelLinesText) + GA_BUTTON, GA_PAGE_COMPUTER);
    ui->spinBox->setEnabled(true);
    // Sends the number already in the spin box, as enabling the box changes no value and so sends
    // nothing by itself.
    setTrolleySpeed(ui->spinBox->value());
}

void MainSettingWidget::on_TrolleySpeed_RadioButton_2_clicked()
{
    sendUIEvent(translatedText(kWheelScreenText) + GA_BUTTON, GA_PAGE_COMPUTER);
    ui->spinBox->setEnabled(false);
    // The constant goes through the same signal as a line count, so the receiver has to tell the
    // two apart by this value.
    setTrolleySpeed(SystemPointerSettings::kWheelOneScreen);
}

void MainSettingWidget::on_spinBox_valueChanged(int value)
{
    sendUIEvent(translatedText(kWheelLinesText) + QStringLiteral("SpinBox"), GA_PAGE_COMPUTER);
    setTrolleySpeed(value);
}

void MainSettingWidget::setTrolleySpeed(int value)
{
    emit sig_SetTrolleySpeed(value);
    const QString detail =
        value == SystemPointerSettings::kWheelOneScreen ? kOneScreenDetail : QString::number(value);
    sendOperationEvent(GA_CHANGE_WHEEL_SPEED, detail, QString());
}

// ------------------------------------------------------ screen and keys

void MainSettingWidget::on_DrawButton_clicked()
{
    emit sig_showDrawDialog();
    sendUIEvent(translatedText(kScreenCaptionText), GA_PAGE_NORMAL);
}

void MainSettingWidget::slot_ShowKeySettingDialog(int changedKey, int buttonChangeType,
                                                  int buttonTrueValue, int modifyKeyValue)
{
    // Passes the button's request on unchanged, so that whoever owns the dialog opens it.
    emit sig_showKeySettingDialog(changedKey, buttonChangeType, buttonTrueValue, modifyKeyValue);
}

// Takes a key's new function from outside and shows it on the button. Any function other than a
// macro also removes the button's macro link, even when the page has no button for that number.
void MainSettingWidget::slot_SetKeyTrueValue(int button, int changeType, int trueMosueValue,
                                             int modifyKey)
{
    if (MyPushButton* key = m_keyButtonMap.value(button))
        key->setButtonTrueValue(changeType, trueMosueValue, modifyKey);
    if (changeType != MouseButtonChangeToMacro)
        forgetMacrosOfButton(button);
}

void MainSettingWidget::slot_SetMouseButtonStyleSheetIsOriginal(bool state, int button)
{
    if (MyPushButton* key = m_keyButtonMap.value(button))
        key->setMouseButtonStyleSheetIsOriginal(state);
    // A button back at its original function plays no macro, so its link goes as well.
    if (state)
        forgetMacrosOfButton(button);
}

void MainSettingWidget::forgetMacrosOfButton(int button)
{
    // What the mouse reports for its configuration holds: a button that
    // plays no macro there keeps no link to a macro file.
    const int config = CurrentConfigObject.configNumber();
    // Configurations count from 1, so a smaller number means there is none to write to. The empty
    // list replaces whatever macros were linked to the button.
    if (config >= 1 && isMouseButton(button))
        MacroAssignments::setMacros(CurrentConfigObject.mouseType(), config, button, {});
}

void MainSettingWidget::showKeyLabel(bool state, int button)
{
    // Hiding all markers first means at most one is seen, even if a button's hide request never
    // came or arrives out of order.
    for (QWidget* label : qAsConst(m_keyLabelMap))
        label->hide();
    if (state) {
        if (QWidget* label = m_keyLabelMap.value(button))
            label->show();
    }
}

// -------------------------------------------------------------- analytics

void MainSettingWidget::sendUIEvent(const QString& action, const QString& label)
{
    emit sig_SendEventMessageToGA(GA_UI_EVENT, action, label, translatedText(kPageTitleText));
}

void MainSettingWidget::sendOperationEvent(const QString& base, const QString& detail,
                                           const QString& suffix)
{
    // The suffix goes into the action and the underscore into the label only when there is no
    // suffix. Detail "Hz500" without a suffix gives the action base and the label base_Hz500;
    // detail "800" with suffix "3" gives base3 and base800.
    const QString detail2 = suffix.isEmpty() ? QStringLiteral("_") + detail : detail;
    emit sig_SendEventMessageToGA(GA_OPERATION_EVENT, base + suffix, base + detail2, QString());
}
