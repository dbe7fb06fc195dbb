#include "WarningTable.h"

#include "MouseModels.h"

#include <array>

namespace Warning {
namespace {

constexpr int N = kNoText;

Entry two(int type, int title, int message, FollowUp ok = FollowUp::None,
          FollowUp cancel = FollowUp::None, int okText = kDefaultOkText,
          int cancelText = kDefaultCancelText)
{
    return Entry{type, title, message, Layout::TwoButtons, okText, cancelText, ok, cancel};
}

Entry one(int type, int title, int message, FollowUp ok = FollowUp::None,
          int okText = kDefaultOkText)
{
    return Entry{type, title, message, Layout::OneButton, okText, N, ok, FollowUp::None};
}

Entry busy(int type, int text)
{
    Entry row{type, N, N, Layout::Busy, N, N, FollowUp::None, FollowUp::None};
    row.busyText = text;
    return row;
}

Entry withTitleForMessage(Entry row)
{
    row.titleWithMessage = true;
    return row;
}

std::array<Entry, kCount> buildTable()
{
    using F = FollowUp;
    std::array<Entry, kCount> t = {{
        two(ResetToFactory, 1, 2, F::ResetMouseToOriginal),
        two(NewerSoftware, 40, 41, F::RemindThenOpenDownload, F::Remind, 42, 43),
        two(UploadConfirm, 3, 4, F::ChangeConfigBeforeUpload),
        two(LogoutConfirm, 5, 6, F::QuitUser),
        two(DownloadConfirm, 7, 8, F::StartDownload),
        two(Unused5, 9, 10),
        one(OnlyLeftButton, 13, 14),
        withTitleForMessage(one(FirmwareUpdateFailed, 35, 36, F::UpdateButtonEnable)),
        one(FirmwareUpdateDone, 37, 38, F::OpenMouseAgain, 39),
        withTitleForMessage(one(FirmwareCheckFailed, 25, 26)),
        one(CloudNeedsLogin, 11, 12),
        one(FirmwareIsLatest, 15, 16),
        busy(DownloadRunning, 280),
        busy(FirmwareTransferRunning, 281),
        one(TooManyUpdateAttempts, 83, 84, F::ExitSoftware, 277),
        one(Unused15, 17, 18),
        withTitleForMessage(one(UploadFailed, 19, 20)),
        one(UploadDone, 21, 22),
        one(LoginExpired, 87, 88, F::None, 277),
        withTitleForMessage(one(DownloadFailed, 23, 24)),
        one(Unused20, 29, 30),
        two(Empty21, N, N),
        one(DownloadDone, 27, 28),
        one(Unused23, 31, 32),
        two(Unused24, 33, 34),
        one(LocalUpdate25, 44, 45, F::ShowLocalUpdate),
        two(LocalUpdate26, 46, 47, F::ShowLocalUpdate, F::None, 277, 278),
        one(MacroTooLong, 48, 49),
        one(PasswordChanged, 50, 51, F::QuitUser),
        one(Unused29, 52, 53, F::None, 279),
        one(PairingDone, 54, 55, F::None, 279),
        // Retry leads back to the pairing page; the program goes on.
        two(PairingFailed, 56, 57, F::GoToMatchCodePage, F::None, 60, 279),
        one(ReadOrWriteError, 58, 59, F::GetMouseProfileAgain, 60),
        // Close only closes: a read of a mouse that does not answer would
        // bring "Mouse not responding" straight back.
        two(WakeUpMouse, 63, 64, F::GoToMatchCodePage, F::None, 65, 279),
        two(NewerFirmware, 73, 74, F::DownloadAndUpdateFirmwareNow, F::None, 277, 278),
        two(FirmwareReply, 75, 76, F::GoToSupportWidget, F::None, 277, 278),
        one(Unused36, 61, 62, F::None, 60),
        one(MacroListWritten, 67, 346, F::None, 279),
        two(NoMatchingConfiguration, 69, 70, F::SaveProfileToConfig1, F::RecoverConfig1, 71, 72),
        two(UpdateFirmwareConfirm, 77, 78, F::UpdateFirmwareNow, F::None, 79, 80),
        one(NoUpdateThroughReceiver, 81, 82, F::None, 277),
        // Left by Escape, the updater does not start and the Update
        // button, taken while the notice is up, comes back.
        Entry{UpdateFirmwareVortane, N, 85, Layout::FirmwareNotice, 86, N,
              F::UpdateFirmwareNowVortane, F::UpdateButtonEnable},
        busy(Busy42, N),
        one(MacroOnWheelButton, 95, 96, F::None, 277),
        Entry{ReceiverMismatch, 89, 90, Layout::SupportOnly, N, N, F::None, F::None},
        one(Registered, 91, 92, F::None, 277),
        one(PasswordReset, 93, 94, F::None, 277),
        one(DeviceFoundTooOften, 347, 348, F::RestartSoftware, 347),
        two(LocalUpdate48, 353, 354, F::ShowLocalUpdate, F::None, 353, 355),
        one(Unused49, 349, 350, F::None, 277),
        one(KeyDialog50, 351, 352, F::None, 277),
        one(KeyDialog51, 351, 360, F::None, 277),
        two(NewerSoftwareAsked, 40, 41, F::RemindThenOpenDownload, F::None, 42, 43),
        one(SoftwareIsLatest, 369, 370),
        withTitleForMessage(one(SoftwareCheckFailed, 205, N)),
        one(ScreenPictureNotSaved, 364, 365),
        one(ServiceNotSetUp, 450, 451),
        one(MacroNotSaved, 409, 410),
        withTitleForMessage(one(MacroInUse, 486, 485)),
        withTitleForMessage(one(MacroCopiesKept, 495, 496)),
        one(NoRightsOnMouse, 500, 501),
        one(AlreadyRunning, 343, 342),
        // The main window deletes on OK (the dialog's result).
        two(MacroDeleteConfirm, 414, 413, F::None, F::None, 412),
        // In place of a question the mouse's loss took away where no cover
        // says so (over the update dialog): nothing was done.
        one(MouseGoneBeforeAnswer, 540, 541),
        one(DeviceNotUsable, 503, 504),
    }};
    t[NewerSoftware].remindBox = true;
    // A download can stop at any moment; the transfer into the mouse cannot.
    t[DownloadRunning].busyCancel = true;
    t[ReadOrWriteError].wakeUpLink = true;
    // Retry reads a mouse that may stay switched off; the question's two
    // answers both write: either can wait until the user has looked.
    t[ReadOrWriteError].closeMark = true;
    t[NoMatchingConfiguration].closeMark = true;
    t[MacroListWritten].messageForKx410 = 68;
    // The end of a firmware update is read after the mouse has left and
    // come back: the loss of the device does not take it away.
    t[FirmwareUpdateDone].staysWhenDeviceGoes = true;
    t[FirmwareUpdateFailed].staysWhenDeviceGoes = true;
    // Its buttons repeat the question's two choices ("Load Config 1").
    t[NoMatchingConfiguration].wideButtons = true;
    return t;
}

// What a notice's acknowledgement may do when it comes from Escape: what
// follows from the notice itself (a reminder stored, the update button given
// back, the updated mouse opened, the changed password's logout); nothing
// that starts work, writes the mouse or ends the program.
bool escapeMayRun(FollowUp followUp)
{
    switch (followUp) {
    case FollowUp::None:
    case FollowUp::Remind:
    case FollowUp::UpdateButtonEnable:
    case FollowUp::OpenMouseAgain:
    case FollowUp::QuitUser:
        return true;
    default:
        return false;
    }
}

const std::array<Entry, kCount>& table()
{
    static const std::array<Entry, kCount> rows = buildTable();
    return rows;
}

} // namespace

const Entry& entry(int type)
{
    static const Entry unknown = two(-1, N, N);
    if (type < 0 || type >= kCount)
        return unknown;
    return table()[size_t(type)];
}

bool escapeFollowUp(const Entry& row, FollowUp* followUp)
{
    if (row.layout == Layout::Busy)
        return false;
    FollowUp answer = FollowUp::None;
    if (!row.closeMark) {
        if (row.layout == Layout::TwoButtons)
            answer = row.cancel;
        else if (row.layout == Layout::OneButton || row.layout == Layout::FirmwareNotice)
            answer = row.ok;
    }
    if (!escapeMayRun(answer))
        answer = FollowUp::None;
    // A notice whose OK starts work has no Cancel button: Escape leaves it
    // as its cancel follow-up says (what the notice held back comes back).
    if (answer == FollowUp::None && row.layout == Layout::FirmwareNotice &&
        escapeMayRun(row.cancel))
        answer = row.cancel;
    if (followUp)
        *followUp = answer;
    return true;
}

bool isQuestion(const Entry& row)
{
    return row.layout == Layout::TwoButtons && row.title != kNoText;
}

int messageText(const Entry& row, int mouseType)
{
    if (row.messageForKx410 != kNoText && isKX410Series(mouseType))
        return row.messageForKx410;
    return row.message;
}

} // namespace Warning
