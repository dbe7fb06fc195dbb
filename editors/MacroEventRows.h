#pragma once
// The event list of the macro page as data, without widgets.
//
// The page shows a macro as rows: a key or mouse-button row (press or
// release), a delay row and a pointer-move row. A row is a MacroNode whose
// ValueType is its kind; a delay row (kind Delay, which exists only on the
// page) holds its milliseconds in TimeLapse. In a macro file the delay after
// an event is that event's TimeLapse instead, so rows and nodes convert:
//
//   rows  press A | 120 ms | release A | (3,-4)        nodes  A down 120, A up 0, move 1
//
// An event without a delay row after it keeps 0 (a key) or 1 (a pointer
// move, which the mice need to move at all); a delay row that follows no
// event gives nothing.
//
// The byte length of a macro is what the mice's macro memory takes: 3 bytes
// per event, 4 more for a delay above 127 ms and 4 more for a pointer move.
// A macro of 900 bytes or more takes no new events.
#include "MacroNode.h"

#include <QList>
#include <QString>
#include <QVariantMap>

namespace MacroRows {

constexpr int kLengthLimit = 900;
// Delays the user types in.
constexpr int kMaxTypedDelayMs = 9999;
// The longest delay every family of mice holds (the KX860 family keeps 15
// bits of milliseconds); longer ones are held at this in the editor.
constexpr int kMaxDelayMs = 32767;
constexpr int kMinCoordinate = -127;
constexpr int kMaxCoordinate = 127;
// The state of a key or button row.
constexpr int kPressed = 0;
constexpr int kReleased = 1;
// Codes of the three mouse buttons, as the macro files store them.
constexpr int kLeftButton = 1;
constexpr int kRightButton = 2;
constexpr int kMiddleButton = 4;

// The item-data role of the page's lists and the keys of an event row's map.
constexpr int kItemRole = 6;
extern const QString kKindKey;  // "0"
extern const QString kValueKey; // "1": key code, or the delay's milliseconds
extern const QString kStateKey; // "2"
extern const QString kTextKey;  // "3"
extern const QString kXKey;     // "x"
extern const QString kYKey;     // "y"

int cappedDelay(int ms);

// Rows and the nodes of a file.
MacroNode keyRow(int code, int state); // Text: the key's name
MacroNode delayRow(int ms);
MacroNode pointerRow(int x, int y);
QList<MacroNode> nodesToRows(const QList<MacroNode>& nodes);
QList<MacroNode> rowsToNodes(const QList<MacroNode>& rows);

// A row as the list widget keeps it, and back; a map of no known kind gives
// a row of kind -1. The shown text: the key's name, "120ms", "(3,-4)".
QVariantMap rowToMap(const MacroNode& row);
MacroNode mapToRow(const QVariantMap& map);
QString rowText(const MacroNode& row);
QString rowIcon(const MacroNode& row);

// 3 for a delay below 128 ms, else 7.
int nodeLength(int timeLapse);
int macroLength(const QList<MacroNode>& nodes);

// Editing. Every function works on row d (0 <= d < size) and returns the
// row that should be current afterwards.
//
// A key pair goes in after d, the press first; a delay after d merges with
// a delay beside it into their sum; removing a row merges the delays it
// joins. Changing a key row gives the press and its release the new key
// together (a changed press keeps no release of the old key held down).
// Changing a delay or a pointer move replaces that row only, without merging.
int insertKeyPair(QList<MacroNode>& rows, int d, int code);
int changeKey(QList<MacroNode>& rows, int d, int code);
int insertDelay(QList<MacroNode>& rows, int d, int ms);
int changeDelay(QList<MacroNode>& rows, int d, int ms);
int insertPointer(QList<MacroNode>& rows, int d, int x, int y);
int changePointer(QList<MacroNode>& rows, int d, int x, int y);
int removeRow(QList<MacroNode>& rows, int d);
// Joins every run of neighbouring delay rows into one holding their sum
// (held at kMaxDelayMs); returns the first row that changed, or -1.
int mergeNeighbouringDelays(QList<MacroNode>& rows);

} // namespace MacroRows
