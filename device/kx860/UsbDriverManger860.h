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
    BOOL OpenDevice() override;
    void UnInitDevice() override;
    void SetPidVid(USHORT pid, USHORT vid) override;
    BOOL SetCurrentProfile(int n) override;
    BOOL GetCurrentProfile(int* n) override;
    BOOL GetUsbReportRate(int* index, int dwMode) override;
    BOOL SetUsbReportRate(int index, int dwMode) override;
    BOOL GetSilentHeight(int* height, int dwMode) override;
    BOOL SetSilentHeight(int height, int dwMode) override;
    BOOL GetCPIStageMatrix(DWORD cpi[7], int dwMode) override;
    BOOL SetDPIStageMatrix(int cpi, int stage, int dwMode) override;
    BOOL SetCPIListValue(QList<DWORD> cpiList, int dwMode) override;
    BOOL GetGunFireMode(int* mode, int dwMode) override;
    BOOL SetGunFireMode(int mode, int dwMode) override;
    BOOL SetLightParameter(LightColorParam param, int dwMode) override;
    BOOL GetLightParameter(LightColorParam* param, int dwMode) override;
    BOOL SetMouseColor(bool isWheelLightChange, QList<COLORREF> colorList, int dwMode) override;
    BOOL SetMouseLightMode(bool isWheelLightChange, int mode, int dwMode) override;
    BOOL slot_MouseContinueLightDegree(bool isWheelLightChange, int degree, int dwMode) override;
    BOOL SetMouseBreathSpeed(bool isWheelLightChange, int speed, int dwMode) override;
    BOOL slot_WriteImageToMouse(int mouseType, QString configNumber, int pictureNumber,
                                int dwMode) override;
    BOOL GetImageFromMouse(int n, QImage* image, int dwMode) override;
    BOOL SetScreenParameters(int p0, int p1, int p2, int p3, int p4, int p5, int p6, int p7, int p8,
                             int p9, int p10, int p11, int p12, int dwMode) override;
    BOOL GetScreenParameters(int params[13], int dwMode) override;
    BOOL GetMousePid(int* pid) override;
    BOOL SetOLEDScreenBehaviour(int behaviour) override;
    BOOL SetOLEDScreenLightIntensity(int value) override;
    void setMouseTypeName(QString modelKey) override;
    BOOL GetProfileData() override;
    BOOL SetProfileData() override;
    BOOL GetFwVersion(int* version) override;
    BOOL SetConfigureNumber(int n) override;
    void SaveConfigFileByConfigureNumber(int n) override;
    BOOL WriteProfileIntoMouse() override;
    BOOL GetBatteryPower(DWORD* value) override;
    int GetOLEDScreenBehaviour() override;
    int GetOLEDScreenLightIntensity() override;
    BOOL SetChangeButtonToKey(int button, uint key, int modifyKey, int changeType,
                              int dwMode) override;
    BOOL slot_WriteSingleMacro(int button, QString path) override;
    BOOL WriteListMacro(QStringList macroList) override;
    BOOL CompareMouseAndLocalFileData(int* configNumber) override;
    BOOL LoadConfigFileByNumber(int n) override;
    BOOL LoadOnlyMouseConfigFileByNumber(int n) override;
    void TurnOldTxtFileToNewJsonFile() override;
    FormerFileConversion formerFileConversion() override;
    void TurnNewFileToOldFile() override;
    void removeOldTxtFile() override;
    void checkAllMouseButtonIsOriginalMouseButton() override;
    // From the record: the page getters of this family read the mouse.
    bool mirroredPageValues(MirroredPageValues* values) override;
    bool reportsButtonsAsItReads() const override { return true; }

    // The family's own operations, after those of the base class.
    virtual void SetSpareValue(int v);
    using USBDriverManger::SetChangeButtonToMacro;
    // Points the button at its macro slot macroIndex; macroType is only logged.
    virtual BOOL SetChangeButtonToMacro(int button, int macroIndex, int macroType, int dwMode);

    // Button codes.
    BOOL PrivateChangeButton(int button, int offset, const DWORD* factoryCode, uint key,
                             int modifyKey, int changeType, int copy);
    // Whether the button is the only one left that clicks left.
    bool checkIsChangeOnlyLeftButton(int button);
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
    bool SetNormalMacroDataToMouse();
    bool WriteListMacroSlots();

    // Stored configurations and their former files.
    void ReadConfigImage(int n, TalvoConfigImage& image) const;
    bool saveToOldTxtFile(int n, const TalvoConfigImage& image) const;
    QString getConfigFilePath(int n) const;

    USBDriver860* driver() const { return m_driver; }
    const TalvoConfigImage& mirror() const { return m_mirror; }
    int currentConfiguration() const { return m_currentConfiguration; }
    QString modelKey() const { return m_modelKey; }
    int buttonOffset(int entry) const { return m_layout.offset(entry); }
    DWORD factoryCode(int slot) const { return m_layout.factoryCode(slot); }

signals:
    void sigUpdate(QString text);
    void sigProcessVaule(int value);

private:
    // The stored configurations of the open model.
    Kx860ConfigFiles configFiles() const;
    Kx860MacroSlots macroSlots();
    // The steps of a change (run inside runChange).
    bool writeStages(WORD table[8], int lastStage, int currentStage, int dwMode);
    bool restoreStages(int dwMode);
    bool writeOneStage(int cpi, int stage, int dwMode);
    bool changeButtonToKey(int button, uint key, int modifyKey, int changeType, int dwMode);
    bool changeButtonToMacro(int button, int macroIndex, int macroType, int dwMode);
    bool writeSingleMacro(int button, const QString& path);
    bool writeListMacro(const QStringList& macroList);
    // Writes the mirror as a load (with the macro slots when withMacros).
    // Before a load: the mouse read once, where no read has succeeded yet.
    bool readBeforeLoad();
    bool writeLoad(bool withMacros);
    bool writeMirrorAgain() override;
    void changeFailed(bool written) override;
    quint64 writesStarted() const override;
    BOOL writeUploadedPicture(int mouseType, const QString& configNumber, int pictureNumber,
                              int dwMode);
    BOOL resetToBuiltInPicture(int mouseType, int dwMode);
    void installButtonLayout(bool kx560);
    // Saves a change the mouse took into the current configuration.
    bool saveChangeIntoCurrentConfiguration();
    int slotOfEntry(int entry) const;
    bool isLeftClickButton(int button) const;
    // The list-macro count the mouse holds (copy 1); 0 when it cannot be read.
    int listMacroCountOnMouse();
    bool setListMacroCount(int count);
    void reportButton(int button, int& listCount);
    bool convertMacroFile(const QString& path, Kx860StandardMacro& macro,
                          MacroData_Talvo& block) const;

    USBDriver860* m_driver = nullptr;
    TalvoConfigImage m_mirror;
    JsonHandle* m_jsonHandle;
    BYTE m_spareValue = 0;
    QString m_modelKey = QStringLiteral("kx860");
    Kx860ButtonLayout m_layout;
    int m_currentConfiguration = 1;
    // Whether the mirror's macro slots go back with its record when it is
    // written again (a load without them leaves the mouse's as they are).
    bool m_rewriteMacros = true;
    // Whether the last save of a configuration reached its file (a file the
    // user made read-only refuses it); a change that was not saved is
    // reported as failed.
    bool m_lastSaveStored = true;
};
