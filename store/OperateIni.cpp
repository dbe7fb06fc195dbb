/*
 * Gives keyed access to one ini file without keeping its contents between calls. An access takes
 * the file's lock and loads an IniDocument; a change edits that document and writes it back before
 * the lock goes. OpenIniFile has to come first, and it notes the path without touching the file.
 */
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
    // An absent key and an unreadable file give the same answer, and a stored text "NULL" cannot
    // be told from either.
    return document->value(key).value_or(kAbsentValue);
}

bool OperateIni::WriteIniValue(const QString& key, const QString& value)
{
    return WriteIniValues({qMakePair(key, value)});
}

bool OperateIni::WriteIniValues(const QList<QPair<QString, QString>>& values)
{
    if (!m_opened)
        return false;
    // The lock spans both the read and the write; otherwise a change made in between would be
    // overwritten from the older document.
    StoreFileLock lock(m_path);
    std::optional<IniDocument> document = IniDocument::readFile(m_path);
    if (!document)
        return false;
    for (const auto& value : values)
        document->setValue(value.first, value.second);
    if (document->writeFile(m_path))
        return true;
    qWarning() << "settings file could not be written" << m_path;
    return false;
}

bool OperateIni::RemoveIniValue(const QString& key)
{
    if (!m_opened)
        return false;
    StoreFileLock lock(m_path);
    std::optional<IniDocument> document = IniDocument::readFile(m_path);
    if (!document)
        return false;
    // A key that is not there counts as removed: success, without a rewrite.
    if (!document->remove(key))
        return true;
    if (document->writeFile(m_path))
        return true;
    qWarning() << "settings file could not be written" << m_path;
    return false;
}

void OperateIni::RemoveIniFile()
{
    if (!m_opened)
        return;
    StoreFileLock lock(m_path);
    if (QFile::exists(m_path))
        QFile::remove(m_path);
}
