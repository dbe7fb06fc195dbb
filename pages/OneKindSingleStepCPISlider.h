#pragma once
// A CPI slider with one step size over the whole range.
#include "CPISlider.h"

class OneKindSingleStepCPISlider : public CPISlider
{
    Q_OBJECT
public:
    OneKindSingleStepCPISlider(QWidget* parent, int minimum, int maximum, int step);

public slots:
    // Brings the value down to the step grid and reports it.
    void slot_CPISliderValueChange();

protected:
    void commitReleasedValue() override { slot_CPISliderValueChange(); }
};
