#pragma once
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

// One ini settings file (UTF-8, the store's ini format: IniDocument), read
// and written by key. A key with a leading group ("/INFO/token") lies in that
// section. Every read reads the file afresh and every change rewrites it at
// once, atomically, under the file's store lock, so that objects of other
// threads and later runs see it; a key removed through any object reads as
// absent in all of them.
class OperateIni : public QObject
{
    Q_OBJECT
public:
    explicit OperateIni(QObject* parent = nullptr);
    ~OperateIni() override;

    // Opens the file at path, releasing the one opened before.
    void OpenIniFile(const QString& path);
    // The value as text; "NULL" when the key is absent or its value is no text
    // (typed data another program stored), "key error or unInit obj" when no
    // file has been opened.
    QString ReadIniValue(const QString& key) const;
    // Stores the value; does nothing when no file has been opened, or when
    // the file is there but cannot be read whole (it is left as it is).
    // True when the file holds the value afterwards: false when it could not
    // be written (read-only, or too large to be read back with the value).
    bool WriteIniValue(const QString& key, const QString& value);
    // Stores several values in one rewrite of the file: all of them or,
    // when it cannot be written, none (false).
    bool WriteIniValues(const QList<QPair<QString, QString>>& values);
    // Removes the key; does nothing when no file has been opened. False when
    // the key could not be removed from the file.
    bool RemoveIniValue(const QString& key);
    // Removes the file, so that every key of it reads "NULL".
    void RemoveIniFile();

    QString iniFilePath() const { return m_path; }

private:
    QString m_path;
    bool m_opened = false;
};
