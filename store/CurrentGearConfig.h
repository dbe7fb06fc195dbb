#pragma once
// The CPI gear object of the configuration in use, shared by the device
// thread (which replaces it when the configuration changes and records stage
// states) and the GUI thread (which reads it and edits row values).
//
// The object is always held together with the mouse type and configuration
// number it belongs to, and every access goes through one lock. An edit names
// the configuration it is meant for and is applied, object and file, only
// while the object still belongs to that configuration, so a change made just
// as the device thread switches configurations can never land in the file of
// another configuration.
#include <QJsonObject>
#include <QPair>
#include <QVector>
#include <mutex>

class CurrentGearConfig
{
public:
    // Makes the configuration's gear file current, loading it, or rebuilding
    // it from the defaults when it is missing or unusable. Returns the object.
    QJsonObject loadConfig(int mouseType, int configNumber);
    // Writes the default gear file of the configuration and makes it current.
    QJsonObject resetConfigToDefault(int mouseType, int configNumber);
    // Makes the object current for the configuration without writing a file.
    // With kNoConfiguration it belongs to none (the mouse matches no stored
    // configuration: the default object of the type, shown on the pages,
    // whose edits go into no file).
    static constexpr int kNoConfiguration = -1;
    void replace(int mouseType, int configNumber, const QJsonObject& object);
    // Back to the empty start state (no device).
    void clear();

    QJsonObject object() const;
    int mouseType() const;
    int configNumber() const;
    bool belongsTo(int mouseType, int configNumber) const;
    int gearCurrentValue(int index) const;

    // False, with nothing changed, when the object belongs to another
    // configuration or has no such row. An edit that leaves the object as
    // its file already holds it writes nothing (the page sets every row it
    // shows, most of them to the values they have).
    bool setGearCurrentValue(int mouseType, int configNumber, int index, int value);
    bool setGearEnable(int mouseType, int configNumber, int index, bool enable);
    // Several rows' values (row, value) and rows switched on, in one write of
    // the file (a configuration's stages shown on the page): false when the
    // object belongs to another configuration (nothing changed), lacks one
    // of the rows (the others are taken) or the file cannot be written.
    bool setGearRows(int mouseType, int configNumber, const QVector<QPair<int, int>>& values,
                     const QVector<int>& enabled);

private:
    bool isOwnedBy(int mouseType, int configNumber) const; // caller holds m_mutex

    mutable std::mutex m_mutex;
    int m_mouseType = 0;
    int m_configNumber = -1; // none yet
    QJsonObject m_object;
    // The configuration's file holds m_object (after a load, a reset or a
    // successful write; not after replace or a failed write).
    bool m_inFile = false;
};

// The program's one current gear object.
extern CurrentGearConfig CurrentConfigObject;
