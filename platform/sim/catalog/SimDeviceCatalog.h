#pragma once
// The kinds of simulated device that QZR07_SIM_DEVICES may name, as a table
// (SimDeviceCatalog.cpp). A list is separated by commas or blanks; an entry
// is a name, optionally followed by ":" and a product id in hex:
//
//   kx860              a KX860-family mouse on its cable (default 4130, the
//                      QZR07; also 4137, 4138, 4139, 413a, 413b, 4132)
//   kx860-receiver     its 2.4 GHz receiver (default 1804; also 180a, 180b,
//                      180c, 180d, 180f, 4133) with the paired mouse behind it;
//                      when the same list (or the bus) has that mouse on its
//                      cable, the receiver reaches that very mouse. A pairing
//                      ends when the mouse is switched to pairing; with the
//                      field "unpaired" it starts paired with no mouse
//   kx810              a KX810-family mouse (default 4122, the KX810; also
//                      4123, 4126, 4124, 4118, 4162, 4161)
//   kx530              the KX530 (4161)
//   kx860-bootloader   the boot loader of a KX860-family mouse (3000), that is
//                      the mouse already in update mode; the product id names
//                      the mouse (default 4130), which arrives after the run
//                      command. A "kx860" mouse switches to its boot loader on
//                      the firmware update's switch report.
//   lookalike          a device under a mouse's ids (default 4130; any id of
//                      the kx860 and kx810 entries) that does not speak its
//                      protocol: a pointer collection and no vendor collection
//   lookalike-wrongsize  the same with a vendor collection of the protocol's
//                      usage whose reports are 65 bytes long
//
// Any entry may carry the word "stalled" ("kx860:stalled",
// "kx810:4122:stalled"): the device stops answering, every read of an answer
// blocks for the kernel's time of a request (5 s) and then fails, as a mouse
// with a hung firmware does (SimHidDevice::stall).
//
// The KX860-family entries (kx860, kx860-receiver, kx860-bootloader's mouse)
// may carry the input layout of their vendor collection as one more field:
// "kx860:unnumbered", "kx860-receiver:180f:numbered" (SimKx860Layout;
// numbered is the default). An entry that is only a layout word sets the
// layout of every device that names none.
//
// The words after the name that are no product id and no layout ("ready",
// "unpaired") are the device's to take (SimHidDevice::takeEntryWord); an
// entry with a word its device does not take is refused.
//
// A new kind of device is a class derived from SimHidDevice that carries the
// name of its kind (kindName) and one row of the table: the name and the
// function that makes the device. The state file and the control file find
// every device by the name it carries.
#include "SimDeviceKinds.h"
#include "SimHidDevice.h"
#include "SimKx860Layout.h"

#include <QList>
#include <QStringList>
#include <memory>

// One row of the catalogue.
struct SimDeviceKind
{
    const char* name;
    // Makes one device from the entry's product id (0: the kind's default)
    // and input layout (taken by the KX860-family devices only); `present`
    // holds the devices created or plugged before it. Null for a product id
    // the kind has not.
    std::shared_ptr<SimHidDevice> (*make)(USHORT productId, SimKx860InputLayout layout,
                                          const QList<std::shared_ptr<SimHidDevice>>& present);
};

class SimDeviceCatalog
{
public:
    // Adds a row after the table's: a kind made outside this library (a
    // test's own). Any thread; a name the catalogue has already is not added.
    static void addKind(const SimDeviceKind& kind);

    // Creates the devices of a list; unknown names are skipped and make
    // *allKnown false. `already` are devices present before (for links).
    static QList<std::shared_ptr<SimHidDevice>>
    createDevices(const QString& list, bool* allKnown,
                  const QList<std::shared_ptr<SimHidDevice>>& already = {});

    static QStringList names();

    // The name of a device's kind (the one it carries, kindName; empty for a
    // device of no kind), the product id its entry names (namedProductId: a
    // boot loader's is its mouse's) and both as "name:pid", the key of its
    // memory in the state file.
    static QString nameOf(const SimHidDevice& device);
    static USHORT namedProductIdOf(const SimHidDevice& device);
    static QString keyOf(const SimHidDevice& device);
    // Whether "name" or "name:pid" names the device.
    static bool matches(const SimHidDevice& device, const QString& entry);
    // Whether the list holds layout words only (and at least one): it then
    // plugs in what no list plugs in, the default mouse.
    static bool namesNoDevice(const QString& list);

    // The catalogue as the bus asks it (SimHidBus::setDeviceKinds), the
    // control file's commands (SimControl) included.
    static const SimDeviceKinds& kinds();
};
