#pragma once
#include <QObject>
#include <QString>
#include <memory>

class QSettings;

// One ini settings file (UTF-8), read and written by key. A key with a
// leading group ("/INFO/token") lies in that section. Every change is written
// through at once, under the file's store lock, so that objects of other
// threads and later runs see it.
//
// Objects of one process that open the same file share what Qt has read of
// it, so a key removed through any of them reads as absent in all of them.
class OperateIni : public QObject
{
    Q_OBJECT
public:
    explicit OperateIni(QObject* parent = nullptr);
    ~OperateIni() override;

    // Opens the file at path, releasing the one opened before.
    void OpenIniFile(const QString& path);
    // The value as text; "NULL" when the key is absent, "key error or unInit
    // obj" when no file has been opened.
    QString ReadIniValue(const QString& key) const;
    // Stores the value; does nothing when no file has been opened.
    void WriteIniValue(const QString& key, const QString& value);
    // Removes the key; does nothing when no file has been opened.
    void RemoveIniValue(const QString& key);
    // Removes every key of the file and then the file itself. Deleting the
    // file behind the settings objects' backs would leave them reading their
    // cached values; going through them makes every live object read "NULL".
    void RemoveIniFile();

    QString iniFilePath() const { return m_path; }

private:
    std::unique_ptr<QSettings> m_settings;
    QString m_path;
};
