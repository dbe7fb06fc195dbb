// A simulated KX810-family mouse as it leaves the factory: its models,
// collections and memory, and the checks its firmware makes of a profile write.
#include "SimKx810Mouse.h"

#include <cstddef>
#include <cstring>

namespace {
// The mouse firmware's view of its profile image: the bytes a profile write
// carries, the factory area, the settings record and the checks after it.
// The firmware computes the checks itself; this is its own code, apart from
// the driver's, so that a mistake in either shows as a refused or an
// unexpected profile in the tests.
constexpr int kFactoryEnd = 242; // bytes 1..241; byte 0 is the active profile
constexpr int kSettingsFirst = 242;
constexpr int kCheckA = 476;
constexpr int kCheckB = 477;
constexpr int kCheckGap = 478;
constexpr int kTrailerLow = 479;
constexpr int kTrailerHigh = 480;

// The word the factory area and its check bytes add up to, per model.
quint16 modelWord(int mouseType)
{
    switch (mouseType) {
    case 2:
        return 0x5A21;
    case 3:
        return 0x8103;
    case 4:
    case 18:
        return 0x4104;
    case 5:
        return 0x5A25;
    case 15:
        return 0x8115;
    case 16:
        return 0x5A26;
    default:
        return 0x5300;
    }
}

// The KX810 (type 3) firmware adds its first factory byte twice.
quint16 factorySum(const BYTE* image, int mouseType)
{
    unsigned sum = mouseType == 3 ? image[1] : 0u;
    for (int i = 1; i < kFactoryEnd; ++i)
        sum += image[i];
    return quint16(sum);
}

bool modelWordMatches(const BYTE* image, int mouseType)
{
    const unsigned checkBytes = unsigned(image[kCheckA]) << 8 | image[kCheckB];
    return quint16(factorySum(image, mouseType) + checkBytes) == modelWord(mouseType);
}

// Bytes at odd positions once, at even positions three times.
quint16 settingsTrailer(const BYTE* image)
{
    unsigned sum = 0;
    for (int i = kSettingsFirst; i < SimKx810Mouse::kSettingsEnd; ++i)
        sum += (i & 1) ? image[i] : 3u * image[i];
    return quint16(sum);
}

bool trailerMatches(const BYTE* image)
{
    const unsigned stored = image[kTrailerLow] | unsigned(image[kTrailerHigh]) << 8;
    return image[kCheckGap] == 0 && stored == settingsTrailer(image);
}

// The check bytes and trailer a factory image of this model carries.
void stampFactoryChecks(BYTE* image, int mouseType)
{
    const quint16 checkBytes = quint16(modelWord(mouseType) - factorySum(image, mouseType));
    image[kCheckA] = BYTE(checkBytes >> 8);
    image[kCheckB] = BYTE(checkBytes & 0xFF);
    image[kCheckGap] = 0;
    const quint16 trailer = settingsTrailer(image);
    image[kTrailerLow] = BYTE(trailer & 0xFF);
    image[kTrailerHigh] = BYTE(trailer >> 8);
}

const BYTE* data(const QByteArray& bytes)
{
    return reinterpret_cast<const BYTE*>(bytes.constData());
}

// How a model stores its CPI stages: as a code of CPI / 50 over two bytes,
// or as a code from one of two tables (only the codes of the factory stages
// are needed here).
enum CpiScale
{
    FiftyStep,
    TableA,
    TableB
};

// firmwareVersion: the device's HID version number, which the family
// reports as its firmware build (11 reads "0.0.11").
struct Kx810FactoryModel
{
    USHORT productId;
    int mouseType;
    const char* name;
    CpiScale scale;
    USHORT firmwareVersion;
};

const Kx810FactoryModel kKx810FactoryModels[] = {
    {0x4123, 2, "KX520", TableA, 9},     {0x4122, 3, "KX810", FiftyStep, 11},
    {0x4126, 4, "KX410", TableB, 5},     {0x4124, 5, "KX520S", FiftyStep, 4},
    {0x4118, 6, "KX410S", FiftyStep, 5}, {0x4162, 18, "KW640", TableB, 5},
    {0x4161, 13, "KX530", TableB, 3},
};

// Factory stage codes (low byte, high byte) by scale: 400, 800, 1600, 3200
// and 6200 (6400 for the fifty-step models, with 12000 and 16000 above).
const BYTE kStageLow[3][7] = {
    {8, 16, 32, 64, 128, 240, 64}, {9, 18, 36, 72, 140, 0, 0}, {9, 18, 41, 74, 145, 0, 0}};

const BYTE kStageHigh[3][7] = {{0, 0, 0, 0, 0, 0, 1}, {0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0}};

// Own button codes (bytes 0..3) by record word, as the firmware ships them.
struct ButtonWord
{
    int recordByte;
    BYTE code[4];
};

const ButtonWord kButtonWords[] = {
    {90, {0x01, 0x00, 0xF0, 0x00}},  {94, {0x01, 0x00, 0xF1, 0x00}},
    {98, {0x01, 0x00, 0xF2, 0x00}},  {102, {0x01, 0x00, 0xF3, 0x00}},
    {106, {0x01, 0x00, 0xF4, 0x00}}, {110, {0x07, 0x00, 0x01, 0x00}},
    {114, {0x07, 0x00, 0x02, 0x00}}, {118, {0x11, 0x00, 0x00, 0x00}},
    {122, {0x00, 0x00, 0x21, 0x00}}, {126, {0x08, 0x00, 0x03, 0x00}},
    {146, {0x04, 0x00, 0x01, 0x00}}, {150, {0x04, 0x00, 0x02, 0x00}},
};
// Where type 18 differs: its side pair sits at 114 and 118, buttons 15 and
// 16 move to 142 and 138 with consumer keys, and the word at 122, no
// button's on this model, holds the fixed code every profile of it carries.
const ButtonWord kType18Words[] = {
    {114, {0x11, 0x00, 0x00, 0x00}},
    {118, {0x00, 0x00, 0x5C, 0x00}},
    {122, {0x08, 0x00, 0x03, 0x00}},
    {138, {0x03, 0x00, 0xE9, 0x00}},
    {142, {0x03, 0x00, 0xEA, 0x00}},
};

const Kx810FactoryModel* findKx810Model(USHORT productId)
{
    for (const Kx810FactoryModel& model : kKx810FactoryModels) {
        if (model.productId == productId)
            return &model;
    }
    return nullptr;
}

void putWord(BYTE* record, const ButtonWord& word)
{
    std::memcpy(record + word.recordByte, word.code, 4);
}

bool isKx410Series(int mouseType)
{
    return mouseType == 4 || mouseType == 6 || mouseType == 18;
}

void writeFactoryRecord(BYTE* record, const Kx810FactoryModel& model)
{
    // Bytes the program does not interpret carry a pattern, so that a slip
    // in copying the record shows.
    for (int i = 0; i < 234; ++i)
        record[i] = BYTE(0x30 + (i * 7) % 0xA0);
    record[0] = 3;    // 1000 Hz
    record[1] = 2;    // lift-off
    record[5] = 3;    // current stage
    record[8] = 0;    // gun fire
    record[9] = 0;    // extra parameter
    record[11] = 1;   // screen shows the CPI
    record[12] = 90;  // screen brightness
    record[14] = 131; // logo: light circle
    record[15] = 9;
    record[17] = 129; // wheel: steady
    record[18] = 9;
    record[20] = 0xFF, record[21] = 0x00, record[22] = 0x00;
    record[26] = 5;
    record[39] = 0x00, record[40] = 0xFF, record[41] = 0x00;
    record[45] = 5;
    for (int k = 0; k < 7; ++k) {
        record[58 + k] = record[74 + k] = kStageLow[model.scale][k];
        record[66 + k] = record[82 + k] = kStageHigh[model.scale][k];
    }
    std::memset(record + 90, 0, 64);
    for (const ButtonWord& word : kButtonWords)
        putWord(record, word);
    if (isKx410Series(model.mouseType))
        record[112] = 0x03; // the CPI-up button's own code on these models
    if (model.mouseType == 18) {
        for (const ButtonWord& word : kType18Words)
            putWord(record, word);
    }
}

void writeFactoryArea(BYTE* image, const Kx810FactoryModel& model)
{
    for (int i = 1; i < kFactoryEnd; ++i)
        image[i] = BYTE((i * 13 + model.productId) & 0xFF);
    image[1] = BYTE(model.productId & 0xFF);
    image[2] = BYTE(model.productId >> 8);
    const int nameLength = int(std::strlen(model.name));
    std::memcpy(image + 3, model.name, size_t(nameLength) + 1);
}
} // namespace

QList<SimCollection> SimKx810Mouse::standardCollections()
{
    return {
        SimCollection{0x0001, 0x0002, 8, 0, 0, {}},
        SimCollection{0xFF00, 0x0001, 0, 0, kShortLength, {kOtherShortReportId, kShortReportId}},
        SimCollection{0xFF00, 0x0001, 0, 0, kLongLength, {kLongReportId}}};
}

QList<SimCollection> SimKx810Mouse::collectionsWithoutShortChannel()
{
    QList<SimCollection> collections = standardCollections();
    collections.removeAt(1);
    return collections;
}

SimKx810Mouse::SimKx810Mouse(USHORT productId) : SimKx810Mouse(productId, standardCollections()) {}

SimKx810Mouse::SimKx810Mouse(USHORT productId, const QList<SimCollection>& collections)
    : SimHidDevice(kVendorId, productId, factoryFirmwareVersion(productId),
                   QStringLiteral("%1 Gaming Mouse")
                       .arg(QLatin1String(
                           findKx810Model(productId) ? findKx810Model(productId)->name : "KX810")),
                   collections),
      m_image(factoryImage(productId)), m_picture(kBlockSize, 0)
{
    for (int address = kFirstMacroAddress; address <= kLastMacroAddress;
         address += kMacroAddressStep)
        m_macros.insert(address, QByteArray(kBlockSize, 0));
    m_reply = emptyReply();
    m_previousReply = m_reply;
}

bool SimKx810Mouse::isMouseProductId(USHORT productId)
{
    return findKx810Model(productId);
}

int SimKx810Mouse::mouseTypeOf(USHORT productId)
{
    const Kx810FactoryModel* model = findKx810Model(productId);
    return model ? model->mouseType : 0;
}

int SimKx810Mouse::mouseType() const
{
    return mouseTypeOf(productId());
}

USHORT SimKx810Mouse::factoryFirmwareVersion(USHORT productId)
{
    const Kx810FactoryModel* model = findKx810Model(productId);
    return model ? model->firmwareVersion : findKx810Model(kDefaultProductId)->firmwareVersion;
}

QByteArray SimKx810Mouse::factoryImage(USHORT productId)
{
    const Kx810FactoryModel* model = findKx810Model(productId);
    if (!model)
        model = findKx810Model(kDefaultProductId);
    BYTE p[kImageSize] = {};
    for (int i = kWrittenBytes; i < kImageSize; ++i)
        p[i] = BYTE(0x80 | (i & 0x3F));
    p[0] = 1; // active profile
    writeFactoryArea(p, *model);
    writeFactoryRecord(p + kRecordOffset, *model);
    for (int i = kTrailerHigh + 1; i < kWrittenBytes; ++i)
        p[i] = BYTE(0xC0 + i % 0x30);
    stampFactoryChecks(p, model->mouseType);
    return QByteArray(reinterpret_cast<const char*>(p), kImageSize);
}

bool SimKx810Mouse::profileAcceptable(const QByteArray& image) const
{
    const int type = mouseType();
    if (type == 13) // the KX530 firmware checks neither
        return true;
    const BYTE* p = data(image);
    const bool modelOk = type == 18 || // the KW640 firmware checks only the trailer
                         modelWordMatches(p, type);
    return modelOk && trailerMatches(p);
}
