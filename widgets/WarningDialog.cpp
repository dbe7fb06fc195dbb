/*
 * Shows warnings, notices and busy states in one overlay that changes its form in place, following
 * the table row its type number selects. The setters start from restoreForm, store m_type and then
 * lay out and fill the panel or the busy box. The OK, Cancel and Escape handlers look the row up
 * again through m_type, close the dialog and pass the row's follow-up to runFollowUp, which mostly
 * emits a signal for the rest of the program. So m_type has to match what is on screen, and the
 * mouse's pid and type have to be stored before setWarningType reads them.
 */
#include "WarningDialog.h"
#include "ui_WarningDialog.h"

#include "AnalyticsEventNames.h"
#include "MouseModels.h"
#include "NoLongerRemind.h"
#include "OutsideText.h"
#include "ProgramLog.h"
#include "ServiceAddresses.h"
#include "TextFit.h"
#include "TranslateArray.h"
#include "WarningTable.h"
#include "WebAddress.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>

using Warning::FollowUp;
using Warning::kNoText;
using Warning::Layout;

// Serves as a marker as well as a text: setWarningMessage compares its message with this constant
// for exact equality and then shows the translated text instead.
const QString WarningDialog::kMessageNetworkError =
    QStringLiteral("Network Error, please try again later");

namespace {
// Goes out untranslated as the last argument of the analytics signals, so it stays the same
// whatever language the user has chosen.
const QString kViewScreen = QString::fromUtf8("提示");
constexpr int kWakeUpLinkText = 223;
constexpr int kRemindBoxText = 368;
constexpr int kNetworkErrorText = 359;
constexpr int kEndAfterUpdateText = 498; // the busy notice after an end was asked for
constexpr int kWarningServiceNotSetUpText = 451;
constexpr int kServiceFileMissingText = 492;
constexpr int kSiteButtonText = 207;
constexpr QPoint kOneButtonOk{125, 135};
constexpr QPoint kSupportOnlyButton{125, 135};
constexpr QPoint kBusyPosition{255, 229};
constexpr QRect kNoticePanel{320, 185, 330, 250};
constexpr QRect kNoticeText{25, 30, 280, 170};
constexpr QPoint kNoticeOk{125, 215};
// How much taller than its form a panel gets for a long message.
constexpr int kMostPanelGrowth = 200;
// Two buttons that name the choices in full share the panel's width.
constexpr QRect kWideCancel{20, 135, 140, 24};
// Cancel covers x 20 to 159, so OK at 170 leaves a gap of 10 pixels.
constexpr QRect kWideOk{170, 135, 140, 24};

QString textOf(int number)
{
    return number == kNoText ? QString() : translatedText(number);
}

// Why the online service is not set up: the settings file is missing (and
// where it goes), or it names no usable address.
QString serviceNotSetUpText()
{
    // Looked up anew at each call, so a settings file created while the program runs changes the
    // text shown next time.
    const QFileInfo file(ServiceAddresses::filePath());
    if (!file.exists())
        return translatedText(kServiceFileMissingText)
            .arg(QDir::toNativeSeparators(file.absoluteFilePath()));
    return translatedText(kWarningServiceNotSetUpText);
}
} // namespace

WarningDialog::WarningDialog(QWidget* parent) : QDialog(parent), ui(new Ui::WarningDialog)
{
    ui->setupUi(this);
    // A child overlay of the window rather than a window of its own.
    setWindowFlags(Qt::FramelessWindowHint);
    // Saved right after setupUi, before a setter moves or refits anything: restoreForm copies
    // these values back, so a geometry or font taken later would become the new starting point.
    m_form = FormLayout{ui->WarningWidget->geometry(), ui->WarningTextEdit->geometry(),
                        ui->OkButton->geometry(),      ui->Cancle_Button->geometry(),
                        ui->SupportButton->geometry(), ui->UpdateWidget->geometry(),
                        ui->WarningTextEdit->font()};
    ui->WarningWidget->hide();
    ui->UpdateWidget->hide();
    ui->BusyCancelButton->hide();
    ui->endNoteLabel->hide();
    ui->BattaryWidget->hide();
    ui->WakeUpMouseFailePushButton->hide();
    // The factor 1.2 widens the room: a link 100 pixels wide gets int(120 x 0.8) = 96 pixels for
    // its text, against 80 with factor 1.0.
    setElidedButtonText(ui->WakeUpMouseFailePushButton, translatedText(kWakeUpLinkText), 1.2);
    ui->SupportButton->hide();
    ui->CloseNoticeButton->hide();
    // A click on the overlay itself can now bring the keyboard focus back to it, besides the focus
    // showEvent asks for.
    setFocusPolicy(Qt::StrongFocus);
    ui->WarningTextEdit->setReadOnly(true);
    // A path has no blank to break at: it breaks where the line ends.
    ui->WarningTextEdit->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    ui->WarningTextEdit->document()->setDocumentMargin(2);
    ui->WarningTextEdit->verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    setElidedButtonText(ui->NoLongerRemindCheckBox, translatedText(kRemindBoxText), 1.0);
    ui->NoLongerRemindCheckBox->hide();
}

WarningDialog::~WarningDialog()
{
    delete ui;
}

// Stored for the next setWarningType, which decides with it whether the wake-up link appears; a
// dialog already filled does not change.
void WarningDialog::SetPid(ushort pid)
{
    qCDebug(programLog) << "SetPid" << pid;
    m_pid = pid;
}

void WarningDialog::SetDownloadAddress(const QString& address)
{
    m_downloadAddress = address;
}

// Read twice: when setWarningType picks the message, and again when the local update follow-up
// passes it on in its signal.
void WarningDialog::SetMouseType(int mouseType)
{
    m_mouseType = mouseType;
}

// Every setter starts from the form as built, so that a dialog that changes
// its type in place (the wake-up link) shows nothing of the former type.
void WarningDialog::restoreForm()
{
    ui->WarningWidget->setGeometry(m_form.panel);
    ui->WarningTextEdit->setGeometry(m_form.textEdit);
    // The firmware notice puts a font of its own here; without this line the next type would
    // inherit it.
    ui->WarningTextEdit->setFont(m_form.textEditFont);
    ui->OkButton->setGeometry(m_form.ok);
    ui->Cancle_Button->setGeometry(m_form.cancel);
    ui->SupportButton->setGeometry(m_form.support);
    ui->UpdateWidget->setGeometry(m_form.busy);
    ui->UpdateWidget->hide();
    ui->BusyCancelButton->hide();
    ui->endNoteLabel->hide();
    ui->Title_Label->show();
    ui->OkButton->show();
    ui->Cancle_Button->show();
    ui->SupportButton->hide();
    ui->WakeUpMouseFailePushButton->hide();
    ui->CloseNoticeButton->hide();
    // A tick left from the former warning would otherwise be stored by storeReminder as the answer
    // to the next one.
    ui->NoLongerRemindCheckBox->setChecked(false);
    ui->NoLongerRemindCheckBox->hide();
    ui->updatingLabel->setWordWrap(false);
}

// Comes before the layout switch in setWarningType, so that the firmware notice can still replace
// this position with its own panel rectangle.
void WarningDialog::showPanel()
{
    ui->WarningWidget->show();
    ui->WarningWidget->move(kPanelPosition);
}

void WarningDialog::useOneButtonLayout()
{
    ui->OkButton->move(kOneButtonOk);
    ui->Cancle_Button->hide();
}

// The title is hidden but setTitleAndMessage still gives it its text, which the button handlers
// report. Font and box are set before the message, since the message is fitted to them.
void WarningDialog::useFirmwareNoticeLayout()
{
    ui->Title_Label->hide();
    ui->WarningTextEdit->setGeometry(kNoticeText);
    ui->WarningTextEdit->setFont(QFont(QStringLiteral("Source Han Sans CN"), 12));
    ui->WarningWidget->setGeometry(kNoticePanel);
    ui->OkButton->move(kNoticeOk);
    ui->Cancle_Button->hide();
}

// Call it after the message is set, because setTextEditText chooses an alignment itself. The
// merged format holds nothing but the alignment, so other block properties stay as they are.
void WarningDialog::alignMessage(Qt::Alignment alignment)
{
    QTextCursor cursor(ui->WarningTextEdit->document());
    cursor.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(alignment);
    cursor.mergeBlockFormat(format);
}

// The message is fitted to the box as it is now, so geometry and font changes of the layout must
// be finished before this call.
void WarningDialog::setTitleAndMessage(const QString& title, const QString& message)
{
    setElidedLabelText(ui->Title_Label, title);
    setTextEditText(ui->WarningTextEdit, message);
    growForMessage(message);
}

// An overflow of 60 makes the panel 60 pixels taller and moves it up by 30, so its centre stays.
// An overflow of 260 is held to 200, and the rest is left to scrolling.
void WarningDialog::growForMessage(const QString& message)
{
    QTextEdit* const edit = ui->WarningTextEdit;
    const int overflow = textEditOverflow(edit, message);
    if (overflow == 0)
        return;
    // A message that does not fit its box even at the smallest font makes
    // the panel taller (as far as the window allows) rather than scroll:
    // what lies below the text moves down, the panel stays centred.
    const int grow = qMin(overflow, kMostPanelGrowth);
    // Read before the box is resized, or widgets just below it would count as beside it. The
    // bottom of a QRect is y + height - 1: a box at y 30 with height 100 ends at 129, so a child
    // at 130 moves.
    const int textBottom = edit->geometry().bottom();
    // Direct children are enough: deeper ones move along with their parent and would otherwise be
    // shifted twice.
    for (QWidget* child : ui->WarningWidget->findChildren<QWidget*>(QString(),
                                                                    Qt::FindDirectChildrenOnly))
        if (child != edit && child->y() > textBottom)
            child->move(child->x(), child->y() + grow);
    edit->resize(edit->width(), edit->height() + grow);
    QRect panel = ui->WarningWidget->geometry();
    panel.translate(0, -grow / 2);
    panel.setHeight(panel.height() + grow);
    ui->WarningWidget->setGeometry(panel);
    // The taller box may hold the message in a larger font again.
    setTextEditText(edit, message);
}

void WarningDialog::setWarningType(int type)
{
    setWarningType(type, QString());
}

void WarningDialog::setWarningType(int type, const QString& subject)
{
    const Warning::Entry& row = Warning::entry(type);
    // Busy rows use the progress box instead of the panel, so they leave here, before the panel is
    // shown; a subject is not used for them.
    if (row.layout == Layout::Busy) {
        setUpdatingType(type);
        return;
    }
    restoreForm();
    showPanel();
    m_type = type;
    // The widths must be final before the texts are fitted below: 140 pixels give each text a room
    // of int(140 x 0.8) = 112.
    if (row.layout == Layout::TwoButtons && row.wideButtons) {
        ui->OkButton->setGeometry(kWideOk);
        ui->Cancle_Button->setGeometry(kWideCancel);
    }
    // The defaults come first because restoreForm leaves the button texts alone; a row without
    // texts of its own would otherwise show those of the former type.
    setElidedButtonText(ui->OkButton, translatedText(Warning::kDefaultOkText), 1.0);
    setElidedButtonText(ui->Cancle_Button, translatedText(Warning::kDefaultCancelText), 1.0);
    if (row.okText != kNoText)
        setElidedButtonText(ui->OkButton, translatedText(row.okText), 1.0);
    if (row.cancelText != kNoText)
        setElidedButtonText(ui->Cancle_Button, translatedText(row.cancelText), 1.0);
    // Needs the final texts of both buttons. In the other layouts Cancel is hidden, and its text
    // must not make OK smaller.
    if (row.layout == Layout::TwoButtons)
        shareFittedSize({ui->OkButton, ui->Cancle_Button});

    switch (row.layout) {
    case Layout::OneButton:
        useOneButtonLayout();
        break;
    case Layout::SupportOnly:
        ui->OkButton->hide();
        ui->Cancle_Button->hide();
        setElidedButtonText(ui->SupportButton, translatedText(kSiteButtonText), 1.0);
        ui->SupportButton->move(kSupportOnlyButton);
        ui->SupportButton->show();
        break;
    case Layout::FirmwareNotice:
        useFirmwareNoticeLayout();
        break;
    case Layout::TwoButtons:
    case Layout::Busy:
        break;
    }
    ui->NoLongerRemindCheckBox->setVisible(row.remindBox);
    if (row.remindBox) // the message ends above the box
        ui->WarningTextEdit->resize(m_form.textEdit.width(),
                                    ui->NoLongerRemindCheckBox->y() - m_form.textEdit.y());
    // Both conditions count: the row has to offer the link and the stored pid has to be that of a
    // wireless mouse.
    ui->WakeUpMouseFailePushButton->setVisible(row.wakeUpLink && isWirelessPid(m_pid));
    ui->CloseNoticeButton->setVisible(row.closeMark);
    // Raised above its siblings so that none of them covers the mark or takes its clicks.
    ui->CloseNoticeButton->raise();

    // This one text depends on the state of the settings file and is built on the spot; the others
    // come from the row, chosen by mouse type.
    QString message = type == Warning::ServiceNotSetUp
                          ? serviceNotSetUpText()
                          : textOf(Warning::messageText(row, m_mouseType));
    // The test is for null, not for empty: the overload without a subject passes a null string and
    // keeps the message untouched, while an empty subject still replaces the placeholder. Control
    // characters are taken from the subject before it is inserted, so those of the translation
    // itself remain.
    if (!subject.isNull())
        message = message.arg(OutsideText::withoutBidiControls(subject));
    setTitleAndMessage(textOf(row.title), message);
    if (row.layout == Layout::FirmwareNotice)
        alignMessage(Qt::AlignLeft);
}

// Swaps the panel for the progress box. It can follow a warning in the same dialog, hence the
// explicit hiding of the panel.
void WarningDialog::setUpdatingType(int type)
{
    restoreForm();
    m_type = type;
    ui->WarningWidget->hide();
    const int text = Warning::entry(type).busyText;
    // A wrapping text is set whole: cut to one line, the lines that would
    // follow (not to unplug the mouse) would be lost.
    if (type == Warning::FirmwareTransferRunning) {
        ui->updatingLabel->setWordWrap(true);
        ui->updatingLabel->setText(textOf(text));
        ui->updatingLabel->setToolTip(textOf(text));
    } else {
        setElidedLabelText(ui->updatingLabel, textOf(text));
    }
    // restoreForm has hidden this button, so a row without busyCancel offers no way to stop the
    // work here.
    if (Warning::entry(type).busyCancel) {
        setElidedButtonText(ui->BusyCancelButton, translatedText(Warning::kDefaultCancelText), 1.0);
        ui->BusyCancelButton->show();
    }
    ui->UpdateWidget->show();
    ui->UpdateWidget->move(kBusyPosition);
}

// Ignored unless the firmware transfer is the current type, since the note belongs to that busy
// box alone.
void WarningDialog::slot_NoteEndAfterUpdate()
{
    if (m_type != Warning::FirmwareTransferRunning)
        return;
    // Under the progress bar, in a panel grown to hold it.
    const QString note = translatedText(kEndAfterUpdateText);
    ui->endNoteLabel->setText(note);
    ui->endNoteLabel->setToolTip(note);
    ui->endNoteLabel->show();
    // The bottom of a QRect is one less than y + height: a label at y 90 with height 30 ends at
    // 119, so the box becomes 120 high. The next restoreForm takes the growth back.
    ui->UpdateWidget->resize(ui->UpdateWidget->width(),
                             ui->endNoteLabel->geometry().bottom() + 1);
    raise();
}

void WarningDialog::on_BusyCancelButton_clicked()
{
    // Closed first, so receivers of the signal find the dialog already rejected, and no member is
    // touched after the emit.
    reject();
    emit sig_CancelBusyWork();
}

// Shows a text given by the caller with OK as the single button. The type still matters: its row
// supplies the title, if it allows one here, and what follows OK.
void WarningDialog::setWarningMessage(int type, const QString& message)
{
    qCDebug(programLog) << "setWarningMessage" << message;
    // A request that was never sent for want of an address says so, in
    // place of a network failure it never had.
    if (message == ServiceAddresses::notSetUpMessage()) {
        // Replaces the caller's type too: m_type becomes ServiceNotSetUp, so OK runs that row's
        // follow-up and not the one of the type passed in.
        setWarningType(Warning::ServiceNotSetUp);
        return;
    }
    restoreForm();
    showPanel();
    m_type = type;
    useOneButtonLayout();
    setElidedButtonText(ui->OkButton, translatedText(Warning::kDefaultOkText), 1.0);
    const Warning::Entry& row = Warning::entry(type);
    // Without titleWithMessage the title is empty, and the event sent for OK then carries the bare
    // page name.
    const QString title = row.titleWithMessage ? textOf(row.title) : QString();
    // A given message is the web service's text: shown in its own order.
    setTitleAndMessage(title, message == kMessageNetworkError
                                  ? translatedText(kNetworkErrorText)
                                  : OutsideText::withoutBidiControls(message));
}

void WarningDialog::on_OkButton_clicked()
{
    // What the event reports is read before a receiver can change the dialog.
    const QString buttonText = ui->OkButton->text();
    const QString title = ui->Title_Label->text();
    const FollowUp followUp = Warning::entry(m_type).ok;
    // The dialog is closed before the follow-up runs, so a receiver may show it again with another
    // type without having it closed afterwards.
    accept();
    // A receiver may delete the dialog during the follow-up. The event is a signal of this object,
    // so it is sent after checking that the object still exists.
    QPointer<WarningDialog> self(this);
    if (!runFollowUp(followUp) || !self)
        return;
    sendButtonEvent(buttonText, title);
}

// Works in the same order as on_OkButton_clicked, with the row's cancel follow-up and a rejected
// result.
void WarningDialog::on_Cancle_Button_clicked()
{
    const QString buttonText = ui->Cancle_Button->text();
    const QString title = ui->Title_Label->text();
    const FollowUp followUp = Warning::entry(m_type).cancel;
    reject();
    QPointer<WarningDialog> self(this);
    if (!runFollowUp(followUp) || !self)
        return;
    sendButtonEvent(buttonText, title);
}

void WarningDialog::on_SupportButton_clicked()
{
    // The texts can be read straight from the widgets here, as nothing has been emitted or closed
    // yet. The click is reported whether or not a site can be opened.
    sendButtonEvent(ui->SupportButton->text(), ui->Title_Label->text());
    const QUrl site = makerSiteUrl();
    if (site.isEmpty()) {
        // The warning stays, as it does after the site opened; it now says
        // why nothing opens.
        qWarning() << "the maker's web site is not configured";
        setTextEditText(ui->WarningTextEdit, serviceNotSetUpText());
    } else {
        QDesktopServices::openUrl(site);
    }
}

void WarningDialog::on_CloseNoticeButton_clicked()
{
    // Left unanswered: nothing follows.
    reject();
}

// QDialog would close on Escape by itself. Here the table row decides whether Escape may close the
// dialog and what follows; other keys keep QDialog's handling.
void WarningDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Accepted even when the row refuses Escape, so the key does not travel on to the parent
    // window.
    event->accept();
    FollowUp followUp = FollowUp::None;
    // Before the first setter m_type may be negative; the test on the left keeps such a value from
    // being looked up in the table.
    if (m_type < 0 || !Warning::escapeFollowUp(Warning::entry(m_type), &followUp))
        return;
    reject();
    runFollowUp(followUp);
}

void WarningDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Done after the base class, so the dialog itself rather than one of its buttons ends up with
    // the focus and key presses reach keyPressEvent directly.
    setFocus(Qt::OtherFocusReason);
}

void WarningDialog::on_WakeUpMouseFailePushButton_clicked()
{
    // Reports the full translation rather than the button's text, which may have been cut to fit.
    emit sig_SendUIEventMessageToGA(GA_UI_EVENT, translatedText(kWakeUpLinkText) + GA_BUTTON,
                                    GA_PAGE_WARNING, kViewScreen);
    // The dialog stays open and takes the new type in place, so OK and Escape follow the
    // WakeUpMouse row from here on.
    setWarningType(Warning::WakeUpMouse);
}

// Returns false when the dialog was deleted while a signal was being handled; callers must then
// leave its members alone. With direct connections the receivers run to their end inside the emit.
bool WarningDialog::runFollowUp(FollowUp followUp)
{
    QPointer<WarningDialog> self(this);
    switch (followUp) {
    case FollowUp::None:
        break;
    case FollowUp::ResetMouseToOriginal:
        emit sig_ResetMouseToOriginal();
        break;
    case FollowUp::ChangeConfigBeforeUpload:
        emit sig_ChangeConfiFileBeforeStartToUploadFile();
        break;
    case FollowUp::QuitUser:
        emit sig_QuitUser();
        break;
    case FollowUp::StartDownload:
        emit sig_StarToDownloadFile();
        break;
    case FollowUp::UpdateButtonEnable:
        emit sig_UpdateButtonEnable();
        break;
    case FollowUp::OpenMouseAgain:
        emit sig_OpenMouseAgain();
        break;
    case FollowUp::ExitSoftware:
        emit sig_exitSoftware();
        break;
    case FollowUp::ShowLocalUpdate:
        // Hidden before the emit, because afterwards the dialog and its ui may no longer exist.
        ui->WarningWidget->hide();
        emit sig_ShowUpdateWidget(false, true, m_mouseType, false);
        break;
    case FollowUp::GetMouseProfileAgain:
        emit sig_GetMouseProfileAgain();
        break;
    case FollowUp::GoToMatchCodePage:
        emit sig_GoToMatchCodePage();
        break;
    case FollowUp::DownloadAndUpdateFirmwareNow:
        ui->WarningWidget->hide();
        emit sig_DownloadAndUpdateFirmwareNow();
        break;
    case FollowUp::GoToSupportWidget:
        emit sig_GoToSupportWidget();
        break;
    case FollowUp::SaveProfileToConfig1:
        emit sig_SaveCurrentProfileFileToConfig1();
        break;
    case FollowUp::RecoverConfig1:
        emit sig_ConfigRevcover(1);
        break;
    case FollowUp::UpdateFirmwareNow:
        emit sig_UpdateFirmwareNow();
        break;
    case FollowUp::UpdateFirmwareNowVortane:
        emit sig_UpdateFirmwareNow_Vortane();
        break;
    case FollowUp::RestartSoftware:
        emit sig_RestartSoftware();
        break;
    case FollowUp::Remind:
        storeReminder();
        break;
    case FollowUp::RemindThenOpenDownload:
        // The tick can still be read here: accept() and reject() leave it, and restoreForm clears
        // it when the next type is set.
        storeReminder();
        openDownloadAddress();
        break;
    }
    return !self.isNull();
}

// An unticked box writes nothing, so a choice stored earlier is not taken back.
void WarningDialog::storeReminder()
{
    if (ui->NoLongerRemindCheckBox->isChecked())
        writeNotRemind(1);
}

// Only a web address from the version reply is opened; anything else (an
// empty address, a local file, another scheme) opens the download page.
void WarningDialog::openDownloadAddress()
{
    QUrl target = webPageUrl(m_downloadAddress);
    if (target.isEmpty())
        target = downloadCentreUrl();
    if (target.isEmpty()) {
        qWarning() << "the maker's download page is not configured";
        return;
    }
    QDesktopServices::openUrl(target);
}

// Takes both texts as arguments because the follow-up may have changed the widgets by now. They
// are the texts as displayed, so they are translated and possibly shortened: "OK" under the title
// "Update" sends "OK" + GA_BUTTON and GA_PAGE_WARNING + "Update".
void WarningDialog::sendButtonEvent(const QString& buttonText, const QString& title)
{
    emit sig_SendUIEventMessageToGA(GA_UI_EVENT, buttonText + GA_BUTTON, GA_PAGE_WARNING + title,
                                    kViewScreen);
}
