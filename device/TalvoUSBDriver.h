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

    // The model of the mouse this driver talks to, told once, when the
    // driver is made (with its manager, FamilyManagerFactory); a family that
    // checks what the mouse answers against its model reads this.
    void setModel(int mouseType) { m_mouseType = mouseType; }
    int mouseType() const { return m_mouseType; }

    // Finds and opens the device; true when every handle the family needs is open.
    [[nodiscard]] virtual BOOL FindHIDDevice() = 0;
    virtual void UnInitDevice();
    virtual void SetPidVid(USHORT pid, USHORT vid);
    [[nodiscard]] virtual BOOL SetAllMacroData(const QList<MacroData_Vortane>& macros);
    [[nodiscard]] virtual BOOL SetPicture(BYTE* data);
    [[nodiscard]] virtual BOOL GetPicture(BYTE* data);
    [[nodiscard]] virtual BOOL GetProfileData(BYTE* profile);
    [[nodiscard]] virtual BOOL SetProfileData(BYTE* profile);
    [[nodiscard]] virtual BOOL SetCurrentProfile(BYTE n);
    [[nodiscard]] virtual BOOL GetCurrentProfile(BYTE* n);
    [[nodiscard]] virtual BOOL GetFwVersion(DWORD* v);
    [[nodiscard]] virtual BOOL GetWorkModel();
    [[nodiscard]] virtual BOOL EnterUpdateMode();
    [[nodiscard]] virtual BOOL GetProfileWord(WORD* v);
    [[nodiscard]] virtual BOOL GetBatteryPower(DWORD* v);
    [[nodiscard]] virtual BOOL SendCommandAB(BYTE v);
    [[nodiscard]] virtual BOOL ReadEEPROMBlock(BYTE* buf, UINT len, int block);
    [[nodiscard]] virtual BOOL WriteEEPROMBlock(BYTE* buf, UINT len, int block);
    [[nodiscard]] virtual BOOL ReadEEPROMData(BYTE* buf, UINT len, int block, int offset);
    [[nodiscard]] virtual BOOL WriteEEPROMData(BYTE* buf, UINT len, int block, int offset);
    [[nodiscard]] virtual BOOL GetButtonValue(int button, DWORD* code, int profile);
    [[nodiscard]] virtual BOOL SetButtonValue(int button, DWORD code, int profile);
    [[nodiscard]] virtual BOOL GetReportRate(DWORD* rate, int dwMode);
    [[nodiscard]] virtual BOOL SetReportRate(DWORD rate, int dwMode);
    [[nodiscard]] virtual BOOL GetSilentHeight(DWORD* height, int dwMode);
    [[nodiscard]] virtual BOOL SetSilentHeight(DWORD height, int dwMode);
    [[nodiscard]] virtual BOOL GetDpiStageMatrix(WORD* stages, UINT len, int dwMode);
    [[nodiscard]] virtual BOOL SetDpiStageMatrix(WORD* stages, UINT len, int dwMode);
    [[nodiscard]] virtual BOOL GetDpiLedRateLightIntensity(BYTE* dpi, BYTE* led, BYTE* rate, BYTE* intensity,
                                             int dwMode);
    [[nodiscard]] virtual BOOL SetDpiLedRateLightIntensity(BYTE dpi, BYTE led, BYTE rate, BYTE intensity,
                                             int dwMode);
    [[nodiscard]] virtual BOOL GetCurrentDpiStage(BYTE* stage, int dwMode);
    [[nodiscard]] virtual BOOL SetCurrentDpiStage(BYTE stage, int dwMode);
    [[nodiscard]] virtual BOOL GetLedMode(BYTE* mode, int dwMode);
    [[nodiscard]] virtual BOOL SetLedMode(BYTE mode, int dwMode);
    [[nodiscard]] virtual BOOL GetLedRate(BYTE* rate, int dwMode);
    [[nodiscard]] virtual BOOL SetLedRate(BYTE rate, int dwMode);
    [[nodiscard]] virtual BOOL GetLightIntensity(BYTE* intensity, int dwMode);
    [[nodiscard]] virtual BOOL SetLightIntensity(BYTE intensity, int dwMode);
    [[nodiscard]] virtual BOOL GetFunctionParameter(DWORD* value, int dwMode);
    [[nodiscard]] virtual BOOL SetFunctionParameter(DWORD value, int dwMode);
    [[nodiscard]] virtual BOOL GetOledLightIntensity(BYTE* value, int dwMode);
    [[nodiscard]] virtual BOOL SetOledLightIntensity(BYTE value, int dwMode);
    [[nodiscard]] virtual BOOL SetOledDisplayMode(BYTE behaviour, BYTE screenOff, int dwMode);
    [[nodiscard]] virtual BOOL GetGunFireMode(BYTE* mode, int dwMode);
    [[nodiscard]] virtual BOOL SetGunFireMode(BYTE mode, int dwMode);
    [[nodiscard]] virtual BOOL GetLedColor(DWORD* colour, UINT byteOffset, int dwMode);
    [[nodiscard]] virtual BOOL SetLedColor(DWORD colour, UINT byteOffset, int dwMode);
    [[nodiscard]] virtual BOOL SetLedColorMatrixAll(DWORD* colours, UINT count, int dwMode);
    [[nodiscard]] virtual BOOL GetBatteryPowerDirect(DWORD* v);
    // The device-id strings of the mouse on its cable and of its receiver.
    virtual void SetWiredWirelessString(QString wired, QString wireless);

    // Writes to the mouse begun so far: a change that fails with the count
    // where it was before it left the mouse as it was.
    quint64 writesStarted() const { return m_writesStarted; }

protected:
    // A family's driver counts each write it begins.
    void countWriteStarted() { ++m_writesStarted; }

private:
    int m_mouseType = 0;
    quint64 m_writesStarted = 0;
};
