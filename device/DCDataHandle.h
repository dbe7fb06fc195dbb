#pragma once
// The device controller between the pages and the mouse. One object, created
// without a parent and moved to a thread of its own (the device thread). It
// takes requests as queued slot calls, picks and owns the device manager of
// the family of the open device, drives it only through the manager
// interface and answers with signals.
//
// Everything runs on the device thread except the three direct calls marked
// below, which the main window makes from the GUI thread: they read only
// atomic values, or a copy of the open model's former-file conversion taken
// under its lock; none of them reaches the manager.
#include "BatteryFilter.h"
#include "DeviceTable.h"
#include "FirmwareUpdateRunner.h"
#include "GearHandle.h"
#include "HidAction.h"
#include "LightColorParam.h"
#include "ReceiverPairing.h"
#include "USBDriverManger.h"
#include "WinTypes.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <atomic>
#include <mutex>
#include <optional>

class QTimer;
struct FamilyManager;

class DCDataHandle : public QObject
{
    Q_OBJECT
public:
    DCDataHandle();
    ~DCDataHandle() override;

    // Direct calls from the GUI thread.
    // Whether a firmware update runs: its state's (one holder of it).
    bool isUpdatingFirmware() const { return m_firmwareRunner->state()->isRunning(); }
    // The firmware update's state: the window tells it of an update request
    // it sends (before the queued call can reach this thread), and asks it
    // whether an update is asked for or runs and by when its step ends. Held
    // apart from the controller: it can be asked after the controller is
    // gone (the device thread deletes it as it ends).
    std::shared_ptr<FirmwareUpdateState> firmwareUpdateState() const
    {
        return m_firmwareRunner->state();
    }
    // The screen's brightness the mouse holds; 0 while unread.
    int getOLEDScreenLightIntensity() const { return m_screenLightIntensity.load(); }
    void turnOldTxtFileToNewJsonFile();

    // One acknowledged receiver command: up to 5 replies, 50 ms apart.
    BOOL SendCommandDONGLE(BYTE* data, int len);
    // The receiver's work mode (0: pairing finished).
    BOOL readWorkModel(int* mode);

    void createATalvoInitObject(TalvoUSBDriver* pdriver, int mosueType, const wchar_t* mouseId,
                                const wchar_t* receiverId, bool isWireless);
    void GetProfileFromMouse();
    void setCPIValueOnPage();
    void warningReadOrWriteError();

    // State a test or the main window may look at (device thread).
    USBDriverManger* manager() const { return m_manager; }
    // The model of the open device: its manager's (0: none is open).
    int mouseType() const { return m_manager ? m_manager->mouseType() : 0; }
    // Whether the open device is a receiver (pairing reaches it).
    bool hasReceiver() const { return m_pairing.hasReceiver(); }
    // The current configuration: the open manager's (it holds the number);
    // with no device, the one a device opens on.
    int configNumber() const;
    // The configuration the window marks as current, as the controller last
    // reported it (sig_SetCurrentConfigure; 0: the mouse holds none of
    // them); from the open on, the one a device opens on until its read
    // says. Any thread: the window reads it for the screen editor.
    int markedConfiguration() const { return m_markedConfiguration.load(); }
    // The stored configuration the mouse holds, the one a change also goes
    // into (its gear file, its buttons' macro links): the current one, or 0
    // while the mouse holds none (the question after a read left
    // unanswered, or closed with its close mark).
    int matchingConfiguration() const;
    USHORT openProductId() const { return m_openProductId; }
    bool isWireless() const { return m_isWireless; }
    int firmwareVersion() const { return m_firmwareVersion; }
    int pairingTicks() const { return m_pairing.ticks(); }
    int openCount() const { return m_openCount; }

    static constexpr int kDwMode = 1;
    static constexpr int kPairingTickMs = 100;
    static constexpr int kPairingTickLimit = ReceiverPairing::kTickLimit;
    static constexpr int kAckPolls = ReceiverPairing::kAckPolls;
    static constexpr int kAckPollMs = ReceiverPairing::kAckPollMs;
    static constexpr int kUpdateOfferReadErrors = 4;
    // The 36th firmware update request of a run is refused.
    static constexpr int kMaxUpdateAttempts = FirmwareUpdateRunner::kMaxUpdateAttempts;

public slots:
    void slot_OpenDevice(USHORT Pid, USHORT Vid);
    void slot_OpenDeviceAgain();
    void connectSignal();
    void destroyUselessThings();
    // Nothing calls or connects it; kept as one of the controller's named slots.
    void releaseObject();
    void slot_GetProfileFromMouse();
    // The lighting page asks for the mouse's lighting again (it is unread):
    // read and shown when the mouse answers.
    void slot_ReadLightParameter();
    // Nothing calls or connects it; kept as one of the controller's named slots.
    void setUsbReportRateOnPage();
    void setLightParameterOnPage();
    void setMouseButtonOnPage();

    // Settings.
    void slot_setCPIListValueOnMouse(QList<DWORD> dwordList);
    void slot_ChangeUsbReportRate(int value);
    void slot_SetMouseColor(bool isWheelLightChange, QList<COLORREF> colorList);
    void slot_setMouseLightMode(bool isWheelLightChange, int value);
    void slot_MouseContinueLightDegree(bool isWheelLightChange, int value);
    void slot_MouseBreathSpeed(bool isWheelLightChange, int value);
    void slot_ChangeButtonToKey(int button, uint vkCode, int modifyKey, int changeType);
    void slot_WriteSingleMacro(int button, QString path);
    void slot_WriteListMacro(QStringList macroList);
    // A macro file changed: the buttons of the current configuration that
    // play it get it again (their whole list for the left button), as one
    // change; nothing when no button of it plays the macro.
    void slot_WriteChangedMacroIntoButtons(QString path);
    void slot_OLEDScreenpParameter(int behaviour);
    void slot_SetOLEDScreenLightIntensity(int intensity);
    void slot_WriteImageToMouse(QString configNumber);
    // Nothing calls or connects it; kept as one of the controller's named slots.
    void slot_ChangeButtonToMacro(int macroType, int button, uint address);
    // Nothing calls or connects it; kept as one of the controller's named slots.
    void slotSetMouseSilentHeigh(int value);
    // Nothing calls or connects it; kept as one of the controller's named slots.
    void SetSilentHeightOnPage();
    // Nothing calls or connects it; kept as one of the controller's named slots.
    bool ImageToByteArr(QImage image, unsigned char* imageData, int imageDataLen);

    // Configurations.
    void slot_LoadLocalConfigFileAndWriteIntoMouse(int number);
    void slot_LoadOnlyLocalMouseConfigFileAndWriteIntoMouse(int number);
    void slot_SaveProfileToConfig1();
    void slot_ResetConfigToOriginal();
    void slot_TurnNewFileToOldFile();
    void slot_removeOldTxtFile();

    void slot_GetBatteryPower();

    // Firmware update.
    void slot_UpdateFirmwareTalvo(QString path, QString mouseType);
    void FirmWareUpdateResult(bool result);
    void onFirmwarePercent(int percent);

    // Pairing.
    void slot_startCode();
    void slot_codetimerout();
    void slot_stopCode();

signals:
    void sig_SetCurrentCpiListValueOnPage(QList<DWORD> cpiList);
    void sig_SetCurrentReportRate(int value);
    void sig_SetLightParameterOnPage(LightColorParam param);
    // A read for a page failed: what the page shows may no longer be what
    // the mouse holds (a switch went in before it), so it shows it unread.
    void sig_CpiListUnreadOnPage();
    void sig_ReportRateUnreadOnPage();
    void sig_LightParameterUnreadOnPage();
    void sig_ShowWarningDialog(int warningType);
    void sig_closeUpdatingWidget();
    void sig_VersionNumber(int version);
    // The configuration the mouse holds, to mark; 0: it holds none of them.
    void sig_SetCurrentConfigure(int configNumber);
    // Never emitted; kept as one of the controller's named signals.
    void sig_CoverFirstConfigure(int configNumber);
    void sig_CurrentButtonIsOriginalButton(bool state, int button);
    void sig_OpenDeviceResult(bool result, int mouseType, bool isWireless);
    void sig_RemoveReloadWidget();
    void sig_startTimer(int ms);
    void sig_stopTimer();
    void sig_startCode(bool ok);
    void sig_finishCode(bool ok);
    void sig_BatteryPower(DWORD value);
    void sig_Update(QString path);
    void sig_ProcessVaule(int percent);
    void sig_CloseUpdateMouseDialog();
    void sig_StartCheckDeviceTimer();
    void sig_StopCheckDeviceTimer();
    // The open device was let go after a firmware update that failed: the
    // presence poller reports what it finds at its next poll.
    void sig_ReportPresenceAgain();
    // The screen's brightness the mouse holds after a change of it (the
    // value before, where the mouse refused the change).
    void sig_ScreenLightIntensity(int intensity);
    void sig_ShowLoadingDialog();
    void sig_EndLoadingDialog();
    void sig_TrueMouseValue(int currentButton, int changeType, int trueMouseValue, int modifyKey);
    void sig_StartToUploadFile();
    void sig_SendOperationEventMessageToGA(QString category, QString action, QString Label,
                                           QString viewScreen);
    void sig_ShowUpdateWidget(bool isChangeable, bool isLocalUpdateState, int mouseType,
                              bool isUpdateNow);

protected:
    // Builds the manager and driver of a table row and makes them current;
    // false when the row's family cannot be built here.
    virtual bool createManagerAndDriver(const DeviceTableRow& row);
    // Makes a manager current (taking ownership), and its model the
    // program's (CurrentMouseType), with the receiver's pairing it came with.
    void installManager(const FamilyManager& made);

    // The result of the transfer last run (on this thread only).
    bool m_firmwareUpdated = false;

private:
    // The loading cover of one piece of work: the outermost scope of a
    // request shows it and ends it, however the work ends (a failure
    // included); the helpers a request runs nest inside it without showing
    // or ending it themselves.
    class LoadingCover
    {
    public:
        explicit LoadingCover(DCDataHandle* controller);
        ~LoadingCover();
        LoadingCover(const LoadingCover&) = delete;
        LoadingCover& operator=(const LoadingCover&) = delete;

    private:
        DCDataHandle* m_controller;
        // What runs under the cover is one action with the device: a mouse
        // that leaves a command unanswered is not waited for again by the
        // action's later commands.
        HidAction m_action;
    };
    // The one seam of the manager's answers: a failed one becomes the
    // read/write warning, a refused change the refusing rule's notice (and
    // nothing else). True only for one done.
    bool deviceAnswer(ChangeResult result);
    // The mouse answered again after the read/write warning (a battery
    // read): the notice goes, and a change or switch cut part-way is
    // finished, so that the pages and the current configuration shown are
    // what the mouse holds.
    void mouseAnswersAgain();
    // Keep: configuration 1 becomes what the mouse holds, all of it or none
    // of it (DCDataHandleKeep.cpp).
    bool keepMouseAsConfiguration1();
    // The screen picture Keep stores with configuration 1: the mouse's own,
    // read once, where its screen shows an uploaded picture (empty bytes
    // where it shows none). False when the mouse does not give it.
    bool readPictureToKeep(QByteArray* bmp);
    // Configuration 1's gear file made from the stages the mirror holds.
    bool storeGearFileOfMirror(int n);

    void dropManager();
    void publishFormerFileConversion(USBDriverManger::FormerFileConversion conversion);
    void refreshAllPages();
    bool checkReceiverMatchesMouse(int pid);
    void readFirmwareVersion();
    void loadGearFileForConfig(int n);
    // The stages the mouse reports, recorded in the gear file of the
    // configuration it holds (recordCpiStages) and sent to the page.
    void showCpiStages(const QList<DWORD>& stages);
    void sendOperationEvent(QString action, QString label);
    QString connectionLabel() const;
    QString modelKey() const;
    void loadConfiguration(int number, bool withMacros);
    void FilterTheQuantityOfElectricCharge(DWORD value);
    void finishPairing(bool ok);
    void runFirmwareUpdate(QString path, QString modelKey);
    void refreshScreenLightIntensity();
    void sendReceiverMismatchCommands();
    // Each says why an open failed, when it can: true when it did.
    bool reportMissingRights(USHORT pid, USHORT vid);
    bool reportUnusableDevice(const DeviceTableRow& row, USHORT vid);
    // The loading overlay around one manager operation (which brings the
    // mirror in step first); a false answer becomes the read/write warning.
    template <typename Operation> void runSetting(Operation operation);
    // The profile read of the open (GetProfileFromMouse), answering whether
    // the mouse was read; the manager's reader of an unread mirror.
    bool readProfile();
    // Before a save, or once the mouse answers again: the manager brings the
    // mirror in step (BringMirrorInStep: an unread one read as the open
    // reads it, one a change or a load left part-way written into the mouse
    // again). False, with the warning given, when the mouse could not be
    // read or written; *steps tells what it took.
    bool mirrorInStep(USBDriverManger::MirrorSteps* steps = nullptr);
    // The answer of work that brought the mirror in step first (steps: what
    // that took), through deviceAnswer, unless the profile read failed,
    // which gave the warning. True for one done.
    bool mirrorAnswer(ChangeResult result, const USBDriverManger::MirrorSteps& steps);
    // The stages, report rate and lighting the mirror holds go to the pages,
    // without a read of the mouse (after an open whose profile matched no
    // configuration, after a change the mouse refused). While the mirror is
    // unread, the values last shown from it. False when there are none.
    bool showMirrorOnPages();
    // The mirror's values as the pages now show them, kept for the above;
    // not while a load is unfinished (the mirror then holds the
    // configuration the mouse is still to get, which the pages do not show).
    void keepMirroredPageValues();
    // The buttons as the mirror holds them go to the pages, unless it is
    // unread or holds an unfinished load.
    void showMirroredButtons();
    // What bringing the mirror in step took: a load written in again leaves
    // the mouse on the loaded configuration, which the window then marks as
    // current; a change written in again leaves it on the one it held
    // (marked again: none while it holds none of them).
    void mirrorStepsTaken(const USBDriverManger::MirrorSteps& steps);
    // A battery read of a wireless mouse failed: the first failure after it
    // answered is the read/write warning, once, until it answers again (a
    // read/write warning given already counts).
    void batteryReadFailed();

    USBDriverManger* m_manager = nullptr;
    // The former-file conversion of the open model, published once its
    // manager is fully set up; the lock guards the copy the GUI thread takes.
    std::mutex m_conversionLock;
    USBDriverManger::FormerFileConversion m_formerFileConversion;
    int m_dwMode = kDwMode;
    LightColorParam m_lightParameters{};
    std::optional<USBDriverManger::MirroredPageValues> m_shownMirror;
    // A switch to another configuration went in part-way (or not at all):
    // the window still marks and shows the configuration before it, until
    // the mirror is written in again or read.
    bool m_loadUnfinished = false;
    // The read/write warning was given and the mouse has not answered since;
    // a battery read found it not answering while the notice stands (the
    // notice goes once the mouse answers).
    bool m_answersStopped = false;
    bool m_noticeFromBatteryRead = false;
    int m_coverDepth = 0;
    QTimer* m_pairingTimer = nullptr;
    ReceiverPairing m_pairing;
    USHORT m_openProductId = 0;
    bool m_isWireless = false;
    int m_openCount = 0;
    GearHandle m_gearHandle;
    BatteryFilter m_batteryFilter;
    int m_firmwareVersion = 1;
    std::atomic<int> m_screenLightIntensity{0};
    std::atomic<int> m_markedConfiguration{USBDriverManger::kStartConfiguration};
    QList<QMetaObject::Connection> m_relays;
    FirmwareUpdateRunner* m_firmwareRunner;
};
