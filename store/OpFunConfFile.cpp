/*
 * Stores and reads back five button settings in system.ini through one OperateIni. The setters
 * write the text they are given without looking at it, while the getters pass what they read
 * through settingValueAsJson. The three-part shape is therefore checked on reading: a malformed
 * text stays in the file as written, and its getter gives the empty text.
 */
#include "OpFunConfFile.h"

#include "SettingsFilePaths.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {
const QString kMidKey = QStringLiteral("/SET/Mid_key");
const QString kMidWheel = QStringLiteral("/SET/Mid_wheel");
const QString kSideDownkey = QStringLiteral("/SET/Side_downkey");
const QString kSideUpkey = QStringLiteral("/SET/Side_upkey");
const QString kSideWheel = QStringLiteral("/SET/Side_wheel");
} // namespace

OpFunConfFile::OpFunConfFile(QObject* parent) : QObject(parent)
{
    m_ini.OpenIniFile(systemIniPath());
}

QString OpFunConfFile::settingValueAsJson(const QString& stored)
{
    // Empty parts count towards the three: "copy-5-edit" gives index 5, name "copy" and tag
    // "edit", and "-5-" passes with an empty name and tag. A "-" inside the name makes four parts
    // and gives the empty text, as does "NULL", the one-part reading of an absent key.
    const QStringList parts = stored.split(QLatin1Char('-'), Qt::KeepEmptyParts);
    if (parts.size() != 3)
        return QString();
    bool isNumber = false;
    const int index = parts.at(1).toInt(&isNumber);
    if (!isNumber)
        return QString();
    QJsonObject object;
    object.insert(QStringLiteral("name"), parts.at(0));
    object.insert(QStringLiteral("index"), index);
    object.insert(QStringLiteral("tag"), parts.at(2));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

QString OpFunConfFile::readAsJson(const QString& key) const
{
    return settingValueAsJson(m_ini.ReadIniValue(key));
}

QString OpFunConfFile::GetMidKeyVal() const
{
    return readAsJson(kMidKey);
}
QString OpFunConfFile::GetMidWheelVal() const
{
    return readAsJson(kMidWheel);
}
QString OpFunConfFile::GetSideDownkeyVal() const
{
    return readAsJson(kSideDownkey);
}
QString OpFunConfFile::GetSideUpkeyVal() const
{
    return readAsJson(kSideUpkey);
}
QString OpFunConfFile::GetSideWheel() const
{
    return readAsJson(kSideWheel);
}

void OpFunConfFile::SetMidKeyVal(const QString& val)
{
    m_ini.WriteIniValue(kMidKey, val);
}
void OpFunConfFile::SetMidWheelVal(const QString& val)
{
    m_ini.WriteIniValue(kMidWheel, val);
}
void OpFunConfFile::SetSideDownkeyVal(const QString& val)
{
    m_ini.WriteIniValue(kSideDownkey, val);
}
void OpFunConfFile::SetSideUpkeyVal(const QString& val)
{
    m_ini.WriteIniValue(kSideUpkey, val);
}
void OpFunConfFile::SetSideWheel(const QString& val)
{
    m_ini.WriteIniValue(kSideWheel, val);
}

void OpFunConfFile::SetDefault()
{
    // Every key is its own rewrite of the file, so a failure partway leaves the earlier keys
    // emptied. An emptied key then splits into one part and its getter gives the empty text.
    for (const QString& key : {kMidKey, kMidWheel, kSideUpkey, kSideDownkey, kSideWheel})
        m_ini.WriteIniValue(key, QString());
}
