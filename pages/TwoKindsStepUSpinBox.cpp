/*
 * Gives the CPI entry a grid whose step changes at a boundary; setSteps also shows the minimum as
 * the first text.
 */
#include "TwoKindsStepUSpinBox.h"

TwoKindsStepUSpinBox::TwoKindsStepUSpinBox(QWidget* parent, int minimum, int maximum, int step1,
                                           int step2, int boundary)
    : USpinBox(parent)
{
    CpiSteps grid;
    grid.minimum = minimum;
    grid.maximum = maximum;
    grid.step = step1;
    grid.upperStep = step2;
    grid.boundary = boundary;
    grid.twoSteps = true;
    setSteps(grid);
}
