/*
 * Builds the collections a look-alike presents to the host: an ordinary pointer collection and,
 * for the wrong-size kind, one vendor collection picked by the family of the ids. The constructor
 * hands that list to the base class, and the kind kept beside it gives the device its name.
 */
#include "SimLookalikeDevice.h"

namespace {
constexpr USHORT kGenericDesktop = 0x0001;
constexpr USHORT kMouseUsage = 0x0002;
constexpr USHORT kVendorPage = 0xFF00;
// The vendor usages of the two families: the KX860's command collection,
// the KX810's feature channels.
constexpr USHORT kKx860Usage = 0x000E;
constexpr USHORT kKx810Usage = 0x0001;
} // namespace

SimLookalikeDevice::SimLookalikeDevice(USHORT vendorId, USHORT productId, Kind kind,
                                       bool kx810Ids)
    : SimHidDevice(vendorId, productId, 0x0100, QStringLiteral("USB Optical Mouse"),
                   collectionsOf(kind, kx810Ids)),
      m_kind(kind)
{
}

QString SimLookalikeDevice::kindName() const
{
    return m_kind == Kind::WrongReportSizes ? QStringLiteral("lookalike-wrongsize")
                                            : QStringLiteral("lookalike");
}

// Gets the kind as an argument because it runs while the base class is being constructed, before
// m_kind is set.
QList<SimCollection> SimLookalikeDevice::collectionsOf(Kind kind, bool kx810Ids)
{
    QList<SimCollection> collections{SimCollection(kGenericDesktop, kMouseUsage, 5, 0, 0)};
    // The page and usage are those of the imitated family, so only the length gives it away: 65
    // with the report id, 64 without.
    if (kind == Kind::WrongReportSizes) {
        if (kx810Ids)
            collections << SimCollection(kVendorPage, kKx810Usage, 0, 0, kWrongLength, {6});
        else
            collections << SimCollection(kVendorPage, kKx860Usage, kWrongLength, kWrongLength, 0,
                                         {}, {0xBA}, {0xBA});
    }
    return collections;
}
