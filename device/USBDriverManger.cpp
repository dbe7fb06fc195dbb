/*
 * Supplies the shared part of a mouse family's manager: device operations that answer false until
 * a family overrides them, and the rules by which changes, saves and faults are handled. The
 * working part is a small state machine over m_mirrorState. A change passes BringMirrorInStep
 * first, which reads or rewrites the mirror if needed. A change that fails after a write began
 * makes changeFailed mark the mirror unwritten, and the next BringMirrorInStep goes through
 * writeMirrorAgain. The former-file operations run the functions that formerFiles returns.
 */
#include "USBDriverManger.h"

#include "MouseModels.h"
#include "Paths.h"

#include <optional>
#include <utility>

USBDriverManger::USBDriverManger(QObject* parent) : QObject(parent) {}
USBDriverManger::~USBDriverManger() = default;

QString USBDriverManger::modelKey() const
{
    return MouseTypeName(m_mouseType);
}

void USBDriverManger::UnInitDevice() {}
BOOL USBDriverManger::SetCurrentProfile(int)
{
    return false;
}
BOOL USBDriverManger::GetCurrentProfile(int*)
{
    return false;
}
BOOL USBDriverManger::GetUsbReportRate(int*, int)
{
    return false;
}
BOOL USBDriverManger::SetUsbReportRate(int, int)
{
    return false;
}
BOOL USBDriverManger::GetSilentHeight(int*, int)
{
    return false;
}
BOOL USBDriverManger::SetSilentHeight(int, int)
{
    return false;
}
BOOL USBDriverManger::GetCPIStageMatrix(DWORD*, int)
{
    return false;
}
BOOL USBDriverManger::SetDPIStageMatrix(int, int, int)
{
    return false;
}
BOOL USBDriverManger::SetCPIListValue(QList<DWORD>, int)
{
    return false;
}
BOOL USBDriverManger::GetGunFireMode(int*, int)
{
    return false;
}
BOOL USBDriverManger::SetGunFireMode(int, int)
{
    return false;
}
BOOL USBDriverManger::SetLightParameter(LightColorParam, int)
{
    return false;
}
BOOL USBDriverManger::GetLightParameter(LightColorParam*, int)
{
    return false;
}
BOOL USBDriverManger::SetMouseColor(bool, QList<COLORREF>, int)
{
    return false;
}
BOOL USBDriverManger::SetMouseLightMode(bool, int, int)
{
    return false;
}
BOOL USBDriverManger::slot_MouseContinueLightDegree(bool, int, int)
{
    return false;
}
BOOL USBDriverManger::SetMouseBreathSpeed(bool, int, int)
{
    return false;
}
ChangeResult USBDriverManger::SetChangeButtonToKey(int, uint, int, int, int)
{
    return false;
}
ChangeResult USBDriverManger::slot_WriteSingleMacro(int, QString)
{
    return false;
}
ChangeResult USBDriverManger::WriteListMacro(QStringList)
{
    return false;
}

// Runs as one change, so the mirror is in step before the first button, and a failure at a later
// button leaves it unwritten if a write had begun. If the second of three buttons is refused, the
// third is still written and the refusal is returned; if the third then fails, the answer is
// failed and the refusal is dropped.
ChangeResult USBDriverManger::WriteMacrosOfButtons(const QVector<ButtonMacros>& buttons)
{
    // A button the rule refuses keeps what it plays; the others still get
    // their macros again, and the refusal is said.
    std::optional<ChangeResult> refused;
    const bool written = runChange([&]() -> bool {
        for (const ButtonMacros& b : buttons) {
            if (b.paths.isEmpty())
                continue;
            // A single path goes to its button; several go out as a list, which carries no button
            // number.
            const ChangeResult result = b.paths.size() == 1
                                            ? slot_WriteSingleMacro(b.button, b.paths.first())
                                            : WriteListMacro(b.paths);
            if (result.failed())
                return false;
            if (result.refused())
                refused = result;
        }
        return true;
    });
    if (written && refused)
        return *refused;
    return written;
}

BOOL USBDriverManger::SetChangeButtonToMacro(int, int, int)
{
    return false;
}
BOOL USBDriverManger::slot_WriteImageToMouse(int, QString, int, int)
{
    return false;
}
BOOL USBDriverManger::GetImageFromMouse(int, QImage*, int)
{
    return false;
}
BOOL USBDriverManger::SetScreenParameters(int, int, int, int, int, int, int, int, int, int, int,
                                          int, int, int)
{
    return false;
}
BOOL USBDriverManger::GetScreenParameters(int*, int)
{
    return false;
}
BOOL USBDriverManger::GetMousePid(int*)
{
    return false;
}
BOOL USBDriverManger::SetOLEDScreenBehaviour(int)
{
    return false;
}
BOOL USBDriverManger::SetOLEDScreenLightIntensity(int)
{
    return false;
}
void USBDriverManger::setMouseTypeName(QString) {}
BOOL USBDriverManger::CompareMouseAndLocalFileData(int*)
{
    return false;
}
BOOL USBDriverManger::GetProfileData()
{
    return false;
}
BOOL USBDriverManger::SetProfileData()
{
    return false;
}
BOOL USBDriverManger::GetFwVersion(int*)
{
    return false;
}
BOOL USBDriverManger::SetConfigureNumber(int n)
{
    setConfigNumber(n);
    return true;
}
BOOL USBDriverManger::LoadConfigFileByNumber(int)
{
    return false;
}
BOOL USBDriverManger::LoadOnlyMouseConfigFileByNumber(int)
{
    return false;
}
void USBDriverManger::SaveConfigFileByConfigureNumber(int n)
{
    // The family warns of a configuration it could not store.
    static_cast<void>(storeConfiguration(n));
}

// Nothing to store counts as stored, otherwise saveChangeIntoCurrentConfiguration would report a
// failed save for such a family.
bool USBDriverManger::storeConfiguration(int)
{
    return true;
}

// Deferral is tested first, so the inner steps of a longer change neither store nor report
// buttons. With no matching configuration the answer is still true, since leaving the files alone
// is the wanted outcome there.
bool USBDriverManger::saveChangeIntoCurrentConfiguration()
{
    // Changes run with the mirror in step (runChange), so what is saved is
    // what the mouse holds.
    if (m_savesDeferred)
        return true;
    if (m_matchesNoConfiguration) {
        checkAllMouseButtonIsOriginalMouseButton();
        return true;
    }
    return storeConfiguration(m_configNumber);
}
BOOL USBDriverManger::WriteProfileIntoMouse()
{
    return false;
}
BOOL USBDriverManger::GetBatteryPower(DWORD*)
{
    return false;
}
int USBDriverManger::GetOLEDScreenBehaviour()
{
    return 0;
}
// Callers test each function before running it, because calling an empty std::function throws.
USBDriverManger::FormerFiles USBDriverManger::formerFiles()
{
    return {};
}

void USBDriverManger::TurnOldTxtFileToNewJsonFile()
{
    // The converted files are other configurations than the mirror's: the
    // pages' button states stay as they are.
    if (const FormerFiles files = formerFiles(); files.toNew)
        files.toNew();
}

USBDriverManger::FormerFileConversion USBDriverManger::formerFileConversion()
{
    return formerFiles().toNew;
}

void USBDriverManger::TurnNewFileToOldFile()
{
    if (const FormerFiles files = formerFiles(); files.toFormer)
        files.toFormer();
}

void USBDriverManger::removeOldTxtFile()
{
    if (const FormerFiles files = formerFiles(); files.remove)
        files.remove();
}

QString USBDriverManger::getConfigFilePath(int n)
{
    const FormerFiles files = formerFiles();
    return files.path ? files.path(n) : QString();
}
int USBDriverManger::GetOLEDScreenLightIntensity()
{
    return 1;
}
int USBDriverManger::GetReadErrorCount()
{
    return 1;
}
void USBDriverManger::checkAllMouseButtonIsOriginalMouseButton() {}

// An unwritten mirror passes too, since it holds the whole state the mouse is to have. The getters
// run in order and stop at the first that answers false, so values may be partly filled when the
// result is false.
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
    case MirrorState::Unread: {
        // The reader's own answer is not enough: it must also have set the state to InStep, which
        // is tested after it ran. A reader that answers true but leaves the state Unread counts as
        // a failed read, and the next call reads again.
        const bool read = (m_mirrorReader ? m_mirrorReader() : bool(GetProfileData())) &&
                          m_mirrorState == MirrorState::InStep;
        ++(read ? m_mirrorSteps.reads : m_mirrorSteps.failedReads);
        return read;
    }
    case MirrorState::Unwritten:
        if (!writeMirrorAgain())
            return false;
        m_mirrorState = MirrorState::InStep;
        ++m_mirrorSteps.rewrites;
        return true;
    }
    return false;
}

// Without a driver the count is 0 before and after a change, so runChange treats a failure as one
// that wrote nothing.
quint64 USBDriverManger::writesStarted() const
{
    const TalvoUSBDriver* driver = familyDriver();
    return driver ? driver->writesStarted() : 0;
}

// Unread stays Unread: a mirror that was not read whole has to be read again, not written over
// what the mouse holds.
void USBDriverManger::changeFailed(bool written)
{
    if (written && m_mirrorState == MirrorState::InStep)
        m_mirrorState = MirrorState::Unwritten;
}

bool USBDriverManger::rewriteMirror()
{
    return false;
}

// std::exchange clears the owed save before that save starts, so it is not made a second time. A
// failed rewrite returns earlier and keeps the save owed for the next attempt.
bool USBDriverManger::writeMirrorAgain()
{
    if (!rewriteMirror())
        return false;
    // A picture change that went in part-way is finished now (its picture
    // went in with the mirror): the configuration is saved with it, as the
    // change would have saved it.
    if (std::exchange(m_saveAfterRewrite, false))
        return saveChangeIntoCurrentConfiguration();
    return true;
}

bool USBDriverManger::callerSendsScreenPicture() const
{
    return hasOledScreen(m_mouseType) && !loadWritesScreenPicture();
}
