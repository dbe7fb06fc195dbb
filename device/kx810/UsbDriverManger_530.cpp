/*
 * Translates CPI stages for the KX530, whose codes come from table B. Page values go through table
 * B both ways, while a factory record arrives in table A's codes and is decoded to CPI, then
 * encoded again by the same setter.
 */
#include "UsbDriverManger_530.h"

#include "Kx810CpiCodes.h"
#include "MouseData_Vortane.h"
#include "ProgramLog.h"

#include <QDebug>

UsbDriverManger_530::UsbDriverManger_530(QObject* parent) : UsbDriverManger_810(parent) {}

int UsbDriverManger_530::buildDPIValue(BYTE low, BYTE high)
{
    return Kx810CpiCodes::codesToCpi(Kx810CpiCodes::TableB, low, high);
}

void UsbDriverManger_530::SetCPIStageMatrix(int, int cpi, BYTE* low, BYTE* high)
{
    Kx810CpiCodes::cpiToCodes(Kx810CpiCodes::TableB, cpi, low, high);
}

int UsbDriverManger_530::returnDefaultDPIGear()
{
    qCDebug(programLog) << "UsbDriverManger_530::returnDefaultDPIGear" << kDefaultDpiGear530;
    return kDefaultDpiGear530;
}

void UsbDriverManger_530::takeOwnCpiCodes(MouseData_Vortane& record)
{
    using R = MouseData_Vortane;
    for (int k = 0; k < R::kCpiStageCount; ++k) {
        // Decoding comes first because the codes are replaced in place; a second pass would
        // misread table B codes as table A's.
        const int cpi = Kx810CpiCodes::codesToCpi(
            Kx810CpiCodes::TableA, record.bytes[R::CpiLow + k], record.bytes[R::CpiHigh + k]);
        BYTE low = 0;
        BYTE high = 0;
        SetCPIStageMatrix(13, cpi, &low, &high);
        record.bytes[R::CpiLow + k] = record.bytes[R::CpiLowCopy + k] = low;
        record.bytes[R::CpiHigh + k] = record.bytes[R::CpiHighCopy + k] = high;
    }
}
