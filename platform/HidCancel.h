#pragma once
// Ending the HID transfers of a thread that is to end. A close of the
// program while the device thread waits for a mouse that does not answer
// ends at once: a stalled exchange has nothing to finish. From the moment a
// thread is cancelled, every transfer it makes fails at once with
// HidError::Cancelled, and a request it has blocked in the kernel (a
// GET_REPORT the device does not answer) is interrupted by a signal where
// the kernel waits interruptibly (uhid); a USB control request runs to its
// own time-out. The simulated devices' stalls end the same way.
//
// The window cancels the device thread only while no firmware update is
// asked for or runs: an update is never cut.
class QThread;

class HidCancel
{
public:
    // Any thread.
    static void cancelTransfersOf(QThread* thread);
    // Sends the signal again to the thread if it is blocked in a transfer:
    // a signal that came just before its call began does not end that call.
    // Whoever waits for the thread calls it while waiting.
    static void interruptBlocked(QThread* thread);
    // The thread has ended: forgotten (a later thread may have its address).
    static void forget(QThread* thread);
    // Whether the calling thread's transfers are cancelled.
    static bool isCancelled();

    // Brackets a call that may block in the kernel, so that a cancellation
    // interrupts it. One at a time per thread.
    class BlockingCall
    {
    public:
        BlockingCall();
        ~BlockingCall();
        BlockingCall(const BlockingCall&) = delete;
        BlockingCall& operator=(const BlockingCall&) = delete;
    };
};
