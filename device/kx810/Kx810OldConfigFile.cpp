/*
 * Writes a configuration as one run of bytes and rebuilds it from them. write copies the record
 * and lets appendMacroBlock add a block per macro; with no macro holding events that is 234 + 16 x
 * 4 = 298 bytes. read is a small state machine over byte pairs, whose state is the macro index and
 * the flag that says whether the next pair is the macro's header.
 */
#include "Kx810OldConfigFile.h"

#include "ProgramLog.h"

#include <QDebug>
#include <cstring>

namespace {
// Reads two bytes, so at + 1 must lie inside the array; the loop in read sees to that.
bool isPair(const QByteArray& bytes, int at, BYTE first, BYTE second)
{
    return BYTE(bytes[at]) == first && BYTE(bytes[at + 1]) == second;
}

bool endsWithEndPair(const MacroData_Vortane& macro)
{
    return !macro.events.isEmpty() && macro.events.last() == MacroEvent_Vortane{0, 0};
}
} // namespace

void Kx810OldConfigFile::appendMacroBlock(QByteArray& out, const MacroData_Vortane& macro)
{
    out.append(char(0xFF));
    out.append(char(0xFF));
    // The header bytes of a macro without events are not written, so they do not survive a round
    // trip.
    if (macro.events.isEmpty()) {
        out.append(2, '\0');
        return;
    }
    out.append(char(macro.header[0]));
    out.append(char(macro.header[1]));
    for (const MacroEvent_Vortane& event : macro.events) {
        out.append(char(event.first));
        out.append(char(event.second));
    }
    // Macros read from the mouse come without their end pair; the reader
    // moves to the next macro only at one.
    if (!endsWithEndPair(macro))
        out.append(2, '\0');
}

QByteArray Kx810OldConfigFile::write(const Kx810Configuration& configuration)
{
    QByteArray out(reinterpret_cast<const char*>(configuration.record.bytes), kRecordBytes);
    for (int i = 0; i < Kx810Configuration::kMacroCount; ++i) {
        if (!configuration.macros[i].events.isEmpty())
            qCDebug(programLog) << "list != 0" << i;
        appendMacroBlock(out, configuration.macros[i]);
    }
    qCDebug(programLog) << "ba len:" << out.size() << "sumByte" << out.size() - kRecordBytes;
    return out;
}

// Start from a fresh configuration: a macro whose block is empty or absent is not cleared here.
bool Kx810OldConfigFile::read(const QByteArray& bytes, Kx810Configuration* configuration)
{
    if (!configuration || bytes.size() < kRecordBytes) {
        qCDebug(programLog) << "get file error: shorter than the record" << bytes.size();
        return false;
    }
    std::memcpy(configuration->record.bytes, bytes.constData(), kRecordBytes);
    // An odd last byte is logged only; the loop's bound on at + 1 leaves it out.
    const int remainder = (bytes.size() - kRecordBytes) % 2;
    if (remainder)
        qCDebug(programLog) << "get file error"
                            << "ErrorPostion" << remainder;
    int index = 0;
    bool expectRepeat = true;
    for (int at = kRecordBytes; at + 1 < bytes.size(); at += 2) {
        if (index >= Kx810Configuration::kMacroCount)
            break;
        MacroData_Vortane& macro = configuration->macros[index];
        if (isPair(bytes, at, 0xFF, 0xFF)) {
            qCDebug(programLog) << "Find start of Positon " << at;
            continue;
        }
        if (isPair(bytes, at, 0x00, 0x00)) {
            qCDebug(programLog) << "Find The End of Macro At Position " << at;
            if (!macro.events.isEmpty())
                macro.events.append(MacroEvent_Vortane{0, 0});
            ++index;
            expectRepeat = true;
            continue;
        }
        const MacroEvent_Vortane pair{BYTE(bytes[at]), BYTE(bytes[at + 1])};
        // After the record, FF FF 01 00 05 04 85 04 00 00 gives the header 01 00 and the events
        // (05, 04), (85, 04) and (00, 00).
        if (expectRepeat) {
            qCDebug(programLog) << "reapeat " << pair.first << pair.second;
            macro.header[0] = pair.first;
            macro.header[1] = pair.second;
            macro.events.clear();
            expectRepeat = false;
            continue;
        }
        macro.events.append(pair);
    }
    return true;
}
