#pragma once
// What tells a watcher that a backend's devices may have changed: a
// descriptor that becomes readable then, so that the watcher's thread sleeps
// in its event loop until the kernel (or the simulated bus) has something to
// say, and no timer wakes it while nothing is plugged in or out. Each source
// is its watcher's own: one thread reads it.
class HidChangeSource
{
public:
    virtual ~HidChangeSource() = default;
    // Readable while changes wait to be taken.
    virtual int descriptor() const = 0;
    // Reads what waits; true when any of it may change the backend's listing
    // (false: only other files came and went). Never blocks.
    virtual bool takeChanges() = 0;
    // False once the source can tell nothing more (what it watched went
    // away): the listing then has to be polled.
    virtual bool watching() const { return true; }
};
