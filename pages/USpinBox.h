#pragma once
// The CPI entry of a stage row: a line edit with up and down buttons. The
// buttons and the Up and Down keys step by the model's step and report at
// once; an unused stage (no value) shows as off; a typed value is
// committed on Enter, Tab or the focus going elsewhere (never because the
// pointer moved), then clamped to the model's range and brought down to the
// step grid. Every key press reaches the entry while it has the focus; the
// wheel over the entry that has it steps as Up and Down do (over one that
// has not, the wheel is the page's).
#include "CpiStepRules.h"

#include <QWidget>

class QLineEdit;
class QPushButton;

class USpinBox : public QWidget
{
    Q_OBJECT
public:
    explicit USpinBox(QWidget* parent = nullptr);

    // The entry's text as a number; 0 when it is not one (empty, say).
    int value() const;
    // Shows v and stores it, without a report; 0 or less shows as off.
    void setValue(int v);
    // Shows that the value is not known (the mouse was not read): empty,
    // with a dash in its place; its value reads 0. Nothing is reported, and
    // the entry ending while it is still empty reports nothing either.
    void setUnread();
    // Shows and stores v (at least the minimum) and reports it.
    void setValueAndNotify(int v);
    // Also the flag that lets a typed value be committed.
    void setEnabled(bool on);

    int minimum() const { return m_steps.minimum; }
    int maximum() const { return m_steps.maximum; }
    int storedValue() const { return m_storedValue; }
    QLineEdit* lineEdit() const { return m_lineEdit; }
    QPushButton* upButton() const { return m_upButton; }
    QPushButton* downButton() const { return m_downButton; }

signals:
    void sig_SpinBoxValueChange(int value);
    void sig_CpiSliderChange(bool type);

public slots:
    virtual void slot_UpButtonClicked();
    virtual void slot_DownButtonClicked();
    virtual void slot_LineEditEditFinished();

protected:
    void setSteps(const CpiSteps& steps);
    const CpiSteps& steps() const { return m_steps; }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Enter, Tab or Shift+Tab, or the focus going.
    static bool endsTheEntry(const QEvent* event);
    // +1 for the Up key, -1 for Down, 0 for any other event.
    static int arrowKeyStep(const QEvent* event);
    // Whole wheel notches up (+) or down (-) of a wheel event over the
    // focused entry; 0 for any other event.
    int wheelNotches(const QEvent* event);
    void commitEntry();

    QLineEdit* m_lineEdit;
    QPushButton* m_upButton;
    QPushButton* m_downButton;
    CpiSteps m_steps;
    int m_storedValue = 200;
    bool m_enabled = false;
    bool m_unread = false; // shows setUnread's dash, nothing typed since
    int m_wheelAngle = 0;   // wheel turns not yet a whole notch
};
