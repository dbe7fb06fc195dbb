#pragma once
// The protocol driver of a mouse family: it opens one HID device and
// exchanges reports with it. The device controller and the family managers
// reach every family through these operations; a family overrides those its
// mouse has, and the others give the answers below (true, or nothing).
// `dwMode` is the copy of the device's settings memory a call addresses.
#include "MacroData_Vortane.h"
#include "WinTypes.h"

#include <QList>
#include <QObject>
#include <QString>

class TalvoUSBDriver : public QObject
{
    Q_OBJECT
public:
    explicit TalvoUSBDriver(QObject* parent = nullptr);
    ~TalvoUSBDriver() override;

    // Finds and opens the device; true when every handle the family needs is open.
    virtual BOOL FindHIDDevice() = 0;
    virtual void UnInitDevice();
    virtual void SetPidVid(USHORT pid, USHORT vid);
    virtual BOOL SetAllMacroData(const QList<MacroData_Vortane>& macros);
    virtual BOOL SetPicture(BYTE* data);
    virtual BOOL GetPicture(BYTE* data);
    virtual BOOL GetProfileData(BYTE* profile);
    virtual BOOL SetProfileData(BYTE* profile);
    virtual BOOL SetCurrentProfile(BYTE n);
    virtual BOOL GetCurrentProfile(BYTE* n);
    virtual BOOL GetFwVersion(DWORD* v);
    virtual BOOL GetWorkModel();
    virtual BOOL EnterUpdateMode();
    virtual BOOL GetProfileWord(WORD* v);
    virtual BOOL GetBatteryPower(DWORD* v);
    virtual BOOL SendCommandAB(BYTE v);
    virtual BOOL ReadEEPROMBlock(BYTE* buf, UINT len, int block);
    virtual BOOL WriteEEPROMBlock(BYTE* buf, UINT len, int block);
    virtual BOOL ReadEEPROMData(BYTE* buf, UINT len, int block, int offset);
    virtual BOOL WriteEEPROMData(BYTE* buf, UINT len, int block, int offset);
    virtual BOOL GetButtonValue(int button, DWORD* code, int profile);
    virtual BOOL SetButtonValue(int button, DWORD code, int profile);
    virtual BOOL GetReportRate(DWORD* rate, int dwMode);
    virtual BOOL SetReportRate(DWORD rate, int dwMode);
    virtual BOOL GetSilentHeight(DWORD* height, int dwMode);
    virtual BOOL SetSilentHeight(DWORD height, int dwMode);
    virtual BOOL GetDpiStageMatrix(WORD* stages, UINT len, int dwMode);
    virtual BOOL SetDpiStageMatrix(WORD* stages, UINT len, int dwMode);
    virtual BOOL GetDpiLedRateLightIntensity(BYTE* dpi, BYTE* led, BYTE* rate, BYTE* intensity,
                                             int dwMode);
    virtual BOOL SetDpiLedRateLightIntensity(BYTE dpi, BYTE led, BYTE rate, BYTE intensity,
                                             int dwMode);
    virtual BOOL GetCurrentDpiStage(BYTE* stage, int dwMode);
    virtual BOOL SetCurrentDpiStage(BYTE stage, int dwMode);
    virtual BOOL GetLedMode(BYTE* mode, int dwMode);
    virtual BOOL SetLedMode(BYTE mode, int dwMode);
    virtual BOOL GetLedRate(BYTE* rate, int dwMode);
    virtual BOOL SetLedRate(BYTE rate, int dwMode);
    virtual BOOL GetLightIntensity(BYTE* intensity, int dwMode);
    virtual BOOL SetLightIntensity(BYTE intensity, int dwMode);
    virtual BOOL GetFunctionParameter(DWORD* value, int dwMode);
    virtual BOOL SetFunctionParameter(DWORD value, int dwMode);
    virtual BOOL GetOledLightIntensity(BYTE* value, int dwMode);
    virtual BOOL SetOledLightIntensity(BYTE value, int dwMode);
    virtual BOOL SetOledDisplayMode(BYTE behaviour, BYTE screenOff, int dwMode);
    virtual BOOL GetGunFireMode(BYTE* mode, int dwMode);
    virtual BOOL SetGunFireMode(BYTE mode, int dwMode);
    virtual BOOL GetLedColor(DWORD* colour, UINT byteOffset, int dwMode);
    virtual BOOL SetLedColor(DWORD colour, UINT byteOffset, int dwMode);
    virtual BOOL SetLedColorMatrixAll(DWORD* colours, UINT count, int dwMode);
    virtual BOOL GetBatteryPowerDirect(DWORD* v);
    // The device-id strings of the mouse on its cable and of its receiver.
    virtual void SetWiredWirelessString(QString wired, QString wireless);
};
