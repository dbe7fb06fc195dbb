#pragma once
// A source of HID devices: the hidraw devices of the machine or the simulated
// bus. HidSystem chooses among them.
#include "HidChangeSource.h"
#include "HidConnection.h"
#include "HidDeviceInfo.h"

#include <QList>
#include <memory>

enum class HidAccess
{
    Probe,    // no access rights: attributes and product string only
    Read,     // input reports and get-feature
    ReadWrite // everything
};

class HidBackend
{
public:
    virtual ~HidBackend() = default;
    // The path prefix of the backend's entries ("hidraw", "sim").
    virtual QString name() const = 0;
    virtual QList<HidDeviceInfo> enumerate() = 0;
    // A cheap summary of the devices present, far cheaper to make than the
    // listing: while it stays the same, enumerate() would give the same list
    // (a device that leaves and comes back, or another in its place, changes
    // it). Empty where the backend cannot tell: the list is then made anew
    // every time.
    virtual QByteArray fingerprint() { return {}; }
    // A new source that tells when the fingerprint may have changed; null
    // where the backend cannot tell (its devices are then polled).
    virtual std::unique_ptr<HidChangeSource> watchChanges() { return nullptr; }
    // Opens the collection for reading (and writing); never called for Probe.
    virtual std::unique_ptr<HidConnection> connect(const HidDeviceInfo& info, HidAccess access,
                                                   HidError* error) = 0;
};
