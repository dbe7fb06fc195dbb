#pragma once
// Turns a macro file into the KX860 family's device macro block:
// file -> intermediate words -> standard macro -> 3-byte hardware events.
//
// Hardware block: 16-bit total length (4 + 3 per event), 16-bit play word,
// then events of a 16-bit word W and a code C:
// - key or mouse button: W bit 0 pressed, bits 1..15 the delay after it;
//   C the HID usage (mouse buttons 0xF0, 0xF1, 0xF2);
// - pointer move: a marker (W bits 1..15 the delay after the move, C 0xF7),
//   then X and -Y as 12-bit numbers: (X >> 8) << 4 | (-Y >> 8), X, -Y.
// At most 1363 events; a delay keeps its low 15 bits.
#include "Kx860StandardMacro.h"
#include "MacroData_Talvo.h"
#include "MacroNode.h"

#include <QList>
#include <QString>
#include <optional>

class JsonHandle;

class Kx860MacroEncoder
{
public:
    static constexpr int kMaxEvents = 1363;
    static constexpr BYTE kPointerMarker = 0xF7;
    static constexpr int kMacroTypeUntilPressedAgain = 2;
    static constexpr int kMacroTypeWhileHeld = 4;
    static constexpr int kIgnoreDelays = 2;

    // The standard macro of a macro file; none when the file has no events.
    static std::optional<Kx860StandardMacro> JsonMacroToStandard(const JsonHandle& json,
                                                                 const QString& path);
    // The same from what a file holds.
    static Kx860StandardMacro nodesToStandard(const QList<MacroNode>& nodes, bool ignoreDelays,
                                              int macroType, int repeatTimes);
    static WORD playWordOf(int macroType, int repeatTimes);

    // Fills the block (zeroed first); false for a key missing from the
    // key-code table, a word of no known kind or more than 1363 events, in
    // which case the block's content means nothing.
    static bool StandardToHardware(const Kx860StandardMacro& macro, MacroData_Talvo& block);

private:
    static QVector<quint32> nodesToIntermediate(const QList<MacroNode>& nodes, bool ignoreDelays);
    static QVector<quint32> intermediateToStandard(const QVector<quint32>& words);
    static quint32 pointerValue(int x, int y);
};
