#pragma once
// The firmware update's window side: the update's state, held past the
// device controller (whose thread deletes it as it ends), whether an update
// keeps the program from ending now, and an end asked for meanwhile, carried
// out once the state tells the update's end. The window shows what it says:
// the busy notice's note that the program ends after the update (waiting),
// the update dialog's end (ended), the end itself (endNow).
#include "FirmwareUpdateState.h"

#include <QObject>
#include <memory>

class FirmwareUpdateWatch : public QObject
{
    Q_OBJECT
public:
    FirmwareUpdateWatch(std::shared_ptr<FirmwareUpdateState> state, QObject* parent);

    // An update is asked for or runs, while the controller's thread runs:
    // once that has been stopped (controllerStopped), a request it never
    // took is not an update to wait for.
    bool busy() const;
    void controllerStopped() { m_controllerRuns = false; }
    // An end is asked for: while busy it waits (true, and waiting is told
    // again at each request); false: the program may end now.
    bool holdEnd();
    // An end waits for the update.
    bool endWaits() const { return m_endAfterUpdate; }
    // For the wait for the device thread, which asks it, never the
    // controller.
    const FirmwareUpdateState* state() const { return m_state.get(); }

signals:
    void waiting();
    void ended(FirmwareUpdateState::Result result);
    void endNow();

private:
    void onEnded(FirmwareUpdateState::Result result);

    const std::shared_ptr<FirmwareUpdateState> m_state;
    bool m_controllerRuns = true;
    bool m_endAfterUpdate = false;
};
