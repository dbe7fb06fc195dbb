#include "JsonHandle.h"

#include "AtomicFile.h"
#include "StoreFileLock.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

JsonHandle::JsonHandle(QObject* parent) : QObject(parent) {}

QByteArray JsonHandle::readWholeFile(const QString& path) const
{
    StoreFileLock lock(path);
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

bool JsonHandle::writeJsonFile(const QString& path, const QJsonObject& object) const
{
    StoreFileLock lock(path);
    return writeFileAtomically(path, QJsonDocument(object).toJson(QJsonDocument::Compact));
}

void JsonHandle::removeFile(const QString& path) const
{
    StoreFileLock lock(path);
    if (QFile::exists(path))
        QFile::remove(path);
}

bool JsonHandle::isUsableObject(const QJsonDocument& document, const QJsonParseError& error)
{
    return !document.isNull() && error.error == QJsonParseError::NoError && document.isObject();
}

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
        qDebug() << "NoArray";
        return;
    }
    if (document.isArray())
        target = document.array().at(row).toArray();
}
