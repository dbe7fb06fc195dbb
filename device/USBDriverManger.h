#pragma once
// The device manager of a mouse family: it owns the family's driver, keeps the
// in-memory mirror of the mouse's settings, converts between the pages' values
// and the device's, and keeps the model's five stored configurations in step.
// The device controller holds one manager at a time and uses only these
// operations; a family overrides what its mouse has. An operation a family
// lacks answers false (nothing was read or written), so that no caller takes
// it for done; the counters answer 0 or 1. Every answer is to be looked at
// ([[nodiscard]]): the controller turns a false one into the read/write
// warning. A change that a rule of the model may refuse (a button change that
// would leave no left click) answers a ChangeResult: done, refused (nothing
// written or changed; the rule's notice is the user's only message) or
// failed. Where an operation "then saves", the family
// writes the change to the mouse and, when the mouse took it, rewrites the
// current configuration file; a false answer means neither happened.
//
// The base holds what every family keeps alike: the model the manager was
// made for (told once, by whoever makes it; the manager reads only that) and
// the current configuration number, the device side's one holder of it (the
// controller asks the manager for it); and the policy both families follow
// alike: a change runs with the mirror in step and is saved into the current
// configuration once the mouse took it (runChange,
// saveChangeIntoCurrentConfiguration), a change a rule refuses touches
// nothing (runRuledChange), and the mirror written in again after a fault
// finishes what the cut work left (writeMirrorAgain: the picture still to go
// in, the save a cut picture change still owes).
#include "ChangeResult.h"
#include "LightColorParam.h"
#include "TalvoUSBDriver.h"
#include "WinTypes.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <utility>

class USBDriverManger : public QObject
{
    Q_OBJECT
public:
    explicit USBDriverManger(QObject* parent = nullptr);
    ~USBDriverManger() override;

    // The model this manager serves, told once, right after it is made and
    // before anything else is asked of it (FamilyManagerFactory makes the
    // family's manager and driver and tells both). Everything the manager
    // does by model reads this; the program-wide CurrentMouseType is the
    // controller's, set from the manager it installs.
    void setModel(int mouseType) { m_mouseType = mouseType; }
    int mouseType() const { return m_mouseType; }
    // The model's key, which names its folders (MouseTypeName).
    QString modelKey() const;

    // The configuration changes are saved to, 1..5. A new manager starts on
    // the first; CompareMouseAndLocalFileData sets it to the configuration
    // the mouse matches, SetConfigureNumber to the one the user switches to.
    static constexpr int kStartConfiguration = 1;
    int configNumber() const { return m_configNumber; }

    // Takes ownership of the driver (cast to the family's driver class).
    virtual void SetDriver(TalvoUSBDriver* driver) = 0;
    [[nodiscard]] virtual BOOL OpenDevice() = 0;
    virtual void UnInitDevice();
    virtual void SetPidVid(USHORT pid, USHORT vid) = 0;
    [[nodiscard]] virtual BOOL SetCurrentProfile(int n);
    [[nodiscard]] virtual BOOL GetCurrentProfile(int* n);
    // Report rate as the page's index: 0..3 = 125, 250, 500, 1000 Hz.
    [[nodiscard]] virtual BOOL GetUsbReportRate(int* index, int dwMode);
    [[nodiscard]] virtual BOOL SetUsbReportRate(int index, int dwMode);
    [[nodiscard]] virtual BOOL GetSilentHeight(int* height, int dwMode);
    [[nodiscard]] virtual BOOL SetSilentHeight(int height, int dwMode);
    // The seven stage CPI values; 0 = stage off.
    [[nodiscard]] virtual BOOL GetCPIStageMatrix(DWORD cpi[7], int dwMode);
    [[nodiscard]] virtual BOOL SetDPIStageMatrix(int cpi, int stage, int dwMode);
    [[nodiscard]] virtual BOOL SetCPIListValue(QList<DWORD> cpiList, int dwMode);
    [[nodiscard]] virtual BOOL GetGunFireMode(int* mode, int dwMode);
    [[nodiscard]] virtual BOOL SetGunFireMode(int mode, int dwMode);
    [[nodiscard]] virtual BOOL SetLightParameter(LightColorParam param, int dwMode);
    [[nodiscard]] virtual BOOL GetLightParameter(LightColorParam* param, int dwMode);
    [[nodiscard]] virtual BOOL SetMouseColor(bool isWheelLightChange, QList<COLORREF> colorList, int dwMode);
    [[nodiscard]] virtual BOOL SetMouseLightMode(bool isWheelLightChange, int mode, int dwMode);
    [[nodiscard]] virtual BOOL slot_MouseContinueLightDegree(bool isWheelLightChange, int degree, int dwMode);
    [[nodiscard]] virtual BOOL SetMouseBreathSpeed(bool isWheelLightChange, int speed, int dwMode);
    [[nodiscard]] virtual ChangeResult SetChangeButtonToKey(int button, uint key, int modifyKey,
                                                            int changeType, int dwMode);
    [[nodiscard]] virtual ChangeResult slot_WriteSingleMacro(int button, QString path);
    [[nodiscard]] virtual ChangeResult WriteListMacro(QStringList macroList);
    [[nodiscard]] virtual BOOL SetChangeButtonToMacro(int button, int reservedZero, int macroType);
    // The macros a button plays, as files in play order (a list: the left
    // button's macro list).
    struct ButtonMacros
    {
        int button = 0;
        QStringList paths;
    };
    // Each button's macros converted from their files again and written, as
    // one change (the files changed since the buttons got them), then saved.
    [[nodiscard]] ChangeResult WriteMacrosOfButtons(const QVector<ButtonMacros>& buttons);
    [[nodiscard]] virtual BOOL slot_WriteImageToMouse(int mouseType, QString configNumber, int pictureNumber,
                                        int dwMode);
    [[nodiscard]] virtual BOOL GetImageFromMouse(int n, QImage* image, int dwMode);
    [[nodiscard]] virtual BOOL SetScreenParameters(int p0, int p1, int p2, int p3, int p4, int p5, int p6, int p7,
                                     int p8, int p9, int p10, int p11, int p12, int dwMode);
    [[nodiscard]] virtual BOOL GetScreenParameters(int params[13], int dwMode);
    // Product id of the mouse paired with the receiver.
    [[nodiscard]] virtual BOOL GetMousePid(int* pid);
    // 1 show CPI, 2 show APM, 3 screen off, 7 built-in picture, 8 uploaded picture.
    [[nodiscard]] virtual BOOL SetOLEDScreenBehaviour(int behaviour);
    [[nodiscard]] virtual BOOL SetOLEDScreenLightIntensity(int value);
    // The model key is that of the model the manager was made for
    // (modelKey()); this operation of the interface changes nothing.
    virtual void setMouseTypeName(QString modelKey);
    // Finds the stored configuration the mouse holds; a match makes it
    // current (setConfigNumber) and is put in *configNumber.
    [[nodiscard]] virtual BOOL CompareMouseAndLocalFileData(int* configNumber);
    [[nodiscard]] virtual BOOL GetProfileData();
    [[nodiscard]] virtual BOOL SetProfileData();
    [[nodiscard]] virtual BOOL GetFwVersion(int* version);
    // Makes configuration n current; true.
    [[nodiscard]] virtual BOOL SetConfigureNumber(int n);
    // n = 0 is the factory configuration.
    [[nodiscard]] virtual BOOL LoadConfigFileByNumber(int n);
    [[nodiscard]] virtual BOOL LoadOnlyMouseConfigFileByNumber(int n);
    // Saves the mirror as configuration n; storeConfiguration without its
    // answer.
    virtual void SaveConfigFileByConfigureNumber(int n);
    // The same save, answering whether the configuration was stored (the
    // mouse could be read and the file written); true for a family that
    // stores nothing of its own.
    [[nodiscard]] virtual bool storeConfiguration(int n);
    // The whole mirror (record, macro slots, list slots) written into the
    // mouse, once it is in step: after it the mouse holds everything a
    // match against a configuration saved from the mirror compares, also
    // where a piece of it was read wrongly. Keep writes it back so.
    [[nodiscard]] virtual BOOL WriteProfileIntoMouse();
    // 0..100 percent, 101 charging, 102 full, 103 no reading.
    [[nodiscard]] virtual BOOL GetBatteryPower(DWORD* value);
    virtual int GetOLEDScreenBehaviour();
    virtual void TurnOldTxtFileToNewJsonFile();
    // The same conversion as a function of the files and of the model data
    // it needs, copied now: it touches no manager, no device and no signal,
    // so the GUI thread may run it while the device thread works. Empty for
    // a family without former files.
    using FormerFileConversion = std::function<void()>;
    virtual FormerFileConversion formerFileConversion();
    virtual void TurnNewFileToOldFile();
    virtual void removeOldTxtFile();
    // Where configuration n's former-form file lives (the family may create
    // its folder); empty for a family without former files.
    QString getConfigFilePath(int n);
    virtual int GetOLEDScreenLightIntensity();
    // Failed profile reads; the controller offers a firmware update from 4 on.
    virtual int GetReadErrorCount();
    virtual void checkAllMouseButtonIsOriginalMouseButton();

    // What the pages show of the mouse, as the mirror holds it.
    struct MirroredPageValues
    {
        DWORD cpi[7] = {};
        int reportRate = 0; // page index 0..3
        LightColorParam light{};
    };
    // The stages, report rate and lighting the mirror holds, taken without a
    // read of the mouse; light starts as the caller gives it (a family fills
    // the zones it has). False while the mirror is unread: after a failed
    // read it may hold part of an answer, which the pages are not shown.
    // The families whose page getters read the mirror use them.
    [[nodiscard]] virtual bool mirroredPageValues(MirroredPageValues* values);
    // Whether a profile read reports the buttons itself (else the caller
    // asks for them with checkAllMouseButtonIsOriginalMouseButton).
    virtual bool reportsButtonsAsItReads() const { return false; }
    // Whether a load of a configuration writes its screen picture itself.
    virtual bool loadWritesScreenPicture() const { return false; }
    // The one rule of the screen picture around a load: whether the caller
    // sends it after a load of a configuration (where the configuration
    // shows its uploaded picture) and after the factory reset (the built-in
    // one): a model with a screen whose family's load leaves it out.
    bool callerSendsScreenPicture() const;

    // Whether the mirror equals what the mouse holds. Nothing that was not
    // read from the mouse, or written into it whole, is written back to it
    // or saved into a configuration: a change made while the mirror is out
    // of step first brings it in step (BringMirrorInStep), and is refused
    // when that fails. A family that keeps no such account is always in step.
    enum class MirrorState
    {
        InStep,
        Unread,   // before the first good profile read, after a failed one
        Unwritten // a change or a load went in part-way (or not at all): the
                  // mouse may hold part of it, the mirror holds the whole
                  // state the mouse is to have (as it was before a change)
    };
    MirrorState mirrorState() const { return m_mirrorState; }
    // The one place that decides how the mirror comes in step: every change
    // (runChange), every save of the mirror (storeConfiguration) and the
    // device controller come here. Unread: reads the profile again, through
    // the installed reader; unwritten: writes the mirror into the mouse
    // again. True once the mirror is in step.
    [[nodiscard]] BOOL BringMirrorInStep();
    // Reads the profile of an unread mirror; true when the mirror took a
    // whole read. The device controller installs its profile read (the
    // read matched against the stored configurations, the question when
    // none matches, the pages filled, the warning when the read fails);
    // without one, GetProfileData.
    using MirrorReader = std::function<bool()>;
    void setMirrorReader(MirrorReader reader) { m_mirrorReader = std::move(reader); }
    // What BringMirrorInStep has done, counted: a caller compares the counts
    // before and after a change or a save to learn whether the mirror had
    // to be brought in step first, and how.
    struct MirrorSteps
    {
        quint64 reads = 0;       // an unread mirror read whole
        quint64 failedReads = 0; // an unread mirror the read could not read
        quint64 rewrites = 0;    // an unwritten mirror written into the mouse again
        MirrorSteps since(const MirrorSteps& before) const
        {
            return {reads - before.reads, failedReads - before.failedReads,
                    rewrites - before.rewrites};
        }
    };
    MirrorSteps mirrorSteps() const { return m_mirrorSteps; }
    // The mouse holds none of the stored configurations and the user has not
    // said yet which it is to be (the question at the open): a change goes
    // into the mouse and into no stored configuration meanwhile.
    void setMatchesNoConfiguration(bool none) { m_matchesNoConfiguration = none; }
    bool matchesNoConfiguration() const { return m_matchesNoConfiguration; }

signals:
    // Button 4..17 carries its own function (true) or another one (false).
    void sig_CurrentButtonIsOriginalButton(bool state, int button);
    void sig_TalvoMouseUpdateResult(bool result);
    void sig_TrueMouseValue(int currentButton, int changeType, int trueValue, int modifyValue);
    void sig_ShowUpdateWidget(bool isChangeable, bool isLocalUpdateState, int mouseType,
                              bool isUpdateNow);

protected:
    // A family's former-form files, as functions of a copy of its stored
    // configurations: the former-file operations above run them. Empty
    // functions for a family without former files.
    struct FormerFiles
    {
        std::function<QString(int)> path;
        std::function<void()> toFormer;
        std::function<void()> toNew;
        std::function<void()> remove;
    };
    virtual FormerFiles formerFiles();
    template <typename Files> static FormerFiles formerFilesOf(const Files& files)
    {
        return {[files](int n) { return files.formerFilePath(n); },
                [files] { files.turnNewFilesToFormer(); },
                [files] { files.turnFormerFilesToNew(); },
                [files] { files.removeFormerFiles(); }};
    }

    void setConfigNumber(int n) { m_configNumber = n; }
    void setMirrorState(MirrorState state) { m_mirrorState = state; }
    // A change of the mouse: run only with the mirror in step; a change that
    // fails after it began to write leaves it unwritten (changeFailed). A
    // family changes its mirror by the steps the mouse took, never before.
    template <typename Change> BOOL runChange(Change change)
    {
        if (!BringMirrorInStep())
            return false;
        const quint64 writes = writesStarted();
        if (change())
            return true;
        changeFailed(writesStarted() != writes);
        return false;
    }
    // A change a rule of the model may refuse: the rule (answering the
    // notice of its refusal, 0 to let the change run) is asked once the
    // mirror is in step and before anything is written or changed, so that
    // a refused change leaves mouse, mirror and files as they are.
    template <typename Rule, typename Change>
    ChangeResult runRuledChange(Rule refusal, Change change)
    {
        if (!BringMirrorInStep())
            return false;
        if (const int notice = refusal())
            return ChangeResult::refused(notice);
        return bool(runChange(change));
    }
    // The change the mouse took goes into the current configuration (into
    // none while the mouse holds none of them: the buttons it now holds
    // are still reported, as a store reports them). Nothing while saves are
    // deferred (the steps of a longer change, which saves once whole).
    [[nodiscard]] bool saveChangeIntoCurrentConfiguration();
    void setSavesDeferred(bool deferred) { m_savesDeferred = deferred; }
    // written: the change began to write to the mouse before it failed.
    virtual void changeFailed(bool written);
    // Writes to the mouse begun so far: the family's driver counts them.
    quint64 writesStarted() const;
    virtual const TalvoUSBDriver* familyDriver() const { return nullptr; }
    // The family's part of bringing an unwritten mirror in step: the mirror
    // written into the mouse again, as far as the change or load that went
    // in part-way touched it, the picture still to go in included; true when
    // the mouse took all of it.
    virtual bool rewriteMirror();
    // The configuration whose stored picture goes into the mouse with the
    // next write of the mirror (0: none): left by a load of a configuration
    // that shows its picture or by a picture change, cut part-way.
    int pictureToWrite() const { return m_pictureToWrite; }
    void setPictureToWrite(int n) { m_pictureToWrite = n; }
    // A picture change cut part-way owes the save of its configuration,
    // made once the picture has gone in (writeMirrorAgain).
    void setSaveAfterRewrite(bool owed) { m_saveAfterRewrite = owed; }
    bool saveAfterRewrite() const { return m_saveAfterRewrite; }

private:
    // rewriteMirror, then the save a cut picture change owes.
    bool writeMirrorAgain();

    int m_mouseType = 0;
    int m_configNumber = kStartConfiguration;
    MirrorState m_mirrorState = MirrorState::InStep;
    MirrorReader m_mirrorReader;
    MirrorSteps m_mirrorSteps;
    bool m_matchesNoConfiguration = false;
    bool m_savesDeferred = false;
    int m_pictureToWrite = 0;
    bool m_saveAfterRewrite = false;
};
