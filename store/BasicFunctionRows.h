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
