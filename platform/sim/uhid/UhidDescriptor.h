#pragma once
// The report descriptor a simulated device presents to the kernel through
// uhid. A device that carries a descriptor of its own presents it as it is;
// for one declared by its collections alone (SimCollection), the descriptor
// is written from them: an ordinary mouse for a Generic Desktop pointer
// collection (buttons, X and Y, wheel, padded to the declared length) and,
// for a vendor collection, one field of bytes per report id and kind, so
// that the kernel's parser (and HidReportDescriptor) find the same report
// ids and lengths as the simulated bus lists.
#include "HidReportDescriptor.h"
#include "SimHidDevice.h"

#include <QByteArray>
#include <QList>

class UhidDescriptor
{
public:
    static QByteArray forDevice(const SimHidDevice& device);
    static QByteArray fromCollections(const QList<HidTopLevelCollection>& collections);
};
