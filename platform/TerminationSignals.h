#pragma once
// Turns the termination requests a desktop sends a program (SIGTERM at the
// end of a session, SIGHUP when its terminal goes, SIGINT from Ctrl+C) into a
// Qt signal on the thread that created this object, so that the program ends
// through its event loop like any other orderly exit instead of being cut
// off in the middle of a device transfer or a file rewrite.
//
// The signal handler only writes one byte to a socket pair (the one thing
// that is safe there); a socket notifier reads it on the event loop.
//
// catchEarly() installs the handlers before the object can exist (before the
// application object): a request that comes while the program starts waits
// in the socket pair and is heard once the object's event loop runs.
#include <QObject>

class QSocketNotifier;

class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    // Installs the handlers. Only one object may exist at a time; the
    // handlers are restored to the default when it is destroyed.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Installs the handlers now, without an object to hear them yet; the
    // next object takes over the requests that came in between.
    static void catchEarly();
    // Gives the signals their defaults again while no object holds them
    // (a start that only passes a message on and ends).
    static void releaseEarly();

    bool isInstalled() const { return m_notifier != nullptr; }

signals:
    void terminationRequested(int signalNumber);

private:
    void readPendingSignal();

    QSocketNotifier* m_notifier = nullptr;
};
