#pragma once
// The slider of a CPI stage row. The value jumps to the pressed point and
// follows drags on the model's step grid (the row's spin box shows it live
// through valueChanged: the value the release takes), and is reported once,
// on release: the mouse is written once per drag. The wheel moves it a grid
// step a notch, shown at once, and the value is reported once the wheel
// rests (kWheelRestMs): every value it shows is on the grid and is what the
// mouse holds or what is being sent to it.
#include "CpiStepRules.h"

#include <QSlider>
#include <QTimer>

class CPISlider : public QSlider
{
    Q_OBJECT
public:
    explicit CPISlider(QWidget* parent = nullptr);

    const CpiSteps& steps() const { return m_steps; }
    // How long the wheel rests before the value it moved to is reported.
    static constexpr int kWheelRestMs = 300;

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
    void wheelEvent(QWheelEvent* event) override;

private:
    void setValueAtPointer(int x);

    CpiSteps m_steps;
    // Wheel turns not yet a whole notch (high-resolution wheels and pads).
    int m_wheelAngle = 0;
    QTimer m_wheelRest;
};
