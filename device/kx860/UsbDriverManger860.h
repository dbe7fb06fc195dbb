#pragma once
// The device manager of the KX860 family (mouse types 7 to 12 and 14; the
// QZR07 is type 11). It owns the family's driver and a JsonHandle, keeps the
// mirror of the mouse's current profile and macros, converts the pages'
// values into device values and back (CPI scales per model, report-rate
// codes, light bytes, screen settings, battery level) and saves the current
// configuration after each change the mouse accepted. A change the mouse
// refuses leaves mirror and file as they were and answers false.
#include "JsonHandle.h"
#include "Kx860ButtonLayout.h"
#include "Kx860ConfigFiles.h"
#include "Kx860MacroSlots.h"
#include "Kx860StandardMacro.h"
#include "TalvoConfigImage.h"
#include "USBDriver860.h"
#include "USBDriverManger.h"

class UsbDriverManger860 : public USBDriverManger
{
    Q_OBJECT
public:
    static constexpr int kButtonEntries = Kx860ButtonLayout::kEntries;

    explicit UsbDriverManger860(QObject* parent = nullptr);
    ~UsbDriverManger860() override;

    void SetDriver(TalvoUSBDriver* driver) override;
    [[nodiscard]] BOOL OpenDevice() override;
    void UnInitDevice() override;
    void SetPidVid(USHORT pid, USHORT vid) override;
    [[nodiscard]] BOOL SetCurrentProfile(int n) override;
    [[nodiscard]] BOOL GetCurrentProfile(int* n) override;
    [[nodiscard]] BOOL GetUsbReportRate(int* index, int dwMode) override;
    [[nodiscard]] BOOL SetUsbReportRate(int index, int dwMode) override;
    [[nodiscard]] BOOL GetSilentHeight(int* height, int dwMode) override;
    [[nodiscard]] BOOL SetSilentHeight(int height, int dwMode) override;
    [[nodiscard]] BOOL GetCPIStageMatrix(DWORD cpi[7], int dwMode) override;
    [[nodiscard]] BOOL SetDPIStageMatrix(int cpi, int stage, int dwMode) override;
    [[nodiscard]] BOOL SetCPIListValue(QList<DWORD> cpiList, int dwMode) override;
    [[nodiscard]] BOOL GetGunFireMode(int* mode, int dwMode) override;
    [[nodiscard]] BOOL SetGunFireMode(int mode, int dwMode) override;
    [[nodiscard]] BOOL SetLightParameter(LightColorParam param, int dwMode) override;
    [[nodiscard]] BOOL GetLightParameter(LightColorParam* param, int dwMode) override;
    [[nodiscard]] BOOL SetMouseColor(bool isWheelLightChange, QList<COLORREF> colorList, int dwMode) override;
    [[nodiscard]] BOOL SetMouseLightMode(bool isWheelLightChange, int mode, int dwMode) override;
    [[nodiscard]] BOOL slot_MouseContinueLightDegree(bool isWheelLightChange, int degree, int dwMode) override;
    [[nodiscard]] BOOL SetMouseBreathSpeed(bool isWheelLightChange, int speed, int dwMode) override;
    [[nodiscard]] BOOL slot_WriteImageToMouse(int mouseType, QString configNumber, int pictureNumber,
                                int dwMode) override;
    [[nodiscard]] BOOL GetImageFromMouse(int n, QImage* image, int dwMode) override;
    [[nodiscard]] BOOL SetScreenParameters(int p0, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8,
                             int p9, int p10, int p11, int p12, int dwMode) override;
    [[nodiscard]] BOOL GetScreenParameters(int params[13], int dwMode) override;
    [[nodiscard]] BOOL GetMousePid(int* pid) override;
    [[nodiscard]] BOOL SetOLEDScreenBehaviour(int behaviour) override;
    [[nodiscard]] BOOL SetOLEDScreenLightIntensity(int value) override;
    [[nodiscard]] BOOL GetProfileData() override;
    [[nodiscard]] BOOL SetProfileData() override;
    [[nodiscard]] BOOL GetFwVersion(int* version) override;
    [[nodiscard]] bool storeConfiguration(int n) override;
    [[nodiscard]] BOOL WriteProfileIntoMouse() override;
    [[nodiscard]] BOOL GetBatteryPower(DWORD* value) override;
    int GetOLEDScreenBehaviour() override;
    int GetOLEDScreenLightIntensity() override;
    [[nodiscard]] ChangeResult SetChangeButtonToKey(int button, uint key, int modifyKey,
                                                    int changeType, int dwMode) override;
    [[nodiscard]] ChangeResult slot_WriteSingleMacro(int button, QString path) override;
    [[nodiscard]] ChangeResult WriteListMacro(QStringList macroList) override;
    [[nodiscard]] BOOL CompareMouseAndLocalFileData(int* configNumber) override;
    [[nodiscard]] BOOL LoadConfigFileByNumber(int n) override;
    [[nodiscard]] BOOL LoadOnlyMouseConfigFileByNumber(int n) override;
    void checkAllMouseButtonIsOriginalMouseButton() override;
    // From the record: the page getters of this family read the mouse.
    [[nodiscard]] bool mirroredPageValues(MirroredPageValues* values) override;
    [[nodiscard]] bool reportsButtonsAsItReads() const override { return true; }
    [[nodiscard]] bool loadWritesScreenPicture() const override { return true; }

    // The family's own operations, after those of the base class.
    virtual void SetSpareValue(int v);
    using USBDriverManger::SetChangeButtonToMacro;
    // Points the button at its macro slot macroIndex; macroType is only logged.
    [[nodiscard]] virtual BOOL SetChangeButtonToMacro(int button, int macroIndex, int macroType, int dwMode);

    // Button codes.
    [[nodiscard]] BOOL PrivateChangeButton(int button, int offset, const DWORD* factoryCode, uint key,
                             int modifyKey, int changeType, int copy);
    // Whether the button is the only one left that clicks left.
    [[nodiscard]] bool checkIsChangeOnlyLeftButton(int button);
    // The rule of a button change: the notice of its refusal where it would
    // take the only left click away, else 0. A left button that clicks left
    // put back to its own function (toOwnFunction) takes nothing away.
    int onlyLeftClickRefusal(int button, bool toOwnFunction = false);
    static int FindTheCombinationKeyboardType(BYTE deviceModifiers, BYTE usage);
    static BYTE VkToHid(int vk);
    static BYTE HidToVk(int usage);
    static int MacroIndexOfButton(int button);
    // The button entry (0..10) of a page button 4..14, -1 for any other.
    static int entryOfButton(int button);

    // Macro slots of the mouse and the mirror.
    void ClearSingleMacroData(int i);
    void ClearListMacroData();
    // Write the mirror's macro blocks back; true when every write succeeded.
    [[nodiscard]] bool SetNormalMacroDataToMouse();
    [[nodiscard]] bool WriteListMacroSlots();

    // Stored configurations and their former files.
    void ReadConfigImage(int n, TalvoConfigImage& image) const;
    [[nodiscard]] bool saveToOldTxtFile(int n, const TalvoConfigImage& image) const;

    USBDriver860* driver() const { return m_driver; }
    const TalvoConfigImage& mirror() const { return m_mirror; }
    int buttonOffset(int entry) const { return m_layout.offset(entry); }
    DWORD factoryCode(int slot) const { return m_layout.factoryCode(slot); }

signals:
    void sigUpdate(QString text);
    void sigProcessVaule(int value);

protected:
    FormerFiles formerFiles() override;

private:
    // The stored configurations of the open model.
    Kx860ConfigFiles configFiles() const;
    Kx860MacroSlots macroSlots();
    // The steps of a change (run inside runChange).
    [[nodiscard]] bool writeStages(WORD table[8], int lastStage, int currentStage, int dwMode);
    [[nodiscard]] bool restoreStages(int dwMode);
    [[nodiscard]] bool writeOneStage(int cpi, int stage, int dwMode);
    [[nodiscard]] bool changeButtonToKey(int button, uint key, int modifyKey, int changeType, int dwMode);
    [[nodiscard]] bool changeButtonToMacro(int button, int macroIndex, int macroType, int dwMode);
    [[nodiscard]] bool writeSingleMacro(int button, const QString& path);
    [[nodiscard]] bool writeListMacro(const QStringList& macroList);
    // Writes the mirror as a load (with the macro slots when withMacros).
    // Before a load: the mouse read once, where no read has succeeded yet.
    [[nodiscard]] bool readBeforeLoad();
    [[nodiscard]] bool writeLoad(bool withMacros);
    [[nodiscard]] bool rewriteMirror() override;
    void changeFailed(bool written) override;
    const TalvoUSBDriver* familyDriver() const override { return m_driver; }
    [[nodiscard]] BOOL writeUploadedPicture(const QString& configNumber, int pictureNumber, int dwMode);
    // The picture file of configuration n in the mouse's form.
    [[nodiscard]] bool storedPictureBytes(int n, BYTE* bytes) const;
    [[nodiscard]] static bool showsUploadedPicture(const MouseData_Talvo& record);
    // n when the mirror (configuration n, just read) shows a stored
    // picture, which its load then writes; else 0.
    int pictureOfLoad(int n) const;
    // The picture a load or a cut picture change left to write
    // (pictureToWrite); true once it is in the mouse (or nothing is left).
    [[nodiscard]] bool writePendingPicture();
    // Whether the mouse holds what a load of a stored configuration writes
    // beside its record: its macros, and its picture (read from the mouse
    // once into mousePicture).
    [[nodiscard]] bool mouseHoldsStoredMacros(const TalvoConfigImage& stored) const;
    [[nodiscard]] bool mouseHoldsStoredPicture(int n, const MouseData_Talvo& stored, QByteArray* mousePicture);
    [[nodiscard]] BOOL resetToBuiltInPicture(int mouseType, int dwMode);
    void installButtonLayout(bool kx560);
    int slotOfEntry(int entry) const;
    [[nodiscard]] bool isLeftClickButton(int button) const;
    // The list-macro count the mouse holds (copy 1); 0 when it cannot be read.
    int listMacroCountOnMouse();
    [[nodiscard]] bool setListMacroCount(int count);
    void reportButton(int button, int& listCount);
    [[nodiscard]] bool convertMacroFile(const QString& path, Kx860StandardMacro& macro,
                          MacroData_Talvo& block) const;

    USBDriver860* m_driver = nullptr;
    TalvoConfigImage m_mirror;
    JsonHandle* m_jsonHandle;
    BYTE m_spareValue = 0;
    Kx860ButtonLayout m_layout;
    // Whether the mirror's macro slots go back with its record when it is
    // written again (a load without them leaves the mouse's as they are).
    bool m_rewriteMacros = true;
};
