/*
 * Counts the nested actions of each thread and holds one silent flag for them, cleared when the
 * outermost begins and ends, so an inner action keeps what an earlier exchange noted.
 */
#include "HidAction.h"

namespace {
struct ActionState
{
    int depth = 0;
    bool silent = false;
};

ActionState& actionState()
{
    thread_local ActionState s;
    return s;
}
} // namespace

HidAction::HidAction()
{
    ActionState& s = actionState();
    if (s.depth++ == 0)
        s.silent = false;
}

HidAction::~HidAction()
{
    ActionState& s = actionState();
    if (--s.depth == 0)
        s.silent = false;
}

void HidAction::noteSilentDevice()
{
    ActionState& s = actionState();
    if (s.depth > 0)
        s.silent = true;
}

bool HidAction::deviceSilent()
{
    return actionState().silent;
}
