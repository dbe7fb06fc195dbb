#pragma once
// Watching and stopping another process by its id. The restart helper waits
// for the program's old instance to end; the program stops a helper it started
// itself. Neither looks a process up by its name: a process id is only acted on
// once /proc shows which program runs under it.
#include <QString>

// A process id as it may be given in the environment or a file: a positive
// decimal number, nothing else. Gives 0 for anything else.
qint64 parseProcessId(const QString& text);

// The full path of the program that runs as the process, or empty when no
// such process exists (or it may not be looked at).
QString processProgramPath(qint64 processId);

// Whether the process has begun to end: it gives up its memory (and with it
// the link to its program) before its end is reported. A zombie has.
bool processIsEnding(qint64 processId);

// Waits until the process has ended (a zombie counts as ended). A negative
// timeout waits as long as it takes. True when it ended or never existed.
bool waitForProcessEnd(qint64 processId, int timeoutMs);

// Ends the process at once (it cannot refuse), then waits up to the timeout
// for it to be gone. True when it is gone.
bool killProcessAndWait(qint64 processId, int timeoutMs);
