#include "UsbDriverManger860.h"

#include "ButtonChangeType.h"
#include "CurrentMouseType.h"
#include "Kx860ButtonCode.h"
#include "Kx860KeyCodeTable.h"
#include "Kx860MacroEncoder.h"
#include "Kx860MemoryMap.h"
#include "Kx860ReadCheck.h"
#include "Kx860ValueCodes.h"
#include "MouseModels.h"
#include "Paths.h"
#include "WarningType.h"

#include <QDebug>
#include <QFile>
#include <QThread>
#include <QtEndian>
#include <algorithm>
#include <cstddef>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

namespace {
constexpr int kStageTableEntries = 8; // 7 stages, then the stage count and a zero
constexpr size_t kRecordCpiTable =
    offsetof(MouseData_Talvo, settings) + offsetof(TalvoSettingsBlock, cpiStages);

constexpr int kLeftButton = 4;
constexpr int kFirstListBlock = Kx860MacroSlots::kFirstListBlock; // mirror blocks 11..13
constexpr int kFirstConfiguration = Kx860ConfigFiles::kFirstConfiguration;
constexpr int kLastConfiguration = Kx860ConfigFiles::kLastConfiguration;

constexpr int kBuiltInPicture = 7;
constexpr int kShowCpi = 1;
constexpr int kScreenOff = 3;
} // namespace

UsbDriverManger860::UsbDriverManger860(QObject* parent)
    : USBDriverManger(parent), m_jsonHandle(new JsonHandle)
{
    m_mirror.clear();
    installButtonLayout(false);
    setMirrorState(MirrorState::Unread);
}

UsbDriverManger860::~UsbDriverManger860()
{
    delete m_jsonHandle;
    delete m_driver;
}

void UsbDriverManger860::installButtonLayout(bool kx560)
{
    m_layout = Kx860ButtonLayout(kx560);
    for (int i = 0; i < kButtonEntries; ++i)
        m_mirror.record.buttonCodes[i] = m_layout.factoryCode(i);
}

// ---------------------------------------------------------------- device

void UsbDriverManger860::SetDriver(TalvoUSBDriver* driver)
{
    USBDriver860* family = qobject_cast<USBDriver860*>(driver);
    if (m_driver && m_driver != family)
        delete m_driver;
    m_driver = family;
}

BOOL UsbDriverManger860::OpenDevice()
{
    return m_driver && m_driver->FindHIDDevice();
}

void UsbDriverManger860::UnInitDevice()
{
    if (m_driver)
        m_driver->UnInitDevice();
}

void UsbDriverManger860::SetPidVid(USHORT pid, USHORT)
{
    installButtonLayout(Kx860ButtonLayout::isKx560ProductId(pid));
}

BOOL UsbDriverManger860::SetCurrentProfile(int n)
{
    return m_driver && m_driver->SetCurrentProfile(BYTE(n));
}

BOOL UsbDriverManger860::GetCurrentProfile(int* n)
{
    BYTE profile = 0;
    if (!n || !m_driver || !m_driver->GetCurrentProfile(&profile))
        return false;
    *n = profile;
    return true;
}

bool UsbDriverManger860::saveChangeIntoCurrentConfiguration()
{
    // Changes run with the mirror in step (runChange), so what is saved is
    // what the mouse holds.
    SaveConfigFileByConfigureNumber(m_currentConfiguration);
    return m_lastSaveStored;
}

// ---------------------------------------------------------------- report rate, lift-off

BOOL UsbDriverManger860::GetUsbReportRate(int* index, int dwMode)
{
    DWORD code = 0;
    if (!index || !m_driver || !m_driver->GetReportRate(&code, dwMode))
        return false;
    if (!Kx860ReadCheck::isReportRateCode(code)) {
        qDebug() << "GetUsbReportRate: the mouse answered with no report rate" << code;
        return false;
    }
    *index = Kx860ValueCodes::reportRateCodeToIndex(code);
    return true;
}

BOOL UsbDriverManger860::SetUsbReportRate(int index, int dwMode)
{
    return runChange([&]() -> bool {
        const DWORD code = Kx860ValueCodes::reportRateIndexToCode(index);
        if (!m_driver || !m_driver->SetReportRate(code, dwMode))
            return false;
        m_mirror.record.settings.reportRateCode = code;
        return saveChangeIntoCurrentConfiguration();
    });
}

BOOL UsbDriverManger860::GetSilentHeight(int* height, int dwMode)
{
    DWORD value = 0;
    if (!height || !m_driver || !m_driver->GetSilentHeight(&value, dwMode))
        return false;
    *height = int(value);
    return true;
}

BOOL UsbDriverManger860::SetSilentHeight(int height, int dwMode)
{
    return m_driver && m_driver->SetSilentHeight(DWORD(height), dwMode);
}

// ---------------------------------------------------------------- CPI

BOOL UsbDriverManger860::GetCPIStageMatrix(DWORD cpi[7], int dwMode)
{
    const int type = CurrentMouseType;
    qDebug() << "GetCPIStageMatrix" << type;
    WORD table[kStageTableEntries] = {};
    if (!cpi || !m_driver || !m_driver->GetDpiStageMatrix(table, 16, dwMode))
        return false;
    int last = 0; // what a model without a stage count shows does not depend on it
    BYTE count = 0;
    if (Kx860ValueCodes::countsItsStages(type)) {
        if (!m_driver->GetDpiStageCount(&count, 1))
            last = Kx860ValueCodes::lastStageUnread(type);
        else if (Kx860ReadCheck::isLastStageIndex(count))
            last = count;
        else
            return false; // no stage count a mouse holds
    }
    DWORD read[7];
    std::memcpy(read, cpi, sizeof read);
    Kx860ValueCodes::stageTableToCpi(type, table, last, read);
    // Every stage the pages are sent is off or one a mouse can have.
    for (int i = 0; i < 7; ++i) {
        if (read[i] != cpi[i] && read[i] != 0 && !Kx860ReadCheck::isStageCpi(type, read[i]))
            return false;
    }
    std::memcpy(cpi, read, sizeof read);
    return true;
}

bool UsbDriverManger860::mirroredPageValues(MirroredPageValues* values)
{
    if (!values || mirrorState() == MirrorState::Unread)
        return false;
    const int type = CurrentMouseType;
    const TalvoSettingsBlock& s = m_mirror.record.settings;
    WORD table[kStageTableEntries] = {};
    std::memcpy(table, m_mirror.recordBytes() + kRecordCpiTable, sizeof table);
    std::fill(std::begin(values->cpi), std::end(values->cpi), DWORD(0));
    Kx860ValueCodes::stageTableToCpi(type, table, s.lastStageIndex, values->cpi);
    values->reportRate = Kx860ValueCodes::reportRateCodeToIndex(s.reportRateCode);
    LightZoneParam& zone = values->light.zones[1];
    zone.lightMode = s.lightWord[1];
    zone.breathingSpeed = s.lightWord[2];
    zone.brightness = s.lightWord[3];
    for (int i = 0; i < 3; ++i)
        zone.colors[i] = s.ledColors[i];
    return true;
}

bool UsbDriverManger860::writeStages(WORD table[kStageTableEntries], int lastStage,
                                     int currentStage, int dwMode)
{
    // The stage count, the current stage, then the table with the count the
    // mouse now holds, which must be the one just written.
    if (!m_driver->SetDpiStageCount(BYTE(lastStage), 1) ||
        !m_driver->SetCurrentDpiStage(BYTE(currentStage), 1) ||
        !m_driver->SetDpiStageTable(table, BYTE(lastStage), dwMode))
        return false;
    m_mirror.record.settings.lastStageIndex = BYTE(lastStage);
    m_mirror.record.settings.lightWord[0] = BYTE(currentStage);
    std::memcpy(m_mirror.recordBytes() + kRecordCpiTable, table, 16);
    return true;
}

bool UsbDriverManger860::restoreStages(int dwMode)
{
    // What the mirror holds is what the mouse held before the change: every
    // step is put back, whichever of them went in, so the mouse never keeps
    // a count for stages it has not got.
    const TalvoSettingsBlock& s = m_mirror.record.settings;
    WORD table[kStageTableEntries] = {};
    std::memcpy(table, m_mirror.recordBytes() + kRecordCpiTable, 16);
    bool restored = m_driver->SetDpiStageCount(s.lastStageIndex, 1);
    restored = restored && m_driver->SetDpiStageTable(table, s.lastStageIndex, dwMode);
    restored = m_driver->SetCurrentDpiStage(s.lightWord[0], 1) && restored;
    qDebug() << (restored ? "CPI stages restored" : "CPI stages could not be restored");
    return restored;
}

BOOL UsbDriverManger860::SetCPIListValue(QList<DWORD> cpiList, int dwMode)
{
    return runChange([&]() -> bool {
        if (!m_driver)
            return false;
        const int type = CurrentMouseType;
        WORD table[kStageTableEntries] = {};
        const int stages = Kx860ValueCodes::cpiListToStageTable(type, cpiList, table);
        // Without a single stage the mouse would get 255 as its last stage.
        if (stages == 0)
            return false;
        const int last = stages - 1;
        const int current = Kx860ValueCodes::defaultCurrentStage(type, last);
        if (writeStages(table, last, current, dwMode))
            return saveChangeIntoCurrentConfiguration();
        restoreStages(dwMode); // the mirror still holds the stages before the change
        return false;
    });
}

BOOL UsbDriverManger860::SetDPIStageMatrix(int cpi, int stage, int dwMode)
{
    return runChange([&]() -> bool { return writeOneStage(cpi, stage, dwMode); });
}

bool UsbDriverManger860::writeOneStage(int cpi, int stage, int dwMode)
{
    if (!m_driver || stage < 1 || stage > 7)
        return false;
    const int type = CurrentMouseType;
    const bool hundreds = Kx860ValueCodes::usesHundredSteps(type);
    const bool removal = hundreds ? cpi <= 200 : cpi == 0;
    const int value = hundreds ? (cpi <= 5000 ? (cpi - 200) / 100 : cpi) : cpi / 50;
    qDebug() << "SetDPIStageMatrix index" << stage;

    int i = stage - 1;
    BYTE lastByte = 0;
    if (!m_driver->GetDpiStageCount(&lastByte, 1))
        return false;
    int last = lastByte == 0xFF ? 0 : lastByte;
    qDebug() << "SetDPIStageMatrix dpiCount" << last;
    if (last >= kStageTableEntries)
        return false; // no such stage table
    const MouseData_Talvo before = m_mirror.record;
    if (i > last) {
        if (!hundreds && removal)
            return true;
        last += 1;
        m_driver->SetDpiStageCount(BYTE(last), 1);
        m_mirror.record.settings.lastStageIndex = BYTE(last);
        i = last;
        qDebug() << "afterIndex " << i;
    }
    WORD table[kStageTableEntries] = {};
    if (!m_driver->GetDpiStageMatrix(table, 16, dwMode)) {
        m_mirror.record = before;
        return false;
    }
    if (removal) {
        for (int k = i; k < last; ++k)
            table[k] = table[k + 1];
        table[last] = 0;
        last -= 1;
        qDebug() << " SetDPIStageMatrix dpiCount" << last;
        m_driver->SetDpiStageCount(BYTE(last), 1);
        m_mirror.record.settings.lastStageIndex = BYTE(last);
    } else {
        table[i] = WORD(value);
    }
    if (!m_driver->SetDpiStageTable(table, BYTE(last), dwMode)) {
        m_mirror.record = before;
        return false;
    }
    std::memcpy(m_mirror.recordBytes() + kRecordCpiTable, table, 16);
    const int current = Kx860ValueCodes::defaultCurrentStage(type, last);
    qDebug() << "SetDPIStageMatrix CurrentDpiCount" << current;
    if (m_driver->SetCurrentDpiStage(BYTE(current), 1)) {
        qDebug() << "CurrentDPI" << current;
        m_mirror.record.settings.lightWord[0] = BYTE(current);
    }
    return saveChangeIntoCurrentConfiguration();
}

// ---------------------------------------------------------------- rapid fire, lighting

BOOL UsbDriverManger860::GetGunFireMode(int* mode, int dwMode)
{
    BYTE value = 0;
    if (!mode || !m_driver || !m_driver->GetGunFireMode(&value, dwMode))
        return false;
    *mode = value;
    return true;
}

BOOL UsbDriverManger860::SetGunFireMode(int mode, int dwMode)
{
    if (!m_driver || !m_driver->SetGunFireMode(BYTE(mode), dwMode))
        return false;
    m_mirror.record.settings.functionWord[1] = BYTE(mode);
    return true;
}

BOOL UsbDriverManger860::SetLightParameter(LightColorParam param, int dwMode)
{
    BYTE stage = 0;
    if (!m_driver || !m_driver->GetCurrentDpiStage(&stage, dwMode))
        return false;
    const LightZoneParam& zone = param.zones[1];
    if (!m_driver->SetDpiLedRateLightIntensity(stage, zone.lightMode, zone.breathingSpeed,
                                               zone.brightness, dwMode))
        return false;
    DWORD colours[3] = {zone.colors[0], zone.colors[1], zone.colors[2]};
    return m_driver->SetLedColorMatrixAll(colours, 3, dwMode);
}

BOOL UsbDriverManger860::GetLightParameter(LightColorParam* param, int dwMode)
{
    BYTE stage = 0, mode = 0, speed = 0, brightness = 0;
    DWORD colours[3] = {};
    if (!param || !m_driver ||
        !m_driver->GetDpiLedRateLightIntensity(&stage, &mode, &speed, &brightness, dwMode) ||
        !m_driver->GetLedColorMatrixAll(colours, 3, dwMode))
        return false;
    LightZoneParam& zone = param->zones[1];
    zone.lightMode = mode;
    zone.breathingSpeed = speed;
    zone.brightness = brightness;
    for (int i = 0; i < 3; ++i)
        zone.colors[i] = colours[i];
    return true;
}

BOOL UsbDriverManger860::SetMouseColor(bool, QList<COLORREF> colorList, int dwMode)
{
    return runChange([&]() -> bool {
        const int count = qMin(colorList.size(), int(Kx860Memory::kLedColorCount));
        DWORD colours[Kx860Memory::kLedColorCount] = {};
        for (int i = 0; i < count; ++i)
            colours[i] = colorList[i];
        if (!m_driver || !m_driver->SetLedColorMatrixAll(colours, UINT(count), dwMode))
            return false;
        // The mirror holds every colour the mouse now has.
        for (int i = 0; i < count; ++i)
            m_mirror.record.settings.ledColors[i] = colours[i];
        return saveChangeIntoCurrentConfiguration();
    });
}

BOOL UsbDriverManger860::SetMouseLightMode(bool, int mode, int dwMode)
{
    return runChange([&]() -> bool {
        if (!m_driver || !m_driver->SetLedMode(BYTE(mode), dwMode))
            return false;
        m_mirror.record.settings.lightWord[1] = BYTE(mode);
        return saveChangeIntoCurrentConfiguration();
    });
}

BOOL UsbDriverManger860::slot_MouseContinueLightDegree(bool, int degree, int dwMode)
{
    return runChange([&]() -> bool {
        if (!m_driver || !m_driver->SetLightIntensity(BYTE(degree), dwMode))
            return false;
        m_mirror.record.settings.lightWord[3] = BYTE(degree);
        return saveChangeIntoCurrentConfiguration();
    });
}

BOOL UsbDriverManger860::SetMouseBreathSpeed(bool, int speed, int dwMode)
{
    return runChange([&]() -> bool {
        if (!m_driver || !m_driver->SetLedRate(BYTE(speed), dwMode))
            return false;
        m_mirror.record.settings.lightWord[2] = BYTE(speed);
        return saveChangeIntoCurrentConfiguration();
    });
}

// ---------------------------------------------------------------- screen

BOOL UsbDriverManger860::SetOLEDScreenBehaviour(int behaviour)
{
    return runChange([&]() -> bool {
        const BYTE off = behaviour == kScreenOff ? 1 : 0;
        if (!m_driver || !m_driver->SetOledDisplayMode(BYTE(behaviour), off, 1))
            return false;
        m_mirror.record.settings.screenWord[1] = BYTE(behaviour);
        m_mirror.record.settings.screenWord[2] = off;
        return saveChangeIntoCurrentConfiguration();
    });
}

BOOL UsbDriverManger860::SetOLEDScreenLightIntensity(int value)
{
    return runChange([&]() -> bool {
        if (!m_driver || !m_driver->SetOledLightIntensity(BYTE(value), 1))
            return false;
        m_mirror.record.settings.functionWord[0] = BYTE(value);
        return saveChangeIntoCurrentConfiguration();
    });
}

int UsbDriverManger860::GetOLEDScreenBehaviour()
{
    return m_mirror.record.settings.screenWord[1];
}

int UsbDriverManger860::GetOLEDScreenLightIntensity()
{
    return m_mirror.record.settings.functionWord[0];
}

BOOL UsbDriverManger860::resetToBuiltInPicture(int mouseType, int dwMode)
{
    if (!m_driver->SetOledPictureSource(kBuiltInPicture, dwMode) ||
        !SetOLEDScreenBehaviour(kShowCpi))
        return false;
    m_mirror.record.settings.pictureSource = kBuiltInPicture;
    if (!saveChangeIntoCurrentConfiguration())
        return false;
    QFile::remove(currentPicturePath(mouseType, QString::number(m_currentConfiguration)));
    return true;
}

BOOL UsbDriverManger860::writeUploadedPicture(int mouseType, const QString& configNumber,
                                              int pictureNumber, int dwMode)
{
    QImage image(64, 48, QImage::Format_Mono);
    if (!image.load(currentPicturePath(mouseType, configNumber)))
        return false;
    image = image.convertToFormat(QImage::Format_MonoLSB);
    BYTE bytes[Kx860Memory::kPictureSize];
    if (!USBDriver860::ImageToByteArr(&image, bytes, int(Kx860Memory::kPictureSize)))
        return false;
    // A picture the mouse did not take is reported as such (warning 32).
    if (!m_driver->SetPictureByNumber(pictureNumber, bytes) ||
        !m_driver->SetOledPictureSource(Kx860ValueCodes::kScreenUploadedPicture, dwMode) ||
        !SetOLEDScreenBehaviour(Kx860ValueCodes::kScreenUploadedPicture))
        return false;
    m_mirror.record.settings.pictureSource = Kx860ValueCodes::kScreenUploadedPicture;
    return saveChangeIntoCurrentConfiguration();
}

BOOL UsbDriverManger860::slot_WriteImageToMouse(int mouseType, QString configNumber,
                                                int pictureNumber, int dwMode)
{
    return runChange([&]() -> bool {
        if (!m_driver)
            return false;
        if (configNumber == QLatin1String("0"))
            return resetToBuiltInPicture(mouseType, dwMode);
        return writeUploadedPicture(mouseType, configNumber, pictureNumber, dwMode);
    });
}

BOOL UsbDriverManger860::GetImageFromMouse(int n, QImage* image, int)
{
    BYTE bytes[Kx860Memory::kPictureSize];
    return m_driver && m_driver->GetPictureByNumber(n, bytes) &&
           USBDriver860::ByteArrToImage(image, bytes, int(Kx860Memory::kPictureSize));
}

BOOL UsbDriverManger860::SetScreenParameters(int, int, int, int, int, int p5, int, int, int, int,
                                             int, int, int, int dwMode)
{
    if (m_driver)
        m_driver->SetScreenByte(0, BYTE(p5), dwMode);
    return false;
}

BOOL UsbDriverManger860::GetScreenParameters(int params[13], int dwMode)
{
    if (!params || !m_driver)
        return false;
    DWORD word = 0;
    BYTE byte = 0;
    if (!m_driver->GetOledPictureSource(&word, dwMode))
        return false;
    params[0] = int(word);
    if (!m_driver->GetOledScreenWord(&word, dwMode))
        return false;
    params[1] = int(word);
    if (!m_driver->GetScreenWord2(&word, dwMode))
        return false;
    params[4] = int(word);
    if (!m_driver->GetOledDisplayMode(&byte, dwMode))
        return false;
    params[2] = byte;
    if (!m_driver->GetScreenWord1(&word, dwMode))
        return false;
    params[3] = int(word);
    for (int i = 0; i < 8; ++i) {
        if (!m_driver->GetScreenByte(i, &byte, dwMode))
            return false;
        params[5 + i] = byte;
    }
    return true;
}

// ---------------------------------------------------------------- ids, profile, battery

BOOL UsbDriverManger860::GetMousePid(int* pid)
{
    BYTE lo = 0, hi = 0;
    if (!pid || !m_driver || !m_driver->GetMousePidBytes(&lo, &hi))
        return false;
    *pid = hi * 256 + lo;
    qDebug() << "GetMousePid" << lo << hi << *pid;
    return true;
}

void UsbDriverManger860::setMouseTypeName(QString modelKey)
{
    m_modelKey = modelKey;
}

BOOL UsbDriverManger860::GetProfileData()
{
    qDebug() << metaObject()->className() << " GetProfileData currentThreadId"
             << QThread::currentThreadId();
    // The mirror takes every piece the mouse answers. Until the whole read
    // has succeeded it counts as unread: nothing of it is written back or
    // saved, and the next change reads the mouse again first.
    setMirrorState(MirrorState::Unread);
    if (!m_driver)
        return false;
    if (!m_driver->GetProfileData(m_mirror.recordBytes())) {
        qDebug() << "wwww";
        return false;
    }
    if (!Kx860ReadCheck::isRecord(m_mirror.record, CurrentMouseType)) {
        qDebug() << "GetProfileData: the mouse answered with settings it cannot hold";
        return false;
    }
    // The buttons are reported from the record before the macro slots are
    // read (the left button's report reads the list-macro count).
    checkAllMouseButtonIsOriginalMouseButton();
    if (!macroSlots().readFromMouse())
        return false;
    setMirrorState(MirrorState::InStep);
    return true;
}

BOOL UsbDriverManger860::SetProfileData()
{
    return m_driver && m_driver->SetProfileData(m_mirror.recordBytes());
}

BOOL UsbDriverManger860::WriteProfileIntoMouse()
{
    // The mirror goes back only once it holds what the mouse holds.
    return runChange([&]() -> bool { return SetProfileData(); });
}

BOOL UsbDriverManger860::GetFwVersion(int* version)
{
    DWORD value = 0;
    if (!version || !m_driver || !m_driver->GetFwVersion(&value))
        return false;
    *version = int(value);
    return true;
}

BOOL UsbDriverManger860::SetConfigureNumber(int n)
{
    m_currentConfiguration = n;
    return true;
}

void UsbDriverManger860::SaveConfigFileByConfigureNumber(int n)
{
    // Also the user's own save (and the factory reset): the mirror becomes
    // configuration n, once it holds what the mouse holds.
    if (!BringMirrorInStep()) {
        qDebug() << "SaveConfigFileByConfigureNumber: not saved, the mouse could not be read";
        return;
    }
    qDebug() << metaObject()->className() << " SaveConfigFileByConfigureNumber currentThreadId"
             << QThread::currentThreadId();
    // Record and macros in one rewrite of the file.
    m_lastSaveStored = configFiles().save(n, m_mirror);
    if (!m_lastSaveStored)
        qWarning() << "configuration" << n << "could not be stored";
    checkAllMouseButtonIsOriginalMouseButton();
    BYTE profile = 0xFF;
    if (m_driver && m_driver->GetCurrentProfile(&profile) && profile == 0)
        m_driver->SetCurrentProfile(1);
}

BOOL UsbDriverManger860::GetBatteryPower(DWORD* value)
{
    if (!value)
        return false;
    *value = 0;
    DWORD word = 0;
    if (!m_driver || !m_driver->GetBatteryPower(&word))
        return false;
    *value = Kx860ValueCodes::batteryWordToLevel(word);
    return true;
}

void UsbDriverManger860::SetSpareValue(int v)
{
    m_spareValue = BYTE(v);
}

// ---------------------------------------------------------------- button codes

int UsbDriverManger860::entryOfButton(int button)
{
    return Kx860ButtonLayout::entryOfButton(button);
}

int UsbDriverManger860::slotOfEntry(int entry) const
{
    return m_layout.slotOfEntry(entry);
}

int UsbDriverManger860::FindTheCombinationKeyboardType(BYTE deviceModifiers, BYTE usage)
{
    return Kx860ButtonCode::FindTheCombinationKeyboardType(deviceModifiers, usage);
}

BYTE UsbDriverManger860::VkToHid(int vk)
{
    return Kx860KeyCodeTable::VkToHid(vk);
}

BYTE UsbDriverManger860::HidToVk(int usage)
{
    return Kx860KeyCodeTable::HidToVk(usage);
}

int UsbDriverManger860::MacroIndexOfButton(int button)
{
    return Kx860ButtonCode::MacroIndexOfButton(button);
}

bool UsbDriverManger860::isLeftClickButton(int button) const
{
    const int entry = entryOfButton(button);
    qDebug() << "checkCurrentButtonIsLeftButton" << button;
    return entry >= 0 &&
           Kx860ButtonCode::isLeftClick(m_mirror.record.buttonCodes[slotOfEntry(entry)]);
}

bool UsbDriverManger860::checkIsChangeOnlyLeftButton(int button)
{
    qDebug() << "checkIsChangeOnlyLeftButton";
    int leftButtons = 0;
    for (int b = Kx860ButtonLayout::kFirstButton; b <= Kx860ButtonLayout::kLastButton; ++b) {
        if (isLeftClickButton(b))
            ++leftButtons;
    }
    qDebug() << "checkIsChangeOnlyLeftButton LeftKeyNumber " << leftButtons;
    return leftButtons == 1 && isLeftClickButton(button);
}

int UsbDriverManger860::listMacroCountOnMouse()
{
    BYTE count = 0;
    if (!m_driver || !m_driver->GetLeftKeyMacroFlag(&count, 1))
        return 0;
    return count;
}

bool UsbDriverManger860::setListMacroCount(int count)
{
    if (!m_driver || !m_driver->SetGunFireNumber(BYTE(count), 1))
        return false;
    m_mirror.record.settings.functionWord[2] = BYTE(count);
    return true;
}

BOOL UsbDriverManger860::SetChangeButtonToKey(int button, uint key, int modifyKey, int changeType,
                                              int dwMode)
{
    return runChange(
        [&]() -> bool { return changeButtonToKey(button, key, modifyKey, changeType, dwMode); });
}

bool UsbDriverManger860::changeButtonToKey(int button, uint key, int modifyKey, int changeType,
                                           int dwMode)
{
    const int entry = entryOfButton(button);
    const bool leftBackToFactory =
        button == kLeftButton && changeType == MouseButtonChangeToOriginal &&
        Kx860ButtonCode::isLeftClick(m_mirror.record.buttonCodes[slotOfEntry(0)]);
    if (!leftBackToFactory && checkIsChangeOnlyLeftButton(button)) {
        emit sig_WarningOnlyLeftButton(Warning::OnlyLeftButton);
        return true;
    }
    if (entry < 0)
        return false;
    return PrivateChangeButton(button, m_layout.offset(entry),
                               &m_layout.factoryCode(slotOfEntry(entry)), key, modifyKey,
                               changeType, dwMode);
}

BOOL UsbDriverManger860::PrivateChangeButton(int button, int offset, const DWORD* factoryCode,
                                             uint key, int modifyKey, int changeType, int copy)
{
    if (!m_driver || !factoryCode)
        return false;
    DWORD code = *factoryCode;
    if (changeType == MouseButtonChangeToOriginal) {
        if (Kx860ButtonCode::isLeftClick(*factoryCode)) {
            // A left button back to factory plays no macro list and no rapid fire.
            if (!setListMacroCount(0) || !SetGunFireMode(0, 1))
                return false;
            ClearListMacroData();
        }
        ClearSingleMacroData(MacroIndexOfButton(button));
    } else if (!Kx860ButtonCode::build(changeType, key, modifyKey, &code)) {
        return false;
    }
    Kx860ButtonCode::Bytes bytes = Kx860ButtonCode::toBytes(code);
    if (!m_driver->WriteEEPROMData(bytes.data(), 4, copy, offset))
        return false;
    qDebug().noquote() << QString::asprintf("PrivateChangeButton %x %x %x %x", bytes[0], bytes[1],
                                            bytes[2], bytes[3]);
    m_mirror.record.buttonCodes[(offset - int(Kx860Memory::kButtonBlock)) / 4] = code;
    return saveChangeIntoCurrentConfiguration();
}

BOOL UsbDriverManger860::SetChangeButtonToMacro(int button, int macroIndex, int macroType,
                                                int dwMode)
{
    return runChange(
        [&]() -> bool { return changeButtonToMacro(button, macroIndex, macroType, dwMode); });
}

bool UsbDriverManger860::changeButtonToMacro(int button, int macroIndex, int macroType, int dwMode)
{
    const int entry = entryOfButton(button);
    if (entry < 0 || !m_driver)
        return false;
    const int offset = m_layout.offset(entry);
    const DWORD code = Kx860ButtonCode::macroCode(macroIndex);
    qDebug() << "SetChangeButtonToMacro:" << button << macroIndex << macroType << dwMode
             << QString::number(offset, 16);
    Kx860ButtonCode::Bytes bytes = Kx860ButtonCode::toBytes(code);
    // The record takes the code only once the mouse holds it.
    if (!m_driver->WriteEEPROMData(bytes.data(), 4, dwMode, offset))
        return false;
    m_mirror.record.buttonCodes[slotOfEntry(entry)] = code;
    return saveChangeIntoCurrentConfiguration();
}

void UsbDriverManger860::reportButton(int button, int& listCount)
{
    const int slot = slotOfEntry(entryOfButton(button));
    const DWORD code = m_mirror.record.buttonCodes[slot];
    const auto countOnMouse = [&] {
        if (listCount < 0)
            listCount = listMacroCountOnMouse();
        return listCount;
    };
    const bool original =
        code == m_layout.factoryCode(slot) && (button != kLeftButton || countOnMouse() == 0);
    emit sig_CurrentButtonIsOriginalButton(original, button);
    if (original)
        return;
    const Kx860ButtonCode::Bytes bytes = Kx860ButtonCode::toBytes(code);
    qDebug() << "checkButton++++" << bytes[0];
    const bool leftClick = bytes[0] == 3 && bytes[2] == 1 && bytes[3] != 1;
    ButtonTrueValue report;
    if (Kx860ButtonCode::decode(code, leftClick ? countOnMouse() : 0, &report))
        emit sig_TrueMouseValue(button, report.changeType, report.trueValue, report.modifyKey);
}

void UsbDriverManger860::checkAllMouseButtonIsOriginalMouseButton()
{
    int listCount = -1; // read from the mouse when first needed
    for (int button = Kx860ButtonLayout::kFirstButton; button <= Kx860ButtonLayout::kLastButton;
         ++button)
        reportButton(button, listCount);
}

// ---------------------------------------------------------------- macros

void UsbDriverManger860::ClearSingleMacroData(int i)
{
    macroSlots().clearButtonSlot(i);
}

void UsbDriverManger860::ClearListMacroData()
{
    macroSlots().clearListSlots();
}

bool UsbDriverManger860::convertMacroFile(const QString& path, Kx860StandardMacro& macro,
                                          MacroData_Talvo& block) const
{
    const std::optional<Kx860StandardMacro> standard =
        Kx860MacroEncoder::JsonMacroToStandard(*m_jsonHandle, path);
    if (!standard) {
        qDebug() << "WriteSingleMacro macro";
        return false;
    }
    macro = *standard;
    if (!USBDriver860::StandardToHardware(macro, block)) {
        qDebug() << "StandardToHardware failed" << path;
        return false;
    }
    return true;
}

BOOL UsbDriverManger860::slot_WriteSingleMacro(int button, QString path)
{
    return runChange([&]() -> bool { return writeSingleMacro(button, path); });
}

bool UsbDriverManger860::writeSingleMacro(int button, const QString& path)
{
    qDebug() << "slot_WriteSingleMacro" << m_jsonHandle->getName(path);
    if (checkIsChangeOnlyLeftButton(button)) {
        emit sig_WarningOnlyLeftButton(Warning::OnlyLeftButton);
        return true;
    }
    // Another button number has no macro slot of its own.
    if (entryOfButton(button) < 0 || !m_driver)
        return false;
    const int macroType = m_jsonHandle->getMacroType(path);
    qDebug() << "WriteSingleMacro" << path;
    // Converted into a block of its own: a macro that cannot be converted
    // leaves mirror, mouse and file as they were.
    Kx860StandardMacro macro;
    auto converted = std::make_unique<MacroData_Talvo>();
    if (!convertMacroFile(path, macro, *converted))
        return false;
    const int i = MacroIndexOfButton(button);
    qDebug() << " WriteSingleMacro macro index id:" << i;
    if (!m_driver->WriteMacro(i, macro, false))
        return false;
    macroSlots().put(i, *converted);
    qDebug() << "fill macro";
    return changeButtonToMacro(button, i, macroType, 1);
}

BOOL UsbDriverManger860::WriteListMacro(QStringList macroList)
{
    return runChange([&]() -> bool { return writeListMacro(macroList); });
}

bool UsbDriverManger860::writeListMacro(const QStringList& macroList)
{
    qDebug() << metaObject()->className() << "::WriteListMacro macroListLength" << macroList.size();
    if (macroList.size() == 1)
        return writeSingleMacro(kLeftButton, macroList.first());
    if (!m_driver)
        return false;
    const QStringList paths = macroList.mid(0, Kx860MacroSlots::kListSlots);
    // Every macro is converted before anything changes: one that cannot be
    // leaves the list on the mouse as it was.
    QVector<Kx860StandardMacro> macros(paths.size());
    std::vector<MacroData_Talvo> blocks(size_t(paths.size()));
    for (int k = 0; k < paths.size(); ++k) {
        qDebug() << "WriteListMacroPath" << paths[k];
        qDebug() << "slot_WriteSingleMacromacroType" << m_jsonHandle->getMacroType(paths[k]);
        if (!convertMacroFile(paths[k], macros[k], blocks[size_t(k)]))
            return false;
    }
    if (!PrivateChangeButton(kLeftButton, m_layout.offset(0), &m_layout.factoryCode(slotOfEntry(0)),
                             0, 0, MouseButtonChangeToOriginal, 1))
        return false;
    ClearListMacroData();
    int written = 0;
    for (int k = 0; k < paths.size(); ++k) {
        qDebug() << metaObject()->className() << "::WriteListMacro macroId " << kFirstListBlock + k;
        qDebug() << "macro id:" << k;
        // Slots are filled in order, so the count names only slots that hold a macro.
        if (!m_driver->WriteMacro(k, macros[k], true))
            break;
        macroSlots().put(kFirstListBlock + k, blocks[size_t(k)]);
        ++written;
    }
    qDebug() << "WriteListMacro" << written;
    if (!setListMacroCount(written) || !SetGunFireMode(0, 1))
        return false;
    return saveChangeIntoCurrentConfiguration() && written == paths.size();
}

bool UsbDriverManger860::SetNormalMacroDataToMouse()
{
    return macroSlots().writeButtonSlots();
}

bool UsbDriverManger860::WriteListMacroSlots()
{
    return macroSlots().writeListSlots();
}

// ---------------------------------------------------------------- configurations

Kx860ConfigFiles UsbDriverManger860::configFiles() const
{
    return Kx860ConfigFiles(m_modelKey, CurrentMouseType);
}

Kx860MacroSlots UsbDriverManger860::macroSlots()
{
    return Kx860MacroSlots(m_driver, m_mirror);
}

void UsbDriverManger860::ReadConfigImage(int n, TalvoConfigImage& image) const
{
    configFiles().read(n, image);
}

bool UsbDriverManger860::readBeforeLoad()
{
    // The settings copy a load writes is the mouse's current profile, which
    // only a read tells: a mouse whose reads all failed so far (a receiver
    // whose mouse has just been paired) is read first, or the load would
    // land in another copy than the one the mouse works on.
    return mirrorState() != MirrorState::Unread || GetProfileData();
}

bool UsbDriverManger860::writeLoad(bool withMacros)
{
    // Every write is tried; the answer says whether the mouse took them all.
    bool ok = SetProfileData();
    if (withMacros) {
        ok = SetNormalMacroDataToMouse() && ok;
        ok = WriteListMacroSlots() && ok;
    }
    // A load that did not go in whole leaves the mouse holding part of it:
    // the next change writes it again first.
    m_rewriteMacros = withMacros;
    setMirrorState(ok ? MirrorState::InStep : MirrorState::Unwritten);
    return ok;
}

bool UsbDriverManger860::writeMirrorAgain()
{
    return writeLoad(m_rewriteMacros);
}

void UsbDriverManger860::changeFailed(bool written)
{
    // The mirror was changed only by the steps the mouse took, and those
    // steps are what a failed change may leave behind: the whole record and
    // the macro slots go back before the next change.
    if (written)
        m_rewriteMacros = true;
    USBDriverManger::changeFailed(written);
}

quint64 UsbDriverManger860::writesStarted() const
{
    return m_driver ? m_driver->writesStarted() : 0;
}

BOOL UsbDriverManger860::LoadConfigFileByNumber(int n)
{
    qDebug() << metaObject()->className() << " LoadConfigFileByNumber number" << n;
    if (!readBeforeLoad())
        return false;
    ReadConfigImage(n, m_mirror);
    const bool ok = writeLoad(true);
    checkAllMouseButtonIsOriginalMouseButton();
    qDebug() << "LoadConfigNumber OLEDPictureNumber" << m_mirror.record.settings.pictureSource;
    qDebug() << "LoadConfigNumber currentPictureIndex" << m_mirror.record.settings.screenWord[1];
    return ok;
}

BOOL UsbDriverManger860::LoadOnlyMouseConfigFileByNumber(int n)
{
    if (!readBeforeLoad())
        return false;
    ReadConfigImage(n, m_mirror);
    checkAllMouseButtonIsOriginalMouseButton();
    return writeLoad(false);
}

BOOL UsbDriverManger860::CompareMouseAndLocalFileData(int* configNumber)
{
    auto image = std::make_unique<TalvoConfigImage>();
    const int stage =
        qMin(int(m_mirror.record.settings.lastStageIndex), defaultCpiGear(CurrentMouseType));
    const Kx860ConfigFiles files = configFiles();
    for (int n = kFirstConfiguration; n <= kLastConfiguration; ++n) {
        files.read(n, *image);
        const bool equal = Kx860ConfigFiles::sameSettings(m_mirror.record, image->record);
        qDebug() << "CompareMouseAndLocalFileData ret" << !equal << 128;
        if (!equal)
            continue;
        m_currentConfiguration = n;
        if (configNumber)
            *configNumber = n;
        // The stored macros are the configuration's: the mouse's may be what
        // a load that failed part-way left, or what another configuration
        // put into a slot this one does not use.
        std::memcpy(m_mirror.macroLengths, image->macroLengths, sizeof m_mirror.macroLengths);
        for (int i = 0; i < TalvoConfigImage::kMacroBlocks; ++i)
            m_mirror.macroBlocks[i] = image->macroBlocks[i];
        // The current stage never decides; the mirror takes the stored one,
        // then the default stage once the mouse is on it.
        m_mirror.record.settings.lightWord[0] = image->record.settings.lightWord[0];
        if (m_driver && m_driver->SetCurrentDpiStage(BYTE(stage), 1))
            m_mirror.record.settings.lightWord[0] = BYTE(stage);
        return true;
    }
    // No match: the mirror keeps the stage the mouse is on.
    qDebug() << "didnt find  the config";
    return false;
}

// ---------------------------------------------------------------- former files

QString UsbDriverManger860::getConfigFilePath(int n) const
{
    return configFiles().formerFilePath(n);
}

bool UsbDriverManger860::saveToOldTxtFile(int n, const TalvoConfigImage& image) const
{
    return configFiles().saveFormerFile(n, image);
}

void UsbDriverManger860::TurnNewFileToOldFile()
{
    configFiles().turnNewFilesToFormer();
}

void UsbDriverManger860::TurnOldTxtFileToNewJsonFile()
{
    configFiles().turnFormerFilesToNew();
}

USBDriverManger::FormerFileConversion UsbDriverManger860::formerFileConversion()
{
    const Kx860ConfigFiles files = configFiles();
    return [files] { files.turnFormerFilesToNew(); };
}

void UsbDriverManger860::removeOldTxtFile()
{
    configFiles().removeFormerFiles();
}
