#include "USBDriverManger.h"

USBDriverManger::USBDriverManger(QObject* parent) : QObject(parent) {}
USBDriverManger::~USBDriverManger() = default;

void USBDriverManger::UnInitDevice() {}
BOOL USBDriverManger::SetCurrentProfile(int)
{
    return true;
}
BOOL USBDriverManger::GetCurrentProfile(int*)
{
    return true;
}
BOOL USBDriverManger::GetUsbReportRate(int*, int)
{
    return true;
}
BOOL USBDriverManger::SetUsbReportRate(int, int)
{
    return true;
}
BOOL USBDriverManger::GetSilentHeight(int*, int)
{
    return true;
}
BOOL USBDriverManger::SetSilentHeight(int, int)
{
    return true;
}
BOOL USBDriverManger::GetCPIStageMatrix(DWORD*, int)
{
    return true;
}
BOOL USBDriverManger::SetDPIStageMatrix(int, int, int)
{
    return true;
}
BOOL USBDriverManger::SetCPIListValue(QList<DWORD>, int)
{
    return true;
}
BOOL USBDriverManger::GetGunFireMode(int*, int)
{
    return true;
}
BOOL USBDriverManger::SetGunFireMode(int, int)
{
    return true;
}
BOOL USBDriverManger::SetLightParameter(LightColorParam, int)
{
    return true;
}
BOOL USBDriverManger::GetLightParameter(LightColorParam*, int)
{
    return true;
}
BOOL USBDriverManger::SetMouseColor(bool, QList<COLORREF>, int)
{
    return true;
}
BOOL USBDriverManger::SetMouseLightMode(bool, int, int)
{
    return true;
}
BOOL USBDriverManger::slot_MouseContinueLightDegree(bool, int, int)
{
    return true;
}
BOOL USBDriverManger::SetMouseBreathSpeed(bool, int, int)
{
    return true;
}
BOOL USBDriverManger::SetChangeButtonToKey(int, uint, int, int, int)
{
    return true;
}
BOOL USBDriverManger::slot_WriteSingleMacro(int, QString)
{
    return true;
}
BOOL USBDriverManger::WriteListMacro(QStringList)
{
    return true;
}

BOOL USBDriverManger::WriteMacrosOfButtons(const QVector<ButtonMacros>& buttons)
{
    return runChange([&]() -> bool {
        for (const ButtonMacros& b : buttons) {
            if (b.paths.isEmpty())
                continue;
            const bool written = b.paths.size() == 1
                                     ? slot_WriteSingleMacro(b.button, b.paths.first())
                                     : WriteListMacro(b.paths);
            if (!written)
                return false;
        }
        return true;
    });
}

BOOL USBDriverManger::SetChangeButtonToMacro(int, int, int)
{
    return true;
}
BOOL USBDriverManger::slot_WriteImageToMouse(int, QString, int, int)
{
    return true;
}
BOOL USBDriverManger::GetImageFromMouse(int, QImage*, int)
{
    return true;
}
BOOL USBDriverManger::SetScreenParameters(int, int, int, int, int, int, int, int, int, int, int,
                                          int, int, int)
{
    return true;
}
BOOL USBDriverManger::GetScreenParameters(int*, int)
{
    return true;
}
BOOL USBDriverManger::GetMousePid(int*)
{
    return true;
}
BOOL USBDriverManger::SetOLEDScreenBehaviour(int)
{
    return true;
}
BOOL USBDriverManger::SetOLEDScreenLightIntensity(int)
{
    return true;
}
void USBDriverManger::setMouseTypeName(QString) {}
BOOL USBDriverManger::CompareMouseAndLocalFileData(int*)
{
    return true;
}
BOOL USBDriverManger::GetProfileData()
{
    return true;
}
BOOL USBDriverManger::SetProfileData()
{
    return true;
}
BOOL USBDriverManger::GetFwVersion(int*)
{
    return true;
}
BOOL USBDriverManger::SetConfigureNumber(int)
{
    return true;
}
BOOL USBDriverManger::LoadConfigFileByNumber(int)
{
    return true;
}
BOOL USBDriverManger::LoadOnlyMouseConfigFileByNumber(int)
{
    return false;
}
void USBDriverManger::SaveConfigFileByConfigureNumber(int) {}
BOOL USBDriverManger::WriteProfileIntoMouse()
{
    return true;
}
BOOL USBDriverManger::GetBatteryPower(DWORD*)
{
    return true;
}
int USBDriverManger::GetOLEDScreenBehaviour()
{
    return 0;
}
void USBDriverManger::TurnOldTxtFileToNewJsonFile() {}

USBDriverManger::FormerFileConversion USBDriverManger::formerFileConversion()
{
    return {};
}
void USBDriverManger::TurnNewFileToOldFile() {}
void USBDriverManger::removeOldTxtFile() {}
int USBDriverManger::GetOLEDScreenLightIntensity()
{
    return 1;
}
int USBDriverManger::GetReadErrorCount()
{
    return 1;
}
void USBDriverManger::checkAllMouseButtonIsOriginalMouseButton() {}

bool USBDriverManger::mirroredPageValues(MirroredPageValues* values)
{
    if (!values || m_mirrorState == MirrorState::Unread)
        return false;
    return GetCPIStageMatrix(values->cpi, 1) && GetUsbReportRate(&values->reportRate, 1) &&
           GetLightParameter(&values->light, 1);
}

BOOL USBDriverManger::BringMirrorInStep()
{
    switch (m_mirrorState) {
    case MirrorState::InStep:
        return true;
    case MirrorState::Unread:
        return GetProfileData() && m_mirrorState == MirrorState::InStep;
    case MirrorState::Unwritten:
        if (!writeMirrorAgain())
            return false;
        m_mirrorState = MirrorState::InStep;
        return true;
    }
    return false;
}

quint64 USBDriverManger::writesStarted() const
{
    return 0;
}

void USBDriverManger::changeFailed(bool written)
{
    if (written && m_mirrorState == MirrorState::InStep)
        m_mirrorState = MirrorState::Unwritten;
}

bool USBDriverManger::writeMirrorAgain()
{
    return false;
}
