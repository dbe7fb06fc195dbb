#pragma once
// The protocol driver of the KX860 family (mouse types 7 to 12 and 14). It
// talks to the mouse on its cable, or through its 2.4 GHz receiver, through
// its transport (Kx860Transport: the report exchange with its retries).
//
// On top of that it reads and writes the mouse's device memory (commands
// 0xA4, 0xA5) in pieces of 24 bytes, and builds on the memory map
// (Kx860MemoryMap.h) the settings, picture and macro operations.
#include "FamilyCollections.h"
#include "Kx860StandardMacro.h"
#include "Kx860Transport.h"
#include "MacroData_Talvo.h"
#include "TalvoUSBDriver.h"

#include <QImage>
#include <memory>

class USBDriver860 : public TalvoUSBDriver
{
    Q_OBJECT
public:
    enum ConnectionKind
    {
        WiredConnection = 0,   // the mouse on its cable
        WirelessConnection = 1 // the mouse through its receiver
    };
    static constexpr BYTE kReportId = Kx860Transport::kReportId;
    static constexpr BYTE kTargetCable = Kx860Transport::kTargetCable;
    static constexpr BYTE kTargetReceiver = Kx860Transport::kTargetReceiver;
    static constexpr int kReportLength = Kx860Transport::kReportLength;
    static constexpr UINT kMaxCommandLength = Kx860Transport::kMaxCommandLength;
    static constexpr UINT kPieceLength = 24;
    static constexpr USHORT kVendorUsagePage = FamilyCollections::kVendorUsagePage;
    static constexpr USHORT kVendorUsage = FamilyCollections::kKx860Usage;

    explicit USBDriver860(QObject* parent = nullptr);
    ~USBDriver860() override;

    // Transport and fixed commands, in the order of the base class.
    [[nodiscard]] BOOL FindHIDDevice() override;
    void UnInitDevice() override;
    [[nodiscard]] BOOL SetCurrentProfile(BYTE n) override;
    [[nodiscard]] BOOL GetCurrentProfile(BYTE* n) override;
    [[nodiscard]] BOOL GetFwVersion(DWORD* v) override;
    [[nodiscard]] BOOL GetWorkModel() override;
    [[nodiscard]] BOOL EnterUpdateMode() override;
    [[nodiscard]] BOOL GetProfileWord(WORD* v) override;
    [[nodiscard]] BOOL GetBatteryPower(DWORD* v) override;
    [[nodiscard]] BOOL SendCommandAB(BYTE v) override;

    // Device memory and settings.
    [[nodiscard]] BOOL ReadEEPROMBlock(BYTE* buf, UINT len, int block) override;
    [[nodiscard]] BOOL WriteEEPROMBlock(BYTE* buf, UINT len, int block) override;
    [[nodiscard]] BOOL ReadEEPROMData(BYTE* buf, UINT len, int block, int offset) override;
    [[nodiscard]] BOOL WriteEEPROMData(BYTE* buf, UINT len, int block, int offset) override;
    [[nodiscard]] BOOL GetButtonValue(int button, DWORD* code, int profile) override;
    [[nodiscard]] BOOL SetButtonValue(int button, DWORD code, int profile) override;
    [[nodiscard]] BOOL GetReportRate(DWORD* rate, int dwMode) override;
    [[nodiscard]] BOOL SetReportRate(DWORD rate, int dwMode) override;
    [[nodiscard]] BOOL GetSilentHeight(DWORD* height, int dwMode) override;
    [[nodiscard]] BOOL SetSilentHeight(DWORD height, int dwMode) override;
    [[nodiscard]] BOOL GetDpiStageMatrix(WORD* stages, UINT len, int dwMode) override;
    [[nodiscard]] BOOL SetDpiStageMatrix(WORD* stages, UINT len, int dwMode) override;
    [[nodiscard]] BOOL GetDpiLedRateLightIntensity(BYTE* dpi, BYTE* led, BYTE* rate, BYTE* intensity,
                                     int dwMode) override;
    [[nodiscard]] BOOL SetDpiLedRateLightIntensity(BYTE dpi, BYTE led, BYTE rate, BYTE intensity,
                                     int dwMode) override;
    [[nodiscard]] BOOL GetCurrentDpiStage(BYTE* stage, int dwMode) override;
    [[nodiscard]] BOOL SetCurrentDpiStage(BYTE stage, int dwMode) override;
    [[nodiscard]] BOOL GetLedMode(BYTE* mode, int dwMode) override;
    [[nodiscard]] BOOL SetLedMode(BYTE mode, int dwMode) override;
    [[nodiscard]] BOOL GetLedRate(BYTE* rate, int dwMode) override;
    [[nodiscard]] BOOL SetLedRate(BYTE rate, int dwMode) override;
    [[nodiscard]] BOOL GetLightIntensity(BYTE* intensity, int dwMode) override;
    [[nodiscard]] BOOL SetLightIntensity(BYTE intensity, int dwMode) override;
    [[nodiscard]] BOOL GetFunctionParameter(DWORD* value, int dwMode) override;
    [[nodiscard]] BOOL SetFunctionParameter(DWORD value, int dwMode) override;
    [[nodiscard]] BOOL GetOledLightIntensity(BYTE* value, int dwMode) override;
    [[nodiscard]] BOOL SetOledLightIntensity(BYTE value, int dwMode) override;
    [[nodiscard]] BOOL SetOledDisplayMode(BYTE behaviour, BYTE screenOff, int dwMode) override;
    [[nodiscard]] BOOL GetGunFireMode(BYTE* mode, int dwMode) override;
    [[nodiscard]] BOOL SetGunFireMode(BYTE mode, int dwMode) override;
    [[nodiscard]] BOOL GetLedColor(DWORD* colour, UINT byteOffset, int dwMode) override;
    [[nodiscard]] BOOL SetLedColor(DWORD colour, UINT byteOffset, int dwMode) override;
    [[nodiscard]] BOOL SetLedColorMatrixAll(DWORD* colours, UINT count, int dwMode) override;
    [[nodiscard]] BOOL GetBatteryPowerDirect(DWORD* v) override;
    void SetWiredWirelessString(QString wired, QString wireless) override;

    // The family's own operations, after those of the base class.
    // record128: the 128-byte MouseData_Talvo record.
    [[nodiscard]] BOOL GetProfileData(BYTE* record128) override;
    [[nodiscard]] BOOL SetProfileData(BYTE* record128) override;
    [[nodiscard]] virtual BOOL SetDpiStageCount(BYTE last, int ignored);
    [[nodiscard]] virtual BOOL GetDpiStageCount(BYTE* last, int dwMode);
    [[nodiscard]] virtual BOOL GetLedColorMatrixAll(DWORD* colours, UINT count, int dwMode);
    [[nodiscard]] virtual BOOL SetOledPictureSource(DWORD v, int dwMode);
    [[nodiscard]] virtual BOOL GetOledPictureSource(DWORD* v, int dwMode);
    [[nodiscard]] virtual BOOL SetScreenByte(int index, BYTE v, int dwMode);
    [[nodiscard]] virtual BOOL GetScreenByte(int index, BYTE* v, int dwMode);
    [[nodiscard]] virtual BOOL SetOledScreenWord(DWORD v, int dwMode);
    [[nodiscard]] virtual BOOL GetOledScreenWord(DWORD* v, int dwMode);
    [[nodiscard]] virtual BOOL GetOledDisplayMode(BYTE* v, int dwMode);
    [[nodiscard]] virtual BOOL SetGunFireNumber(BYTE n, int dwMode);
    [[nodiscard]] virtual BOOL GetLeftKeyMacroFlag(BYTE* v, int dwMode);
    virtual BOOL SetScreenWord1(DWORD v, int dwMode);
    virtual BOOL GetScreenWord1(DWORD* v, int dwMode);
    virtual BOOL SetScreenWord2(DWORD v, int dwMode);
    virtual BOOL GetScreenWord2(DWORD* v, int dwMode);
    [[nodiscard]] virtual BOOL SetPictureByNumber(int n, BYTE* data384);
    [[nodiscard]] virtual BOOL GetPictureByNumber(int n, BYTE* data384);

    // Transport, used by the device controller for receiver commands too.
    [[nodiscard]] BOOL SendReport(const BYTE* cmd, UINT len);
    [[nodiscard]] BOOL SendRawReport(const BYTE* bytes, UINT len);
    [[nodiscard]] BOOL ReceiveRawReport(BYTE* dst, UINT len);
    // buf holds the command on entry and the answer (status first) on return;
    // it must hold max(sendLen, replyLen) bytes.
    [[nodiscard]] BOOL ExchangeCommand(BYTE* buf, UINT sendLen, UINT replyLen);
    [[nodiscard]] BOOL ReadEEPROM(UINT address, UINT len, BYTE* dst);
    [[nodiscard]] BOOL WriteEEPROM(UINT address, UINT len, const BYTE* src);

    // Members the manager uses.
    // The 16-byte stage table (7 stages, then the stage count and a zero),
    // written only when the count the mouse holds is expectedLast, the count
    // the caller has just written: a count read back stale or from another
    // change is never written into the table.
    [[nodiscard]] BOOL SetDpiStageTable(WORD* table8, BYTE expectedLast, int dwMode);
    [[nodiscard]] BOOL GetMousePidBytes(BYTE* lo, BYTE* hi);
    [[nodiscard]] BOOL IsMacroSlotEmpty(int i);
    BYTE* ReadMacro(BYTE* dst4096, int i, bool list);
    // Converts the macro and writes it, its total length of bytes, to button
    // macro slot index or (list set) list slot index; index must be below 11.
    [[nodiscard]] BOOL WriteMacro(int index, const Kx860StandardMacro& macro, bool list);
    [[nodiscard]] static BOOL StandardToHardware(const Kx860StandardMacro& macro, MacroData_Talvo& block);
    [[nodiscard]] static bool ByteArrToImage(QImage* image, const BYTE* data, int len);
    [[nodiscard]] static bool ImageToByteArr(const QImage* image, BYTE* data, int len);

    void setConnectionKind(int kind) { m_connectionKind = kind; }
    // The profile the mouse last reported (command 0xA2).
    int currentProfile() const { return m_currentProfile; }
    [[nodiscard]] bool isOpen() const { return m_transport.isOpen(); }

signals:
    void sigMsg(QString text);
    void sigWriteIntoMouseSucced();

private:
    [[nodiscard]] BOOL simpleCommand(const QByteArray& command, BYTE* reply = nullptr, UINT replyLen = 1);
    [[nodiscard]] static bool isCopy(int dwMode);
    [[nodiscard]] static bool isSettingsCopy(int profile);

    [[nodiscard]] BOOL readWord(UINT address, BYTE word[4]);
    [[nodiscard]] BOOL writeWord(UINT address, const BYTE word[4]);
    [[nodiscard]] BOOL readDword(UINT address, DWORD* value);
    [[nodiscard]] BOOL writeDword(UINT address, DWORD value);
    // Reads a word, replaces `count` bytes from `index`, writes it back;
    // nothing is written when the read fails.
    // A word of a settings block as read, refused (false) when it holds what
    // the mouse cannot (Kx860ReadCheck::isSettingsWord): every getter of such
    // a word and every read-modify-write reads through it.
    [[nodiscard]] BOOL readSettingsWord(UINT address, BYTE word[4]);
    [[nodiscard]] BOOL modifyWord(UINT address, int index, const BYTE* bytes, int count);
    [[nodiscard]] BOOL readLightWordByte(int index, BYTE* value, int dwMode);
    [[nodiscard]] BOOL writeLightWordByte(int index, BYTE value, int dwMode);

    Kx860Transport m_transport;
    int m_connectionKind = WirelessConnection;
    QString m_wiredId;
    QString m_wirelessId;
    int m_currentProfile = 0;
};
