/*
 * Gives a CPI slider a single-step grid and reports its values snapped to that grid.
 */
#include "OneKindSingleStepCPISlider.h"

OneKindSingleStepCPISlider::OneKindSingleStepCPISlider(QWidget* parent, int minimum, int maximum,
                                                       int step)
    : CPISlider(parent)
{
    CpiSteps steps;
    steps.minimum = minimum;
    steps.maximum = maximum;
    steps.step = steps.upperStep = step;
    // Both steps are equal, so the boundary changes no step size.
    steps.boundary = maximum;
    setSteps(steps);
}

void OneKindSingleStepCPISlider::slot_CPISliderValueChange()
{
    reportSnappedValue();
}
