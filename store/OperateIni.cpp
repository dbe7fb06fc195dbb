#include "OperateIni.h"

#include "StoreFileLock.h"

#include <QFile>
#include <QSettings>

namespace {
const QString kAbsentValue = QStringLiteral("NULL");
const QString kNoFileValue = QStringLiteral("key error or unInit obj");
} // namespace

OperateIni::OperateIni(QObject* parent) : QObject(parent) {}

OperateIni::~OperateIni() = default;

void OperateIni::OpenIniFile(const QString& path)
{
    StoreFileLock lock(path);
    m_settings.reset();
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    m_settings->setIniCodec("UTF-8");
    m_path = path;
}

QString OperateIni::ReadIniValue(const QString& key) const
{
    if (!m_settings)
        return kNoFileValue;
    StoreFileLock lock(m_path);
    return m_settings->value(key, kAbsentValue).toString();
}

void OperateIni::WriteIniValue(const QString& key, const QString& value)
{
    if (!m_settings)
        return;
    StoreFileLock lock(m_path);
    m_settings->setValue(key, value);
    m_settings->sync();
}

void OperateIni::RemoveIniValue(const QString& key)
{
    if (!m_settings)
        return;
    StoreFileLock lock(m_path);
    m_settings->remove(key);
    m_settings->sync();
}

void OperateIni::RemoveIniFile()
{
    if (!m_settings)
        return;
    StoreFileLock lock(m_path);
    m_settings->clear();
    m_settings->sync();
    if (QFile::exists(m_path))
        QFile::remove(m_path);
}
