/*
 * Stores mouse configurations and recorded macros as JSON objects and turns them into the binary
 * records, macro blocks and event lists the program works with. Reads pass through readWholeFile
 * and one of a few parsing helpers, and the conversions then work on the parsed object alone. To
 * change a file, a method takes the path's StoreFileLock, reads the whole object, replaces members
 * and hands it to writeJsonFile. Both ends lock the same path again inside that, so the code
 * relies on the lock letting its holder in more than once.
 */
#include "JsonHandle.h"

#include "AtomicFile.h"
#include "DefaultButtonTables.h"
#include "FactoryMouseData.h"
#include "JsonFileCounters.h"
#include "Paths.h"
#include "ProgramLog.h"
#include "StoreFileLock.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

JsonHandle::JsonHandle(QObject* parent) : QObject(parent) {}

// Missing, unopenable and empty files all give empty bytes. These parse to a null document with an
// error, so the callers treat the three cases alike, as a file without usable content.
QByteArray JsonHandle::readWholeFile(const QString& path) const
{
    StoreFileLock lock(path);
    // Counted before the file is looked for, so an attempt on a missing file is a read too.
    JsonFileCounters::countRead(path);
    touchStoreFolder(path);
    QFile file(path);
    if (!file.exists()) {
        // Leave an empty file behind when the folder exists, as readers of
        // this store have always done; NewOnly never truncates anything.
        if (QFileInfo(path).absoluteDir().exists())
            file.open(QIODevice::WriteOnly | QIODevice::NewOnly);
        return QByteArray();
    }
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Replaces the whole content: whoever wants to keep other members must pass them in object, read
// under a lock that is still held.
bool JsonHandle::writeJsonFile(const QString& path, const QJsonObject& object) const
{
    StoreFileLock lock(path);
    JsonFileCounters::countWrite(path);
    return writeFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

bool JsonHandle::removeFile(const QString& path) const
{
    StoreFileLock lock(path);
    // A file that is already gone counts as removed; false means that it is there and could not be
    // deleted.
    return !QFile::exists(path) || QFile::remove(path);
}

// A valid JSON array fails here, while "{}" passes: an empty object is a usable file without
// members.
bool JsonHandle::isUsableObject(const QJsonDocument& document, const QJsonParseError& error)
{
    return !document.isNull() && error.error == QJsonParseError::NoError && document.isObject();
}

// Gives an empty object for an unusable file, so a save built on it starts afresh. A caller that
// must tell "{}" from a broken file needs readUsableObject instead.
QJsonObject JsonHandle::readObject(const QString& path) const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(readWholeFile(path), &error);
    return isUsableObject(document, error) ? document.object() : QJsonObject();
}

void JsonHandle::readTranslateArray(const QString& path, QJsonArray& target, int row) const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(readWholeFile(path), &error);
    if (document.isNull() || error.error != QJsonParseError::NoError) {
        qCDebug(programLog) << "NoArray";
        return;
    }
    // Without a usable array, target keeps what it held. With one it is always replaced: a row out
    // of range, or one that is no array, makes it empty.
    if (document.isArray())
        target = document.array().at(row).toArray();
}

bool JsonHandle::readUsableObject(const QString& path, QJsonObject& object) const
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(readWholeFile(path), &error);
    if (!isUsableObject(document, error))
        return false;
    // Assigned only on success, so after a false result the caller's object is as it was before
    // the call.
    object = document.object();
    return true;
}

bool JsonHandle::replaceTopLevelMember(const QString& path, const QString& key,
                                       const QJsonValue& value) const
{
    // Held from the read to the write; otherwise a member that another writer stored in between
    // would be overwritten with its older state.
    StoreFileLock lock(path);
    QJsonObject object = readObject(path);
    object.insert(key, value);
    return writeJsonFile(path, object);
}

// ---- Stored configurations -------------------------------------------------

void JsonHandle::createAOriginalMouseDataFile_Talvo(MouseData_Talvo& destination,
                                                    int mouseType) const
{
    // Despite the name, no file is written here: the record in memory is handed over to be filled
    // for this mouse type.
    qCDebug(programLog) << "createAOriginalMouseDataFile_Talvo";
    factoryMouseData_Talvo(mouseType, destination);
}

void JsonHandle::createAOriginalMouseDataFile_Vortane(MouseData_Vortane& destination,
                                                      int mouseType) const
{
    qCDebug(programLog) << "createAOriginalMouseDataFile_Vortane";
    factoryMouseData_Vortane(mouseType, destination);
}

// Bytes are looked up by their decimal index, so the order of the members does not matter. The
// buffer must have room for count bytes, and each of them is written: an index that is absent or
// no number becomes 0 and does not keep the earlier byte.
void JsonHandle::fillRecordBytes(const QJsonObject& data, BYTE* bytes, int count) const
{
    for (int i = 0; i < count; ++i) {
        // The mask keeps the low eight bits: a stored 300 becomes 44, and -1 becomes 255.
        bytes[i] = BYTE(data.value(QString::number(i)).toInt() & 0xFF);
        qCDebug(programLog) << i << bytes[i];
    }
}

// The counterpart of fillRecordBytes: the bytes 7 and 255 become {"0":7,"1":255}.
QJsonObject JsonHandle::recordBytesToJsonObject(const BYTE* bytes, int count) const
{
    QJsonObject data;
    for (int i = 0; i < count; ++i)
        data.insert(QString::number(i), int(bytes[i]));
    return data;
}

QJsonObject JsonHandle::turnMouseDataToJsonObject_Talvo(const MouseData_Talvo& record) const
{
    // The record's memory layout is the file format here: moving, inserting or resizing a field of
    // MouseData_Talvo shifts the indexes, and configurations saved earlier would then be read into
    // the wrong fields.
    return recordBytesToJsonObject(reinterpret_cast<const BYTE*>(&record), sizeof record);
}

QJsonObject JsonHandle::turnMouseDataToJsonObject_Vortane(const MouseData_Vortane& record) const
{
    return recordBytesToJsonObject(record.bytes, sizeof record.bytes);
}

void JsonHandle::getMouseData_Talvo(MouseData_Talvo& destination, int mouseType,
                                    int configNumber) const
{
    QJsonObject file;
    const bool usable = readUsableObject(currentConfigJsonFilePath(mouseType, configNumber), file);
    // An unusable file is read as an object without members, which leaves the factory record.
    // Unlike getMouseData_Vortane, this does not write that record back.
    recordFromFile_Talvo(usable ? file : QJsonObject(), destination, mouseType);
}

void JsonHandle::recordFromFile_Talvo(const QJsonObject& file, MouseData_Talvo& destination,
                                      int mouseType) const
{
    // Must come first: the early return below leaves this as the result, whereas fillRecordBytes
    // overwrites all of it.
    createAOriginalMouseDataFile_Talvo(destination, mouseType);
    // A member that is no object holds no record bytes: the factory record stays.
    const QJsonValue data = file.value(m_keyMouseData);
    if (!data.isObject())
        return;
    qCDebug(programLog) << "getMouseData_Talvo dataObject" << data.toObject();
    fillRecordBytes(data.toObject(), reinterpret_cast<BYTE*>(&destination), sizeof destination);
}

// Reads the file once and takes the record and all macros from that one object, so they belong to
// the same saved state. The caller provides blocks with room for blockCount entries, which are
// filled from the positions 0 to blockCount - 1.
void JsonHandle::getConfiguration_Talvo(MouseData_Talvo& record, MacroData_Talvo* blocks,
                                        int blockCount, int mouseType, int configNumber) const
{
    const QString path = currentConfigJsonFilePath(mouseType, configNumber);
    QJsonObject file;
    if (!readUsableObject(path, file))
        file = QJsonObject();
    recordFromFile_Talvo(file, record, mouseType);
    for (int i = 0; i < blockCount; ++i)
        macroFromFile_Talvo(file, i, blocks[i]);
}

MouseData_Vortane JsonHandle::factoryRecord_Vortane(int mouseType) const
{
    // Starts from zeroed bytes and enters the default button codes. The factory data for the mouse
    // type is applied last, so it wins wherever it writes the same bytes.
    MouseData_Vortane record{};
    DWORD buttons[kButtonTableWords];
    initDefaultButtonTable(buttons);
    for (int i = 0; i < kButtonTableWords; ++i)
        record.setButtonCode(i, buttons[i]);
    createAOriginalMouseDataFile_Vortane(record, mouseType);
    return record;
}

// Expects a record that already holds the factory data, since a file without a record object
// changes nothing in it.
void JsonHandle::recordFromFile_Vortane(const QJsonObject& file, MouseData_Vortane& record) const
{
    const QJsonValue data = file.value(m_keyMouseData);
    if (!data.isObject())
        return; // the factory record stays
    qCDebug(programLog) << "getMouseData_Vortane dataObject" << data.toObject();
    fillRecordBytes(data.toObject(), record.bytes, sizeof record.bytes);
}

// A read that can also write: when the file is missing or broken, the factory record is stored in
// it and returned.
MouseData_Vortane JsonHandle::getMouseData_Vortane(int mouseType, int configNumber) const
{
    MouseData_Vortane record = factoryRecord_Vortane(mouseType);
    const QString path = currentConfigJsonFilePath(mouseType, configNumber);
    StoreFileLock lock(path); // the check and the rewrite of a broken file are one step
    QJsonObject file;
    if (!readUsableObject(path, file)) {
        // The result is not checked: the caller gets the factory record even when it could not be
        // stored.
        saveMouseData_Vortane(record, mouseType, configNumber);
        return record;
    }
    recordFromFile_Vortane(file, record);
    return record;
}

void JsonHandle::getConfiguration_Vortane(MouseData_Vortane& record, MacroData_Vortane* macros,
                                          int macroCount, int mouseType, int configNumber) const
{
    record = factoryRecord_Vortane(mouseType);
    const QString path = currentConfigJsonFilePath(mouseType, configNumber);
    StoreFileLock lock(path);
    QJsonObject file;
    if (readUsableObject(path, file)) {
        recordFromFile_Vortane(file, record);
    } else {
        // What getMouseData_Vortane leaves: the factory record alone.
        file = QJsonObject();
        // Written directly and not through saveMouseData_Vortane, which would read the file a
        // second time just to find it unusable again.
        writeJsonFile(path,
                      QJsonObject{{m_keyMouseData, turnMouseDataToJsonObject_Vortane(record)}});
    }
    // After the fallback above, file has no members, so every macro comes out empty.
    for (int i = 0; i < macroCount; ++i)
        macros[i] = macroFromFile_Vortane(file, i);
}

bool JsonHandle::saveMouseData_Talvo(MouseData_Talvo record, int mouseType, int configNumber) const
{
    return replaceTopLevelMember(currentConfigJsonFilePath(mouseType, configNumber), m_keyMouseData,
                                 turnMouseDataToJsonObject_Talvo(record));
}

// Only the record member changes; the macros in the same file stay, because replaceTopLevelMember
// carries the other members over.
bool JsonHandle::saveMouseData_Vortane(const MouseData_Vortane& record, int mouseType,
                                       int configNumber) const
{
    return replaceTopLevelMember(currentConfigJsonFilePath(mouseType, configNumber), m_keyMouseData,
                                 turnMouseDataToJsonObject_Vortane(record));
}

bool JsonHandle::replaceMacroEntry(const QString& path, int position,
                                   const QJsonObject& entry) const
{
    StoreFileLock lock(path);
    QJsonObject file = readObject(path);
    // This is a copy, empty when the member is absent or no object. The edited copy has to be
    // inserted into file again below, or the new entry would be lost.
    QJsonObject macros = file.value(m_keyMacroData).toObject();
    macros.insert(QString::number(position), entry);
    file.insert(m_keyMacroData, macros);
    return writeJsonFile(path, file);
}

// The entries come back from cloud downloads too: every size and count is
// checked before it touches the block, and anything out of range gives false.
bool JsonHandle::macroEntryToBlock_Talvo(const QJsonObject& entry, MacroData_Talvo& block) const
{
    const int size = entry.value(m_keyMacroSize).toInt();
    const int repeat = entry.value(m_keyRepeatTimes).toInt();
    const QJsonArray bytes = entry.value(m_keyMacro).toArray();
    // All checks come before the first setter, so a refused entry leaves the block as it was. A
    // missing size or repeat count reads as 0 and is judged like a stored 0.
    if (!MacroData_Talvo::isValidSize(size) || repeat < 0 ||
        repeat > MacroData_Talvo::kMaxRepeatCount ||
        bytes.size() > MacroData_Talvo::kBlockSize - MacroData_Talvo::kHeaderSize)
        return false;
    block.setMacroSize(size);
    block.setRepeatCount(repeat);
    // Integer division drops an incomplete event at the end: with an event size of 3, ten bytes
    // give 10 / 3 * 3 = 9, and the tenth is ignored. Bytes past the copied ones are not touched,
    // so the caller clears the block beforehand.
    const int whole = bytes.size() / MacroData_Talvo::kEventSize * MacroData_Talvo::kEventSize;
    for (int i = 0; i < whole; ++i)
        block.events()[i] = BYTE(bytes.at(i).toInt());
    return true;
}

void JsonHandle::getMacroData_Talvo(MacroData_Talvo& destination, int mouseType, int configNumber,
                                    int position) const
{
    QJsonObject file;
    if (!readUsableObject(currentConfigJsonFilePath(mouseType, configNumber), file))
        file = QJsonObject();
    macroFromFile_Talvo(file, position, destination);
}

void JsonHandle::macroFromFile_Talvo(const QJsonObject& file, int position,
                                     MacroData_Talvo& destination) const
{
    // Cleared before anything is read, so that nothing of a macro the caller had in the block
    // earlier shows through an absent entry or a short one.
    destination.clear();
    const QJsonObject macros = file.value(m_keyMacroData).toObject();
    const QString key = QString::number(position);
    if (!macros.contains(key))
        return; // an absent macro reads as the empty one
    if (!macroEntryToBlock_Talvo(macros.value(key).toObject(), destination))
        destination.clear();
}

QJsonObject JsonHandle::turnMacroDataToJsonObject_Talvo(const MacroData_Talvo& block) const
{
    const int size = block.macroSize();
    qCDebug(programLog) << "turnMacroDataToJsonObject_Talvo macroData.MacroSize" << size;
    // The loops below take their end from this size, so it is checked first; a block with an
    // invalid size becomes an empty entry.
    if (!MacroData_Talvo::isValidSize(size))
        return QJsonObject();
    QJsonArray bytes;
    for (int i = 0; i < size - MacroData_Talvo::kHeaderSize; ++i)
        bytes.append(int(block.events()[i]));
    // This loop only logs. The first two bytes of an event form a word, low byte first, with the
    // state in bit 0 and the delay above it: 0x65 and 0x00 give 101, which is delay 50 and state
    // 1. The third byte is the key code, hence the bound on e + 2.
    for (int e = 0; e + 2 < size - MacroData_Talvo::kHeaderSize; e += MacroData_Talvo::kEventSize) {
        const int word = block.events()[e] | block.events()[e + 1] << 8;
        qCDebug(programLog)
            << "turnMacroDataToJsonObject_Talvo LogMacroValue DelayTime State Keycode"
            << (word >> 1) << (word & 1) << block.events()[e + 2];
    }
    return QJsonObject{
        {m_keyMacroSize, size}, {m_keyRepeatTimes, block.repeatCount()}, {m_keyMacro, bytes}};
}

bool JsonHandle::saveMacroData_Talvo(const MacroData_Talvo& block, int position, int mouseType,
                                     int configNumber) const
{
    qCDebug(programLog) << "saveMacroData_Talvo" << position;
    return replaceMacroEntry(currentConfigJsonFilePath(mouseType, configNumber), position,
                             turnMacroDataToJsonObject_Talvo(block));
}

namespace {
// The two members of a configuration file that a save replaces.
struct ConfigurationKeys
{
    // Both members are references, so an instance must not outlive the strings it was made from;
    // the callers build it just for the duration of one call.
    const QString& record;
    const QString& macros;
};

// One read and one atomic rewrite of a configuration file under its lock:
// its record and its first macro entries replaced, every other member kept.
bool saveRecordAndMacros(const JsonHandle& json, const QString& path, const ConfigurationKeys& keys,
                         const QJsonObject& record, int macroCount,
                         const std::function<QJsonObject(int)>& macroAt)
{
    StoreFileLock lock(path);
    QJsonObject file = json.readObject(path);
    file.insert(keys.record, record);
    QJsonObject macros = file.value(keys.macros).toObject();
    // Entries from macroCount on are kept: with macros 0 to 9 in the file and a count of 4, the
    // entries 0 to 3 are replaced and 4 to 9 stay. macroAt runs while the file is locked.
    for (int i = 0; i < macroCount; ++i)
        macros.insert(QString::number(i), macroAt(i));
    file.insert(keys.macros, macros);
    return json.writeJsonFile(path, file);
}
} // namespace

bool JsonHandle::saveConfiguration_Talvo(const MouseData_Talvo& record,
                                         const MacroData_Talvo* blocks, int blockCount,
                                         int mouseType, int configNumber) const
{
    // The record is converted before the lock is taken, the blocks one by one under it. The lambda
    // refers to the caller's array and is not kept after the call, so blocks must be valid only
    // until it returns.
    return saveRecordAndMacros(*this, currentConfigJsonFilePath(mouseType, configNumber),
                               {m_keyMouseData, m_keyMacroData},
                               turnMouseDataToJsonObject_Talvo(record), blockCount,
                               [&](int i) { return turnMacroDataToJsonObject_Talvo(blocks[i]); });
}

bool JsonHandle::saveConfiguration_Vortane(const MouseData_Vortane& record,
                                           const MacroData_Vortane* macros, int macroCount,
                                           int mouseType, int configNumber) const
{
    return saveRecordAndMacros(*this, currentConfigJsonFilePath(mouseType, configNumber),
                               {m_keyMouseData, m_keyMacroData},
                               turnMouseDataToJsonObject_Vortane(record), macroCount,
                               [&](int i) { return turnMacroDataToJsonObject_Vortane(macros[i]); });
}

bool JsonHandle::macroEntryToMacro_Vortane(const QJsonObject& entry, MacroData_Vortane& macro) const
{
    const int repeat = entry.value(m_keyRepeatTimes).toInt();
    const QJsonArray bytes = entry.value(m_keyMacro).toArray();
    // The array holds two numbers per event, hence twice the event limit. A refused entry leaves
    // macro unchanged, as the setters come after this check.
    if (repeat < 0 || repeat > MacroData_Vortane::kMaxRepeatCount ||
        bytes.size() > 2 * MacroData_Vortane::kMaxEvents)
        return false;
    macro.setRepeatCount(repeat);
    macro.events.clear();
    if (bytes.size() % 2 != 0)
        return true; // an odd count gives no events, only the repeat count
    // Pairs are taken in order: [1, 4, 129, 4] gives the events (1, 4) and (129, 4). The even size
    // checked above keeps i + 1 inside the array.
    for (int i = 0; i < bytes.size(); i += 2)
        macro.events.append({BYTE(bytes.at(i).toInt()), BYTE(bytes.at(i + 1).toInt())});
    return true;
}

MacroData_Vortane JsonHandle::getMacroData_Vortane(int mouseType, int configNumber,
                                                   int position) const
{
    QJsonObject file;
    // An unusable file gives the empty macro and, unlike in getMouseData_Vortane, is not replaced
    // by a factory record.
    if (!readUsableObject(currentConfigJsonFilePath(mouseType, configNumber), file))
        return MacroData_Vortane();
    return macroFromFile_Vortane(file, position);
}

MacroData_Vortane JsonHandle::macroFromFile_Vortane(const QJsonObject& file, int position) const
{
    MacroData_Vortane macro;
    const QJsonObject macros = file.value(m_keyMacroData).toObject();
    const QString key = QString::number(position);
    if (!macros.contains(key))
        return macro; // an absent macro reads as the empty one
    // A refused entry reads like an absent one, as a fresh empty macro.
    if (!macroEntryToMacro_Vortane(macros.value(key).toObject(), macro))
        return MacroData_Vortane();
    return macro;
}

// Flattens the events into the list of pairs that macroEntryToMacro_Vortane takes apart again; the
// length of that list is the only record of the event count.
QJsonObject JsonHandle::turnMacroDataToJsonObject_Vortane(const MacroData_Vortane& macro) const
{
    QJsonArray bytes;
    for (const MacroEvent_Vortane& event : macro.events) {
        bytes.append(int(event.first));
        bytes.append(int(event.second));
    }
    const QJsonObject entry{{m_keyRepeatTimes, macro.repeatCount()}, {m_keyMacro, bytes}};
    qCDebug(programLog) << "turnMacroDataToJsonObject_VorTANE" << entry;
    return entry;
}

bool JsonHandle::saveMacroData_Vortane(const MacroData_Vortane& macro, int position, int mouseType,
                                       int configNumber) const
{
    qCDebug(programLog) << "saveMacroData_Vortane" << position;
    return replaceMacroEntry(currentConfigJsonFilePath(mouseType, configNumber), position,
                             turnMacroDataToJsonObject_Vortane(macro));
}

// ---- Macro files -----------------------------------------------------------

QJsonValue JsonHandle::readMacroFileValue(const QString& path, const QString& key) const
{
    QJsonObject file;
    // Undefined stands for an unusable file as well as for an absent key, so one test in the
    // callers covers both. A stored null is a different value and passes through.
    if (!readUsableObject(path, file))
        return QJsonValue(QJsonValue::Undefined);
    return file.value(key);
}

int JsonHandle::readMacroFileInt(const QString& path, const QString& key, int defaultValue) const
{
    const QJsonValue value = readMacroFileValue(path, key);
    // The default is used only when there is no value at all: a stored null or a text such as "5"
    // gives 0, not the default.
    return value.isUndefined() ? defaultValue : value.toInt();
}

// Sets one member of a macro file and keeps the others. A file that is missing, empty or not valid
// JSON is replaced by a new object with this member alone, so any of the setters can create a
// macro file. The lock spans the read and the write, as two setters may work on the same file.
bool JsonHandle::setMacroFileValue(const QString& path, const QString& key, const QJsonValue& value,
                                   const char* newFileMessage) const
{
    StoreFileLock lock(path);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(readWholeFile(path), &error);
    if (document.isNull() || error.error != QJsonParseError::NoError) {
        qCDebug(programLog) << newFileMessage;
        return writeJsonFile(path, QJsonObject{{key, value}});
    }
    if (!document.isObject())
        return false; // a file of another form is not ours to replace
    QJsonObject file = document.object();
    file.remove(key);
    file.insert(key, value);
    return writeJsonFile(path, file);
}

QString JsonHandle::getName(const QString& path) const
{
    const QJsonValue value = readMacroFileValue(path, m_keyName);
    // "ErrorName" marks a missing name or an unusable file; a name stored as something other than
    // text gives an empty string.
    return value.isUndefined() ? QStringLiteral("ErrorName") : value.toString();
}

bool JsonHandle::setName(const QString& path, const QString& name) const
{
    return setMacroFileValue(path, m_keyName, name, "no this");
}

int JsonHandle::getMacroType(const QString& path) const
{
    return readMacroFileInt(path, m_keyMacroType, 0);
}

// Like the other integer setters below, this drops the result of the write, so a caller that needs
// to know has to read the value back.
void JsonHandle::setMacroType(const QString& path, int macroType) const
{
    setMacroFileValue(path, m_keyMacroType, macroType, "no this");
}

int JsonHandle::getRepeatTimes(const QString& path) const
{
    const int repeat = readMacroFileInt(path, m_keyRepeatTimes, 1);
    // A negative count or one above the Talvo limit is read as 1, the same as a missing one, while
    // 0 is in range and returned as 0.
    return repeat < 0 || repeat > MacroData_Talvo::kMaxRepeatCount ? 1 : repeat;
}

void JsonHandle::setRepeatTimes(const QString& path, int repeatTimes) const
{
    setMacroFileValue(path, m_keyRepeatTimes, repeatTimes, "no this");
}

// Returns the stored number, which setMacroLength maintains; it is not derived from the events.
// getMacroNodeCount counts those.
int JsonHandle::getMacroLength(const QString& path) const
{
    return readMacroFileInt(path, m_keyMacroLength, 0);
}

void JsonHandle::setMacroLength(const QString& path, int macroLength) const
{
    setMacroFileValue(path, m_keyMacroLength, macroLength, "no this MacroLength VORTANE");
}

int JsonHandle::getIgnoreDelayTime(const QString& path) const
{
    return readMacroFileInt(path, m_keyIgnoreDelayTime, 0);
}

void JsonHandle::setIgnoreDelayTime(const QString& path, int ignoreDelayTime) const
{
    qCDebug(programLog) << "setIgnoreDelayTime" << ignoreDelayTime;
    setMacroFileValue(path, m_keyIgnoreDelayTime, ignoreDelayTime, "no this");
}

int JsonHandle::getMacroNodeCount(const QString& path) const
{
    const QJsonValue events = readMacroFileValue(path, m_keyMacro);
    // Counts every element of the array, also one that is no object and that getMacroNodeList
    // would skip.
    return events.isArray() ? events.toArray().size() : 0;
}

MacroNode JsonHandle::jsonObjectToMacroNode(const QJsonObject& object) const
{
    MacroNode node;
    // An absent key leaves the field at the value MacroNode gives it, while a key that is present
    // but holds no whole number sets it to 0.
    const auto readInt = [&object](const QString& key, int& field) {
        if (object.contains(key))
            field = object.value(key).toInt();
    };
    readInt(m_keyValueType, node.ValueType);
    readInt(m_keyMouseValue, node.MouseValue);
    readInt(m_keyKeyValue, node.KeyValue);
    readInt(m_keyTimeLapse, node.TimeLapse);
    readInt(m_keyCoordinateX, node.CoordinateX);
    readInt(m_keyCoordinateY, node.CoordinateY);
    readInt(m_keyState, node.State);
    if (object.contains(m_keyText))
        node.Text = object.value(m_keyText).toString();
    return node;
}

QList<MacroNode> JsonHandle::getMacroNodeList(const QString& path) const
{
    QList<MacroNode> nodes;
    QJsonObject file;
    if (!readUsableObject(path, file) || !file.contains(m_keyMacro))
        return nodes;
    const QJsonValue events = file.value(m_keyMacro);
    if (!events.isArray()) {
        qCDebug(programLog) << "isn't array";
        return nodes;
    }
    for (const QJsonValue& event : events.toArray()) {
        // Elements of another type are passed over, and the remaining events keep their order.
        if (event.isObject())
            nodes.append(jsonObjectToMacroNode(event.toObject()));
    }
    return nodes;
}

// Writes all eight members even when they hold defaults, so that reading back does not depend on
// what MacroNode starts with. Other members an event had in the file do not survive a read
// followed by a save.
QJsonObject JsonHandle::macroNodeToJsonObject(const MacroNode& node) const
{
    return QJsonObject{{m_keyValueType, node.ValueType},
                       {m_keyMouseValue, node.MouseValue},
                       {m_keyKeyValue, node.KeyValue},
                       {m_keyTimeLapse, node.TimeLapse},
                       {m_keyCoordinateX, node.CoordinateX},
                       {m_keyCoordinateY, node.CoordinateY},
                       {m_keyState, node.State},
                       {m_keyText, node.Text}};
}

QJsonArray JsonHandle::TurnMacroNodeListToJsonArray(const QList<MacroNode>& nodes) const
{
    qCDebug(programLog) << "TurnMacroNodeListToJsonArray";
    QJsonArray events;
    for (const MacroNode& node : nodes)
        events.append(macroNodeToJsonObject(node));
    return events;
}

void JsonHandle::setMacroNodeList(const QString& path, const QList<MacroNode>& nodes) const
{
    StoreFileLock lock(path);
    QJsonObject file;
    // The file has to hold a usable object already, for example one that setName created;
    // otherwise the nodes are not stored, and the caller is not told.
    if (!readUsableObject(path, file))
        return; // this writer never builds a new file
    file.remove(m_keyMacro);
    // Replaces the whole event list. The stored macro length is not adjusted here and has to be
    // set separately with setMacroLength.
    file.insert(m_keyMacro, TurnMacroNodeListToJsonArray(nodes));
    writeJsonFile(path, file);
}
