/*
 * Gives the CPI entry a grid whose step is the same below and above the boundary.
 */
#include "OneKindStepUSpinBox.h"

OneKindStepUSpinBox::OneKindStepUSpinBox(QWidget* parent, int minimum, int maximum, int step)
    : USpinBox(parent)
{
    CpiSteps grid;
    grid.minimum = minimum;
    grid.maximum = maximum;
    grid.step = grid.upperStep = step;
    grid.boundary = maximum;
    setSteps(grid);
}
