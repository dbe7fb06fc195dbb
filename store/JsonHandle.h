#pragma once
// The one class through which the program reads and writes its JSON files.
// It keeps no file open and caches nothing: every operation reads the whole
// file and, when it changes something, rewrites the whole file in one atomic
// step.
#include "MacroData_Talvo.h"
#include "MacroData_Vortane.h"
#include "MacroNode.h"
#include "MouseData_Talvo.h"
#include "MouseData_Vortane.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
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
    // Removes the file; false when it is still there (its folder may not be
    // written). A file that is not there counts as removed.
    bool removeFile(const QString& path) const;

    // The usable-document test of every object reader: parsed without error,
    // not null, and (for object files) an object at the top.
    static bool isUsableObject(const QJsonDocument& document, const QJsonParseError& error);
    // Reads the file's top-level object; an unusable file gives an empty object.
    QJsonObject readObject(const QString& path) const;

    // Loads one language row of the translation file into target.
    void readTranslateArray(const QString& path, QJsonArray& target, int row) const;

    // Stored configurations: Config{n}.json of a model, n = 0 (factory) to 5.
    // Readers never fail: what a file cannot give comes from the factory record
    // (the zero block, or one repeat without events, for a macro).
    void getMouseData_Talvo(MouseData_Talvo& destination, int mouseType, int configNumber) const;
    // An unusable file is rewritten with the factory record before it is returned.
    MouseData_Vortane getMouseData_Vortane(int mouseType, int configNumber) const;
    bool saveMouseData_Talvo(MouseData_Talvo record, int mouseType, int configNumber) const;
    bool saveMouseData_Vortane(const MouseData_Vortane& record, int mouseType,
                               int configNumber) const;
    void getMacroData_Talvo(MacroData_Talvo& destination, int mouseType, int configNumber,
                            int position) const;
    MacroData_Vortane getMacroData_Vortane(int mouseType, int configNumber, int position) const;
    bool saveMacroData_Talvo(const MacroData_Talvo& block, int position, int mouseType,
                             int configNumber) const;
    bool saveMacroData_Vortane(const MacroData_Vortane& macro, int position, int mouseType,
                               int configNumber) const;
    // The record and the first blockCount macro blocks (positions 0..) of one
    // configuration, read from a single read of its file.
    void getConfiguration_Talvo(MouseData_Talvo& record, MacroData_Talvo* blocks, int blockCount,
                                int mouseType, int configNumber) const;
    // The record and the first blockCount macro blocks (positions 0..) of one
    // configuration, rewritten in one atomic step: the file that results is
    // the one the single saves above would leave, without any of their
    // half-done states in between.
    bool saveConfiguration_Talvo(const MouseData_Talvo& record, const MacroData_Talvo* blocks,
                                 int blockCount, int mouseType, int configNumber) const;
    // The same two for the 234-byte family: the record and the first
    // macroCount macros (positions 0..) from one read of the file (an
    // unusable file is rewritten with the factory record, as
    // getMouseData_Vortane does), and rewritten in one atomic step.
    void getConfiguration_Vortane(MouseData_Vortane& record, MacroData_Vortane* macros,
                                  int macroCount, int mouseType, int configNumber) const;
    bool saveConfiguration_Vortane(const MouseData_Vortane& record, const MacroData_Vortane* macros,
                                   int macroCount, int mouseType, int configNumber) const;
    // Write the type's factory record into the destination; a type without
    // one leaves it untouched.
    void createAOriginalMouseDataFile_Talvo(MouseData_Talvo& destination, int mouseType) const;
    void createAOriginalMouseDataFile_Vortane(MouseData_Vortane& destination, int mouseType) const;

    // Macro files: one macro per file, under the macro folders.
    QString getName(const QString& path) const;
    // False when the name was not written (the file or its folder may not be
    // written, or the file is JSON of another form).
    bool setName(const QString& path, const QString& name) const;
    int getMacroType(const QString& path) const;
    void setMacroType(const QString& path, int macroType) const;
    // A count outside what the mice hold (0..65535) reads as the default 1.
    int getRepeatTimes(const QString& path) const;
    void setRepeatTimes(const QString& path, int repeatTimes) const;
    int getMacroLength(const QString& path) const;
    void setMacroLength(const QString& path, int macroLength) const;
    int getIgnoreDelayTime(const QString& path) const;
    void setIgnoreDelayTime(const QString& path, int ignoreDelayTime) const;
    int getMacroNodeCount(const QString& path) const;
    QList<MacroNode> getMacroNodeList(const QString& path) const;
    // Replaces the events of a file that already holds an object; any other
    // file is left as it is.
    void setMacroNodeList(const QString& path, const QList<MacroNode>& nodes) const;
    QJsonArray TurnMacroNodeListToJsonArray(const QList<MacroNode>& nodes) const;

protected:
    QJsonObject turnMouseDataToJsonObject_Talvo(const MouseData_Talvo& record) const;
    QJsonObject turnMouseDataToJsonObject_Vortane(const MouseData_Vortane& record) const;
    QJsonObject turnMacroDataToJsonObject_Talvo(const MacroData_Talvo& block) const;
    QJsonObject turnMacroDataToJsonObject_Vortane(const MacroData_Vortane& macro) const;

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

private:
    // Reads the file's top-level object; false when the file is unusable.
    bool readUsableObject(const QString& path, QJsonObject& object) const;
    // Record bytes from a "MouseDataOfGamingMode" object: byte i from member "i"
    // cut to 8 bits, 0 when the member is missing.
    void fillRecordBytes(const QJsonObject& data, BYTE* bytes, int count) const;
    QJsonObject recordBytesToJsonObject(const BYTE* bytes, int count) const;
    // Read-modify-write of one member of the file's top-level object.
    bool replaceTopLevelMember(const QString& path, const QString& key,
                               const QJsonValue& value) const;
    bool replaceMacroEntry(const QString& path, int position, const QJsonObject& entry) const;
    // The record and one macro block as a parsed configuration file gives them
    // (an empty object for a file that cannot be used).
    void recordFromFile_Talvo(const QJsonObject& file, MouseData_Talvo& destination,
                              int mouseType) const;
    void macroFromFile_Talvo(const QJsonObject& file, int position,
                             MacroData_Talvo& destination) const;
    bool macroEntryToBlock_Talvo(const QJsonObject& entry, MacroData_Talvo& block) const;
    bool macroEntryToMacro_Vortane(const QJsonObject& entry, MacroData_Vortane& macro) const;
    // The factory record of the 234-byte family, and the record and one macro
    // as a usable parsed configuration file gives them.
    MouseData_Vortane factoryRecord_Vortane(int mouseType) const;
    void recordFromFile_Vortane(const QJsonObject& file, MouseData_Vortane& record) const;
    MacroData_Vortane macroFromFile_Vortane(const QJsonObject& file, int position) const;
    // The value of a key of a macro file, or an undefined value.
    QJsonValue readMacroFileValue(const QString& path, const QString& key) const;
    int readMacroFileInt(const QString& path, const QString& key, int defaultValue) const;
    // The single-value setter shared by the macro-file setters; false when
    // nothing was written.
    bool setMacroFileValue(const QString& path, const QString& key, const QJsonValue& value,
                           const char* newFileMessage) const;
    QJsonObject macroNodeToJsonObject(const MacroNode& node) const;
    MacroNode jsonObjectToMacroNode(const QJsonObject& object) const;
};
