/*
 * Flattens a macro's nodes into pairs of bytes for the mouse, in node order. encode hands each
 * node to the function for its kind, which appends its pairs to the shared output list, and closes
 * the list itself. Some pairs that open with 0x00 act as markers: the pair after 0x00 0x01 or 0x00
 * 0x03 holds a number, and the one after 0x00 0x02 a movement.
 */
#include "Kx810MacroEncoder.h"

#include "Kx810KeyCodeTable.h"
#include "LogHandler.h"
#include "ProgramLog.h"

#include <QDebug>

namespace {
constexpr int kLongestShortDelay = 127;
constexpr int kDelayUnit = 100;
constexpr int kMaxWord = 0xFFFF;
constexpr BYTE kReleaseBit = 0x80;
constexpr int kRelease = 1;

MacroEvent_Vortane event(int first, int second)
{
    return MacroEvent_Vortane{BYTE(first), BYTE(second)};
}

int wordDelay(int ms)
{
    return qBound(0, ms, kMaxWord);
}
} // namespace

QVector<MacroEvent_Vortane> Kx810MacroEncoder::encode(const QList<MacroNode>& nodes,
                                                      bool ignoreDelays)
{
    QVector<MacroEvent_Vortane> out;
    for (const MacroNode& node : nodes) {
        if (node.ValueType == MacroNode::KeyOrButton)
            appendKeyEvent(out, node, ignoreDelays);
        else if (node.ValueType == MacroNode::PointerPosition)
            appendPointerEvent(out, node, ignoreDelays);
    }
    // Added for an empty node list too, so the result has at least one pair.
    out.append(event(0x00, 0x00));
    return out;
}

void Kx810MacroEncoder::appendKeyEvent(QVector<MacroEvent_Vortane>& out, const MacroNode& node,
                                       bool ignoreDelays)
{
    const int usage = VkToDeviceKey(node.KeyValue);
    const BYTE release = node.State == kRelease ? kReleaseBit : 0;
    // At least 1, which keeps the first byte of a key pair from being 0x00, the byte that opens
    // the marker pairs.
    const int delay = (ignoreDelays || node.TimeLapse <= 0) ? 1 : node.TimeLapse;
    qCDebug(programLog) << QStringLiteral("werwrawrfwfwf,%1").arg(usage, 0, 16);
    // 127 is the most that fits below the release bit 0x80.
    if (delay <= kLongestShortDelay) {
        out.append(event(delay | release, usage));
        return;
    }
    // 250 ms gives rest 50 and hundreds 2; 300 ms gives rest 1 and hundreds 3, as the first byte
    // may not be 0.
    const int rest = delay % kDelayUnit ? delay % kDelayUnit : 1;
    const int hundreds = qMin(delay / kDelayUnit, kMaxWord);
    qCDebug(programLog) << QStringLiteral("valueSplit2BYTE:value %1 low %2 high%3")
                               .arg(hundreds, 0, 16)
                               .arg(hundreds & 0xFF, 0, 16)
                               .arg(hundreds >> 8, 0, 16);
    out.append(event(rest | release, usage));
    out.append(event(0x00, 0x01));
    out.append(event(hundreds >> 8, hundreds & 0xFF));
}

void Kx810MacroEncoder::appendPointerEvent(QVector<MacroEvent_Vortane>& out, const MacroNode& node,
                                           bool ignoreDelays)
{
    // A node without movement is dropped together with its delay.
    if (node.CoordinateX == 0 && node.CoordinateY == 0)
        return;
    logInfo(QStringLiteral("SpecialCoordinate"));
    out.append(event(0x00, 0x02));
    // Low bytes in two's complement with the sign of y turned round: (5, 3) becomes 0x05 0xFD.
    out.append(event(node.CoordinateX & 0xFF, (-node.CoordinateY) & 0xFF));
    const int delay = wordDelay(node.TimeLapse);
    qCDebug(programLog) << "SpecialCoordinate time" << delay;
    if (ignoreDelays || delay < 1)
        return;
    qCDebug(programLog) << QStringLiteral("SpecialCoordinate high %1 low %2")
                               .arg(delay >> 8, 0, 16)
                               .arg(delay & 0xFF, 0, 16);
    out.append(event(0x00, 0x03));
    out.append(event(delay >> 8, delay & 0xFF));
}
