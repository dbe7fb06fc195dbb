#pragma once
// A device with the ids of a mouse of the maker that does not speak its
// protocol: a look-alike (another maker's device under the same ids) or a
// mouse whose firmware presents another report descriptor. It has an
// ordinary pointer collection and, by its kind, no vendor collection at all
// or one whose reports are not the protocol's size (64-byte reports where
// the protocol's are 32 or 6 and 1032 bytes). Every transfer to it fails.
#include "SimHidDevice.h"

class SimLookalikeDevice : public SimHidDevice
{
public:
    enum class Kind
    {
        NoVendorCollection,
        WrongReportSizes
    };
    static constexpr int kWrongLength = 65; // report id included

    // kx810Ids: the ids are those of a KX810-family mouse, whose protocol's
    // collections a look-alike of the other kind imitates.
    SimLookalikeDevice(USHORT vendorId, USHORT productId, Kind kind, bool kx810Ids);
    Kind kind() const { return m_kind; }
    // "lookalike", "lookalike-wrongsize".
    QString kindName() const override;

private:
    static QList<SimCollection> collectionsOf(Kind kind, bool kx810Ids);
    const Kind m_kind;
};
