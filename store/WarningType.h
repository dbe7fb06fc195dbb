#pragma once
// The numbered warnings of the program. The number selects the warning
// dialog's texts, buttons and follow-up signal; every part of the program
// that asks for a warning names it here, so one number means one thing.
//
// Numbers without a sender in this program keep their place so that the
// numbering stays the one the translation rows and stored settings know.
namespace Warning {

enum Type : int
{
    ResetToFactory = 0,  // reset button: restore the factory configuration?
    NewerSoftware = 1,   // automatic check found newer software (with "no longer remind")
    UploadConfirm = 2,   // cloud page: upload the configurations?
    LogoutConfirm = 3,   // log-out button
    DownloadConfirm = 4, // cloud page: download the configurations?
    Unused5 = 5,
    OnlyLeftButton = 6,           // a change would leave the mouse without a left click
    FirmwareUpdateFailed = 7,     // device controller
    FirmwareUpdateDone = 8,       // device controller
    FirmwareCheckFailed = 9,      // support page (also with a message)
    CloudNeedsLogin = 10,         // cloud tab while logged out
    FirmwareIsLatest = 11,        // support page
    DownloadRunning = 12,         // busy form: support page download
    FirmwareTransferRunning = 13, // busy form: device controller transfer
    TooManyUpdateAttempts = 14,   // device controller; OK ends the program
    Unused15 = 15,
    UploadFailed = 16,   // cloud page (with a message)
    UploadDone = 17,     // cloud page
    LoginExpired = 18,   // cloud page
    DownloadFailed = 19, // cloud page (also with a message)
    Unused20 = 20,
    Empty21 = 21,      // empty title and message, both buttons
    DownloadDone = 22, // cloud page
    Unused23 = 23,
    Unused24 = 24,
    LocalUpdate25 = 25,   // opens the update widget; no sender
    LocalUpdate26 = 26,   // opens the update widget; no sender
    MacroTooLong = 27,    // macro page
    PasswordChanged = 28, // cloud page; OK logs out
    Unused29 = 29,
    PairingDone = 30,      // window
    PairingFailed = 31,    // window; OK ends the program
    ReadOrWriteError = 32, // device controller: a device read or write failed
    WakeUpMouse = 33,      // the wake-up link of warning 32
    NewerFirmware = 34,    // support page
    FirmwareReply = 35,    // window's firmware reply
    Unused36 = 36,
    MacroListWritten = 37,        // device controller
    NoMatchingConfiguration = 38, // device controller: no stored configuration equals the mouse
    UpdateFirmwareConfirm = 39,   // firmware-update dialog
    NoUpdateThroughReceiver = 40, // device controller
    UpdateFirmwareVortane = 41,   // firmware-update dialog, special layout
    Busy42 = 42,                  // busy form without text; no sender
    MacroOnWheelButton = 43,      // key dialog
    ReceiverMismatch = 44,        // device controller: receiver paired with another mouse
    Registered = 45,              // login dialog
    PasswordReset = 46,           // login dialog
    DeviceFoundTooOften = 47,     // window: device found 100 times; OK restarts
    LocalUpdate48 = 48,           // opens the update widget; no sender
    Unused49 = 49,
    KeyDialog50 = 50,           // key dialog
    KeyDialog51 = 51,           // key dialog
    NewerSoftwareAsked = 52,    // user-started software check, newer version
    SoftwareIsLatest = 53,      // user-started software check, no newer version
    SoftwareCheckFailed = 54,   // user-started software check failed (with a message)
    ScreenPictureNotSaved = 55, // screen dialog: the picture could not be stored
    ServiceNotSetUp = 56,       // any online action while ServiceAddresses.ini names no service
    MacroNotSaved = 57,         // macro page: a macro file could not be written
    MacroInUse = 58,            // macro page: a macro that buttons play is not deleted
    MacroCopiesKept = 59,       // macro page: other configurations keep a changed macro's copy
    NoRightsOnMouse = 60,       // device controller: the mouse's node may not be opened by this user
    AlreadyRunning = 61,        // a second start of the program: the running one comes forward
    MacroDeleteConfirm = 62,    // macro page: Delete asks first, naming the macro
    MouseGoneBeforeAnswer = 63, // window: a question closed by the mouse's loss, nothing done
    DeviceNotUsable = 64,       // device controller: a device lacks the protocol's reports
};

constexpr int kCount = 65;

} // namespace Warning
