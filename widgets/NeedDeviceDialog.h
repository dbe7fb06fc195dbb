#pragma once
#include <QDialog>
#include <QTimer>

namespace Ui {
class NeedDeviceDialog;
}

// The cover over the whole window while no mouse is open: it asks for the
// mouse, offers to end the program and, once it has been shown for a while,
// a firmware repair (for a mouse that only shows up in its update mode). The
// window shows and hides it; it is never run modally.
class NeedDeviceDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kRepairLinkDelayMs = 3800;

    // The delay before the repair link shows is for tests.
    explicit NeedDeviceDialog(QWidget* parent = nullptr,
                              int repairLinkDelayMs = kRepairLinkDelayMs);
    ~NeedDeviceDialog() override;

    // true: hides the cover, stops the timer and hides the repair link;
    // false: shows the cover and starts the timer anew.
    void SetDialogHidden(bool hide);
    // Hides or shows the message panel only; the dark cover stays.
    void SetWarningWidgetHidden(bool hide);
    // The cover is up with its message panel: it says that no mouse is there.
    bool isPanelShown() const;
    void LoadDialogTexts();
    // What the cover says of a mouse that is there: none (it asks for one);
    // in update mode (its update dialog closed unfinished: the repair is
    // offered at once); opening (a mouse found, its open under way and not
    // yet overdue); not responding (an open that waits longer for its
    // answers, or did not end well; through a receiver, the mouse may be
    // asleep). Never the question for a mouse while one is connected.
    enum class Found
    {
        None,
        UpdateMode,
        Opening,
        NotResponding
    };
    void setFound(Found found, bool throughReceiver = false);
    Found found() const { return m_found; }
    // UpdateMode (true) or None (false).
    void setUpdateModeFound(bool found);
    bool isUpdateModeFound() const { return m_found == Found::UpdateMode; }

    bool isRepairLinkShown() const;
    const QTimer& repairLinkTimer() const { return m_timer; }

signals:
    void sig_closeWindow();
    void sig_ShowUpdateWidget(bool isChangeable, bool isLocalUpdateState, int mouseType,
                              bool isUpdateNow);

public slots:
    void slot_TimeOut();

private slots:
    void on_OkButton_clicked();
    void on_FirmwareRepairPushButton_clicked();

protected:
    // Escape leaves the cover: it goes once a mouse opens (a dialog's
    // Escape would hide it over pages that show no mouse).
    void keyPressEvent(QKeyEvent* event) override;

private:
    Ui::NeedDeviceDialog* ui;
    QTimer m_timer;
    Found m_found = Found::None;
    bool m_throughReceiver = false;
};
