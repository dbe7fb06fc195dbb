/*
 * Turns recorded macro nodes into the three-byte events the mouse plays. Nodes first become
 * intermediate words, an event followed by its delay; these are retagged as standard words and
 * joined by a play word that says how the macro repeats. StandardToHardware then writes the block,
 * replacing virtual keys with HID usages and folding each delay into the event before it.
 * JsonMacroToStandard runs the first stages from a macro file, and its result is what
 * StandardToHardware takes.
 */
#include "Kx860MacroEncoder.h"

#include "JsonHandle.h"
#include "Kx860KeyCodeTable.h"
#include "ProgramLog.h"

#include <QDebug>
#include <cstdlib>

namespace {
// Top bytes of the intermediate words.
constexpr quint32 kStepReleased = 2;
constexpr quint32 kStepPressed = 3;
constexpr quint32 kStepDelay = 4;
constexpr quint32 kStepPointer = 5;

// A pointer value packs two 12-bit fields, x in bits 0..11 and y in bits 12..23. The top bit of
// each is its sign, which leaves 11 bits of magnitude, up to 2047.
constexpr quint32 kNegativeX = 1u << 11;
constexpr quint32 kNegativeY = 1u << 23;
constexpr int kMagnitudeBits = 0x7FF;

// One hardware event being appended to a block.
class EventWriter
{
public:
    explicit EventWriter(MacroData_Talvo& block) : m_block(block) {}

    int count() const { return m_count; }
    void append(WORD w, BYTE c) { put(m_count++, BYTE(w), BYTE(w >> 8), c); }
    void appendRaw(BYTE b0, BYTE b1, BYTE b2) { put(m_count++, b0, b1, b2); }
    WORD wordOf(int index) const
    {
        const BYTE* e = m_block.events() + 3 * index;
        return WORD(e[0] | e[1] << 8);
    }
    void setWord(int index, WORD w)
    {
        BYTE* e = m_block.events() + 3 * index;
        e[0] = BYTE(w);
        e[1] = BYTE(w >> 8);
    }

private:
    void put(int index, BYTE b0, BYTE b1, BYTE b2)
    {
        BYTE* e = m_block.events() + 3 * index;
        e[0] = b0;
        e[1] = b1;
        e[2] = b2;
    }
    MacroData_Talvo& m_block;
    // Counts three-byte entries, not actions: a pointer move takes two.
    int m_count = 0;
};

// Undoes one axis of pointerValue, which stores sign and magnitude rather than two's complement:
// 0x805 in the x field is 5 with the sign bit set, so -5.
int signedAxis(quint32 value, int shift, quint32 negativeBit)
{
    const int magnitude = int((value >> shift) & kMagnitudeBits);
    return (value & negativeBit) ? -magnitude : magnitude;
}
} // namespace

WORD Kx860MacroEncoder::playWordOf(int macroType, int repeatTimes)
{
    if (macroType == kMacroTypeUntilPressedAgain)
        return Kx860StandardMacro::kRepeatUntilPressedAgain;
    if (macroType == kMacroTypeWhileHeld)
        return Kx860StandardMacro::kRepeatWhileHeld;
    // The repeat count matters just for this case; the two modes above ignore it.
    return WORD(repeatTimes);
}

// For x = -5 and y = 3 the magnitudes give 0x3005, and the sign bit of x makes it 0x3805.
quint32 Kx860MacroEncoder::pointerValue(int x, int y)
{
    quint32 value = quint32(std::abs(y) & 0xFFF) << 12 | quint32(std::abs(x) & 0xFFF);
    value = x < 0 ? value | kNegativeX : value & ~kNegativeX;
    value = y < 0 ? value | kNegativeY : value & ~kNegativeY;
    return value;
}

QVector<quint32> Kx860MacroEncoder::nodesToIntermediate(const QList<MacroNode>& nodes,
                                                        bool ignoreDelays)
{
    QVector<quint32> words;
    for (const MacroNode& node : nodes) {
        // Ignored delays become zero instead of being left out, so each event word is still
        // followed by a delay word.
        const quint32 delay = ignoreDelays ? 0 : quint32(node.TimeLapse);
        if (node.ValueType == MacroNode::KeyOrButton) {
            const quint32 step = node.State == 1 ? kStepReleased : kStepPressed;
            words << Kx860StandardMacro::word(step, quint32(node.KeyValue) & 0xFF);
        } else if (node.ValueType == MacroNode::PointerPosition) {
            qCDebug(programLog) << "SpecialCoordinateDelayTime" << delay;
            qCDebug(programLog) << "SpecialCoordinate" << node.CoordinateX << node.CoordinateY;
            words << Kx860StandardMacro::word(kStepPointer,
                                              pointerValue(node.CoordinateX, node.CoordinateY));
        } else {
            // Skips the delay as well, which would otherwise be attached to the event before this
            // node.
            continue;
        }
        words << Kx860StandardMacro::word(kStepDelay, delay);
    }
    return words;
}

QVector<quint32> Kx860MacroEncoder::intermediateToStandard(const QVector<quint32>& words)
{
    QVector<quint32> result;
    bool leading = true; // a delay before the first event has nothing to follow
    for (quint32 w : words) {
        const quint32 value = Kx860StandardMacro::valueOf(w);
        switch (Kx860StandardMacro::kindOf(w)) {
        case kStepReleased:
            result << Kx860StandardMacro::word(Kx860StandardMacro::kReleased, value);
            leading = false;
            break;
        case kStepPressed:
            result << Kx860StandardMacro::word(Kx860StandardMacro::kPressed, value);
            leading = false;
            break;
        case kStepPointer:
            result << Kx860StandardMacro::word(Kx860StandardMacro::kPointerMove, value);
            leading = false;
            break;
        case kStepDelay:
            // Words from nodesToIntermediate start with an event, so this drops something just for
            // input built in another way.
            if (!leading)
                result << Kx860StandardMacro::word(Kx860StandardMacro::kDelay, value);
            break;
        default:
            break;
        }
    }
    qCDebug(programLog) << "pMacro number:" << result.size();
    return result;
}

Kx860StandardMacro Kx860MacroEncoder::nodesToStandard(const QList<MacroNode>& nodes,
                                                      bool ignoreDelays, int macroType,
                                                      int repeatTimes)
{
    Kx860StandardMacro macro;
    macro.playWord = playWordOf(macroType, repeatTimes);
    macro.words = intermediateToStandard(nodesToIntermediate(nodes, ignoreDelays));
    return macro;
}

std::optional<Kx860StandardMacro> Kx860MacroEncoder::JsonMacroToStandard(const JsonHandle& json,
                                                                         const QString& path)
{
    // An empty node list gives no macro at all, and the play settings are then not read.
    const QList<MacroNode> nodes = json.getMacroNodeList(path);
    if (nodes.isEmpty())
        return std::nullopt;
    qCDebug(programLog) << "node len:" << nodes.size();
    return nodesToStandard(nodes, json.getIgnoreDelayTime(path) == kIgnoreDelays,
                           json.getMacroType(path), json.getRepeatTimes(path));
}

// False means a key without a usage, too many events or an unknown kind. The block has been
// cleared by then and may be partly filled, with its size not yet set, so its contents are not to
// be used after a failure.
bool Kx860MacroEncoder::StandardToHardware(const Kx860StandardMacro& macro, MacroData_Talvo& block)
{
    block.clear();
    block.setRepeatCount(macro.playWord);
    EventWriter events(block);
    int pointerMarker = -1; // the marker of the last item, when it was a pointer move
    for (quint32 w : macro.words) {
        const quint32 value = Kx860StandardMacro::valueOf(w);
        switch (Kx860StandardMacro::kindOf(w)) {
        case Kx860StandardMacro::kPressed:
        case Kx860StandardMacro::kReleased: {
            const BYTE usage = Kx860KeyCodeTable::VkToHid(int(value));
            // One unknown key refuses the whole macro, since dropping the event could leave a
            // press without its release.
            if (usage == 0)
                return false;
            const bool pressed = Kx860StandardMacro::kindOf(w) == Kx860StandardMacro::kPressed;
            events.append(pressed ? 1 : 0, usage);
            pointerMarker = -1;
            break;
        }
        case Kx860StandardMacro::kDelay: {
            // Bit 0 of an event word is the pressed flag, so the delay starts at bit 1: a delay of
            // 100 becomes 200, and after a key press the word is 201.
            const WORD delay = WORD(value << 1);
            // After a pointer move the last entry holds coordinates, which a delay would
            // overwrite, so it goes into the marker entry before them. A delay with no event
            // before it is dropped.
            if (pointerMarker >= 0)
                events.setWord(pointerMarker, WORD(events.wordOf(pointerMarker) | delay));
            else if (events.count() > 0)
                events.setWord(events.count() - 1,
                               WORD((events.wordOf(events.count() - 1) & 1) | delay));
            break;
        }
        case Kx860StandardMacro::kPointerMove: {
            const int x = signedAxis(value, 0, kNegativeX);
            // The vertical axis changes sign on its way to the mouse.
            const int d = -signedAxis(value, 12, kNegativeY);
            // Room for both entries is checked before either is written, so a marker is not left
            // without its coordinates.
            if (events.count() + 2 > kMaxEvents)
                return false;
            pointerMarker = events.count();
            events.append(0, kPointerMarker);
            // Both axes become 12-bit two's complement, their high four bits sharing the first
            // byte. With x = -5 and y = 3, d is -3 and the bytes are 0xFF, 0xFB, 0xFD; with x =
            // 300 and y = -20 they are 0x10, 0x2C, 0x14.
            events.appendRaw(BYTE(((x >> 8) & 0xF) << 4 | ((d >> 8) & 0xF)), BYTE(x), BYTE(d));
            break;
        }
        default:
            return false;
        }
        if (events.count() > kMaxEvents)
            return false;
    }
    block.setMacroSize(MacroData_Talvo::kHeaderSize + MacroData_Talvo::kEventSize * events.count());
    return true;
}
