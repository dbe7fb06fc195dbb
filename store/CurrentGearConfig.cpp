/*
 * Keeps one gear object together with its owner, a mouse type and configuration number, and guards
 * all of it with a single mutex. loadConfig, resetConfigToDefault, replace and clear change object
 * and owner in one locked step; the setters first compare the owner and then edit object and file
 * through GearHandle. m_inFile links the two groups: it records whether the file matches the
 * object, and so whether an edit that changes nothing may skip the write.
 */
#include "CurrentGearConfig.h"

#include "GearHandle.h"
#include "ProgramLog.h"

#include <QDebug>

CurrentGearConfig CurrentConfigObject;

QJsonObject CurrentGearConfig::loadConfig(int mouseType, int configNumber)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The file is read or rebuilt under the lock, so an edit on another thread waits and then
    // meets the new object with its new owner.
    m_object = GearHandle().loadGearFile(mouseType, configNumber, &m_inFile);
    m_mouseType = mouseType;
    m_configNumber = configNumber;
    return m_object;
}

QJsonObject CurrentGearConfig::resetConfigToDefault(int mouseType, int configNumber)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_object = GearHandle().createDefaultGearFile(mouseType, configNumber, &m_inFile);
    m_mouseType = mouseType;
    m_configNumber = configNumber;
    return m_object;
}

void CurrentGearConfig::replace(int mouseType, int configNumber, const QJsonObject& object)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_object = object;
    m_mouseType = mouseType;
    m_configNumber = configNumber;
    // With the flag off, the next accepted edit is written even if it changes no value, which
    // brings the whole object into the file.
    m_inFile = false;
}

void CurrentGearConfig::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_object = QJsonObject();
    m_mouseType = 0;
    m_configNumber = -1;
    m_inFile = false;
}

QJsonObject CurrentGearConfig::object() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_object;
}

int CurrentGearConfig::mouseType() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mouseType;
}

int CurrentGearConfig::configNumber() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_configNumber;
}

bool CurrentGearConfig::isOwnedBy(int mouseType, int configNumber) const
{
    // Without the test for >= 0, an edit naming kNoConfiguration would match an object that
    // belongs to none and get through to a file.
    return m_configNumber >= 0 && m_mouseType == mouseType && m_configNumber == configNumber;
}

bool CurrentGearConfig::belongsTo(int mouseType, int configNumber) const
{
    // std::mutex is not recursive, so methods that already hold the lock call isOwnedBy and not
    // this one.
    std::lock_guard<std::mutex> lock(m_mutex);
    return isOwnedBy(mouseType, configNumber);
}

int CurrentGearConfig::gearCurrentValue(int index) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return GearHandle().getGearCurrentValue(m_object, index);
}

bool CurrentGearConfig::setGearCurrentValue(int mouseType, int configNumber, int index, int value)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!isOwnedBy(mouseType, configNumber)) {
        qCDebug(programLog) << "setGearCurrentValue for configuration" << configNumber
                            << "dropped: the current one is" << m_configNumber;
        return false;
    }
    // An equal value alone is not enough to skip the write: after replace or a failed write the
    // file may lag behind the object.
    if (m_inFile && GearHandle::holdsGearCurrentValue(m_object, index, value))
        return true;
    // The object takes the edit even when the file cannot be written.
    m_inFile = GearHandle().setGearCurrentValue(mouseType, configNumber, m_object, index, value);
    return m_inFile;
}

bool CurrentGearConfig::setGearEnable(int mouseType, int configNumber, int index, bool enable)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!isOwnedBy(mouseType, configNumber)) {
        qCDebug(programLog) << "setGearEnable for configuration" << configNumber
                            << "dropped: the current one is" << m_configNumber;
        return false;
    }
    if (m_inFile && GearHandle::holdsGearEnable(m_object, index, enable))
        return true;
    m_inFile = GearHandle().setGearEnable(mouseType, configNumber, m_object, index, enable);
    return m_inFile;
}

bool CurrentGearConfig::setGearRows(int mouseType, int configNumber,
                                    const QVector<QPair<int, int>>& values,
                                    const QVector<int>& enabled)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!isOwnedBy(mouseType, configNumber)) {
        qCDebug(programLog) << "setGearRows for configuration" << configNumber
                            << "dropped: the current one is" << m_configNumber;
        return false;
    }
    bool allRows = true;
    bool changed = false;
    // Rows already at their value are skipped. If row 0 holds 800 and the call brings (0, 800) and
    // (1, 1600), only row 1 is edited and the file is written once; a row the object lacks just
    // turns the result false.
    for (const QPair<int, int>& row : values) {
        if (GearHandle::holdsGearCurrentValue(m_object, row.first, row.second))
            continue;
        if (GearHandle::putGearCurrentValue(m_object, row.first, row.second))
            changed = true;
        else
            allRows = false;
    }
    for (const int row : enabled) {
        if (GearHandle::holdsGearEnable(m_object, row, true))
            continue;
        if (GearHandle::putGearEnable(m_object, row, true))
            changed = true;
        else
            allRows = false;
    }
    // The object takes the edits even when the file cannot be written.
    if (changed || (!m_inFile && (!values.isEmpty() || !enabled.isEmpty())))
        m_inFile = GearHandle().writeGearFile(mouseType, configNumber, m_object);
    return allRows && m_inFile;
}
