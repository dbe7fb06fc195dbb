/*
 * Gives a CPI slider a grid whose step changes at a boundary, and reports its values snapped to
 * that grid.
 */
#include "TwoKindStepCPISlider.h"

TwoKindStepCPISlider::TwoKindStepCPISlider(QWidget* parent, int minimum, int maximum, int step1,
                                           int step2, int boundary)
    : CPISlider(parent)
{
    CpiSteps steps;
    steps.minimum = minimum;
    steps.maximum = maximum;
    steps.step = step1;
    // Used from the boundary upwards.
    steps.upperStep = step2;
    steps.boundary = boundary;
    steps.twoSteps = true;
    setSteps(steps);
}

void TwoKindStepCPISlider::sliderValueChange()
{
    reportSnappedValue();
}
