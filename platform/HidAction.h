#pragma once
// One action with a device on the calling thread: an open, a read of the
// mouse, a change. A device that let an exchange of the action run out of its
// time without one report (every read failed, or a read or write the kernel
// held past the exchange's deadline) is silent for the rest of that action:
// its later exchanges fail at once instead of each waiting out its own
// deadline again, so that an action of many exchanges with a silent mouse
// ends within about one exchange's deadline (and one request the kernel
// holds). The next action asks the device again.
//
// Actions nest: an action begun inside another is part of it (an open's
// profile read). Without an action, every exchange stands alone.
class HidAction
{
public:
    HidAction();
    ~HidAction();
    HidAction(const HidAction&) = delete;
    HidAction& operator=(const HidAction&) = delete;

    // An exchange of the action under way found the device silent; nothing
    // where no action runs on this thread.
    static void noteSilentDevice();
    // Whether an earlier exchange of the action under way found it silent.
    static bool deviceSilent();
};
