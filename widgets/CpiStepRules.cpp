#include "CpiStepRules.h"

#include "MouseModels.h"

#include <QtGlobal>

#include <cmath>

namespace {
// The step that applies to a value on the way up, and when bringing a
// value down to the grid: below the boundary the finer one.
int stepBelowOrFrom(const CpiSteps& steps, int value)
{
    if (!steps.twoSteps)
        return steps.step;
    return value < steps.boundary ? steps.step : steps.upperStep;
}

int roundDownToStep(int value, int step)
{
    if (step <= 0)
        return value;
    const int remainder = value % step;
    return remainder > 0 ? value - remainder : value;
}
} // namespace

CpiSteps cpiStepsOf(int mouseType)
{
    CpiSteps steps;
    int middle = 0;
    if (isOneKindStepCpiModel(mouseType)) {
        getOneKindStepCpiLimits(mouseType, steps.minimum, middle, steps.maximum, steps.step);
        steps.upperStep = steps.step;
        steps.boundary = steps.maximum;
    } else {
        getTwoKindStepCpiLimits(mouseType, steps.minimum, middle, steps.maximum, steps.step,
                                steps.upperStep, steps.boundary);
        steps.twoSteps = true;
    }
    return steps;
}

int sliderValueAt(int minimum, int maximum, int x, int width)
{
    if (width <= 1 || maximum <= minimum)
        return minimum;
    const int pixel = qBound(0, x, width - 1);
    const double share = double(pixel) / double(width - 1);
    return int(std::trunc(minimum + share * double(maximum - minimum)));
}

int snapReleasedValue(const CpiSteps& steps, int value)
{
    const int v = qBound(steps.minimum, value, steps.maximum);
    return qMax(steps.minimum, roundDownToStep(v, stepBelowOrFrom(steps, v)));
}

bool canStepUp(const CpiSteps& steps, int value)
{
    return value < steps.maximum;
}

bool canStepDown(const CpiSteps& steps, int value)
{
    return value > steps.minimum;
}

int stepUp(const CpiSteps& steps, int value)
{
    if (!canStepUp(steps, value))
        return value;
    // At the boundary itself the coarser step applies on the way up.
    return qBound(steps.minimum, value + stepBelowOrFrom(steps, value), steps.maximum);
}

int stepDown(const CpiSteps& steps, int value)
{
    if (!canStepDown(steps, value))
        return value;
    // At the boundary itself the finer step applies on the way down.
    const int step = steps.twoSteps && value > steps.boundary ? steps.upperStep : steps.step;
    return qMax(steps.minimum, value - step);
}

int committedValue(const CpiSteps& steps, int typed)
{
    if (typed < steps.minimum)
        return steps.minimum;
    if (typed > steps.maximum)
        return steps.maximum;
    const int step = steps.twoSteps && typed > steps.boundary ? steps.upperStep : steps.step;
    return qMax(steps.minimum, roundDownToStep(typed, step));
}
