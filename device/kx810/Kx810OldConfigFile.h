#pragma once
// The text file form of a KX810-family configuration (Config{n}.txt), which
// the cloud upload carries and a download may bring back: the 234 record
// bytes, then 16 macro blocks, each 0xFF 0xFF followed by the macro's two
// repeat bytes and the two bytes of each event, closed by the end pair
// 0x00 0x00; a macro without events is 0xFF 0xFF 0x00 0x00.
//
// The reader walks the bytes after the record in pairs: 0xFF 0xFF marks a
// block and is skipped; 0x00 0x00 closes the current macro (one that has
// events keeps the end pair as its last event) and the next pair belongs to
// the next macro; otherwise the first pair of a macro is its repeat pair and
// the others are its events. After the 16th macro the walk stops. A block
// that lacks its end pair (a file of this form may hold one) runs on into
// the next one.
#include "Kx810Configuration.h"

#include <QByteArray>

class Kx810OldConfigFile
{
public:
    static constexpr int kRecordBytes = 234;

    static QByteArray write(const Kx810Configuration& configuration);
    // False, with the configuration untouched, for bytes shorter than the
    // record (a cut-off download); otherwise fills record and macros.
    static bool read(const QByteArray& bytes, Kx810Configuration* configuration);

private:
    static void appendMacroBlock(QByteArray& out, const MacroData_Vortane& macro);
};
