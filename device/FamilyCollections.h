#pragma once
// The HID collections a protocol family's driver opens, and what each must
// offer: one table (FamilyCollections.cpp). The drivers open only a
// collection that offers what its row asks, and an open that finds the
// device by its ids without one (a look-alike device, a firmware whose
// report descriptor is not the protocol's) names what was missing.
#include "HidDeviceInfo.h"
#include "ProductTable.h"

#include <QList>
#include <QStringList>

struct CollectionNeed
{
    const char* name; // in the log
    USHORT usagePage;
    USHORT usage;
    // Report lengths, one byte of report id included: the exact length of
    // the reports the driver sends (output, feature), the least one the
    // driver reads (input); 0: the driver does not use that kind.
    int outputLength;
    int featureLength;
    int leastInputLength;
};

class FamilyCollections
{
public:
    static constexpr USHORT kVendorUsagePage = 0xFF00;
    static constexpr USHORT kKx860Usage = 0x000E;
    static constexpr int kKx860ReportLength = 32;
    static constexpr USHORT kKx810Usage = 0x0001;
    static constexpr int kKx810ShortLength = 6;
    static constexpr int kKx810LongLength = 1032;

    // Every collection the family's driver needs.
    static QList<CollectionNeed> needs(DeviceFamily family);
    // Whether the collection is of the need's usage and offers its reports
    // (a collection whose lengths are not known is taken at its usage).
    static bool offers(const HidDeviceInfo& collection, const CollectionNeed& need);
    // Why a collection of the need's usage does not offer it ("output
    // reports of 64 bytes, not 32"); empty when it does.
    static QString shortfall(const HidDeviceInfo& collection, const CollectionNeed& need);
    // The needs of the family that no collection of the list offers, each
    // as the log names it; empty when all are offered.
    static QStringList missing(DeviceFamily family, const QList<HidDeviceInfo>& collections);
    static QString describe(const CollectionNeed& need);
};
