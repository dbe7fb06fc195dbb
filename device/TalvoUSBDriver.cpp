/*
 * Supplies do-nothing defaults for the operations a mouse family may leave out, so callers can
 * work through the base class without asking what a family supports. A true from here means only
 * that nothing failed: no report is sent, and output parameters are not written. FindHIDDevice has
 * no default, so a concrete family must provide its own way to open the device.
 */
#include "TalvoUSBDriver.h"

TalvoUSBDriver::TalvoUSBDriver(QObject* parent) : QObject(parent) {}
// The family's own part is already destroyed here and UnInitDevice is not called, so a family that
// opens handles has to close them itself.
TalvoUSBDriver::~TalvoUSBDriver() = default;

void TalvoUSBDriver::UnInitDevice() {}
void TalvoUSBDriver::SetPidVid(USHORT, USHORT) {}
BOOL TalvoUSBDriver::SetAllMacroData(const QList<MacroData_Vortane>&)
{
    return true;
}
BOOL TalvoUSBDriver::SetPicture(BYTE*)
{
    return true;
}
BOOL TalvoUSBDriver::GetPicture(BYTE*)
{
    return true;
}
BOOL TalvoUSBDriver::GetProfileData(BYTE*)
{
    return true;
}
BOOL TalvoUSBDriver::SetProfileData(BYTE*)
{
    return true;
}
BOOL TalvoUSBDriver::SetCurrentProfile(BYTE)
{
    return true;
}
BOOL TalvoUSBDriver::GetCurrentProfile(BYTE*)
{
    return true;
}
// *v keeps its earlier value although the result is true, so a caller that may reach this default
// should set it beforehand.
BOOL TalvoUSBDriver::GetFwVersion(DWORD*)
{
    return true;
}
BOOL TalvoUSBDriver::GetWorkModel()
{
    return true;
}
// True here does not show that the mouse has changed mode.
BOOL TalvoUSBDriver::EnterUpdateMode()
{
    return true;
}
BOOL TalvoUSBDriver::GetProfileWord(WORD*)
{
    return true;
}
BOOL TalvoUSBDriver::GetBatteryPower(DWORD*)
{
    return true;
}
BOOL TalvoUSBDriver::SendCommandAB(BYTE)
{
    return true;
}
BOOL TalvoUSBDriver::ReadEEPROMBlock(BYTE*, UINT, int)
{
    return true;
}
// No write is counted, so writesStarted stays where it was, in line with the mouse being left
// untouched.
BOOL TalvoUSBDriver::WriteEEPROMBlock(BYTE*, UINT, int)
{
    return true;
}
BOOL TalvoUSBDriver::ReadEEPROMData(BYTE*, UINT, int, int)
{
    return true;
}
BOOL TalvoUSBDriver::WriteEEPROMData(BYTE*, UINT, int, int)
{
    return true;
}
BOOL TalvoUSBDriver::GetButtonValue(int, DWORD*, int)
{
    return true;
}
BOOL TalvoUSBDriver::SetButtonValue(int, DWORD, int)
{
    return true;
}
BOOL TalvoUSBDriver::GetReportRate(DWORD*, int)
{
    return true;
}
BOOL TalvoUSBDriver::SetReportRate(DWORD, int)
{
    return true;
}
BOOL TalvoUSBDriver::GetSilentHeight(DWORD*, int)
{
    return true;
}
BOOL TalvoUSBDriver::SetSilentHeight(DWORD, int)
{
    return true;
}
// The length is ignored and no stage is filled in; the caller's array stays as it was.
BOOL TalvoUSBDriver::GetDpiStageMatrix(WORD*, UINT, int)
{
    return true;
}
BOOL TalvoUSBDriver::SetDpiStageMatrix(WORD*, UINT, int)
{
    return true;
}
BOOL TalvoUSBDriver::GetDpiLedRateLightIntensity(BYTE*, BYTE*, BYTE*, BYTE*, int)
{
    return true;
}
BOOL TalvoUSBDriver::SetDpiLedRateLightIntensity(BYTE, BYTE, BYTE, BYTE, int)
{
    return true;
}
BOOL TalvoUSBDriver::GetCurrentDpiStage(BYTE*, int)
{
    return true;
}
BOOL TalvoUSBDriver::SetCurrentDpiStage(BYTE, int)
{
    return true;
}
BOOL TalvoUSBDriver::GetLedMode(BYTE*, int)
{
    return true;
}
BOOL TalvoUSBDriver::SetLedMode(BYTE, int)
{
    return true;
}
BOOL TalvoUSBDriver::GetLedRate(BYTE*, int)
{
    return true;
}
BOOL TalvoUSBDriver::SetLedRate(BYTE, int)
{
    return true;
}
BOOL TalvoUSBDriver::GetLightIntensity(BYTE*, int)
{
    return true;
}
BOOL TalvoUSBDriver::SetLightIntensity(BYTE, int)
{
    return true;
}
BOOL TalvoUSBDriver::GetFunctionParameter(DWORD*, int)
{
    return true;
}
BOOL TalvoUSBDriver::SetFunctionParameter(DWORD, int)
{
    return true;
}
BOOL TalvoUSBDriver::GetOledLightIntensity(BYTE*, int)
{
    return true;
}
BOOL TalvoUSBDriver::SetOledLightIntensity(BYTE, int)
{
    return true;
}
BOOL TalvoUSBDriver::SetOledDisplayMode(BYTE, BYTE, int)
{
    return true;
}
BOOL TalvoUSBDriver::GetGunFireMode(BYTE*, int)
{
    return true;
}
BOOL TalvoUSBDriver::SetGunFireMode(BYTE, int)
{
    return true;
}
BOOL TalvoUSBDriver::GetLedColor(DWORD*, UINT, int)
{
    return true;
}
BOOL TalvoUSBDriver::SetLedColor(DWORD, UINT, int)
{
    return true;
}
// Neither the colours nor their count are looked at, so this default accepts an array of any size.
BOOL TalvoUSBDriver::SetLedColorMatrixAll(DWORD*, UINT, int)
{
    return true;
}
BOOL TalvoUSBDriver::GetBatteryPowerDirect(DWORD*)
{
    return true;
}
// Both ids are dropped; a family that finds its device by them must override this to keep them.
void TalvoUSBDriver::SetWiredWirelessString(QString, QString) {}
