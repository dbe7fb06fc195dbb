#pragma once
// How the KX810 family stores a CPI stage: a low and a high code byte.
// Types 3, 5 and 6 count in steps of 50 CPI (low = (CPI / 50) mod 256,
// high = CPI / 12800); type 2 uses table A, types 4 and 18 (and the KX530)
// table B, both with a high byte of 0. In the tables a CPI value that has no
// row becomes code 0 (the stage is off) and a code without a row reads back
// as CPI 0.
#include "WinTypes.h"

class Kx810CpiCodes
{
public:
    enum Scale
    {
        FiftyStep,
        TableA,
        TableB
    };

    // The scale of a family model (the KX810 manager's view of the types).
    static Scale scaleOf(int mouseType);

    static void cpiToCodes(Scale scale, int cpi, BYTE* low, BYTE* high);
    static int codesToCpi(Scale scale, BYTE low, BYTE high);

    static int tableCode(Scale table, int cpi); // 0 when the CPI has no row
    static int tableCpi(Scale table, int code); // 0 when the code has no row
};
