#pragma once
// Texts that come from outside the program (the web service's replies and
// messages, names of downloaded files and macros, the account's nickname)
// made harmless for where they go.
#include <QString>

namespace OutsideText {

// For a log line: every control character (C0 with NUL, CR, LF and escape,
// DEL, C1, the line and paragraph separators and the bidirectional controls)
// as a visible escape ("\n", "\r", "\t", "\xNN", "\uNNNN"), so a text can
// neither end a line nor forge one, nor send the terminal escape codes.
QString escapedForLog(const QString& text);

// For the window: the bidirectional embeddings, overrides, isolates and
// marks removed, so that a text shows its characters in the order they come
// ("\u202Egnp.exe" shows as "gnp.exe", never as "exe.png").
QString withoutBidiControls(const QString& text);

// Whether the character is one withoutBidiControls removes.
bool isBidiControl(QChar c);

} // namespace OutsideText
