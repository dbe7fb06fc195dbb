/*
 * Reads, builds and edits the JSON object that holds the seven stage rows, and stores it whole in
 * the file chosen by mouse type and configuration number. The put functions change the caller's
 * object in memory, the set functions do the same and then write the file, and the holds functions
 * let a caller find out beforehand whether an edit would change anything. The object itself stays
 * with the caller, so nothing is kept here between calls.
 */
#include "GearHandle.h"

#include "JsonHandle.h"
#include "MouseModels.h"
#include "Paths.h"
#include "ProgramLog.h"
#include "StoreFileLock.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace {
const QString kGearVariable = QStringLiteral("GearVariable");
const QString kGearData = QStringLiteral("GearData");
const QString kGearPosition = QStringLiteral("GearPosition");
const QString kGearCurrentValue = QStringLiteral("GearCurrentValue");
const QString kGearEnable = QStringLiteral("GearEnable");

QJsonObject defaultGearRow(int index)
{
    // Positions count from 1 while row indexes count from 0: index 2 is stored as position 3.
    return QJsonObject{{kGearPosition, index + 1}, {kGearCurrentValue, 0}, {kGearEnable, true}};
}
} // namespace

GearHandle::GearHandle(QObject* parent) : QObject(parent) {}

bool GearHandle::hasUsableGearData(const QJsonObject& object)
{
    const QJsonValue data = object.value(kGearData);
    // The count must be exactly seven; a longer array is refused as well as a shorter one, and
    // loadGearFile then replaces the file.
    if (!data.isArray() || data.toArray().size() != kGearCount)
        return false;
    for (const QJsonValue& row : data.toArray()) {
        if (!row.isObject())
            return false;
    }
    return true;
}

QJsonObject GearHandle::createDefaultGearObject(int mouseType) const
{
    QJsonArray rows;
    for (int i = 0; i < kGearCount; ++i)
        rows.append(defaultGearRow(i));
    const QJsonObject object{{kGearVariable, isTalvoMouse(mouseType)}, {kGearData, rows}};
    qCDebug(programLog) << "++++++++++----------" << object;
    return object;
}

QJsonObject GearHandle::createDefaultGearFile(int mouseType, int configNumber,
                                              bool* written) const
{
    const QJsonObject object = createDefaultGearObject(mouseType);
    const bool ok = writeGearFile(mouseType, configNumber, object);
    if (written)
        *written = ok;
    // The object is returned even when the write failed; only *written tells the difference.
    return object;
}

QJsonObject GearHandle::loadGearFile(int mouseType, int configNumber, bool* inFile) const
{
    const QString path = CpiSettingJsonPath(mouseType, configNumber);
    StoreFileLock lock(path); // the check and the rebuild are one step
    const QJsonObject object = JsonHandle().readObject(path);
    if (hasUsableGearData(object)) {
        if (inFile)
            *inFile = true;
        return object;
    }
    return createDefaultGearFile(mouseType, configNumber, inFile);
}

bool GearHandle::writeGearFile(int mouseType, int configNumber, const QJsonObject& object) const
{
    return JsonHandle().writeJsonFile(CpiSettingJsonPath(mouseType, configNumber), object);
}

int GearHandle::getGearCurrentValue(const QJsonObject& object, int index) const
{
    // A bad index or a missing key becomes an undefined value along this chain, and toInt turns
    // that into 0.
    return object.value(kGearData).toArray().at(index).toObject().value(kGearCurrentValue).toInt();
}

bool GearHandle::putGearMember(QJsonObject& object, int index, const QString& key,
                               const QJsonValue& value)
{
    if (!object.value(kGearData).isArray())
        return false;
    // toArray and toObject give copies, so the edited row has to go back into the array and the
    // array into the object.
    QJsonArray rows = object.value(kGearData).toArray();
    if (index < 0 || index >= rows.size())
        return false;
    QJsonObject row = rows.at(index).toObject();
    row.remove(key);
    row.insert(key, value);
    rows.replace(index, row);
    object.insert(kGearData, rows);
    return true;
}

bool GearHandle::putGearCurrentValue(QJsonObject& object, int index, int value)
{
    return putGearMember(object, index, kGearCurrentValue, value);
}

bool GearHandle::putGearEnable(QJsonObject& object, int index, bool enable)
{
    return putGearMember(object, index, kGearEnable, enable);
}

bool GearHandle::setGearMember(int mouseType, int configNumber, QJsonObject& object, int index,
                               const QString& key, const QJsonValue& value) const
{
    // The order matters: a missing row stops the call before any file is written. If the write
    // fails, the object still keeps the edit, so false does not mean that the object is unchanged.
    return putGearMember(object, index, key, value) &&
           writeGearFile(mouseType, configNumber, object);
}

bool GearHandle::holdsGearMember(const QJsonObject& object, int index, const QString& key,
                                 const QJsonValue& value)
{
    const QJsonArray rows = object.value(kGearData).toArray();
    if (index < 0 || index >= rows.size())
        return false;
    const QJsonObject row = rows.at(index).toObject();
    // A row without the key counts as not holding the value, even for 0, which getGearCurrentValue
    // would read there; setting 0 then still adds the key.
    return row.contains(key) && row.value(key) == value;
}

bool GearHandle::holdsGearCurrentValue(const QJsonObject& object, int index, int value)
{
    return holdsGearMember(object, index, kGearCurrentValue, value);
}

bool GearHandle::holdsGearEnable(const QJsonObject& object, int index, bool enable)
{
    return holdsGearMember(object, index, kGearEnable, enable);
}

bool GearHandle::setGearCurrentValue(int mouseType, int configNumber, QJsonObject& object,
                                     int index, int value) const
{
    return setGearMember(mouseType, configNumber, object, index, kGearCurrentValue, value);
}

bool GearHandle::setGearEnable(int mouseType, int configNumber, QJsonObject& object, int index,
                               bool enable) const
{
    return setGearMember(mouseType, configNumber, object, index, kGearEnable, enable);
}
