#pragma once
// A CPI spin box with two step sizes: step1 below the boundary, step2 above.
// At the boundary itself, up takes step2 and down step1 (with 100/200 and
// 5000: up to 5200, down to 4900). The step rules of its grid do the rest.
#include "USpinBox.h"

class TwoKindsStepUSpinBox : public USpinBox
{
    Q_OBJECT
public:
    TwoKindsStepUSpinBox(QWidget* parent, int minimum, int maximum, int step1, int step2,
                         int boundary);
};
