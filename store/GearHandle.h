#pragma once
// The page-side state of the CPI stage rows of one stored configuration:
// CpiSetting.json, with the value each of the seven rows shows and whether it
// is switched on. No state of its own; every write rewrites the whole file.
#include <QJsonObject>
#include <QObject>

class GearHandle : public QObject
{
    Q_OBJECT
public:
    static constexpr int kGearCount = 7;

    explicit GearHandle(QObject* parent = nullptr);

    QJsonObject createDefaultGearObject(int mouseType) const;
    // Writes the default object to the configuration's file and returns it.
    // *written (when given) tells whether the file now holds it.
    QJsonObject createDefaultGearFile(int mouseType, int configNumber,
                                      bool* written = nullptr) const;
    // The file's object. A file that is missing or cannot be used (not an
    // object, or no seven "GearData" rows) is rebuilt from the defaults, so
    // that later edits are saved again. *inFile (when given) tells whether
    // the file holds the returned object.
    QJsonObject loadGearFile(int mouseType, int configNumber, bool* inFile = nullptr) const;
    bool writeGearFile(int mouseType, int configNumber, const QJsonObject& object) const;

    // 0 when the row or its value is missing.
    int getGearCurrentValue(const QJsonObject& object, int index) const;
    // Change one row of the object in place and write the whole object to the
    // configuration's file. An object without that row stays as it is and no
    // file is written (false).
    bool setGearCurrentValue(int mouseType, int configNumber, QJsonObject& object, int index,
                             int value) const;
    bool setGearEnable(int mouseType, int configNumber, QJsonObject& object, int index,
                       bool enable) const;
    // Change one row of the object in place, no file written: false, the
    // object unchanged, when it has no such row.
    static bool putGearCurrentValue(QJsonObject& object, int index, int value);
    static bool putGearEnable(QJsonObject& object, int index, bool enable);
    // True when the object has the row and it holds that value already.
    static bool holdsGearCurrentValue(const QJsonObject& object, int index, int value);
    static bool holdsGearEnable(const QJsonObject& object, int index, bool enable);

    // Seven row objects under "GearData".
    static bool hasUsableGearData(const QJsonObject& object);

private:
    static bool putGearMember(QJsonObject& object, int index, const QString& key,
                              const QJsonValue& value);
    bool setGearMember(int mouseType, int configNumber, QJsonObject& object, int index,
                       const QString& key, const QJsonValue& value) const;
    static bool holdsGearMember(const QJsonObject& object, int index, const QString& key,
                                const QJsonValue& value);
};
