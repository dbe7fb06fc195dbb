/*
 * Simulates a mouse as a block of flash memory plus a small command interpreter. A command arrives
 * from the cable (onOutputReport) or forwarded (forwardCommand), passes the scripted faults, runs
 * at once against the memory and leaves its 32-byte reply in m_reply. The host then polls for that
 * reply, which may be hidden behind a number of busy answers first. The public accessors take
 * m_mutex themselves, while the command and reply helpers expect it to be held already. Tests can
 * look at and change the same memory directly, and its contents, profile and firmware version can
 * be saved and restored.
 */
#include "SimKx860Mouse.h"

#include "DeviceClock.h"
#include "SimBytes.h"
#include "SimStateFile.h"

#include <QtEndian>
#include <cstring>

namespace {
// The factory contents of one model: the firmware it ships with (a plain
// build number, as the support page shows it: 31 reads "0.0.31"), its CPI
// stages in device units (five stages of 400, 800, 1600, 3200 and 6400 CPI,
// or 2400 as the fourth where the model's scale ends lower) and the rest of
// the settings block.
struct Kx860FactoryModel
{
    USHORT productId;
    int mouseType;
    DWORD firmwareVersion;
    // Entries after the fifth stage are 0; writeFactorySettings copies all seven.
    USHORT cpiStages[7];
};

// Must keep a row for kDefaultProductId: the fallbacks below use that row without a null check.
const Kx860FactoryModel kKx860FactoryModels[] = {
    {0x4130, 11, 31, {8, 16, 32, 64, 128, 0, 0}}, {0x4138, 10, 6, {8, 16, 32, 48, 64, 0, 0}},
    {0x4137, 9, 6, {2, 6, 14, 22, 30, 0, 0}},     {0x4139, 7, 6, {2, 6, 14, 22, 30, 0, 0}},
    {0x413a, 8, 6, {2, 6, 14, 22, 30, 0, 0}},     {0x4132, 12, 14, {2, 6, 14, 22, 30, 0, 0}},
    {0x413b, 14, 2, {2, 6, 14, 30, 55, 0, 0}},
};

// How long a mouse switched to pairing looks for a receiver that pairs.
constexpr qint64 kPairingSearchMs = 10000;

// Button codes of device slots 0..10: left, middle, right, CPI up, CPI down,
// forward, back, forward, back, none, none.
const quint32 kFactoryButtonCodes[11] = {0x00010003, 0x00040003, 0x00020003, 0x00050008,
                                         0x00060008, 0x00100003, 0x00080003, 0x00100003,
                                         0x00080003, 0xFFFFFFFF, 0xFFFFFFFF};

// KX560 models: forward, CPI down, CPI up, key 1, left, key 3, back, middle,
// right, none, none.
const quint32 kKx560ButtonCodes[11] = {0x00100003, 0x00060008, 0x00050008, 0x001E0000,
                                       0x00010003, 0x00200000, 0x00080003, 0x00040003,
                                       0x00020003, 0xFFFFFFFF, 0xFFFFFFFF};
// Decides the button codes only. Some ids here, such as 0x4133, have no row in
// kKx860FactoryModels, so they get these buttons together with the default model's settings.
const USHORT kKx560ProductIds[] = {0x4132, 0x4133, 0x4139, 0x413A, 0x180C, 0x180D};

bool isKx560(USHORT productId)
{
    for (USHORT id : kKx560ProductIds) {
        if (id == productId)
            return true;
    }
    return false;
}

// Both addresses are those of the first copy; the second lies kCopyStride higher, so the buttons
// are at 0x200 and 0x600 and the settings at 0x480 and 0x880.
constexpr quint32 kButtonBlock = 0x200;
constexpr quint32 kSettingsBlock = 0x480;
constexpr quint32 kCopyStride = 0x400;

// Returns a pointer into the static table, or null for an id without a row; callers choose their
// own fallback.
const Kx860FactoryModel* findKx860Model(USHORT productId)
{
    for (const Kx860FactoryModel& model : kKx860FactoryModels) {
        if (model.productId == productId)
            return &model;
    }
    return nullptr;
}

// Stores the low byte first whatever the host's byte order. There is no bounds check: address + 4
// must not pass the end of the memory.
void put32(QByteArray& memory, quint32 address, quint32 value)
{
    qToLittleEndian<quint32>(value, memory.data() + address);
}

void put16(QByteArray& memory, quint32 address, quint16 value)
{
    qToLittleEndian<quint16>(value, memory.data() + address);
}

// Fills base + 0x00 to base + 0x43 without a gap, so no erased 0xFF byte stays inside the block.
void writeFactorySettings(QByteArray& memory, quint32 base, const Kx860FactoryModel& model)
{
    put32(memory, base + 0x00, 1); // 1000 Hz
    put32(memory, base + 0x04, 1); // lift-off
    // Two bytes per stage: with base 0x480, stage index 3 goes to 0x48E. The seventh ends at base
    // + 0x15, right before the stage count.
    for (int i = 0; i < 7; ++i)
        put16(memory, base + 0x08 + 2 * quint32(i), model.cpiStages[i]);
    // The count is stored less one.
    memory[int(base + 0x16)] = 4; // five stages
    memory[int(base + 0x17)] = 0;
    // Copied as single bytes, so their order in memory is the order written here.
    const char lightWord[4] = {1, 1, 2, 9}; // stage 1, steady, speed 2, brightness 9
    std::memcpy(memory.data() + base + 0x18, lightWord, 4);
    const char functionWord[4] = {50, 0, 0, 0}; // screen brightness 50
    std::memcpy(memory.data() + base + 0x1C, functionWord, 4);
    put32(memory, base + 0x20, 7); // built-in picture
    std::memset(memory.data() + base + 0x24, 0, 8);
    const char screenWord[4] = {0, 1, 0, 0}; // shows the CPI
    std::memcpy(memory.data() + base + 0x2C, screenWord, 4);
    put32(memory, base + 0x30, 0);
    put32(memory, base + 0x34, 0);
    // Little-endian, so red is stored as FF 00 00 00: the red byte comes first in memory.
    put32(memory, base + 0x38, 0x000000FF); // red, green, blue
    put32(memory, base + 0x3C, 0x0000FF00);
    put32(memory, base + 0x40, 0x00FF0000);
}
} // namespace

// reply() uses no data members, so it can be called while the object is still being built. A host
// that reads before sending a command gets this meaningless status.
SimKx860Mouse::SimKx860Mouse(USHORT productId, SimKx860InputLayout layout)
    : SimHidDevice(kVendorId, productId, 0x0100, QStringLiteral("KX860 Gaming Mouse"),
                   SimKx860Layout::reportDescriptor(layout)),
      m_layout(layout), m_memory(factoryMemory(productId)),
      m_firmwareVersion(factoryFirmwareVersion(productId)), m_reply(reply(StatusMeaningless))
{
}

bool SimKx860Mouse::isMouseProductId(USHORT productId)
{
    return findKx860Model(productId);
}

// Gives 0 for an unknown id, unlike the factory version and memory, which fall back to the default
// model.
int SimKx860Mouse::mouseTypeOf(USHORT productId)
{
    const Kx860FactoryModel* model = findKx860Model(productId);
    return model ? model->mouseType : 0;
}

int SimKx860Mouse::mouseType() const
{
    return mouseTypeOf(productId());
}

DWORD SimKx860Mouse::factoryFirmwareVersion(USHORT productId)
{
    const Kx860FactoryModel* model = findKx860Model(productId);
    return model ? model->firmwareVersion : findKx860Model(kDefaultProductId)->firmwareVersion;
}

// Starts from erased flash, clears the first 0x200 bytes, then writes the product id and both
// copies of the buttons and settings. What is not written stays 0xFF.
QByteArray SimKx860Mouse::factoryMemory(USHORT productId)
{
    QByteArray memory(kMemorySize, char(0xFF)); // erased flash
    const Kx860FactoryModel* model = findKx860Model(productId);
    if (!model)
        model = findKx860Model(kDefaultProductId);
    std::memset(memory.data(), 0, 0x200);
    // The mouse's own id, even when the default model supplies the settings: restoreMemoryState
    // compares this field with productId().
    put16(memory, SimKx860Mouse::kProductIdAddress, productId);
    for (quint32 copy = 0; copy < 2; ++copy) {
        for (int slot = 0; slot < 11; ++slot)
            put32(memory, kButtonBlock + copy * kCopyStride + 4 * quint32(slot),
                  isKx560(productId) ? kKx560ButtonCodes[slot] : kFactoryButtonCodes[slot]);
        writeFactorySettings(memory, kSettingsBlock + copy * kCopyStride, *model);
    }
    return memory;
}

QByteArray SimKx860Mouse::memory() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_memory;
}

// All or nothing: a range that runs past the end gives an empty array, not a shortened one.
QByteArray SimKx860Mouse::readMemory(quint32 address, int length) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return inMemory(address, length) ? m_memory.mid(int(address), length) : QByteArray();
}

// A range that does not fit is dropped whole and without notice. Takes m_mutex, so it must not be
// called with the lock held.
void SimKx860Mouse::writeMemory(quint32 address, const QByteArray& bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (inMemory(address, bytes.size()))
        std::memcpy(m_memory.data() + address, bytes.constData(), size_t(bytes.size()));
}

// A macro begins with its own 16-bit little-endian length, which counts those two bytes as well,
// as the returned block starts at the slot's first byte. A length of 0 or more than a slot means
// there is no macro.
QByteArray SimKx860Mouse::macroAt(quint32 address) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!inMemory(address, kMacroSlotSize))
        return QByteArray();
    const int length = qFromLittleEndian<quint16>(m_memory.constData() + address);
    if (length == 0 || length > kMacroSlotSize)
        return QByteArray();
    return m_memory.mid(int(address), length);
}

// Button macros start one slot size into the memory, so slot 0 is at kMacroSlotSize; the list
// macros start at 16 slot sizes.
QByteArray SimKx860Mouse::buttonMacroSlot(int i) const
{
    return i >= 0 && i < kMacroSlots ? macroAt(quint32(i + 1) * kMacroSlotSize) : QByteArray();
}

QByteArray SimKx860Mouse::listMacroSlot(int k) const
{
    return k >= 0 && k < kMacroSlots ? macroAt(quint32(k + 16) * kMacroSlotSize) : QByteArray();
}

// The block must carry its length in the first two bytes for macroAt to find it again. A shorter
// block leaves the slot's older bytes behind it; one larger than a slot is ignored.
void SimKx860Mouse::setButtonMacroSlot(int i, const QByteArray& block)
{
    if (i >= 0 && i < kMacroSlots && block.size() <= kMacroSlotSize)
        writeMemory(quint32(i + 1) * kMacroSlotSize, block);
}

void SimKx860Mouse::setListMacroSlot(int k, const QByteArray& block)
{
    if (k >= 0 && k < kMacroSlots && block.size() <= kMacroSlotSize)
        writeMemory(quint32(k + 16) * kMacroSlotSize, block);
}

int SimKx860Mouse::currentProfile() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_profile;
}

// Takes the number as given; the 0xA1 command and a restored state allow only 0 and 1.
void SimKx860Mouse::setCurrentProfile(int profile)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_profile = profile;
}

void SimKx860Mouse::setFirmwareVersion(DWORD version)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_firmwareVersion = version;
}

DWORD SimKx860Mouse::firmwareVersion() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_firmwareVersion;
}

// Sent as two little-endian bytes in answer to command 0xA9.
void SimKx860Mouse::setProfileWord(WORD word)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_profileWord = word;
}

// Sent as four little-endian bytes in answer to command 0xAA.
void SimKx860Mouse::setBatteryWord(DWORD word)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_batteryWord = word;
}

// Being off affects only the forwarded path and the pairing search; commands over the cable are
// still answered.
void SimKx860Mouse::setSwitchedOn(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_switchedOn = on;
}

bool SimKx860Mouse::isSwitchedOn() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_switchedOn;
}

// Sets a deadline on the device clock; a second call starts the ten seconds again.
void SimKx860Mouse::switchToPairing()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pairingSearchUntilMs = deviceNowMs() + kPairingSearchMs;
}

// Hands out a running search once. If it began at 5000 ms, a call at 15000 still succeeds and one
// at 15001 does not. While the mouse is off the search is not used up, so switching on in time
// still lets it be found.
bool SimKx860Mouse::takePairingSearch()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool searching =
        m_switchedOn && m_pairingSearchUntilMs >= 0 && deviceNowMs() <= m_pairingSearchUntilMs;
    // A negative deadline means no search, so one switch to pairing cannot serve two callers.
    if (searching)
        m_pairingSearchUntilMs = -1;
    return searching;
}

// Saves only what a real mouse would keep in its flash: pending replies, busy counts, the power
// switch and the command log are left out.
QJsonObject SimKx860Mouse::memoryState() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    QJsonObject state;
    state.insert(QStringLiteral("memory"), SimStateFile::bytesValue(m_memory));
    state.insert(QStringLiteral("profile"), m_profile);
    // A double holds every 32-bit number exactly.
    state.insert(QStringLiteral("firmwareVersion"), double(m_firmwareVersion));
    return state;
}

// Everything is read into locals and checked before the members are touched, so a failed restore
// leaves the mouse as it was.
bool SimKx860Mouse::restoreMemoryState(const QJsonObject& state, QString* why)
{
    QByteArray memory;
    qint64 profile = 0;
    qint64 version = 0;
    if (!SimStateFile::readBytes(state, QStringLiteral("memory"), kMemorySize, &memory, why) ||
        !SimStateFile::readInteger(state, QStringLiteral("profile"), 0, 1, &profile, why) ||
        !SimStateFile::readInteger(state, QStringLiteral("firmwareVersion"), 0, 0xFFFFFFFF,
                                   &version, why))
        return false;
    if (qFromLittleEndian<quint16>(memory.constData() + SimKx860Mouse::kProductIdAddress) !=
        productId()) {
        if (why)
            *why = QStringLiteral("the memory is another model's");
        return false;
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    m_memory = memory;
    m_profile = int(profile);
    m_firmwareVersion = DWORD(version);
    return true;
}

QString SimKx860Mouse::kindName() const
{
    return QStringLiteral("kx860");
}

// The word "ready" makes later writes answer without busy polls; any other word is left to the
// caller by returning false.
bool SimKx860Mouse::takeEntryWord(const QString& word)
{
    if (word.compare(QLatin1String("ready"), Qt::CaseInsensitive) != 0)
        return false;
    setBusyPollsPerWrite(0);
    return true;
}

bool SimKx860Mouse::switchPower(bool on)
{
    setSwitchedOn(on);
    return true;
}

bool SimKx860Mouse::holdPairingButtons()
{
    switchToPairing();
    return true;
}

// Takes effect with the next 0xA5 command; polls already pending keep their count.
void SimKx860Mouse::setBusyPollsPerWrite(int polls)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_busyPollsPerWrite = polls;
}

// Holds commands without report id and target, starting with the command code. Refused ones are
// included, but not those stopped by a transport fault or sent to another target.
QList<QByteArray> SimKx860Mouse::receivedCommands() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_received;
}

void SimKx860Mouse::clearReceivedCommands()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_received.clear();
}

// Gives each unused reply byte a value that shows its position, for example 0xE5 at index 5, so
// that a host taking filler for data is noticed.
BYTE SimKx860Mouse::fillerByte(int index)
{
    return BYTE(0xE0 | (index & 0x1F));
}

HidError SimKx860Mouse::forwardCommand(const QByteArray& command)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_switchedOn)
        return HidError::DeviceGone;
    return acceptCommandLocked(command);
}

// Gives the bare reply, status first; the layout's report id is added only on the cable path.
HidError SimKx860Mouse::forwardedReply(QByteArray& report)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_switchedOn)
        return HidError::DeviceGone;
    return replyLocked(report);
}

// Needs at least the report id, the target and one command byte. It changes the reply state
// without locking, so m_mutex must be held on entry.
HidError SimKx860Mouse::onOutputReport(int collection, const QByteArray& report)
{
    if (collection != kVendorCollection || report.size() < 3 || BYTE(report[0]) != kReportId)
        return HidError::IoError;
    if (BYTE(report[1]) != kCableTarget) { // not addressed to a mouse on its cable
        m_previousReply = m_reply;
        m_reply = reply(StatusRefused);
        m_busyLeft = 0;
        return HidError::None;
    }
    // Drops the report id and target, so that the command code is byte 0, as in a forwarded
    // command.
    return acceptCommandLocked(report.mid(2));
}

HidError SimKx860Mouse::onGetInputReport(int collection, QByteArray& report)
{
    if (collection != kVendorCollection)
        return HidError::IoError;
    const HidError error = replyLocked(report);
    // The numbered layout puts the report id in front and drops the last of the 32 reply bytes.
    report = SimKx860Layout::inputReport(m_layout, report);
    return error;
}

// Only memory reads (0xA4) and writes (0xA5) have an address for a fault to match; -1 stands for
// none.
qint64 SimKx860Mouse::faultAddress(const QByteArray& command)
{
    const BYTE code = simByteAt(command, 0);
    return (code == 0xA4 || code == 0xA5) ? qint64(commandAddress(command)) : -1;
}

// The caller must hold m_mutex. A transport fault comes first and returns before anything is
// recorded, so the command leaves no trace and the old reply stays.
HidError SimKx860Mouse::acceptCommandLocked(const QByteArray& command)
{
    const int code = simByteAt(command, 0);
    const qint64 address = faultAddress(command);
    const int length = address >= 0 ? simByteAt(command, 1) : 0;
    const HidError transport = takeTransportFault(SimFault::Hits::Write, code, address, length);
    if (transport != HidError::None)
        return transport;

    m_received << command;
    m_lastCommand = command;
    m_previousReply = m_reply;
    // Only the answer is delayed: a write is already in memory while the host still reads busy. A
    // new command replaces the count left by the last one, and a Busy fault replaces this count
    // instead of adding to it.
    m_busyLeft = code == 0xA5 ? m_busyPollsPerWrite : 0;
    SimFault busy(SimFault::Busy);
    if (takeFault(SimFault::Busy, code, address, length, &busy))
        m_busyLeft = busy.busyPolls();

    // At most one of these faults is used per command. Refuse and NoAnswer skip execute(), so
    // memory and profile stay unchanged.
    if (takeFault(SimFault::Refuse, code, address, length))
        m_reply = reply(StatusRefused);
    else if (takeFault(SimFault::NoAnswer, code, address, length))
        m_reply = reply(StatusMeaningless);
    else if (takeFault(SimFault::Stale, code, address, length)) {
        // The command does take effect, but the host sees the reply before it, marked as done.
        execute(command);
        m_reply = m_previousReply;
        m_reply[0] = char(StatusDone);
    } else {
        m_reply = execute(command);
    }
    return HidError::None;
}

// Faults are matched against the last accepted command, since a poll names none. With two busy
// polls left, two reads give busy and the third gives m_reply, which stays for further reads.
HidError SimKx860Mouse::replyLocked(QByteArray& report)
{
    const int code = simByteAt(m_lastCommand, 0);
    const qint64 address = faultAddress(m_lastCommand);
    const int length = address >= 0 ? simByteAt(m_lastCommand, 1) : 0;
    const HidError transport = takeTransportFault(SimFault::Hits::Read, code, address, length);
    if (transport != HidError::None)
        return transport;
    SimFault wrong(SimFault::WrongAnswer);
    if (m_busyLeft > 0) {
        --m_busyLeft;
        report = reply(StatusBusy);
    } else if (takeFault(SimFault::WrongAnswer, code, address, length, &wrong)) {
        // Another command's answer: the firmware version's. A read's header
        // is its status and the three bytes before the data.
        const QByteArray other = reply(StatusDone, QByteArray::fromHex("1f000000"));
        // The other answer is what 0xA3 would give for version 31 (0x1F, low byte first).
        report = wrong.wrongAnswer(m_reply, other, code == 0xA4 ? 4 : 1);
    } else {
        report = m_reply;
    }
    return HidError::None;
}

// Data starts at byte 1 + skip, and what does not fit is cut off. With skip 3, bytes 1 to 3 keep
// the filler E1 E2 E3 and the data begins at byte 4.
QByteArray SimKx860Mouse::reply(BYTE status, const QByteArray& data, int skip) const
{
    QByteArray r(kReportLength, 0);
    for (int i = 1; i < kReportLength; ++i)
        r[i] = char(fillerByte(i));
    r[0] = char(status);
    for (int i = 0; i < data.size() && 1 + skip + i < kReportLength; ++i)
        r[1 + skip + i] = data[i];
    return r;
}

// Bytes 2 to 5, low byte first: A4 10 80 04 00 00 asks for 16 bytes at 0x480. A shorter command
// counts as address 0.
quint32 SimKx860Mouse::commandAddress(const QByteArray& command)
{
    if (command.size() < 6)
        return 0;
    return qFromLittleEndian<quint32>(command.constData() + 2);
}

// Added in 64 bits so the sum cannot wrap: 0xFFFFFFF0 plus 0x20 would be 0x10 in 32 bits and would
// pass.
bool SimKx860Mouse::inMemory(quint32 address, int length) const
{
    return length >= 0 && quint64(address) + quint64(length) <= quint64(m_memory.size());
}

QByteArray SimKx860Mouse::readMemoryCommand(const QByteArray& command)
{
    const int n = simByteAt(command, 1);
    const quint32 address = commandAddress(command);
    if (n == 0 || n > kMaxPiece || !inMemory(address, n))
        return reply(StatusRefused);
    return reply(StatusDone, m_memory.mid(int(address), n), 3);
}

// The command must really contain the n bytes it announces after its six-byte header, or the copy
// would read past its end. Accepted bytes replace the old ones directly, with no erase needed
// first.
QByteArray SimKx860Mouse::writeMemoryCommand(const QByteArray& command)
{
    const int n = simByteAt(command, 1);
    const quint32 address = commandAddress(command);
    if (n == 0 || n > kMaxPiece || command.size() < 6 + n || !inMemory(address, n))
        return reply(StatusRefused);
    std::memcpy(m_memory.data() + address, command.constData() + 6, size_t(n));
    return reply(StatusDone);
}

// Runs with m_mutex held. Only 0xA1 and 0xA5 change anything; 0xA7, 0xA8 and 0xAB get a fixed
// answer, and an unknown code is refused.
QByteArray SimKx860Mouse::execute(const QByteArray& command)
{
    QByteArray value(4, 0);
    switch (simByteAt(command, 0)) {
    case 0xA1:
        if (simByteAt(command, 1) > 1)
            return reply(StatusRefused);
        m_profile = simByteAt(command, 1);
        return reply(StatusDone);
    case 0xA2:
        return reply(StatusDone, QByteArray(1, char(m_profile)));
    case 0xA3:
        qToLittleEndian<quint32>(m_firmwareVersion, value.data());
        return reply(StatusDone, value);
    case 0xA4:
        return readMemoryCommand(command);
    case 0xA5:
        return writeMemoryCommand(command);
    case 0xA7:
        return reply(StatusDone, QByteArray(1, char(1)));
    case 0xA8:
        return reply(StatusDone);
    case 0xA9:
        qToLittleEndian<quint16>(m_profileWord, value.data());
        return reply(StatusDone, value.left(2));
    case 0xAA:
        qToLittleEndian<quint32>(m_batteryWord, value.data());
        return reply(StatusDone, value);
    case 0xAB:
        return reply(StatusDone);
    default:
        return reply(StatusRefused);
    }
}
