#pragma once
// The fixed rows of the button-assignment dialog's basic-function list and
// the assignment each one sends. A row is known by its row code, which stays
// attached to its list item, so a row left out for some button or model never
// shifts the meaning of the others.
#include "ButtonTrueValue.h"

#include <QString>
#include <QVector>

struct BasicFunctionRow
{
    int rowCode;
    int textNumber;        // translation text of the row, or -1 ...
    const char* fixedText; // ... for a caption that is not translated
    ButtonTrueValue assignment;

    QString text() const;
};

// The 22 rows, in row-code order (row code = position).
const QVector<BasicFunctionRow>& allBasicFunctionRows();

// The rows the list offers for a button of a model, in row-code order: no
// "CPI while held" row (16) for the wheel (11, 12), no "switch macro" row (20)
// for the left button, and "cycle configurations" (21) only on models outside
// the 128-byte family.
QVector<BasicFunctionRow> basicFunctionRowsFor(int button, int mouseType);

// The row code of the function a button has from the factory (the left
// button's left click, CPI+ for the CPI+ button); -1 for a button whose own
// function is no row of the list (the wheel, the custom buttons).
int factoryRowOf(int button);

// The row code a reported basic assignment stands for: a shortcut row 0..6
// or a function's change type; -1 for none.
int rowOfReportedFunction(int trueValue);
