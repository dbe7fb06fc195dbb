#pragma once
#include <QDialog>
#include <QList>
#include <QPointer>
#include <QTimer>

namespace Ui {
class LoadMessageDialog;
}

// The light cover with a turning spinner that the window shows while the
// device or the cloud works. The spinner turns in four quarter turns, one per
// tick; a stop asked for in the middle of a turn waits for the turn to end,
// so a started cover is always seen for a whole turn.
//
// Two owners may hold it at once: the window (its start-up, the cloud page)
// and the device controller's work, each with its own start and stop. It
// goes only once neither holds it, so the end of one owner's work never
// uncovers the controls while the other's goes on.
class LoadMessageDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kTickMs = 180;
    static constexpr int kTicksPerTurn = 4;
    static constexpr const char* kSpinnerPicture = ":/picture/picture/load.png";

    // Starts itself at once (the window then asks it to stop, so that it
    // shows for the rest of one turn at start-up). The tick interval is for
    // tests.
    explicit LoadMessageDialog(QWidget* parent = nullptr, int tickMs = kTickMs);
    ~LoadMessageDialog() override;

    // Shows the cover for the rest of one spinner turn, as a sign only:
    // clicks go through it to the controls beneath (three quick clicks on a
    // spin box are three steps).
    void showBriefly();

    // Controls of the window that stay clickable under the cover (the
    // configuration buttons: a choice made while the mouse is busy is taken
    // once it is free). The cover leaves them out: they are not dimmed.
    void letClicksThrough(const QList<QWidget*>& controls);

    int tickCount() const { return m_tickCount; }
    bool isStopPending() const { return m_stopPending; }
    bool isTurning() const { return m_timer.isActive(); }

    bool isHeldByDevice() const { return m_heldByDevice; }

public slots:
    // The window's start and stop.
    void slot_StartLoadingDialog();
    void slot_StopLoadingDialog();
    // The device controller's: one start and one stop per piece of work.
    void slot_StartDeviceWork();
    void slot_StopDeviceWork();
    // One spinner tick, driven by the timer.
    void transform();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Escape leaves the cover: only the end of the work it covers takes it
    // away (a dialog's Escape would hide it).
    void keyPressEvent(QKeyEvent* event) override;

private:
    void startCover(bool clicksGoThrough);
    void stopUnlessHeld();
    void leaveOutControls();

    Ui::LoadMessageDialog* ui;
    QTimer m_timer;
    int m_tickMs;
    int m_tickCount = 0;
    bool m_stopPending = false;
    bool m_heldByWindow = false;
    bool m_heldByDevice = false;
    QList<QPointer<QWidget>> m_clickable;
};
