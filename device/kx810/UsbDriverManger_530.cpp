#include "UsbDriverManger_530.h"

#include "Kx810CpiCodes.h"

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
    qDebug() << "UsbDriverManger_530::returnDefaultDPIGear" << kDefaultDpiGear530;
    return kDefaultDpiGear530;
}
