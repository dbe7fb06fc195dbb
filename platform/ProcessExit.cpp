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
} // namespace

void exitProcess(int code)
{
    if (const ProcessExitHandler& handler = currentHandler()) {
        handler(code);
        return;
    }
    std::fflush(nullptr);
    std::exit(code);
}

ProcessExitHandler setProcessExitHandler(ProcessExitHandler handler)
{
    return std::exchange(currentHandler(), std::move(handler));
}
