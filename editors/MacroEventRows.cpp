/*
 * Converts a macro between the nodes of a file and the rows of the page, measures its byte length
 * and edits the row list. Loading splits a node's delay off into a row of its own, and saving
 * folds that row back into the event before it. Between the two, a row travels through the list
 * widget as a map. The editing functions change the caller's list in place and keep no state of
 * their own. Inserting a delay or removing a row can bring delay rows together, so both end by
 * merging them, because saving reads just one delay row per event.
 */
#include "MacroEventRows.h"

#include "KeyNameTable.h"
#include "ProgramLog.h"

#include <QDebug>
#include <algorithm>

namespace MacroRows {

// A const at namespace scope is local to its file by default; the extern declarations in the
// included header make these visible elsewhere.
const QString kKindKey = QStringLiteral("0");
const QString kValueKey = QStringLiteral("1");
const QString kStateKey = QStringLiteral("2");
const QString kTextKey = QStringLiteral("3");
const QString kXKey = QStringLiteral("x");
const QString kYKey = QStringLiteral("y");

namespace {
// A pointer move saved without a delay after it waits this long.
constexpr int kPointerDefaultDelay = 1;
constexpr int kShortDelayBelow = 128;
constexpr int kEventBytes = 3;
constexpr int kLongDelayBytes = 4;
constexpr int kPointerBytes = 4;

bool isEvent(const MacroNode& row)
{
    return row.ValueType == MacroNode::KeyOrButton || row.ValueType == MacroNode::PointerPosition;
}
bool isDelay(const MacroNode& row)
{
    return row.ValueType == MacroNode::Delay;
}
bool isKey(const MacroNode& row)
{
    return row.ValueType == MacroNode::KeyOrButton;
}

// The release that belongs to the press at row d, or the press that belongs
// to the release there: the nearest row of the same key beyond d, as long
// as that one is of the other state. -1 when there is none.
int partnerOf(const QList<MacroNode>& rows, int d)
{
    const MacroNode& row = rows.at(d);
    const int step = row.State == kPressed ? 1 : -1;
    for (int i = d + step; i >= 0 && i < rows.size(); i += step) {
        const MacroNode& other = rows.at(i);
        if (!isKey(other) || other.KeyValue != row.KeyValue)
            continue;
        return other.State != row.State ? i : -1;
    }
    return -1;
}
} // namespace

// Negative values become 0. Every delay row built here passes through this, so typed, loaded and
// merged delays share one range.
int cappedDelay(int ms)
{
    return std::clamp(ms, 0, kMaxDelayMs);
}

MacroNode keyRow(int code, int state)
{
    MacroNode row;
    row.ValueType = MacroNode::KeyOrButton;
    row.KeyValue = code;
    row.State = state;
    row.TimeLapse = 0;
    row.Text = VkName(code);
    return row;
}

MacroNode delayRow(int ms)
{
    MacroNode row;
    row.ValueType = MacroNode::Delay;
    row.TimeLapse = cappedDelay(ms);
    return row;
}

MacroNode pointerRow(int x, int y)
{
    MacroNode row;
    row.ValueType = MacroNode::PointerPosition;
    row.CoordinateX = x;
    row.CoordinateY = y;
    row.TimeLapse = kPointerDefaultDelay;
    return row;
}

// A delay of 0 gives no row. The pointer move's default of 1 does show as a 1 ms row and folds
// back to the same value.
QList<MacroNode> nodesToRows(const QList<MacroNode>& nodes)
{
    QList<MacroNode> rows;
    for (const MacroNode& node : nodes) {
        if (node.ValueType == MacroNode::KeyOrButton) {
            MacroNode row = keyRow(node.KeyValue, node.State);
            row.Text = node.Text; // the name the file gave it
            rows << row;
        } else if (node.ValueType == MacroNode::PointerPosition) {
            rows << pointerRow(node.CoordinateX, node.CoordinateY);
        } else {
            continue;
        }
        if (node.TimeLapse != 0)
            rows << delayRow(node.TimeLapse);
    }
    return rows;
}

// Rows must be merged beforehand: from press A, 100 ms, 50 ms the node gets 100 and the 50 is
// dropped.
QList<MacroNode> rowsToNodes(const QList<MacroNode>& rows)
{
    QList<MacroNode> nodes;
    for (int i = 0; i < rows.size(); ++i) {
        const MacroNode& row = rows.at(i);
        if (!isEvent(row))
            continue; // a delay after no event, or a row of no known kind
        MacroNode node;
        node.ValueType = row.ValueType;
        if (isKey(row)) {
            node.KeyValue = row.KeyValue;
            node.State = row.State;
            node.Text = row.Text;
            node.TimeLapse = 0;
        } else {
            node.CoordinateX = row.CoordinateX;
            node.CoordinateY = row.CoordinateY;
            node.TimeLapse = kPointerDefaultDelay;
        }
        // A delay row replaces the default set above, for a pointer move as well.
        if (i + 1 < rows.size() && isDelay(rows.at(i + 1)))
            node.TimeLapse = cappedDelay(rows.at(i + 1).TimeLapse);
        nodes << node;
    }
    return nodes;
}

// A pointer move's TimeLapse is not stored; mapToRow gets the default again from pointerRow.
QVariantMap rowToMap(const MacroNode& row)
{
    QVariantMap map{{kKindKey, row.ValueType}};
    if (isKey(row)) {
        map.insert(kValueKey, row.KeyValue);
        map.insert(kStateKey, row.State);
        map.insert(kTextKey, row.Text);
    } else if (isDelay(row)) {
        map.insert(kValueKey, row.TimeLapse);
    } else if (row.ValueType == MacroNode::PointerPosition) {
        map.insert(kXKey, row.CoordinateX);
        map.insert(kYKey, row.CoordinateY);
    }
    return map;
}

MacroNode mapToRow(const QVariantMap& map)
{
    // The fallback of -1 keeps a map without a kind from reading as kind 0.
    const int kind = map.value(kKindKey, -1).toInt();
    switch (kind) {
    case MacroNode::KeyOrButton: {
        MacroNode row = keyRow(map.value(kValueKey).toInt(), map.value(kStateKey).toInt());
        // Replaces the name keyRow looked up, so a name that came from the file survives; a map
        // without text gives an empty one.
        row.Text = map.value(kTextKey).toString();
        return row;
    }
    case MacroNode::Delay:
        return delayRow(map.value(kValueKey).toInt());
    case MacroNode::PointerPosition:
        return pointerRow(map.value(kXKey).toInt(), map.value(kYKey).toInt());
    default:
        return MacroNode();
    }
}

QString rowText(const MacroNode& row)
{
    switch (row.ValueType) {
    case MacroNode::KeyOrButton:
        return row.Text;
    case MacroNode::Delay:
        return QString::number(row.TimeLapse) + QStringLiteral("ms");
    case MacroNode::PointerPosition:
        return QStringLiteral("(%1,%2)").arg(row.CoordinateX).arg(row.CoordinateY);
    default:
        return QString();
    }
}

QString rowIcon(const MacroNode& row)
{
    switch (row.ValueType) {
    case MacroNode::KeyOrButton:
        // Any state other than kPressed gets the release icon.
        return row.State == kPressed ? QStringLiteral(":/picture/picture/macro_icon_fall.png")
                                     : QStringLiteral(":/picture/picture/macro_icon_top.png");
    case MacroNode::Delay:
        return QStringLiteral(":/picture/picture/macro_icon_time.png");
    case MacroNode::PointerPosition:
        return QStringLiteral(":/picture/picture/macro_icon_top copy.png");
    default:
        return QString();
    }
}

int nodeLength(int timeLapse)
{
    return timeLapse < kShortDelayBelow ? kEventBytes : kEventBytes + kLongDelayBytes;
}

// Press A with 120 ms, release A and a pointer move with 1 ms take 3 + 3 + 7 = 13 bytes; with 128
// ms after the press it is 17. The limit is not applied here.
int macroLength(const QList<MacroNode>& nodes)
{
    qCDebug(programLog) << "calculateMacroListLength" << nodes.size();
    int length = 0;
    for (const MacroNode& node : nodes) {
        length += nodeLength(node.TimeLapse);
        if (node.ValueType == MacroNode::PointerPosition)
            length += kPointerBytes;
    }
    return length;
}

// ------------------------------------------------------------------ editing

int insertKeyPair(QList<MacroNode>& rows, int d, int code)
{
    rows.insert(d + 1, keyRow(code, kPressed));
    rows.insert(d + 2, keyRow(code, kReleased));
    return d + 1;
}

int changeKey(QList<MacroNode>& rows, int d, int code)
{
    if (!isKey(rows.at(d)))
        return d;
    // Found before any row changes, since the search compares against the old key still held in
    // row d.
    const int partner = partnerOf(rows, d);
    for (const int i : {d, partner}) {
        if (i >= 0)
            rows[i] = keyRow(code, rows.at(i).State);
    }
    return d;
}

int insertDelay(QList<MacroNode>& rows, int d, int ms)
{
    rows.insert(d + 1, delayRow(ms));
    // The merge covers the whole list and reports its first change. With press A, 100 ms, adding
    // 50 at row 0 or row 1 leaves 150 ms at row 1 and returns 1.
    const int changed = mergeNeighbouringDelays(rows);
    return changed >= 0 ? changed : d + 1;
}

int changeDelay(QList<MacroNode>& rows, int d, int ms)
{
    if (isDelay(rows.at(d)))
        rows[d] = delayRow(ms);
    return d;
}

int insertPointer(QList<MacroNode>& rows, int d, int x, int y)
{
    rows.insert(d + 1, pointerRow(x, y));
    return d + 1;
}

int changePointer(QList<MacroNode>& rows, int d, int x, int y)
{
    if (rows.at(d).ValueType == MacroNode::PointerPosition)
        rows[d] = pointerRow(x, y);
    return d;
}

// Removing release A from press A, 100 ms, release A, 50 ms leaves 150 ms at row 1, which is
// returned. Without a merge the row that moved up into d is current, or the new last row; an
// emptied list gives -1.
int removeRow(QList<MacroNode>& rows, int d)
{
    rows.removeAt(d);
    const int changed = mergeNeighbouringDelays(rows);
    if (changed >= 0)
        return changed;
    return std::min(d, int(rows.size()) - 1);
}

int mergeNeighbouringDelays(QList<MacroNode>& rows)
{
    int first = -1;
    for (int i = 1; i < rows.size();) {
        if (isDelay(rows.at(i - 1)) && isDelay(rows.at(i))) {
            // The sum goes through delayRow and is capped at each step, so a long run cannot
            // overflow.
            rows[i - 1] = delayRow(rows.at(i - 1).TimeLapse + rows.at(i).TimeLapse);
            rows.removeAt(i);
            if (first < 0)
                first = i - 1;
            // For 100, 50, 30 from row 1 on, the first pass leaves 150, 30 and the next 180;
            // stepping on here would leave the 30 unmerged.
            continue; // the same place again: a third delay may follow
        }
        ++i;
    }
    return first;
}

} // namespace MacroRows
