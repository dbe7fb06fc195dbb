/*
 * Carries the pages' settings to and from the mouse through m_driver and keeps a copy of the
 * mouse's settings and macros in m_mirror. A typical setter turns the page value into the device's
 * form, sends it, puts it into the mirror once the driver took it, and stores the whole mirror
 * under m_currentConfiguration through m_jsonHandle. GetProfileData fills the mirror from the
 * mouse and SetProfileData sends its record back. SetDriver must come before any device operation,
 * and SetPidVid before the profile read, because it resets the button codes in the mirror.
 */
#include "UsbDriverManger860.h"

#include "CurrentMouseType.h"
#include "Kx860MemoryMap.h"
#include "Paths.h"

#include <QDebug>
#include <QFile>
#include <QThread>
#include <cstddef>

namespace {
// Factory button codes of device slots 0..10, as little-endian words.
// Default: left, middle, right, CPI up, CPI down, forward, back, forward,
// back, none, none.
const DWORD kDefaultFactoryCodes[UsbDriverManger860::kButtonEntries] = {
    0x00010003, 0x00040003, 0x00020003, 0x00050008, 0x00060008, 0x00100003,
    0x00080003, 0x00100003, 0x00080003, 0xFFFFFFFF, 0xFFFFFFFF};
// KX560 models: forward, CPI down, CPI up, key 1, left, key 3, back, middle,
// right, none, none.
const DWORD kKx560FactoryCodes[UsbDriverManger860::kButtonEntries] = {
    0x00100003, 0x00060008, 0x00050008, 0x001E0000, 0x00010003, 0x00200000,
    0x00080003, 0x00040003, 0x00020003, 0xFFFFFFFF, 0xFFFFFFFF};
// Device offset of each button entry (page buttons 4, 5, 6, 13, 14, 7..12).
const int kDefaultButtonOffsets[UsbDriverManger860::kButtonEntries] = {
    0x200, 0x204, 0x208, 0x20C, 0x210, 0x214, 0x218, 0x21C, 0x220, 0x224, 0x228};
// The same eleven offsets as the default table in another order, each used once: the first entry
// sits at 0x210 here and at 0x200 there.
const int kKx560ButtonOffsets[UsbDriverManger860::kButtonEntries] = {
    0x210, 0x21C, 0x220, 0x208, 0x204, 0x200, 0x218, 0x20C, 0x214, 0x224, 0x228};
const USHORT kKx560ProductIds[] = {0x4132, 0x4133, 0x4139, 0x413A, 0x180C, 0x180D};

// Report-rate code of the mouse for each page index (125, 250, 500, 1000 Hz).
const DWORD kReportRateCodes[4] = {8, 4, 2, 1};

// Battery reading (low 24 bits) -> percent: the first row whose threshold the
// reading exceeds.
struct BatteryStep
{
    // Exclusive bound: a reading equal to it falls through to the next row.
    DWORD above;
    DWORD percent;
};
// Rows must stay in falling order of threshold, since the first match wins. A reading of 660
// exceeds 659 and gives 91; 659 itself does not, and gives 90 from the 657 row.
const BatteryStep kBatterySteps[] = {
    {725, 100}, {671, 99}, {669, 98}, {667, 97}, {665, 96}, {664, 95}, {662, 94}, {661, 93},
    {659, 91},  {657, 90}, {655, 89}, {653, 88}, {652, 87}, {650, 86}, {648, 84}, {647, 81},
    {646, 78},  {643, 76}, {641, 74}, {640, 71}, {638, 67}, {637, 51}, {635, 45}, {634, 41},
    {632, 37},  {630, 35}, {628, 33}, {626, 30}, {625, 28}, {623, 25}, {615, 23}, {613, 21},
    {610, 19},  {607, 16}, {599, 14}, {595, 12}, {591, 10}, {582, 8},  {574, 7},  {565, 6},
    {557, 4},   {549, 3},  {540, 2},  {0, 1}};
constexpr DWORD kBatteryCharging = 101;
constexpr DWORD kBatteryFull = 102;
constexpr DWORD kBatteryNoReading = 103;

// Eight WORDs make the 16 bytes that the stage table calls pass as their size and that are copied
// into the mirror's record.
constexpr int kStageTableEntries = 8; // 7 stages, then the stage count and a zero
// Byte position of the stage table inside the whole record, for copying the table through
// recordBytes().
constexpr size_t kRecordCpiTable =
    offsetof(MouseData_Talvo, settings) + offsetof(TalvoSettingsBlock, cpiStages);

constexpr int kBuiltInPicture = 7;
constexpr int kUploadedPicture = 8;
constexpr int kShowCpi = 1;
constexpr int kScreenOff = 3;

bool isKx560ProductId(USHORT pid)
{
    for (USHORT id : kKx560ProductIds) {
        if (id == pid)
            return true;
    }
    return false;
}
} // namespace

// The mirror is cleared before the layout is installed, because installButtonLayout writes the
// factory codes into it. The map keys are 0, 4, ... 40, the low bytes of the offsets 0x200 to
// 0x228, so key 0x0C leads to slot 3.
UsbDriverManger860::UsbDriverManger860(QObject* parent)
    : USBDriverManger(parent), m_jsonHandle(new JsonHandle)
{
    m_mirror.clear();
    installButtonLayout(false);
    for (int slot = 0; slot < kButtonEntries; ++slot)
        m_slotOfOffset.insert(BYTE(4 * slot), slot);
}

// The manager owns both objects; the driver came to it through SetDriver.
UsbDriverManger860::~UsbDriverManger860()
{
    delete m_jsonHandle;
    delete m_driver;
}

// Overwrites the mirror's button codes as well as the two tables. Run after a profile read, it
// would replace the codes read from the mouse with factory ones.
void UsbDriverManger860::installButtonLayout(bool kx560)
{
    for (int i = 0; i < kButtonEntries; ++i) {
        m_factoryCodes[i] = kx560 ? kKx560FactoryCodes[i] : kDefaultFactoryCodes[i];
        m_buttonOffsets[i] = kx560 ? kKx560ButtonOffsets[i] : kDefaultButtonOffsets[i];
        m_mirror.record.buttonCodes[i] = m_factoryCodes[i];
    }
}

// ---------------------------------------------------------------- conversions

bool UsbDriverManger860::usesHundredSteps(int mouseType)
{
    // For these models a raw stage value counts in steps of 100 CPI starting at 200, so raw 0
    // means 200 CPI and not an unused stage.
    return mouseType == 7 || mouseType == 8 || mouseType == 9 || mouseType == 12;
}

// Code 4 gives index 1 and code 1 gives index 3. A code outside the table is handed on unchanged
// as a number, and reportRateIndexToCode does the same with an index outside 0..3.
int UsbDriverManger860::reportRateCodeToIndex(DWORD code)
{
    for (int index = 0; index < 4; ++index) {
        if (kReportRateCodes[index] == code)
            return index;
    }
    return int(code);
}

DWORD UsbDriverManger860::reportRateIndexToCode(int index)
{
    return (index >= 0 && index < 4) ? kReportRateCodes[index] : DWORD(index);
}

// Raw 6 is 800 CPI in hundred steps, and raw 16 is 800 CPI in the plain steps of 50. For type 14
// the two formulas meet at raw 48, where both give 5000; from there each step adds 200, so raw 49
// is 5200.
DWORD UsbDriverManger860::rawStageToCpi(int mouseType, int raw)
{
    if (usesHundredSteps(mouseType))
        return DWORD((raw + 2) * 100);
    if (mouseType == 14)
        return raw <= 48 ? DWORD((raw + 2) * 100) : DWORD(raw * 200 - 4600);
    return DWORD(raw * 50);
}

// Inverse of rawStageToCpi, with integer division dropping what lies between two steps: 850
// becomes raw 6 in hundred steps and reads back as 800. For type 14, 5200 / 200 + 23 gives 49, and
// 5000 still takes the lower formula and gives 48.
int UsbDriverManger860::cpiToRawStage(int mouseType, DWORD cpi)
{
    const int v = int(cpi);
    if (usesHundredSteps(mouseType))
        return (v - 200) / 100;
    if (mouseType == 14)
        return v > 5000 ? v / 200 + 23 : (v - 200) / 100;
    return v / 50;
}

// The top byte is a state and wins over the reading: 0x01000000 answers 101 whatever the low 24
// bits say. With a top byte of 0 the reading is looked up, so 0x0000028F (655) exceeds 653 and
// answers 88. A reading of 0 answers 0 percent before the table is asked.
DWORD UsbDriverManger860::batteryWordToLevel(DWORD word)
{
    const DWORD top = word >> 24;
    if (top == 1)
        return kBatteryCharging;
    if (top == 2)
        return kBatteryFull;
    if (top >= 3)
        return kBatteryNoReading;
    const DWORD reading = word & 0xFFFFFF;
    if (reading == 0)
        return 0;
    for (const BatteryStep& step : kBatterySteps) {
        if (reading > step.above)
            return step.percent;
    }
    // Not reached while the table ends in a row with threshold 0, which any non-zero reading
    // exceeds.
    return 1;
}

// ---------------------------------------------------------------- device

void UsbDriverManger860::SetDriver(TalvoUSBDriver* driver)
{
    // Cast before the comparison below, so that the same object is recognised and not deleted
    // while still in use.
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

// Only the product id decides the layout; the vendor id is ignored.
void UsbDriverManger860::SetPidVid(USHORT pid, USHORT)
{
    installButtonLayout(isKx560ProductId(pid));
}

BOOL UsbDriverManger860::SetCurrentProfile(int n)
{
    return m_driver && m_driver->SetCurrentProfile(BYTE(n));
}

// The caller's variable is written only after a successful read, so a false answer leaves it as it
// was.
BOOL UsbDriverManger860::GetCurrentProfile(int* n)
{
    BYTE profile = 0;
    if (!n || !m_driver || !m_driver->GetCurrentProfile(&profile))
        return false;
    *n = profile;
    return true;
}

// Call it after the mirror has taken the new value, since the save stores the whole mirror and not
// the single change. The answer is the ok passed in; the save itself gives none.
BOOL UsbDriverManger860::writeTheSavedChange(bool ok)
{
    if (ok)
        SaveConfigFileByConfigureNumber(m_currentConfiguration);
    return ok;
}

// ---------------------------------------------------------------- report rate, lift-off

BOOL UsbDriverManger860::GetUsbReportRate(int* index, int dwMode)
{
    DWORD code = 0;
    if (!index || !m_driver || !m_driver->GetReportRate(&code, dwMode))
        return false;
    *index = reportRateCodeToIndex(code);
    return true;
}

// The driver goes first: if it refuses the code, neither the mirror nor the stored configuration
// changes.
BOOL UsbDriverManger860::SetUsbReportRate(int index, int dwMode)
{
    const DWORD code = reportRateIndexToCode(index);
    if (!m_driver || !m_driver->SetReportRate(code, dwMode))
        return false;
    m_mirror.record.settings.reportRateCode = code;
    return writeTheSavedChange(true);
}

BOOL UsbDriverManger860::GetSilentHeight(int* height, int dwMode)
{
    DWORD value = 0;
    if (!height || !m_driver || !m_driver->GetSilentHeight(&value, dwMode))
        return false;
    *height = int(value);
    return true;
}

// Goes to the mouse alone; this setter neither touches the mirror nor saves.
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
    if (usesHundredSteps(type) || type == 14) {
        // The last stage index is needed because an unused raw 0 would convert to 200 CPI on these
        // models. The fallbacks keep all the stages when the index cannot be read: 5 covers six
        // entries, and 7 is capped to seven.
        BYTE last = 0;
        if (!m_driver->GetDpiStageCount(&last, 1))
            last = usesHundredSteps(type) ? 5 : 7;
        const int stages = usesHundredSteps(type) ? 6 : qMin(int(last) + 1, 7);
        for (int i = 0; i < stages; ++i) {
            if (usesHundredSteps(type))
                qDebug() << "Original dpi" << table[i];
            cpi[i] = (usesHundredSteps(type) && i > last) ? 0 : rawStageToCpi(type, table[i]);
        }
        return true;
    }
    // With steps of 50 an unused raw 0 converts to 0, which already means the stage is off, so no
    // stage count is asked for.
    for (int i = 0; i < 7; ++i)
        cpi[i] = rawStageToCpi(type, table[i]);
    return true;
}

// Sends the last stage index, the active stage and then the table, mirroring each step as the
// mouse takes it. A failure in between leaves the mirror partly changed, so the caller must keep a
// copy of the record and put it back. The caller also checks m_driver.
BOOL UsbDriverManger860::writeStageTable(WORD table[kStageTableEntries], int lastStage,
                                         int currentStage, int dwMode)
{
    if (!m_driver->SetDpiStageCount(BYTE(lastStage), 1))
        return false;
    m_mirror.record.settings.lastStageIndex = BYTE(lastStage);
    if (!m_driver->SetCurrentDpiStage(BYTE(currentStage), 1))
        return false;
    m_mirror.record.settings.lightWord[0] = BYTE(currentStage);
    if (!m_driver->SetDpiStageMatrix(table, 16, dwMode))
        return false;
    std::memcpy(m_mirror.recordBytes() + kRecordCpiTable, table, 16);
    return true;
}

// Zeros are left out and the remaining stages close up. For type 7 the list 400, 0, 800, 1600
// becomes raw 2, 6, 14 with last index 2 and active stage 2. Hundred-step models take the first
// five list entries, the others the first seven.
BOOL UsbDriverManger860::SetCPIListValue(QList<DWORD> cpiList, int dwMode)
{
    if (!m_driver)
        return false;
    const int type = CurrentMouseType;
    const int used = qMin(cpiList.size(), usesHundredSteps(type) ? 5 : 7);
    WORD table[kStageTableEntries] = {};
    int stages = 0;
    for (int i = 0; i < used; ++i) {
        if (cpiList[i] != 0)
            table[stages++] = WORD(cpiToRawStage(type, cpiList[i]));
    }
    // Without a single stage the mouse would get 255 as its last stage.
    if (stages == 0)
        return false;
    const int last = stages - 1;
    // Prefers the third stage (the fourth on other models) as the active one, or the last stage
    // when there are fewer.
    const int current = qMin(last, usesHundredSteps(type) ? 2 : 3);

    const MouseData_Talvo before = m_mirror.record;
    if (!writeStageTable(table, last, current, dwMode)) {
        m_mirror.record = before; // the mirror keeps what the file holds
        return false;
    }
    return writeTheSavedChange(true);
}

// Changes, appends or removes one stage, numbered from 1, starting from the table the mouse holds
// and not from the mirror. The stage count may be sent before the table, so the record is copied
// first and restored when the table cannot be read or written.
BOOL UsbDriverManger860::SetDPIStageMatrix(int cpi, int stage, int dwMode)
{
    if (!m_driver || stage < 1 || stage > 7)
        return false;
    const int type = CurrentMouseType;
    const bool hundreds = usesHundredSteps(type);
    // In hundred steps 200 CPI would be raw 0, the value a cleared entry has, so anything up to
    // 200 removes the stage.
    const bool removal = hundreds ? cpi <= 200 : cpi == 0;
    const int value = hundreds ? (cpi <= 5000 ? (cpi - 200) / 100 : cpi) : cpi / 50;
    qDebug() << "SetDPIStageMatrix index" << stage;

    int i = stage - 1;
    BYTE lastByte = 0;
    if (!m_driver->GetDpiStageCount(&lastByte, 1))
        return false;
    // Removing the only stage takes the index to -1, which is sent as 255; read back, it counts as
    // index 0.
    int last = lastByte == 0xFF ? 0 : lastByte;
    qDebug() << "SetDPIStageMatrix dpiCount" << last;
    // Keeps table[k + 1] and table[last] below within the eight entries.
    if (last >= kStageTableEntries)
        return false; // no such stage table
    const MouseData_Talvo before = m_mirror.record;
    // A stage beyond the last one is appended directly behind it, so no gap arises: with last 2,
    // stage 6 becomes index 3. Removing a stage that is already off is done at once with steps of
    // 50; hundred-step models raise the index here and the removal below lowers it again.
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
    // The stages behind the removed one move up. From raw 2, 6, 14 without stage 2, the table
    // becomes 2, 14, 0 and the last index falls from 2 to 1.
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
    if (!m_driver->SetDpiStageMatrix(table, 16, dwMode)) {
        m_mirror.record = before;
        return false;
    }
    std::memcpy(m_mirror.recordBytes() + kRecordCpiTable, table, 16);
    const int current = qMin(last, hundreds ? 2 : 3);
    qDebug() << "SetDPIStageMatrix CurrentDpiCount" << current;
    // A refusal here does not undo the change: the table is already in the mouse, so the mirror
    // keeps its former active stage and the rest is saved.
    if (m_driver->SetCurrentDpiStage(BYTE(current), 1)) {
        qDebug() << "CurrentDPI" << current;
        m_mirror.record.settings.lightWord[0] = BYTE(current);
    }
    return writeTheSavedChange(true);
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

// Updates the mirror without saving, so the mode reaches a file with a later save of the mirror.
BOOL UsbDriverManger860::SetGunFireMode(int mode, int dwMode)
{
    if (!m_driver || !m_driver->SetGunFireMode(BYTE(mode), dwMode))
        return false;
    m_mirror.record.settings.functionWord[1] = BYTE(mode);
    return true;
}

// One driver call sets stage, mode, speed and brightness together, so the active stage is read
// first and handed back unchanged. Of the parameter only zones[1] is used.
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

// Both reads must succeed before param is touched; then only zones[1] is filled and the other
// zones stay as the caller gave them.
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

// Colours beyond kLedColorCount are dropped. A shorter list sends and mirrors only its own
// entries, leaving the mirror's remaining colours as they were.
BOOL UsbDriverManger860::SetMouseColor(bool, QList<COLORREF> colorList, int dwMode)
{
    const int count = qMin(colorList.size(), int(Kx860Memory::kLedColorCount));
    DWORD colours[Kx860Memory::kLedColorCount] = {};
    for (int i = 0; i < count; ++i)
        colours[i] = colorList[i];
    if (!m_driver || !m_driver->SetLedColorMatrixAll(colours, UINT(count), dwMode))
        return false;
    // The mirror holds every colour the mouse now has.
    for (int i = 0; i < count; ++i)
        m_mirror.record.settings.ledColors[i] = colours[i];
    return writeTheSavedChange(true);
}

BOOL UsbDriverManger860::SetMouseLightMode(bool, int mode, int dwMode)
{
    if (!m_driver || !m_driver->SetLedMode(BYTE(mode), dwMode))
        return false;
    // The bytes of lightWord are active stage, mode, speed and brightness, in that order, as the
    // setters here fill them.
    m_mirror.record.settings.lightWord[1] = BYTE(mode);
    return writeTheSavedChange(true);
}

BOOL UsbDriverManger860::slot_MouseContinueLightDegree(bool, int degree, int dwMode)
{
    if (!m_driver || !m_driver->SetLightIntensity(BYTE(degree), dwMode))
        return false;
    m_mirror.record.settings.lightWord[3] = BYTE(degree);
    return writeTheSavedChange(true);
}

BOOL UsbDriverManger860::SetMouseBreathSpeed(bool, int speed, int dwMode)
{
    if (!m_driver || !m_driver->SetLedRate(BYTE(speed), dwMode))
        return false;
    m_mirror.record.settings.lightWord[2] = BYTE(speed);
    return writeTheSavedChange(true);
}

// ---------------------------------------------------------------- screen

BOOL UsbDriverManger860::SetOLEDScreenBehaviour(int behaviour)
{
    const BYTE off = behaviour == kScreenOff ? 1 : 0;
    if (!m_driver || !m_driver->SetOledDisplayMode(BYTE(behaviour), off, 1))
        return false;
    m_mirror.record.settings.screenWord[1] = BYTE(behaviour);
    m_mirror.record.settings.screenWord[2] = off;
    return writeTheSavedChange(true);
}

BOOL UsbDriverManger860::SetOLEDScreenLightIntensity(int value)
{
    if (!m_driver || !m_driver->SetOledLightIntensity(BYTE(value), 1))
        return false;
    m_mirror.record.settings.functionWord[0] = BYTE(value);
    return writeTheSavedChange(true);
}

// Answers from the mirror without asking the mouse, so it is as recent as the last profile read or
// accepted change.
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
    // SetOLEDScreenBehaviour has already saved, but with the former picture source in the record;
    // hence the second save once the source is set. The picture file is removed last, after the
    // mouse has left the uploaded picture.
    m_mirror.record.settings.pictureSource = kBuiltInPicture;
    SaveConfigFileByConfigureNumber(m_currentConfiguration);
    QFile::remove(currentPicturePath(mouseType, QString::number(m_currentConfiguration)));
    return true;
}

// Sends the picture first and switches the source and the display to it afterwards, so a picture
// the mouse refuses is not selected.
BOOL UsbDriverManger860::writeUploadedPicture(int mouseType, const QString& configNumber,
                                              int pictureNumber, int dwMode)
{
    QImage image(64, 48, QImage::Format_Mono);
    if (!image.load(currentPicturePath(mouseType, configNumber)))
        return false;
    // Loading replaces the image with the file's own size and format, so the conversion to one bit
    // per pixel, lowest bit first, has to follow it.
    image = image.convertToFormat(QImage::Format_MonoLSB);
    BYTE bytes[Kx860Memory::kPictureSize];
    if (!USBDriver860::ImageToByteArr(&image, bytes, int(Kx860Memory::kPictureSize)))
        return false;
    // A picture the mouse did not take is reported as such (warning 32).
    if (!m_driver->SetPictureByNumber(pictureNumber, bytes) ||
        !m_driver->SetOledPictureSource(kUploadedPicture, dwMode) ||
        !SetOLEDScreenBehaviour(kUploadedPicture))
        return false;
    m_mirror.record.settings.pictureSource = kUploadedPicture;
    SaveConfigFileByConfigureNumber(m_currentConfiguration);
    return true;
}

// Configuration "0" stands for the built-in picture. Any other number only selects the file to
// load; the save goes to m_currentConfiguration.
BOOL UsbDriverManger860::slot_WriteImageToMouse(int mouseType, QString configNumber,
                                                int pictureNumber, int dwMode)
{
    if (!m_driver)
        return false;
    if (configNumber == QLatin1String("0"))
        return resetToBuiltInPicture(mouseType, dwMode);
    return writeUploadedPicture(mouseType, configNumber, pictureNumber, dwMode);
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

// params needs room for 13 values: entries 0 to 4 come from separate reads, not in index order,
// and 5 to 12 from the eight screen bytes. A read that fails part-way leaves the entries already
// filled.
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

// The length is taken for cleared blocks as well, so macroLengths agrees with the blocks after
// each pass. The caller has checked m_driver.
void UsbDriverManger860::readMacrosFromMouse()
{
    for (int i = 0; i < TalvoConfigImage::kMacroBlocks; ++i) {
        MacroData_Talvo& block = m_mirror.macroBlocks[i];
        if (m_driver->IsMacroSlotEmpty(i))
            block.clear(); // the mirror holds no macro the mouse does not have
        else
            m_driver->ReadMacro(block.bytes, i, false);
        m_mirror.macroLengths[i] = DWORD(block.macroSize());
        qDebug() << "GetProfileData  m_MACRO_CONFIGFILE.macroData[i].MacroSize"
                 << block.macroSize();
    }
}

BOOL UsbDriverManger860::GetProfileData()
{
    qDebug() << metaObject()->className() << " GetProfileData currentThreadId"
             << QThread::currentThreadId();
    if (!m_driver)
        return false;
    // Read into a scratch record: a read that fails half-way leaves the
    // mirror as it was.
    MouseData_Talvo record = m_mirror.record;
    // The driver fills the record as raw bytes, so the struct's layout has to match the mouse's
    // profile exactly.
    if (!m_driver->GetProfileData(reinterpret_cast<BYTE*>(&record))) {
        qDebug() << "wwww";
        return false;
    }
    // The record goes in before the button check and the macro reads, which work on the mirror.
    m_mirror.record = record;
    checkAllMouseButtonIsOriginalMouseButton();
    readMacrosFromMouse();
    return true;
}

BOOL UsbDriverManger860::SetProfileData()
{
    return m_driver && m_driver->SetProfileData(m_mirror.recordBytes());
}

BOOL UsbDriverManger860::WriteProfileIntoMouse()
{
    return SetProfileData();
}

BOOL UsbDriverManger860::GetFwVersion(int* version)
{
    DWORD value = 0;
    if (!version || !m_driver || !m_driver->GetFwVersion(&value))
        return false;
    *version = int(value);
    return true;
}

// Only redirects later saves to n; no file is loaded and the mouse is not written.
BOOL UsbDriverManger860::SetConfigureNumber(int n)
{
    m_currentConfiguration = n;
    return true;
}

// Stores the record and each macro block under the model and n, then reports the buttons. It also
// reaches the mouse: a mouse found on profile 0 is switched to profile 1.
void UsbDriverManger860::SaveConfigFileByConfigureNumber(int n)
{
    qDebug() << metaObject()->className() << " SaveConfigFileByConfigureNumber currentThreadId"
             << QThread::currentThreadId();
    const int type = CurrentMouseType;
    m_jsonHandle->saveMouseData_Talvo(m_mirror.record, type, n);
    for (int i = 0; i < TalvoConfigImage::kMacroBlocks; ++i)
        m_jsonHandle->saveMacroData_Talvo(m_mirror.macroBlocks[i], i, type, n);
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
    // The caller's value was set to 0 above, so a failed read leaves 0 and not an older level.
    DWORD word = 0;
    if (!m_driver || !m_driver->GetBatteryPower(&word))
        return false;
    *value = batteryWordToLevel(word);
    return true;
}

// Keeps the low byte only: 300 becomes 44.
void UsbDriverManger860::SetSpareValue(int v)
{
    m_spareValue = BYTE(v);
}
