#pragma once
// What the simulated bus asks of the kinds of simulated device, which it
// does not know itself: the bus stands below the simulated families, and the
// catalog above them answers (SimDeviceCatalog::kinds(), handed to the bus
// by the HID system when it picks the simulated devices). A bus without kinds
// plugs in nothing from the environment and names no device.
#include "SimHidDevice.h"

#include <QList>
#include <QString>
#include <memory>

class SimDeviceKinds
{
public:
    using DeviceList = QList<std::shared_ptr<SimHidDevice>>;

    virtual ~SimDeviceKinds() = default;

    // The devices of a QZR07_SIM_DEVICES list; unknown names are skipped and
    // make *allKnown false. `already` are devices present before (for links).
    virtual DeviceList createDevices(const QString& list, bool* allKnown,
                                     const DeviceList& already) const = 0;
    // Whether the list holds layout words only (and at least one).
    virtual bool namesNoDevice(const QString& list) const = 0;
    // Carries out one line of the control file (SimControl).
    virtual bool execute(const QString& line, QString* message) const = 0;
};
