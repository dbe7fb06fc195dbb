#include "OverlayKeyboard.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QVariant>
#include <QWidget>

OverlayKeyboard::OverlayKeyboard(QWidget* window) : m_window(window)
{
    // Keys go to the focus widget and the wheel to the widget under the
    // pointer, neither through the window's own filters: only the
    // application's filter sees them all.
    qApp->installEventFilter(this);
}

OverlayKeyboard::~OverlayKeyboard()
{
    qApp->removeEventFilter(this);
}

namespace {
constexpr char kLeavesKeyboard[] = "qzr07LeavesKeyboardBeneath";
}

void OverlayKeyboard::leaveKeyboardBeneath(QDialog* cover)
{
    cover->setProperty(kLeavesKeyboard, true);
}

bool OverlayKeyboard::leavesKeyboardBeneath(const QDialog* dialog)
{
    return dialog->testAttribute(Qt::WA_TransparentForMouseEvents) ||
           dialog->property(kLeavesKeyboard).toBool();
}

bool OverlayKeyboard::takesKeyboard(const QDialog* dialog) const
{
    return dialog && dialog->parentWidget() == m_window && dialog->isVisibleTo(m_window) &&
           !leavesKeyboardBeneath(dialog);
}

QDialog* OverlayKeyboard::owner() const
{
    // The children's order is their stacking order, bottom first.
    const QObjectList& children = m_window->children();
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        auto* dialog = qobject_cast<QDialog*>(*it);
        if (takesKeyboard(dialog))
            return dialog;
    }
    return nullptr;
}

QDialog* OverlayKeyboard::overlayOf(QObject* object) const
{
    auto* dialog = qobject_cast<QDialog*>(object);
    return dialog && dialog->parentWidget() == m_window ? dialog : nullptr;
}

bool OverlayKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ZOrderChange:
        if (QDialog* overlay = overlayOf(watched)) {
            if (event->type() == QEvent::Show)
                overlayShown(overlay);
            else if (QDialog* top = owner())
                focusInto(top);
        }
        return false;
    case QEvent::Hide:
        // Only the overlay's own hide: a hide of the whole window (into the
        // tray) leaves its overlays as they are.
        if (QDialog* overlay = overlayOf(watched); overlay && overlay->isHidden())
            overlayHidden(overlay);
        return false;
    case QEvent::FocusIn:
        // A control beneath given the focus meanwhile (Tab along the
        // window's focus chain, a page's own setFocus): back into the owner.
        if (watched->isWidgetType())
            keepFocusInOwner(static_cast<QWidget*>(watched),
                             static_cast<QFocusEvent*>(event)->reason());
        return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        if (watched->isWidgetType())
            return refused(static_cast<QWidget*>(watched), event);
        return false;
    default:
        return false;
    }
}

bool OverlayKeyboard::refused(QWidget* receiver, QEvent* event)
{
    if (receiver->window() != m_window)
        return false;
    QDialog* const top = owner();
    // The window itself gets what the owner left unhandled (Qt passes keys
    // and the wheel on to the parent): nothing beneath is reached that way.
    if (!top || receiver == top || top->isAncestorOf(receiver) || receiver->isAncestorOf(top))
        return false;
    if (event->type() == QEvent::Wheel)
        return true;
    // A key meant for a control beneath: the owner takes the keyboard (the
    // control keeps its place to get it back) and the key.
    noteFocusBefore(top);
    focusInto(top);
    QWidget* const focus = m_window->focusWidget();
    QCoreApplication::sendEvent(focus && (focus == top || top->isAncestorOf(focus)) ? focus : top,
                                event);
    return true;
}

void OverlayKeyboard::noteFocusBefore(QDialog* overlay)
{
    QWidget* const focus = m_window->focusWidget();
    if (m_focusBefore.contains(overlay) || !focus || focus == overlay ||
        overlay->isAncestorOf(focus))
        return;
    // Taken back as the overlay hides (a dialog hides as it is destroyed).
    m_focusBefore.insert(overlay, focus);
}

void OverlayKeyboard::overlayShown(QDialog* overlay)
{
    if (!takesKeyboard(overlay))
        return;
    noteFocusBefore(overlay);
    // The overlay on top may be another one (a cover shown under the
    // dialogs raised over it): that one keeps the keyboard.
    if (QDialog* top = owner())
        focusInto(top);
}

void OverlayKeyboard::overlayHidden(QDialog* overlay)
{
    const QPointer<QWidget> before = m_focusBefore.take(overlay);
    QWidget* const focus = m_window->focusWidget();
    // The focus left the overlay already (it was given elsewhere): it stays.
    if (focus && focus != overlay && !overlay->isAncestorOf(focus))
        return;
    if (QDialog* top = owner()) {
        if (before && before->isVisibleTo(m_window) && top->isAncestorOf(before))
            before->setFocus(Qt::OtherFocusReason);
        else
            focusInto(top);
        return;
    }
    if (before && before->isVisibleTo(m_window) && before->isEnabled())
        before->setFocus(Qt::OtherFocusReason);
    else
        m_window->setFocus(Qt::OtherFocusReason);
}

void OverlayKeyboard::focusInto(QDialog* overlay)
{
    QWidget* const focus = m_window->focusWidget();
    if (focus && (focus == overlay || overlay->isAncestorOf(focus)))
        return;
    // Where the overlay had it last (a dialog under a notice that went),
    // or the overlay itself: its keys (Escape) reach it, and no control of
    // its own moves by a key the user meant for something else.
    QWidget* const inside = overlay->focusWidget();
    if (inside && inside != overlay && overlay->isAncestorOf(inside) &&
        inside->isVisibleTo(overlay) && inside->isEnabled())
        inside->setFocus(Qt::OtherFocusReason);
    else
        overlay->setFocus(Qt::OtherFocusReason);
}

void OverlayKeyboard::keepFocusInOwner(QWidget* receiver, Qt::FocusReason reason)
{
    if (receiver->window() != m_window)
        return;
    QDialog* const top = owner();
    if (!top || receiver == top || top->isAncestorOf(receiver))
        return;
    noteFocusBefore(top);
    // Tab goes round within the overlay: past its last control to its first.
    QList<QWidget*> tabbable;
    for (QWidget* w = top->nextInFocusChain(); w && w != top; w = w->nextInFocusChain()) {
        if (top->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(top) &&
            w->isEnabled())
            tabbable << w;
    }
    if (reason == Qt::TabFocusReason && !tabbable.isEmpty())
        tabbable.first()->setFocus(reason);
    else if (reason == Qt::BacktabFocusReason && !tabbable.isEmpty())
        tabbable.last()->setFocus(reason);
    else
        focusInto(top);
}
