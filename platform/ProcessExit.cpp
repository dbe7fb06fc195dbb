/*
 * Runs the registered preparation, then either hands the exit code to a replacement handler and
 * returns, or flushes the C streams and ends the process. Both hooks live in function-local
 * statics that the setters swap.
 */
#include "ProcessExit.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {
ProcessExitHandler& currentHandler()
{
    static ProcessExitHandler handler;
    return handler;
}

ProcessExitPreparation& currentPreparation()
{
    static ProcessExitPreparation preparation;
    return preparation;
}
} // namespace

void exitProcess(int code)
{
    // A copy: the preparation may clear itself while it runs.
    if (const ProcessExitPreparation preparation = currentPreparation())
        preparation();
    if (const ProcessExitHandler& handler = currentHandler()) {
        handler(code);
        return;
    }
    std::fflush(nullptr);
    std::exit(code);
}

ProcessExitHandler setProcessExitHandler(ProcessExitHandler handler)
{
    // The previous handler goes back to the caller, which can restore it later.
    return std::exchange(currentHandler(), std::move(handler));
}

ProcessExitPreparation setProcessExitPreparation(ProcessExitPreparation preparation)
{
    return std::exchange(currentPreparation(), std::move(preparation));
}
