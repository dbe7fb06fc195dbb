#pragma once
#include <QHash>
#include <QObject>
#include <QPointer>

class QDialog;
class QEvent;
class QWidget;

// The keyboard of a window whose dialogs and covers are child overlays:
// frameless dialogs laid over its client area, run with exec or shown and
// hidden. A child overlay is no window of its own, so Qt's modality neither
// gives it the keyboard nor keeps keys and the wheel from the control under
// it. This keeper does both for every dialog child of its window, whoever
// shows it:
//   - the overlay on top that takes input (the owner: the last shown dialog
//     child in the window's stacking order that clicks do not pass through)
//     gets the focus as it appears, unless it put the focus into itself;
//   - a key or wheel event meant for any other widget of the window is
//     refused; a key goes to the owner instead (its Escape, its Tab); the
//     focus given to any other widget (Tab along the window's focus chain)
//     comes back into the owner;
//   - as the overlay goes, the focus goes back to where it was before it
//     came (or into the overlay that is then on top).
// A brief sign whose clicks pass through to the controls (the loading
// cover's showBriefly) takes nothing, nor does a cover that leaves the keys
// to the controls beneath it (leaveKeyboardBeneath).
class OverlayKeyboard : public QObject
{
    Q_OBJECT
public:
    // Not a child of the window: the window holds it as a member.
    explicit OverlayKeyboard(QWidget* window);
    ~OverlayKeyboard() override;

    // Marks a cover whose controls beneath keep the keyboard: the loading
    // cover of a write, under which each further key of a spin box is a
    // further step.
    static void leaveKeyboardBeneath(QDialog* cover);
    static bool leavesKeyboardBeneath(const QDialog* dialog);

    // The overlay that owns the keyboard now; null: none.
    QDialog* owner() const;
    // A dialog child of the window that is shown and takes input.
    bool takesKeyboard(const QDialog* dialog) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QDialog* overlayOf(QObject* object) const;
    void overlayShown(QDialog* overlay);
    void overlayHidden(QDialog* overlay);
    // A key or wheel event for a widget of the window outside the owner:
    // true when it is refused.
    bool refused(QWidget* receiver, QEvent* event);
    void focusInto(QDialog* overlay);
    void keepFocusInOwner(QWidget* receiver, Qt::FocusReason reason);
    void noteFocusBefore(QDialog* overlay);

    QWidget* m_window;
    // Where the focus was as each overlay took it.
    QHash<QDialog*, QPointer<QWidget>> m_focusBefore;
};
