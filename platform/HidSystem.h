#pragma once
// The one entry to HID devices. The environment setting QZR07_HID chooses
// where devices come from:
//
//   real  (default) the machine's hidraw devices (HidrawBackend)
//   sim   the simulated devices of SimHidBus only (QZR07_SIM_DEVICES says
//         which are plugged in at start)
//   auto  the hidraw devices, and the simulated ones while no supported real
//         device (the maker's vendor id 0x3F7C, or the boot loader 0603:1022)
//         is present
//
// Every entry point may be called from any thread.
#include "HidBackend.h"
#include "HidHandle.h"

#include <memory>
#include <vector>

enum class HidBackendMode
{
    Real,
    Sim,
    Auto
};

class HidSystem
{
public:
    static HidBackendMode mode();
    // Replaces the mode taken from QZR07_HID (tests).
    static void setMode(HidBackendMode mode);
    // "real", "sim", "auto" (case ignored); anything else is Real.
    static HidBackendMode modeFromSetting(const QString& value);

    // Whether the HID layer can be used at all (hidapi starts, or only the
    // simulated bus is used).
    static bool isAvailable();

    // Every top-level collection of every present device. The listing of
    // each backend is kept while the devices it sees stay the same (see
    // HidListingCache); listingId, when given, receives a number that
    // changes whenever the list was made anew, so that a caller can tell
    // the same list from the last one without comparing it.
    static QList<HidDeviceInfo> enumerate(quint64* listingId = nullptr);
    // Sources that together tell when the list enumerate() gives may have
    // changed, one per backend the mode lists; empty when any of them
    // cannot tell (the list is then to be polled).
    static std::vector<std::unique_ptr<HidChangeSource>> watchChanges();
    // Opens the collection with this path; null when it is not present or
    // cannot be opened with that access (error says why).
    static std::unique_ptr<HidHandle> open(const QString& path, HidAccess access,
                                           HidError* error = nullptr);

    static bool isSupportedDevice(const HidDeviceInfo& info);
    // The node of a present device with these ids that this user may not
    // open (a hidraw node without read and write rights for the user, as
    // hidraw nodes are without the README's udev rule); empty when there is
    // none. The simulated bus has no rights to miss.
    static QString nodeWithoutRights(USHORT vendorId, USHORT productId);
};
