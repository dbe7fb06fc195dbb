#include "UsbDriverManger_810.h"

#include "ButtonChangeType.h"
#include "CurrentMouseType.h"
#include "DeviceClock.h"
#include "HighestFunction.h"
#include "Kx810ButtonCode.h"
#include "Kx810CpiCodes.h"
#include "Kx810KeyCodeTable.h"
#include "Kx810MacroEncoder.h"
#include "Kx810ReadCheck.h"
#include "Kx810ScreenPicture.h"
#include "LogHandler.h"
#include "ModifyKeyMask.h"
#include "MouseButtonNumber.h"
#include "MouseModels.h"
#include "Paths.h"
#include "WarningType.h"

#include <QDebug>
#include <QFile>
#include <cstring>

using R = MouseData_Vortane;
using T = Kx810ButtonTable;

namespace {
constexpr int kRecordInProfile = 242;
constexpr int kIgnoreDelays = 2;
constexpr int kPictureBlock = 1024;
constexpr int kAfterPictureMs = 100;
constexpr BYTE kLeftClick = Kx810ButtonCode::kLeftClick;
// Record bytes 122..125 that a KW640 always carries.
constexpr int kKw640FixedWord = 122;
constexpr DWORD kKw640FixedCode = Kx810ButtonCode::kKw640FixedCode;
constexpr DWORD kMacroListCode = Kx810ButtonCode::kMacroListCode;
// The compared part of a configuration: byte 0 and bytes 11..233.
constexpr int kFirstComparedByte = 11;

BYTE byteOf(DWORD code, int index)
{
    return T::codeByte(code, index);
}
} // namespace

UsbDriverManger_810::UsbDriverManger_810(QObject* parent)
    : USBDriverManger(parent), m_json(new JsonHandle)
{
    qDebug() << metaObject()->className();
    setMirrorState(MirrorState::Unread);
}

UsbDriverManger_810::~UsbDriverManger_810()
{
    delete m_driver;
    delete m_json;
}

void UsbDriverManger_810::SetDriver(TalvoUSBDriver* driver)
{
    if (driver == m_driver)
        return;
    delete m_driver;
    m_driver = qobject_cast<USBDriver_810*>(driver);
    if (!m_driver)
        delete driver; // ours to own, but of another family
}

BOOL UsbDriverManger_810::OpenDevice()
{
    m_profileRead = false;
    m_opened = m_driver && m_driver->FindHIDDevice();
    return m_opened;
}

void UsbDriverManger_810::UnInitDevice()
{
    if (m_driver)
        m_driver->UnInitDevice();
}

void UsbDriverManger_810::SetPidVid(USHORT pid, USHORT vid)
{
    if (m_driver)
        m_driver->SetPidVid(pid, vid);
}

BOOL UsbDriverManger_810::SetCurrentProfile(int n)
{
    m_profile[0] = BYTE(n);
    return true;
}

BOOL UsbDriverManger_810::GetCurrentProfile(int* n)
{
    if (n)
        *n = m_profile[0];
    return true;
}

BOOL UsbDriverManger_810::GetUsbReportRate(int* index, int)
{
    const int rate = m_record.bytes[R::ReportRate];
    if (index && rate < R::kReportRateCount)
        *index = rate;
    return true;
}

BOOL UsbDriverManger_810::SetUsbReportRate(int index, int)
{
    return runChange([&]() -> bool {
        if (index >= 0 && index < R::kReportRateCount)
            m_record.bytes[R::ReportRate] = BYTE(index);
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

BOOL UsbDriverManger_810::GetSilentHeight(int* height, int)
{
    if (height)
        *height = m_record.bytes[R::LiftOff];
    return true;
}

BOOL UsbDriverManger_810::SetSilentHeight(int height, int)
{
    // Stored in the mirror only, which must hold what the mouse holds.
    return runChange([&]() -> bool {
        m_record.bytes[R::LiftOff] = BYTE(height);
        return true;
    });
}

BOOL UsbDriverManger_810::GetCPIStageMatrix(DWORD cpi[7], int)
{
    if (!cpi)
        return false;
    for (int k = 0; k < R::kCpiStageCount; ++k)
        cpi[k] =
            DWORD(buildDPIValue(m_record.bytes[R::CpiLow + k], m_record.bytes[R::CpiHigh + k]));
    return true;
}

BOOL UsbDriverManger_810::SetCPIListValue(QList<DWORD> cpiList, int)
{
    return runChange([&]() -> bool {
        for (int k = 0; k < R::kCpiStageCount; ++k) {
            BYTE low = 0;
            BYTE high = 0;
            SetCPIStageMatrix(CurrentMouseType, k < cpiList.size() ? int(cpiList[k]) : 0, &low,
                              &high);
            m_record.bytes[R::CpiLow + k] = m_record.bytes[R::CpiLowCopy + k] = low;
            m_record.bytes[R::CpiHigh + k] = m_record.bytes[R::CpiHighCopy + k] = high;
        }
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

BOOL UsbDriverManger_810::GetGunFireMode(int* mode, int)
{
    if (mode)
        *mode = m_record.bytes[R::GunFireMode];
    return true;
}

BOOL UsbDriverManger_810::SetGunFireMode(int mode, int)
{
    m_record.bytes[R::GunFireMode] = BYTE(mode);
    return true;
}

BOOL UsbDriverManger_810::GetLightParameter(LightColorParam* param, int)
{
    if (!param)
        return false;
    const BYTE* b = m_record.bytes;
    LightZoneParam& wheel = param->zones[0];
    wheel.lightMode = BYTE(turnCodeToLightMode(b[R::WheelLightMode]));
    wheel.breathingSpeed = b[R::WheelBreathingSpeed];
    wheel.brightness = b[R::WheelBrightness];
    wheel.colors[0] = makeColorRef(b[R::WheelRed], b[R::WheelGreen], b[R::WheelBlue]);
    LightZoneParam& logo = param->zones[1];
    logo.lightMode = BYTE(turnCodeToLightMode(b[R::LogoLightMode]));
    logo.breathingSpeed = b[R::LogoBreathingSpeed];
    logo.brightness = b[R::LogoBrightness];
    logo.colors[0] = makeColorRef(b[R::LogoRed], b[R::LogoGreen], b[R::LogoBlue]);
    return true;
}

BOOL UsbDriverManger_810::SetLightParameter(LightColorParam param, int)
{
    return runChange([&]() -> bool {
        BYTE* b = m_record.bytes;
        const LightZoneParam& wheel = param.zones[0];
        b[R::WheelLightMode] = BYTE(turnLightModeToCode(wheel.lightMode));
        b[R::WheelBreathingSpeed] = wheel.breathingSpeed;
        b[R::WheelBrightness] = wheel.brightness;
        b[R::WheelRed] = colorRefRed(wheel.colors[0]);
        b[R::WheelGreen] = colorRefGreen(wheel.colors[0]);
        b[R::WheelBlue] = colorRefBlue(wheel.colors[0]);
        const LightZoneParam& logo = param.zones[1];
        b[R::LogoLightMode] = BYTE(turnLightModeToCode(logo.lightMode));
        b[R::LogoBreathingSpeed] = logo.breathingSpeed;
        b[R::LogoBrightness] = logo.brightness;
        b[R::LogoRed] = colorRefRed(logo.colors[0]);
        b[R::LogoGreen] = colorRefGreen(logo.colors[0]);
        b[R::LogoBlue] = colorRefBlue(logo.colors[0]);
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

BOOL UsbDriverManger_810::SetMouseColor(bool isWheelLightChange, QList<COLORREF> colorList, int)
{
    return runChange([&]() -> bool {
        if (colorList.isEmpty())
            return false;
        const COLORREF c = colorList.first();
        BYTE* b = m_record.bytes;
        if (isWheelLightChange) {
            b[R::WheelRed] = colorRefRed(c);
            b[R::WheelGreen] = colorRefGreen(c);
            b[R::WheelBlue] = colorRefBlue(c);
            b[R::WheelColourClear1] = b[R::WheelColourClear2] = 0;
        } else {
            b[R::LogoRed] = colorRefRed(c);
            b[R::LogoGreen] = colorRefGreen(c);
            b[R::LogoBlue] = colorRefBlue(c);
            b[R::LogoColourClear1] = b[R::LogoColourClear2] = 0;
        }
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

BOOL UsbDriverManger_810::SetMouseLightMode(bool isWheelLightChange, int mode, int)
{
    return runChange([&]() -> bool {
        qDebug() << "SetMouseLightMode" << isWheelLightChange << mode;
        BYTE* b = m_record.bytes;
        if (mode == 2)
            b[R::WheelColourClear2] = 0;
        if (mode == 3) {
            b[R::ApmMode1] = 0x03;
            b[R::ApmMode2] = 0x01;
        }
        b[isWheelLightChange ? R::WheelLightMode : R::LogoLightMode] =
            BYTE(turnLightModeToCode(mode));
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

BOOL UsbDriverManger_810::slot_MouseContinueLightDegree(bool isWheelLightChange, int degree, int)
{
    return runChange([&]() -> bool {
        qDebug() << "slot_MouseContinueLightDegree" << degree;
        m_record.bytes[isWheelLightChange ? R::WheelBrightness : R::LogoBrightness] = BYTE(degree);
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

BOOL UsbDriverManger_810::SetMouseBreathSpeed(bool isWheelLightChange, int speed, int)
{
    return runChange([&]() -> bool {
        m_record.bytes[isWheelLightChange ? R::WheelBreathingSpeed : R::LogoBreathingSpeed] =
            BYTE(speed);
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

BOOL UsbDriverManger_810::SetOLEDScreenBehaviour(int behaviour)
{
    return runChange([&]() -> bool {
        BYTE code = 1;
        if (behaviour == 2)
            code = 4;
        else if (behaviour == 3)
            code = 0;
        else if (behaviour == 8)
            code = 7;
        m_record.bytes[R::ScreenBehaviour] = code;
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

int UsbDriverManger_810::GetOLEDScreenBehaviour()
{
    switch (m_record.bytes[R::ScreenBehaviour]) {
    case 0:
        return 3;
    case 1:
        return 1;
    case 4:
        return 2;
    case 7:
        return 8;
    default:
        return m_record.bytes[R::ScreenBehaviour];
    }
}

BOOL UsbDriverManger_810::SetOLEDScreenLightIntensity(int value)
{
    return runChange([&]() -> bool {
        m_record.bytes[R::ScreenBrightness] = BYTE(value);
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

int UsbDriverManger_810::GetOLEDScreenLightIntensity()
{
    return m_record.bytes[R::ScreenBrightness];
}

void UsbDriverManger_810::setMouseTypeName(QString modelKey)
{
    m_modelKey = modelKey;
}

BOOL UsbDriverManger_810::GetFwVersion(int* version)
{
    if (version)
        *version = m_driver ? m_driver->GetVersionNumber() : 0;
    return true;
}

BOOL UsbDriverManger_810::SetConfigureNumber(int n)
{
    m_configNumber = n;
    return true;
}

BOOL UsbDriverManger_810::GetBatteryPower(DWORD*)
{
    return false;
}

int UsbDriverManger_810::GetReadErrorCount()
{
    return m_readErrors;
}

void UsbDriverManger_810::SetSpareValue(int value)
{
    m_spareValue = value;
}

BOOL UsbDriverManger_810::GetExtraParameter(BYTE* value, int)
{
    if (value)
        *value = m_record.bytes[R::ExtraParameter];
    return true;
}

BOOL UsbDriverManger_810::SetExtraParameter(int value, int)
{
    m_record.bytes[R::ExtraParameter] = BYTE(value);
    return true;
}

BOOL UsbDriverManger_810::SetExtraString(QString)
{
    return true;
}

int UsbDriverManger_810::buildDPIValue(BYTE low, BYTE high)
{
    const Kx810CpiCodes::Scale scale = Kx810CpiCodes::scaleOf(CurrentMouseType);
    if (scale == Kx810CpiCodes::TableA)
        qDebug() << QStringLiteral("buildDPIValue %1").arg(low, 0, 16);
    return Kx810CpiCodes::codesToCpi(scale, low, high);
}

void UsbDriverManger_810::SetCPIStageMatrix(int mouseType, int cpi, BYTE* low, BYTE* high)
{
    const Kx810CpiCodes::Scale scale = Kx810CpiCodes::scaleOf(mouseType);
    if (scale == Kx810CpiCodes::TableA)
        qDebug() << "SetCPIStageMatrix 300CPIValue" << cpi;
    Kx810CpiCodes::cpiToCodes(scale, cpi, low, high);
}

int UsbDriverManger_810::returnDefaultDPIGear()
{
    return kDefaultDpiGear;
}

int UsbDriverManger_810::turnLightModeToCode(int mode)
{
    return (mode >= 0 && mode < R::kLightModeCodeCount) ? R::kLightModeCodes[mode] : 0;
}

int UsbDriverManger_810::turnCodeToLightMode(int code)
{
    for (int mode = 0; mode < R::kLightModeCodeCount; ++mode) {
        if (R::kLightModeCodes[mode] == code)
            return mode;
    }
    return code;
}

// ---- Profile, writing and comparing ----

BOOL UsbDriverManger_810::GetProfileData()
{
    // Everything is read into scratch copies first: a read that fails or is
    // answered with something the mouse cannot hold leaves the mirror as it
    // was, and nothing of it is shown or saved.
    BYTE profile[USBDriver_810::kProfileLength];
    std::memcpy(profile, m_profile, sizeof profile);
    Kx810Configuration read = mirror();
    // Until a whole read, the next change reads the mouse again first.
    setMirrorState(MirrorState::Unread);
    if (!m_driver || !m_driver->GetProfileData(profile) || !readMacrosFromMouse(read) ||
        !isPossibleRecord(profile)) {
        ++m_readErrors;
        qDebug() << "Failure";
        return false;
    }
    qDebug() << metaObject()->className() << "::GetProfileData" << profile[256];
    m_readErrors = 0;
    m_profileRead = true;
    std::memcpy(m_profile, profile, sizeof m_profile);
    std::memcpy(read.record.bytes, m_profile + kRecordInProfile, sizeof read.record.bytes);
    read.record.bytes[R::LogoColourClear2] = 0;
    setMirror(read);
    m_onMouse = read;
    m_macrosInDoubt.clear();
    m_profileInDoubt = false;
    setMirrorState(MirrorState::InStep);
    qDebug() << "Succseed";
    return true;
}

bool UsbDriverManger_810::isPossibleRecord(const BYTE* profile)
{
    MouseData_Vortane record;
    std::memcpy(record.bytes, profile + kRecordInProfile, sizeof record.bytes);
    const bool possible = Kx810ReadCheck::isRecord(
        record, CurrentMouseType, [this](BYTE low, BYTE high) { return buildDPIValue(low, high); });
    if (!possible)
        qDebug() << "GetProfileData: the mouse answered with a record it cannot hold";
    return possible;
}

bool UsbDriverManger_810::readMacrosFromMouse(Kx810Configuration& read) const
{
    for (int i = 0; i < kMacroCount; ++i) {
        MacroData_Vortane& macro = read.macros[i];
        macro.events.clear();
        switch (m_driver->readMacro(T::mirrorAddress(i), &macro)) {
        case USBDriver_810::MacroRead::Read:
            break;
        case USBDriver_810::MacroRead::Empty:
            macro.events.clear(); // no events; the repeat bytes stay
            break;
        case USBDriver_810::MacroRead::Failed:
            qDebug() << "Error Macro Number" << i + 1;
            return false;
        }
    }
    return true;
}

BOOL UsbDriverManger_810::WriteProfileIntoMouse()
{
    // Written back only once the mirror holds what the mouse holds.
    return runChange([&]() -> bool { return writeProfile(); });
}

bool UsbDriverManger_810::writeProfile()
{
    m_profile[0] = 1;
    if (isKW640(CurrentMouseType))
        setWord(kKw640FixedWord, kKw640FixedCode);
    if (!m_opened || !m_driver)
        return false;
    if (!m_profileRead) {
        // The profile image holds the mouse's model data only after a read.
        qDebug() << "WriteProfileIntoMouse: no profile read yet";
        return false;
    }
    std::memcpy(m_profile + kRecordInProfile, m_record.bytes, sizeof m_record.bytes);
    if (!m_driver->SetProfileData(m_profile)) {
        m_profileInDoubt = true;
        return false;
    }
    m_profileInDoubt = false;
    m_onMouse.record = m_record;
    return true;
}

quint64 UsbDriverManger_810::writesStarted() const
{
    return m_driver ? m_driver->writesStarted() : 0;
}

void UsbDriverManger_810::changeFailed(bool written)
{
    // A change is made in the mirror first: one the mouse did not take goes
    // again, so that no later change writes it. The mouse may still hold
    // it (a write whose confirmation failed): the next change writes the
    // mirror's record again first.
    setMirror(m_onMouse);
    if (written)
        m_rewriteMacros = false; // a macro write is one report: it went in whole or not at all
    USBDriverManger::changeFailed(written);
}

BOOL UsbDriverManger_810::WriteProfileIntoMouseAndSaveConfigFile()
{
    if (!writeProfile()) {
        qDebug() << "WriteProfileIntoMouseAndSaveConfigFile failed";
        return false;
    }
    if (!saveChangeIntoCurrentConfiguration())
        return false;
    qDebug() << "WriteProfileIntoMouseAndSaveConfigFile ok";
    return true;
}

bool UsbDriverManger_810::saveChangeIntoCurrentConfiguration()
{
    // Changes run with the mirror in step (runChange): what is saved is what
    // the mouse holds.
    SaveConfigFileByConfigureNumber(m_configNumber);
    return m_lastSaveStored;
}

BOOL UsbDriverManger_810::CompareMouseAndLocalFileData(int* configNumber)
{
    for (int i = 1; i <= kUserConfigurations; ++i) {
        Kx810Configuration stored;
        readConfigFile(i, &stored);
        bool same = stored.record.bytes[0] == m_record.bytes[0];
        for (int b = 0; b < int(sizeof m_record.bytes); ++b) {
            qDebug() << "test compare value" << b << stored.record.bytes[b] << m_record.bytes[b];
            if (b >= kFirstComparedByte && stored.record.bytes[b] != m_record.bytes[b]) {
                qDebug() << "compareValue" << b;
                same = false;
            }
        }
        if (!same || !playsTheSameMacros(stored))
            continue;
        // The stored macros are the configuration's: the mouse's may be
        // what a load that failed part-way left, and its read-back ones
        // lack the end event the stored ones carry.
        for (int m = 0; m < kMacroCount; ++m)
            m_onMouse.macros[m] = m_macros[m] = stored.macros[m];
        m_configNumber = i;
        if (configNumber)
            *configNumber = i;
        qDebug() << "find  the config" << i;
        if (m_record.bytes[R::CurrentCpiStage] != returnDefaultDPIGear()) {
            m_record.bytes[R::CurrentCpiStage] = BYTE(returnDefaultDPIGear());
            WriteProfileIntoMouseAndSaveConfigFile();
        }
        return true;
    }
    qDebug() << "didnt find  the config";
    return false;
}

bool UsbDriverManger_810::playsTheSameMacros(const Kx810Configuration& stored) const
{
    // The macros the buttons play, as read (m_macros) and as stored: a load
    // that went in part-way leaves the mouse with one configuration's record
    // and another's macros. A stored macro ends with a (0, 0) event the read
    // stops before.
    QList<int> played;
    for (int w = 0; w < Kx810Configuration::kMacroCount; ++w) {
        const DWORD word = m_record.buttonCode(w);
        if (byteOf(word, 0) == 0x09)
            played << T::mirrorIndex(byteOf(word, 3));
    }
    if (wordAt(R::ButtonCodes) == kMacroListCode) {
        for (int k = 0; k < m_record.bytes[R::ExtraParameter] && k < 4; ++k)
            played << T::mirrorIndex(Kx810ButtonTable::listMacroAddress(k));
    }
    for (int i : played) {
        QVector<MacroEvent_Vortane> events = stored.macros[i].events;
        while (!events.isEmpty() && events.last() == MacroEvent_Vortane{0x00, 0x00})
            events.removeLast();
        const MacroData_Vortane& read = m_macros[i];
        if (read.events != events ||
            (!events.isEmpty() && read.repeatCount() != stored.macros[i].repeatCount())) {
            qDebug() << "compareMacro" << i;
            return false;
        }
    }
    return true;
}

// ---- Button codes ----

bool UsbDriverManger_810::findButton(int button, Kx810ButtonSlot* slot) const
{
    return Kx810ButtonTable::find(button, CurrentMouseType, slot);
}

DWORD UsbDriverManger_810::wordAt(int recordByte) const
{
    return m_record.buttonCode((recordByte - R::ButtonCodes) / 4);
}

void UsbDriverManger_810::setWord(int recordByte, DWORD code)
{
    m_record.setButtonCode((recordByte - R::ButtonCodes) / 4, code);
}

DWORD UsbDriverManger_810::buttonWord(int button) const
{
    Kx810ButtonSlot slot;
    return findButton(button, &slot) ? wordAt(slot.recordByte) : 0;
}

bool UsbDriverManger_810::isOnlyLeftKey(BYTE codeByte2) const
{
    int leftKeys = 0;
    for (int recordByte : Kx810ButtonTable::leftClickGuardWords()) {
        const DWORD word = wordAt(recordByte);
        if (byteOf(word, 0) == 0x01 && byteOf(word, 2) == kLeftClick) {
            logInfo(QStringLiteral("CheckIsLeftButton is LeftKey"));
            ++leftKeys;
        }
    }
    logInfo(QStringLiteral("LeftKeyNumber is ") + QString::number(leftKeys));
    if (leftKeys == 1 && codeByte2 == kLeftClick) {
        logInfo(QStringLiteral("You Only Have One Left Key"));
        return true;
    }
    return false;
}

bool UsbDriverManger_810::buttonHoldsOnlyLeftClick(int button) const
{
    Kx810ButtonSlot slot;
    return findButton(button, &slot) && isOnlyLeftKey(byteOf(wordAt(slot.recordByte), 2));
}

BOOL UsbDriverManger_810::SetChangeButtonToKey(int button, uint key, int modifyKey, int changeType,
                                               int)
{
    return runChange([&]() -> bool {
        qDebug() << QStringLiteral("SetChangeButtonToKey key %1 modify %2")
                        .arg(key, 0, 16)
                        .arg(modifyKey, 0, 16)
                 << "SetChangeButtonToKey";
        clearCorrespondingMacro(button);
        Kx810ButtonSlot slot;
        if (button == RightKeyButton)
            logInfo(QStringLiteral("RightKeyChange"));
        if (findButton(button, &slot))
            buildButtonCode(button, slot, key, modifyKey, changeType);
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

void UsbDriverManger_810::buildButtonCode(int button, const Kx810ButtonSlot& slot, uint key,
                                          int modifyKey, int changeType)
{
    DWORD word = wordAt(slot.recordByte);
    const BYTE byte2 = byteOf(word, 2);
    if (byte2 == kLeftClick && button == LeftKeyButton && changeType == MouseButtonChangeToOriginal)
        return;
    if (isOnlyLeftKey(byte2)) {
        emit sig_WarningOnlyLeftButton(Warning::OnlyLeftButton);
        return;
    }
    if (changeType == MouseButtonChangeToOriginal)
        word = slot.ownCode;
    else
        word = Kx810ButtonCode::build(changeType, key, modifyKey, word);
    setWord(slot.recordByte, word);
}

void UsbDriverManger_810::setPhiysicalButtonToAnotherMouseButton(DWORD* code, int changeType)
{
    *code = Kx810ButtonCode::fixedCode(changeType, *code);
}

void UsbDriverManger_810::checkAllMouseButtonIsOriginalMouseButton()
{
    logInfo(QStringLiteral("checkAllMouseButtonIsOriginalMouseButton 810"));
    for (int button = FirstMouseButton; button <= LastMouseButton; ++button) {
        reportButtonAssignment(button);
        if (ReadHighestFunction(button, nullptr, nullptr)) {
            logInfo(QStringLiteral("ButtonChanged") + QString::number(button));
            emit sig_CurrentButtonIsOriginalButton(false, button);
        }
    }
}

void UsbDriverManger_810::reportButtonAssignment(int button)
{
    Kx810ButtonSlot slot;
    if (!findButton(button, &slot))
        return;
    const DWORD word = wordAt(slot.recordByte);
    if (word == slot.ownCode) {
        emit sig_CurrentButtonIsOriginalButton(true, button);
        return;
    }
    emit sig_CurrentButtonIsOriginalButton(false, button);
    ButtonTrueValue report;
    if (Kx810ButtonCode::decode(word, &report))
        emit sig_TrueMouseValue(button, report.changeType, report.trueValue, report.modifyKey);
}

int UsbDriverManger_810::findTheMultiMediaTYPE_Kyeboard(int modifier, int usage) const
{
    return Kx810ButtonCode::shortcutRow(modifier, usage);
}

int UsbDriverManger_810::mouseButtonToChangeType(int codeByte)
{
    return Kx810ButtonCode::mouseButtonToChangeType(codeByte);
}

int UsbDriverManger_810::consumerToChangeType(int low, int high)
{
    return Kx810ButtonCode::consumerToChangeType(low, high);
}

// ---- Macros and the screen picture ----

BYTE UsbDriverManger_810::getButtonMacroAddress(int button) const
{
    return Kx810ButtonTable::macroAddress(button);
}

MacroData_Vortane UsbDriverManger_810::defineLocalMacro(const QString& path) const
{
    const QList<MacroNode> nodes = m_json->getMacroNodeList(path);
    const bool ignoreDelays = m_json->getIgnoreDelayTime(path) == kIgnoreDelays;
    MacroData_Vortane record;
    record.setRepeatCount(m_json->getRepeatTimes(path));
    record.events = Kx810MacroEncoder::encode(nodes, ignoreDelays);
    qDebug() << "defineLocalMacro"
             << "宏的长度" << nodes.size() << record.events.size();
    return record;
}

bool UsbDriverManger_810::DriverWriteIntoMouse(const MacroData_Vortane& record, BYTE address)
{
    qDebug() << "DriverWriteIntoMouse";
    if (!m_driver)
        return false;
    if (!m_driver->SetMacroStruct(record, address)) {
        if (!m_macrosInDoubt.contains(address))
            m_macrosInDoubt << address;
        return false;
    }
    m_onMouse.macros[T::mirrorIndex(address)] = m_macros[T::mirrorIndex(address)] = record;
    return saveChangeIntoCurrentConfiguration();
}

BOOL UsbDriverManger_810::slot_WriteSingleMacro(int button, QString path)
{
    return runChange([&]() -> bool {
        if (buttonHoldsOnlyLeftClick(button)) {
            emit sig_WarningOnlyLeftButton(Warning::OnlyLeftButton);
            return true;
        }
        logInfo(QStringLiteral("slot_WriteSingleMacro"));
        const int playType = m_json->getMacroType(path);
        logInfo(QStringLiteral("slot_WriteSingleMacromacroType") + QString::number(playType));
        const MacroData_Vortane record = defineLocalMacro(path);
        const BYTE address = getButtonMacroAddress(button);
        if (m_opened && !DriverWriteIntoMouse(record, address))
            return false;
        return SetChangeButtonToMacro(button, 0, playType);
    });
}

BOOL UsbDriverManger_810::SetChangeButtonToMacro(int button, int, int macroType)
{
    return runChange([&]() -> bool {
        Kx810ButtonSlot slot;
        if (button == BackKeyButton)
            qDebug() << "SetChangeButtonToMacro BackKeyChange_Left";
        if (findButton(button, &slot))
            setWord(slot.recordByte,
                    Kx810ButtonCode::macroCode(macroType, getButtonMacroAddress(button)));
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

BOOL UsbDriverManger_810::WriteListMacro(QStringList macroList)
{
    return runChange([&]() -> bool {
        if (buttonHoldsOnlyLeftClick(LeftKeyButton)) {
            emit sig_WarningOnlyLeftButton(Warning::OnlyLeftButton);
            return false;
        }
        for (int k = 0; k < macroList.size(); ++k) {
            logInfo(QStringLiteral("slot_WriteListMacro   ") + macroList[k]);
            const MacroData_Vortane record = defineLocalMacro(macroList[k]);
            const BYTE address = Kx810ButtonTable::listMacroAddress(k);
            qDebug() << QStringLiteral("getMulitpulMacroAddress:%1").arg(address, 0, 16);
            if (m_opened && !DriverWriteIntoMouse(record, address))
                return false;
        }
        m_record.bytes[R::GunFireMode] = 0;
        SetExtraParameter(macroList.size(), 1);
        setWord(R::ButtonCodes, kMacroListCode);
        return WriteProfileIntoMouseAndSaveConfigFile();
    });
}

void UsbDriverManger_810::clearCorrespondingMacro(int button)
{
    qDebug() << "clearCorrespondingMacro" << button;
    if (button == LeftKeyButton && wordAt(R::ButtonCodes) == kMacroListCode) {
        for (int i = T::kFirstListMirrorIndex; i < kMacroCount; ++i)
            m_macros[i].events.clear();
        return;
    }
    m_macros[T::mirrorIndex(getButtonMacroAddress(button))].events.clear();
}

bool UsbDriverManger_810::ImageToByteArr(const QImage& image, BYTE* out, int len)
{
    return Kx810ScreenPicture::pack(image, out, len);
}

BOOL UsbDriverManger_810::slot_WriteImageToMouse(int mouseType, QString configNumber, int, int)
{
    return runChange([&]() -> bool {
        QString path = currentPicturePath(mouseType, QString::number(m_configNumber));
        if (configNumber == QLatin1String("0") && QFile::exists(path))
            QFile::remove(path);
        if (QFile::exists(path))
            SetOLEDScreenBehaviour(8);
        else
            path = currentDefaultPicturePath(mouseType);

        BYTE picture[Kx810ScreenPicture::kBytes] = {};
        if (!ImageToByteArr(Kx810ScreenPicture::loadOneBit(path), picture,
                            Kx810ScreenPicture::kBytes))
            std::memset(picture, 0, sizeof picture);
        BYTE block[kPictureBlock];
        std::memcpy(block, picture, sizeof picture);
        std::memcpy(block + sizeof picture, picture, sizeof picture);
        logInfo(QStringLiteral("writeImageToMouse"));
        return sendPicture(block);
    });
}

bool UsbDriverManger_810::sendPicture(const BYTE* block)
{
    BYTE sent[kPictureBlock];
    std::memcpy(sent, block, kPictureBlock);
    if (!m_opened || !m_driver || !m_driver->SetPicture(sent)) {
        logInfo(QStringLiteral("slot_WriteImageToMouse SetPicture failed"));
        return false;
    }
    deviceSleep(kAfterPictureMs);
    if (!WriteProfileIntoMouseAndSaveConfigFile())
        return false;
    logInfo(QStringLiteral("slot_WriteImageToMouse succed"));
    BYTE readBack[kPictureBlock] = {};
    if (!m_driver->GetPicture(readBack))
        return false;
    return std::memcmp(readBack, block, kPictureBlock) == 0;
}

// ---- Configuration files ----

Kx810Configuration UsbDriverManger_810::mirror() const
{
    Kx810Configuration configuration;
    configuration.record = m_record;
    for (int i = 0; i < kMacroCount; ++i)
        configuration.macros[i] = m_macros[i];
    return configuration;
}

void UsbDriverManger_810::setMirror(const Kx810Configuration& configuration)
{
    m_record = configuration.record;
    for (int i = 0; i < kMacroCount; ++i)
        m_macros[i] = configuration.macros[i];
}

Kx810ConfigFiles UsbDriverManger_810::configFiles()
{
    return Kx810ConfigFiles(m_modelKey, CurrentMouseType, returnDefaultDPIGear());
}

void UsbDriverManger_810::readConfigFile(int n, Kx810Configuration* configuration)
{
    configFiles().read(n, configuration);
}

bool UsbDriverManger_810::saveConfigJsonFile(int n, Kx810Configuration* configuration)
{
    const bool stored = configFiles().save(n, configuration);
    if (!stored)
        qWarning() << "configuration" << n << "could not be stored";
    checkAllMouseButtonIsOriginalMouseButton();
    return stored;
}

void UsbDriverManger_810::SaveConfigFileByConfigureNumber(int n)
{
    // Also the user's own save (or the factory reset): what the mirror holds
    // becomes configuration n, once it holds what the mouse holds.
    if (!BringMirrorInStep()) {
        qDebug() << "SaveConfigFileByConfigureNumber: not saved, the mouse could not be read";
        return;
    }
    Kx810Configuration configuration = mirror();
    m_lastSaveStored = saveConfigJsonFile(n, &configuration);
    m_record.bytes[R::CurrentCpiStage] = configuration.record.bytes[R::CurrentCpiStage];
}

bool UsbDriverManger_810::writeAllMacros()
{
    for (int i = 0; i < kMacroCount; ++i) {
        const bool written = m_driver && m_driver->SetMacroStruct(m_macros[i], T::mirrorAddress(i));
        qDebug() << "????" << written;
        if (!written)
            return false;
    }
    return true;
}

bool UsbDriverManger_810::writeLoad(bool withMacros)
{
    m_rewriteMacros = withMacros;
    setMirrorState(MirrorState::Unwritten);
    // The profile goes with the mouse's own model data, from a read; a load
    // before any good read reads the mouse first, keeping the load.
    if (!m_profileRead) {
        const Kx810Configuration load = mirror();
        const bool read = m_opened && GetProfileData();
        setMirror(load);
        setMirrorState(MirrorState::Unwritten);
        if (!read)
            return false;
    }
    if (withMacros && (!m_opened || !writeAllMacros()))
        return false; // part of the macros went in: the next change writes the load again
    if (!writeProfile())
        return false;
    m_onMouse = mirror();
    if (withMacros)
        m_macrosInDoubt.clear();
    setMirrorState(MirrorState::InStep);
    return true;
}

bool UsbDriverManger_810::writeMirrorAgain()
{
    if (m_rewriteMacros || m_macrosInDoubt.isEmpty())
        return writeLoad(m_rewriteMacros);
    return writeWhatIsInDoubt();
}

bool UsbDriverManger_810::writeWhatIsInDoubt()
{
    // A macro write is one report, confirmed apart from the profile: the
    // blocks that failed go again as the mirror holds them, and the profile
    // only when its own write failed too.
    while (!m_macrosInDoubt.isEmpty()) {
        const BYTE address = m_macrosInDoubt.first();
        const MacroData_Vortane& macro = m_macros[T::mirrorIndex(address)];
        if (!m_opened || !m_driver || !m_driver->SetMacroStruct(macro, address))
            return false;
        m_onMouse.macros[T::mirrorIndex(address)] = macro;
        m_macrosInDoubt.removeFirst();
    }
    if (m_profileInDoubt && !writeLoad(false))
        return false;
    return true;
}

BOOL UsbDriverManger_810::LoadConfigFileByNumber(int n)
{
    qDebug() << "UsbDriverManger_810 LoadConfigFileByNumber number" << n;
    Kx810Configuration configuration;
    readConfigFile(n, &configuration);
    if (n == 0)
        takeOwnCpiCodes(configuration.record);
    setMirror(configuration);
    const bool written = writeLoad(true);
    if (written)
        checkAllMouseButtonIsOriginalMouseButton();
    return written;
}

BOOL UsbDriverManger_810::LoadOnlyMouseConfigFileByNumber(int n)
{
    Kx810Configuration configuration;
    readConfigFile(n, &configuration);
    setMirror(configuration);
    checkAllMouseButtonIsOriginalMouseButton();
    return writeLoad(false);
}

void UsbDriverManger_810::takeOwnCpiCodes(MouseData_Vortane&) {}

QString UsbDriverManger_810::getConfigFilePath(int n)
{
    return configFiles().formerFilePath(n);
}

void UsbDriverManger_810::saveConfigFile(int n, const Kx810Configuration& configuration)
{
    configFiles().saveFormerFile(n, configuration);
}

void UsbDriverManger_810::TurnOldTxtFileToNewJsonFile()
{
    // The converted files are other configurations than the mirror's: the
    // pages' button states stay as they are.
    configFiles().turnFormerFilesToNew();
}

USBDriverManger::FormerFileConversion UsbDriverManger_810::formerFileConversion()
{
    const Kx810ConfigFiles files = configFiles();
    return [files] { files.turnFormerFilesToNew(); };
}

void UsbDriverManger_810::TurnNewFileToOldFile()
{
    configFiles().turnNewFilesToFormer();
}

void UsbDriverManger_810::removeOldTxtFile()
{
    configFiles().removeFormerFiles();
}
