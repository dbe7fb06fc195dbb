#include "OperateIni.h"

#include "IniDocument.h"
#include "StoreFileLock.h"

#include <QDebug>
#include <QFile>

namespace {
const QString kAbsentValue = QStringLiteral("NULL");
const QString kNoFileValue = QStringLiteral("key error or unInit obj");
} // namespace

OperateIni::OperateIni(QObject* parent) : QObject(parent) {}

OperateIni::~OperateIni() = default;

void OperateIni::OpenIniFile(const QString& path)
{
    m_path = path;
    m_opened = true;
}

QString OperateIni::ReadIniValue(const QString& key) const
{
    if (!m_opened)
        return kNoFileValue;
    StoreFileLock lock(m_path);
    const std::optional<IniDocument> document = IniDocument::readFile(m_path);
    if (!document)
        return kAbsentValue;
    return document->value(key).value_or(kAbsentValue);
}

void OperateIni::WriteIniValue(const QString& key, const QString& value)
{
    if (!m_opened)
        return;
    StoreFileLock lock(m_path);
    std::optional<IniDocument> document = IniDocument::readFile(m_path);
    if (!document)
        return;
    document->setValue(key, value);
    if (!document->writeFile(m_path))
        qWarning() << "settings file could not be written" << m_path;
}

void OperateIni::RemoveIniValue(const QString& key)
{
    if (!m_opened)
        return;
    StoreFileLock lock(m_path);
    std::optional<IniDocument> document = IniDocument::readFile(m_path);
    if (document && document->remove(key) && !document->writeFile(m_path))
        qWarning() << "settings file could not be written" << m_path;
}

void OperateIni::RemoveIniFile()
{
    if (!m_opened)
        return;
    StoreFileLock lock(m_path);
    if (QFile::exists(m_path))
        QFile::remove(m_path);
}
