// The macro page's construction and texts, its list of events and its usage
// events (MacroEditWidgetFiles.cpp holds the macro list and the file writes).
#include "MacroEditWidget.h"
#include "ui_MacroEditWidget.h"

#include "AnalyticsEventNames.h"
#include "MacroEventClock.h"
#include "MacroEventRows.h"
#include "MacroFileAccess.h"
#include "MacroMousePicture.h"
#include "MacroPageTexts.h"
#include "MacroRecorder.h"
#include "OutsideText.h"
#include "Paths.h"
#include "ProgramLog.h"
#include "StyleSheetChange.h"
#include "TextFit.h"
#include "TranslateArray.h"

#include <QAbstractItemDelegate>
#include <QDebug>
#include <QDir>
#include <QScrollBar>

using namespace MacroPageTexts;

namespace {
constexpr double kButtonFactor = 0.8;
const QSize kEventRowSize(198, 28);
} // namespace

// A clock passed in is taken over; with none, an ElapsedMacroEventClock is made. The recorder is
// built on a reference to that clock, so m_eventClock has to stay declared before m_recorder in
// the class: members are built in that order and destroyed in reverse, which keeps the clock alive
// for as long as the recorder.
MacroEditWidget::MacroEditWidget(QWidget* parent, std::unique_ptr<MacroEventClock> clock)
    : QWidget(parent), ui(new Ui::MacroEditWidget),
      m_eventClock(clock ? std::move(clock) : std::make_unique<ElapsedMacroEventClock>()),
      m_recorder(std::make_unique<MacroRecorder>(*m_eventClock)),
      m_files(std::make_unique<MacroFileAccess>())
{
    ui->setupUi(this);
    // The signal comes from the list's delegate, not from a widget of the form, so the on_..._
    // slot naming does not connect it.
    connect(ui->MacroNameListWidget->itemDelegate(), &QAbstractItemDelegate::commitData, this,
            &MacroEditWidget::slot_MacroNameEditFinishedfunc);
    EditArrayEditable(false);
    initFolderNames();
    initForm();
    setTexts();
}

MacroEditWidget::~MacroEditWidget()
{
    delete ui;
}

// ------------------------------------------------------------ construction

void MacroEditWidget::initFolderNames()
{
    PlayerCustomDir(); // the user's folder is there before it is listed
    const QDir folder(MacroFilesDir());
    // The names are kept as they are on disk, in the same order as the combo box entries, because
    // the text shown there has its bidi controls removed and may no longer match the folder.
    m_folderNames =
        folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    ui->MacroTitleComboBox->setEditable(false);
    // The first folder becomes the combo box's text, which loads the list.
    for (const QString& name : m_folderNames) // downloaded folders too
        ui->MacroTitleComboBox->addItem(OutsideText::withoutBidiControls(name));
    // Without folders the combo box text never changes, so the list is loaded by hand.
    if (m_folderNames.isEmpty())
        slot_reLoadMacroNamelist();
}

void MacroEditWidget::initForm()
{
    ui->RepeatTimesSpinBox->setMaximum(65533);
    setMacroBanddingClick(false);
    ui->TitleLabel_3->hide(); // the form's own caption; Editor_Label shows the text
    ui->MacroNameListWidget->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    ui->EventListWidget->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
}

// Can run again whenever another translation is loaded. The record button's text follows
// m_recording, so a rerun during a recording keeps the stop caption.
void MacroEditWidget::setTexts()
{
    setElidedLabelText(ui->MacroSelected_Label, translatedText(kMacroListText));
    setElidedButtonText(ui->CreateButton, translatedText(kCreateText), kButtonFactor);
    setElidedButtonText(ui->DeleteButton, translatedText(kDeleteText), kButtonFactor);
    setElidedLabelText(ui->EvenList_Label, translatedText(kEventListText));
    setElidedButtonText(ui->StartRecordButton,
                        translatedText(m_recording ? kStopRecordText : kStartRecordText),
                        kRecordButtonFactor);
    setElidedButtonText(ui->IgnoreEventWaiteTimeCheckBox, translatedText(kIgnoreDelaysText),
                        kButtonFactor);
    setElidedRadioButtonText(ui->LoopCount_RadioButton, translatedText(kLoopCountText));
    setElidedRadioButtonText(ui->PlayUntilPressAgain_RadioButton,
                             translatedText(kUntilPressedAgainText));
    setElidedRadioButtonText(ui->PlayWhenItPressed_RadioButton, translatedText(kWhilePressedText));
    setElidedLabelText(ui->RecordMouseClick_Label, translatedText(kRecordMouseText));
    setElidedLabelText(ui->Editor_Label, translatedText(kEditorText));
    setElidedRadioButtonText(ui->ChangeOrInsertKeyRadioButton, translatedText(kKeyText));
    setElidedRadioButtonText(ui->ChangeOrInsertDelayTimeRadioButton, translatedText(kDelayText));
    setElidedRadioButtonText(ui->ChangeOrInsetAMousePositionRadioButton,
                             translatedText(kPointerMoveText));
    // Siblings of one row read in one size.
    shareFittedSize({ui->CreateButton, ui->DeleteButton});
    shareFittedSize({ui->ChangeOrInsertKeyRadioButton, ui->ChangeOrInsertDelayTimeRadioButton,
                     ui->ChangeOrInsetAMousePositionRadioButton});
}

// A type without a picture is still remembered, but the picture set before it stays.
void MacroEditWidget::setMouseType(int type)
{
    m_mouseType = type;
    // Decoded when the page is first shown, not at every open.
    if (const std::optional<QString> picture = macroMousePicture(type))
        setPictureSheetWhenShown(ui->MouseWidget,
                                 QStringLiteral("border-image: url(%1);").arg(*picture));
}

// ------------------------------------------------------------ the event list

QList<MacroNode> MacroEditWidget::eventRows() const
{
    // The events live in the list widget itself: each item carries its whole row as a map under
    // kItemRole, and the rows are rebuilt from those maps, not from the visible text. The result
    // is a copy, so changes to it show only after showRows.
    QList<MacroNode> rows;
    for (int i = 0; i < ui->EventListWidget->count(); ++i)
        rows << MacroRows::mapToRow(
            ui->EventListWidget->item(i)->data(MacroRows::kItemRole).toMap());
    return rows;
}

int MacroEditWidget::selectedEventRow() const
{
    return ui->EventListWidget->currentRow();
}

// A negative position appends; otherwise the row goes in before the item now at that position. The
// widget takes ownership of the item in both cases.
void MacroEditWidget::addEventListItem(const MacroNode& row, int at)
{
    const QString text = MacroRows::rowText(row);
    if (row.ValueType == MacroNode::KeyOrButton)
        qCDebug(programLog) << "addEventListTextItem" << text;
    else if (row.ValueType == MacroNode::Delay)
        qCDebug(programLog) << "addEventListTimeItem";
    else
        qCDebug(programLog) << "addEventListPositionItem";
    auto* item = new QListWidgetItem(QIcon(MacroRows::rowIcon(row)), text);
    item->setSizeHint(kEventRowSize);
    // eventRows reads this map back, so a field that rowToMap left out would be lost at the next
    // edit.
    item->setData(MacroRows::kItemRole, MacroRows::rowToMap(row));
    if (at < 0)
        ui->EventListWidget->addItem(item);
    else
        ui->EventListWidget->insertItem(at, item);
}

void MacroEditWidget::appendRows(const QList<MacroNode>& rows)
{
    for (const MacroNode& row : rows)
        addEventListItem(row, -1);
    ui->EventListWidget->scrollToBottom();
}

// Replaces the whole list, then selects and scrolls to current. An index outside the new rows
// selects nothing: with five rows, 4 is selected, while 5 and -1 are not.
void MacroEditWidget::showRows(const QList<MacroNode>& rows, int current)
{
    deleteListWidgetAllItem(ui->EventListWidget);
    for (const MacroNode& row : rows)
        addEventListItem(row, -1);
    if (current >= 0 && current < rows.size()) {
        ui->EventListWidget->setCurrentRow(current);
        ui->EventListWidget->scrollToItem(ui->EventListWidget->item(current));
    }
}

// takeItem hands the item over to the caller, so it must be deleted here. Row 0 is taken each time
// because the rows behind it move up.
void MacroEditWidget::deleteListWidgetAllItem(QListWidget* listWidget)
{
    while (listWidget->count() > 0)
        delete listWidget->takeItem(0);
}

void MacroEditWidget::loadEventList(const QString& path)
{
    qCDebug(programLog) << "EventList";
    // -1 leaves no row selected, and adding, editing and removing change nothing until one is
    // chosen.
    showRows(MacroRows::nodesToRows(m_files->getMacroNodeList(path)), -1);
}

void MacroEditWidget::on_EventListWidget_currentRowChanged(int currentRow)
{
    // Only logs, so the row changes set off by showRows while it empties and refills the list
    // start no further work.
    qCDebug(programLog) << "eventList currentRow" << currentRow;
}

// ------------------------------------------------------------ usage events

void MacroEditWidget::sendUIEvent(const QString& name)
{
    emit sig_SendEventMessageToGA(GA_UI_EVENT, name + GA_BUTTON, GA_PAGE_MACRO,
                                  translatedText(kPageTabText));
}

void MacroEditWidget::sendOperationEvent(const QString& action, const QString& detail)
{
    const QString label = detail.isEmpty() ? action : action + QLatin1Char('_') + detail;
    emit sig_SendEventMessageToGA(GA_OPERATION_EVENT, action, label, QString());
}
