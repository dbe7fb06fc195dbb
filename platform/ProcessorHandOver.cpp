#include "ProcessorHandOver.h"

#include <sched.h>

void letHandedWorkStart()
{
    // The fair scheduler runs another thread queued on this processor first,
    // if there is one; the caller goes on once that thread blocks (the
    // device thread: at its first protocol pause, after one output report).
    sched_yield();
}
