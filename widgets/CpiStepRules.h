#pragma once
// How CPI values move on the step grid of a model: one step size over the
// whole range, or two step sizes split at a boundary (the finer one below
// it). Sliders snap a released value down to the grid; spin boxes step up
// and down and bring a typed value into range and onto the grid.
//
// The same formulas serve the slider and spin box widgets and the tests.

struct CpiSteps
{
    int minimum = 1;
    int maximum = 100;
    int step = 1;      // the only step, or the step below the boundary
    int upperStep = 1; // from the boundary up (two step sizes only)
    int boundary = 1;  // two step sizes only
    bool twoSteps = false;
};

// The model's grid (its limits from the model table).
CpiSteps cpiStepsOf(int mouseType);

// The value a press or drag at pixel x of a slider of the given width gives:
// the range spread over the pixels 0 .. width - 1, so that the first pixel is
// the minimum and the last one the maximum. x outside the slider is clamped.
int sliderValueAt(int minimum, int maximum, int x, int width);

// A released slider value brought down to the grid.
int snapReleasedValue(const CpiSteps& steps, int value);

// The value after the up or down button; the value itself when it is at
// the limit (the button does nothing there). Never outside the range.
int stepUp(const CpiSteps& steps, int value);
int stepDown(const CpiSteps& steps, int value);
// Whether the buttons act at all.
bool canStepUp(const CpiSteps& steps, int value);
bool canStepDown(const CpiSteps& steps, int value);

// A typed value committed: clamped to the range, then brought down to the grid.
int committedValue(const CpiSteps& steps, int typed);
