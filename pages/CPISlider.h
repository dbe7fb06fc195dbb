#pragma once
// The slider of a CPI stage row. The value jumps to the pressed point and
// follows drags on the model's step grid (the row's spin box shows it live
// through valueChanged: the value the release takes), and is reported once,
// on release: the mouse is written once per drag. Turning the wheel over it moves it without
// a report.
#include "CpiStepRules.h"

#include <QSlider>

class CPISlider : public QSlider
{
    Q_OBJECT
public:
    explicit CPISlider(QWidget* parent = nullptr);

    const CpiSteps& steps() const { return m_steps; }

signals:
    void sig_SliderValueChange(int value);
    void sig_IsMovingSlider(bool state);
    void sig_CpiSliderChange(bool state);

protected:
    void setSteps(const CpiSteps& steps);
    // The kind's value-change slot, run on a left-button release.
    virtual void commitReleasedValue() = 0;
    // Snap to the grid, show it, report it.
    void reportSnappedValue();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setValueAtPointer(int x);

    CpiSteps m_steps;
};
