#pragma once
// A CPI slider with two step sizes: step1 below the boundary, step2 from it up.
#include "CPISlider.h"

class TwoKindStepCPISlider : public CPISlider
{
    Q_OBJECT
public:
    TwoKindStepCPISlider(QWidget* parent, int minimum, int maximum, int step1, int step2,
                         int boundary);

public slots:
    // Clamps the value to the range, brings it down to the grid of its side
    // of the boundary and reports it.
    void sliderValueChange();

protected:
    void commitReleasedValue() override { sliderValueChange(); }
};
