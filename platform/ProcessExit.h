#pragma once
// Ending the process at once. The program ends this way from the tray's exit
// action, the device-needed overlay's exit button and a few warnings. Work
// that must be finished first (the window stops its worker threads) is
// registered as the preparation, which every end runs before anything else.
// The end itself goes through one replaceable function so that a test can
// record it instead of losing its process.
#include <functional>

using ProcessExitHandler = std::function<void(int code)>;

// Ends the process with the code (the C library's exit), or hands the code to
// the handler set by setProcessExitHandler. With a handler set the call
// returns, so callers do nothing after it that assumes the process is gone.
void exitProcess(int code);

using ProcessExitPreparation = std::function<void()>;

// Sets what every exitProcess runs first (empty: nothing); returns the
// preparation that was set before.
ProcessExitPreparation setProcessExitPreparation(ProcessExitPreparation preparation);

// Replaces the end of the process; an empty handler restores the real exit.
// Returns the handler that was set before.
ProcessExitHandler setProcessExitHandler(ProcessExitHandler handler);
