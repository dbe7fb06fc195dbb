#pragma once
// A CPI spin box with one step size over the whole range.
#include "USpinBox.h"

class OneKindStepUSpinBox : public USpinBox
{
    Q_OBJECT
public:
    OneKindStepUSpinBox(QWidget* parent, int minimum, int maximum, int step);
};
