#pragma once
// The device manager of the KX810 family (mouse types 2, 3, 4, 5, 6 and 18;
// UsbDriverManger_530 derives from it for type 13). It owns a USBDriver_810
// and a JsonHandle, keeps the mirror of the mouse's settings as the 234-byte
// record and 16 macros, converts the pages' values to record bytes and back,
// and after each change writes the whole profile to the mouse and, when the
// mouse took it, saves the mirror as the current configuration.
//
// Record bytes (those the manager interprets; all others travel unchanged):
//   0 report rate index, 1 lift-off, 5 current stage, 8 gun-fire mode,
//   9 extra parameter (macro count of a list), 11 screen behaviour code,
//   12 screen brightness, 14/15 logo light mode code and brightness,
//   17/18 wheel light mode code and brightness, 20..22 logo colour,
//   26 logo breathing speed, 39..41 wheel colour, 45 wheel breathing speed,
//   58..64 / 66..72 CPI low / high code of stages 0..6 (copied to 74..88),
//   90..153 the 16 button words.
//
// Unlike the KX860 family a setter changes the mirror first; a write the
// mouse refuses takes the change out of the mirror again, saves nothing and
// answers false, and the next change writes the mirror's record first. No profile goes
// to the mouse before a good profile read.
#include "JsonHandle.h"
#include "Kx810ButtonTable.h"
#include "Kx810ConfigFiles.h"
#include "Kx810Configuration.h"
#include "USBDriverManger.h"
#include "USBDriver_810.h"

#include <QImage>

class UsbDriverManger_810 : public USBDriverManger
{
    Q_OBJECT
public:
    static constexpr int kMacroCount = Kx810Configuration::kMacroCount;
    static constexpr int kDefaultDpiGear = 3;
    // The record's screen behaviour code of the uploaded picture.
    static constexpr BYTE kUploadedPictureCode = 7;

    explicit UsbDriverManger_810(QObject* parent = nullptr);
    ~UsbDriverManger_810() override;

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
    [[nodiscard]] BOOL SetCPIListValue(QList<DWORD> cpiList, int dwMode) override;
    [[nodiscard]] BOOL GetGunFireMode(int* mode, int dwMode) override;
    [[nodiscard]] BOOL SetGunFireMode(int mode, int dwMode) override;
    [[nodiscard]] BOOL SetLightParameter(LightColorParam param, int dwMode) override;
    [[nodiscard]] BOOL GetLightParameter(LightColorParam* param, int dwMode) override;
    [[nodiscard]] BOOL SetMouseColor(bool isWheelLightChange, QList<COLORREF> colorList, int dwMode) override;
    [[nodiscard]] BOOL SetMouseLightMode(bool isWheelLightChange, int mode, int dwMode) override;
    [[nodiscard]] BOOL slot_MouseContinueLightDegree(bool isWheelLightChange, int degree, int dwMode) override;
    [[nodiscard]] BOOL SetMouseBreathSpeed(bool isWheelLightChange, int speed, int dwMode) override;
    [[nodiscard]] ChangeResult SetChangeButtonToKey(int button, uint key, int modifyKey,
                                                    int changeType, int dwMode) override;
    [[nodiscard]] ChangeResult slot_WriteSingleMacro(int button, QString path) override;
    [[nodiscard]] ChangeResult WriteListMacro(QStringList macroList) override;
    [[nodiscard]] BOOL SetChangeButtonToMacro(int button, int reservedZero, int macroType) override;
    [[nodiscard]] BOOL slot_WriteImageToMouse(int mouseType, QString configNumber, int pictureNumber,
                                int dwMode) override;
    [[nodiscard]] BOOL GetImageFromMouse(int n, QImage* image, int dwMode) override;
    [[nodiscard]] BOOL SetOLEDScreenBehaviour(int behaviour) override;
    [[nodiscard]] BOOL SetOLEDScreenLightIntensity(int value) override;
    [[nodiscard]] BOOL CompareMouseAndLocalFileData(int* configNumber) override;
    [[nodiscard]] BOOL GetProfileData() override;
    [[nodiscard]] BOOL GetFwVersion(int* version) override;
    [[nodiscard]] BOOL LoadConfigFileByNumber(int n) override;
    [[nodiscard]] BOOL LoadOnlyMouseConfigFileByNumber(int n) override;
    [[nodiscard]] bool storeConfiguration(int n) override;
    [[nodiscard]] BOOL WriteProfileIntoMouse() override;
    [[nodiscard]] BOOL GetBatteryPower(DWORD* value) override;
    int GetOLEDScreenBehaviour() override;
    int GetOLEDScreenLightIntensity() override;
    int GetReadErrorCount() override;
    void checkAllMouseButtonIsOriginalMouseButton() override;

    // The family's own operations.
    virtual void SetSpareValue(int value);
    [[nodiscard]] virtual BOOL GetExtraParameter(BYTE* value, int dwMode);
    [[nodiscard]] virtual BOOL SetExtraParameter(int value, int dwMode);
    [[nodiscard]] virtual BOOL SetExtraString(QString text);
    virtual int buildDPIValue(BYTE low, BYTE high);
    virtual void SetCPIStageMatrix(int mouseType, int cpi, BYTE* low, BYTE* high);
    virtual int returnDefaultDPIGear();
    virtual int turnLightModeToCode(int mode);
    virtual int turnCodeToLightMode(int code);

    // Writes the mirror into the mouse and, when it took it, saves it as
    // the current configuration.
    [[nodiscard]] BOOL WriteProfileIntoMouseAndSaveConfigFile();
    // Packs a 128 x 32 one-bit picture into len (512) bytes.
    [[nodiscard]] bool ImageToByteArr(const QImage& image, BYTE* out, int len);


    // For inspection by the device controller's tests and by the tests.
    USBDriver_810* driver() const { return m_driver; }
    const MouseData_Vortane& record() const { return m_record; }
    MouseData_Vortane& record() { return m_record; }
    const MacroData_Vortane& macro(int index) const { return m_macros[index]; }
    [[nodiscard]] bool isOpened() const { return m_opened; }
    DWORD buttonWord(int button) const;

protected:
    FormerFiles formerFiles() override;
    void changeFailed(bool written) override;
    const TalvoUSBDriver* familyDriver() const override { return m_driver; }
    [[nodiscard]] bool rewriteMirror() override;
    // The factory configuration's CPI codes in the model's own codes, where
    // the record is shared with a model that codes its stages otherwise.
    virtual void takeOwnCpiCodes(MouseData_Vortane& record);
    // Record and macros of configuration n (the file may be created by the read).
    void readConfigFile(int n, Kx810Configuration* configuration);
    [[nodiscard]] bool saveConfigJsonFile(int n, Kx810Configuration* configuration);
    void saveConfigFile(int n, const Kx810Configuration& configuration);
    // The stored configurations of the open model (the default CPI stage is
    // the manager's, which the KX530 changes).
    Kx810ConfigFiles configFiles();

    // Button codes.
    [[nodiscard]] bool isOnlyLeftKey(BYTE codeByte2) const;
    void buildButtonCode(int button, const Kx810ButtonSlot& slot, uint key, int modifyKey,
                         int changeType);
    void setPhiysicalButtonToAnotherMouseButton(DWORD* code, int changeType);
    void reportButtonAssignment(int button);
    int findTheMultiMediaTYPE_Kyeboard(int modifier, int usage) const;
    static int mouseButtonToChangeType(int codeByte);
    static int consumerToChangeType(int low, int high);

    // Macros.
    MacroData_Vortane defineLocalMacro(const QString& path) const;
    [[nodiscard]] bool DriverWriteIntoMouse(const MacroData_Vortane& record, BYTE address);
    BYTE getButtonMacroAddress(int button) const;
    void clearCorrespondingMacro(int button);

private:
    [[nodiscard]] bool findButton(int button, Kx810ButtonSlot* slot) const;
    void setWord(int recordByte, DWORD code);
    DWORD wordAt(int recordByte) const;
    [[nodiscard]] bool buttonHoldsOnlyLeftClick(int button) const;
    // The rule of a button change: the notice of its refusal where it would
    // take the only left click away, else 0. The left button that clicks
    // left put back to its own function (toOwnFunction) takes nothing away.
    int onlyLeftClickRefusal(int button, bool toOwnFunction = false) const;
    // The getters answer from the mirror, so they answer only once it holds
    // a profile read from the mouse: before the first good read, or after a
    // failed one, it holds the model's defaults and a page would show those
    // as what the mouse holds.
    bool mirrorHoldsARead() const { return mirrorState() != MirrorState::Unread; }
    const Kx810Configuration& mirror() const { return m_mirror; }
    void setMirror(const Kx810Configuration& configuration) { m_mirror = configuration; }
    [[nodiscard]] bool writeAllMacros();
    // The mirror's record into the mouse (the profile image around it).
    [[nodiscard]] bool writeProfile();
    // Writes the mirror as a load (its macros too when withMacros).
    [[nodiscard]] bool writeLoad(bool withMacros);
    // The load of configuration n, which the mirror holds now.
    [[nodiscard]] bool writeConfigurationLoad(int n, bool withMacros);
    // The macros of a profile read, into read; false at the first macro the
    // mouse does not answer for.
    [[nodiscard]] bool readMacrosFromMouse(Kx810Configuration& read) const;
    // Whether every macro a button plays is the stored configuration's.
    [[nodiscard]] bool playsTheSameMacros(const Kx810Configuration& stored) const;
    // Whether the record of a profile read is one the mouse can hold.
    [[nodiscard]] bool isPossibleRecord(const BYTE* profile);
    // The 1024 bytes the mouse is sent for a picture file.
    [[nodiscard]] QByteArray pictureBlockOf(const QString& path);
    // The picture file configuration n shows: its own, else the model's.
    static QString shownPicturePath(int mouseType, int n);
    // Sends the picture, then the profile, and reads the picture back.
    [[nodiscard]] bool sendPicture(const QByteArray& block);
    [[nodiscard]] bool mouseHoldsPicture(const QByteArray& block);
    // The picture block the mouse holds (what a picture write sent), into
    // picture; false when the mouse does not give it.
    [[nodiscard]] bool readMousePicture(QByteArray* picture);
    // The picture a change or load cut part-way left to send, if any.
    [[nodiscard]] bool writePendingPicture();
    // The picture a record of configuration n has the screen show; empty
    // where it shows none of its own.
    [[nodiscard]] QByteArray pictureShownBy(int n, const MouseData_Vortane& record);
    // Whether the mouse holds the picture stored configuration n shows
    // (read once into mousePicture); true for one that shows none.
    [[nodiscard]] bool holdsPictureOf(int n, const Kx810Configuration& stored,
                                      QByteArray* mousePicture);
    // Writes the macros and the profile a failed change left in doubt.
    [[nodiscard]] bool writeWhatIsInDoubt();

    JsonHandle* m_json = nullptr;
    USBDriver_810* m_driver = nullptr;
    int m_spareValue = 0;
    // The mirror of the mouse's settings: one configuration, record and
    // macros, under the two names the family's code uses for its parts.
    Kx810Configuration m_mirror;
    MouseData_Vortane& m_record = m_mirror.record;
    MacroData_Vortane (&m_macros)[kMacroCount] = m_mirror.macros;
    BYTE m_profile[USBDriver_810::kProfileLength] = {};
    int m_readErrors = 0;
    bool m_opened = false;
    bool m_profileRead = false;
    // What the mouse holds as far as the manager knows: the last good read,
    // with every write the mouse took since. A change it refuses leaves the
    // mirror as this again.
    Kx810Configuration m_onMouse;
    // Whether the mirror's macros go with its record when it is written again.
    bool m_rewriteMacros = true;
    // What a failed change may have left on the mouse: the macro blocks whose
    // write was not confirmed, and whether a profile write was not: the
    // mirror's copies of just those go again before the next change.
    QList<BYTE> m_macrosInDoubt;
    bool m_profileInDoubt = false;
};
