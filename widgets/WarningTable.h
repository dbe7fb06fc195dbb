#pragma once
// What each warning shows and does: one row per warning type (store/
// WarningType.h), texts as translation numbers. The warning dialog is built
// from this table alone, so the table can be checked without widgets.
#include "WarningType.h"

namespace Warning {

// A text number that stands for no text at all.
constexpr int kNoText = -1;
// The buttons' texts when a row names none.
constexpr int kDefaultOkText = 116;
constexpr int kDefaultCancelText = 117;

enum class Layout
{
    TwoButtons,     // Cancel left, OK right
    OneButton,      // OK alone in the middle
    SupportOnly,    // only the button to the maker's site: the warning stays
    FirmwareNotice, // no title, a tall message, OK alone at the bottom
    Busy,           // the busy form with an endless bar, at most a Cancel button
};

// What a button does after the dialog closed.
enum class FollowUp
{
    None,
    ResetMouseToOriginal,
    ChangeConfigBeforeUpload,
    QuitUser,
    StartDownload,
    UpdateButtonEnable,
    OpenMouseAgain,
    ExitSoftware,
    ShowLocalUpdate, // the firmware-update dialog for the open mouse
    GetMouseProfileAgain,
    GoToMatchCodePage,
    DownloadAndUpdateFirmwareNow,
    GoToSupportWidget,
    SaveProfileToConfig1,
    RecoverConfig1,
    UpdateFirmwareNow,
    UpdateFirmwareNowVortane,
    RestartSoftware,
    Remind,                 // store the "no longer remind" box
    RemindThenOpenDownload, // the same, then open the new software's address
};

struct Entry
{
    int type;
    int title;
    int message;
    Layout layout;
    int okText;
    int cancelText;
    FollowUp ok;
    FollowUp cancel;
    int messageForKx410 = kNoText;    // replaces the message for the KX410 series
    bool remindBox = false;           // the "no longer remind" box is offered
    bool wakeUpLink = false;          // the wake-up link, for a receiver's product id
    bool titleWithMessage = false;    // keeps its title when shown with a given message
    int busyText = kNoText;           // the busy form's text
    bool busyCancel = false;          // the busy form offers Cancel: the work can stop at once
    bool staysWhenDeviceGoes = false; // not closed when the mouse goes away
    bool wideButtons = false;         // two buttons whose texts name a choice in full
    // The close mark in the panel's corner: a notice whose buttons all act
    // (read the mouse again, load a configuration) can be left unanswered.
    bool closeMark = false;
};

// The row of a type; a type without a row gets an empty two-button warning
// that does nothing.
const Entry& entry(int type);
// What Escape does on a notice of the row. False for the busy form, which
// only the end of its work (or its Cancel) takes away. Otherwise Escape
// closes the notice, followed by *followUp: nothing where the row has the
// close mark, the Cancel button's follow-up on a question, OK's on a notice
// with one button (its acknowledgement), as far as that only follows from
// the notice (never a write, a start of work or an end of the program,
// which only a click asks for).
bool escapeFollowUp(const Entry& row, FollowUp* followUp);

// A question: two answers, one of which acts.
bool isQuestion(const Entry& row);

// The message text number, which for a few types depends on the open mouse.
int messageText(const Entry& row, int mouseType);

} // namespace Warning
