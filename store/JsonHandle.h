#pragma once
// The one class through which the program reads and writes its JSON files.
// It keeps no file open and caches nothing: every operation reads the whole
// file and, when it changes something, rewrites the whole file in one atomic
// step.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QString>

class JsonHandle : public QObject
{
    Q_OBJECT
public:
    explicit JsonHandle(QObject* parent = nullptr);

    // Reads every byte of the file. A missing file in an existing folder is
    // created empty (readers then use their defaults); an existing file is
    // opened for reading only and never truncated. Unreadable: empty result.
    QByteArray readWholeFile(const QString& path) const;
    // Replaces the file with the object as one compact JSON document. The old
    // content stays whole until the new one is complete on disk.
    bool writeJsonFile(const QString& path, const QJsonObject& object) const;
    void removeFile(const QString& path) const;

    // The usable-document test of every object reader: parsed without error,
    // not null, and (for object files) an object at the top.
    static bool isUsableObject(const QJsonDocument& document, const QJsonParseError& error);
    // Reads the file's top-level object; an unusable file gives an empty object.
    QJsonObject readObject(const QString& path) const;

    // Loads one language row of the translation file into target.
    void readTranslateArray(const QString& path, QJsonArray& target, int row) const;

protected:
    // Key names shared by every file of the store.
    const QString m_keyMouseData = QStringLiteral("MouseDataOfGamingMode");
    const QString m_keyMacroData = QStringLiteral("MacroDataOfGamingMode");
    const QString m_keyMacro = QStringLiteral("Macro");
    const QString m_keyMacroSize = QStringLiteral("MacroSize");
    const QString m_keyRepeatTimes = QStringLiteral("RepeatTimes");
    const QString m_keyName = QStringLiteral("Name");
    const QString m_keyMacroType = QStringLiteral("MacroType");
    const QString m_keyMacroLength = QStringLiteral("MacroLength");
    const QString m_keyIgnoreDelayTime = QStringLiteral("IgnoreDelayTime");
    const QString m_keyValueType = QStringLiteral("ValueType");
    const QString m_keyMouseValue = QStringLiteral("MouseValue");
    const QString m_keyKeyValue = QStringLiteral("KeyValue");
    const QString m_keyTimeLapse = QStringLiteral("TimeLapse");
    const QString m_keyCoordinateX = QStringLiteral("CoordinateX");
    const QString m_keyCoordinateY = QStringLiteral("CoordinateY");
    const QString m_keyState = QStringLiteral("State");
    const QString m_keyText = QStringLiteral("Text");
};
