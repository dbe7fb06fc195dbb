#pragma once
// The device manager of the KX530 (type 13): the KX810 family's manager with
// the CPI codes of table B for every type and default stage 2.
#include "UsbDriverManger_810.h"

class UsbDriverManger_530 : public UsbDriverManger_810
{
    Q_OBJECT
public:
    static constexpr int kDefaultDpiGear530 = 2;

    explicit UsbDriverManger_530(QObject* parent = nullptr);

    int buildDPIValue(BYTE low, BYTE high) override;
    void SetCPIStageMatrix(int mouseType, int cpi, BYTE* low, BYTE* high) override;
    int returnDefaultDPIGear() override;

protected:
    // The factory record is the one mouse type 2 shares, whose stage
    // codes are table A's: the factory reset gives the mouse the same CPI in
    // table B's codes. The stored factory file stays as it is.
    void takeOwnCpiCodes(MouseData_Vortane& record) override;
};
