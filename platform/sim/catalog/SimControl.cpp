#include "SimControl.h"

#include "SimDeviceCatalog.h"
#include "SimHidBus.h"

#include <QStringList>

namespace {
using DeviceList = QList<std::shared_ptr<SimHidDevice>>;

bool controlDone(QString* message, const QString& text)
{
    if (message)
        *message = text;
    return true;
}

bool controlRefused(QString* message, const QString& text)
{
    if (message)
        *message = text;
    return false;
}

std::shared_ptr<SimHidDevice> firstMatching(const DeviceList& devices, const QString& entry,
                                            const DeviceList& except = {})
{
    for (const auto& device : devices) {
        if (!except.contains(device) && SimDeviceCatalog::matches(*device, entry))
            return device;
    }
    return nullptr;
}

// The device that stands in for the one the entry names (a boot loader for
// its mouse, switched into it and not yet run with a whole image), plugged
// in or not; null when none.
std::shared_ptr<SimHidDevice> standingInFor(const DeviceList& devices, const QString& entry)
{
    for (const auto& device : devices) {
        const auto standsInFor = device->standsInFor();
        if (standsInFor && SimDeviceCatalog::matches(*standsInFor, entry))
            return device;
    }
    return nullptr;
}

// The cable of a mouse in its boot loader pulled (or its power cut): the
// boot loader leaves and is kept, so that plugging the mouse in brings it
// back, as a real mouse without its firmware comes back in update mode.
bool pullStandIn(const std::shared_ptr<SimHidDevice>& standIn, const QString& what,
                 QString* message)
{
    SimHidBus& bus = SimHidBus::instance();
    const auto standsInFor = standIn->standsInFor();
    bus.keep(standIn);
    bus.unplug(standIn);
    return controlDone(message,
                       QStringLiteral("%1 %2 (as %3)")
                           .arg(SimDeviceCatalog::keyOf(*standsInFor), what,
                                SimDeviceCatalog::keyOf(*standIn)));
}

bool bringStandInBack(const QString& entry, const QString& what, QString* message)
{
    SimHidBus& bus = SimHidBus::instance();
    const DeviceList plugged = bus.devices();
    if (firstMatching(plugged, entry) || standingInFor(plugged, entry))
        return false;
    const auto standIn = standingInFor(bus.keptDevices(), entry);
    if (!standIn)
        return false;
    bus.plug(standIn);
    return controlDone(message,
                       QStringLiteral("%1 %2 (as %3)")
                           .arg(SimDeviceCatalog::keyOf(*standIn->standsInFor()), what,
                                SimDeviceCatalog::keyOf(*standIn)));
}

bool plugDevice(const QString& entry, QString* message)
{
    if (bringStandInBack(entry, QStringLiteral("plugged in again"), message))
        return true;
    SimHidBus& bus = SimHidBus::instance();
    const DeviceList plugged = bus.devices();
    const DeviceList kept = bus.keptDevices();
    if (const auto device = firstMatching(kept, entry, plugged)) {
        bus.plug(device);
        return controlDone(
            message, QStringLiteral("%1 plugged in again").arg(SimDeviceCatalog::keyOf(*device)));
    }
    if (firstMatching(plugged, entry))
        return controlRefused(message, QStringLiteral("%1 is plugged in already").arg(entry));
    bool known = false;
    const DeviceList created = SimDeviceCatalog::createDevices(entry, &known, kept + plugged);
    if (!known || created.size() != 1)
        return controlRefused(message,
                              QStringLiteral("no simulated device is named %1").arg(entry));
    bus.keep(created.first());
    bus.plug(created.first());
    return controlDone(
        message, QStringLiteral("%1 plugged in").arg(SimDeviceCatalog::keyOf(*created.first())));
}

bool unplugDevice(const QString& entry, QString* message)
{
    SimHidBus& bus = SimHidBus::instance();
    const auto device = firstMatching(bus.devices(), entry);
    if (!device) {
        if (const auto standIn = standingInFor(bus.devices(), entry))
            return pullStandIn(standIn, QStringLiteral("unplugged"), message);
        return controlRefused(message, QStringLiteral("no %1 is plugged in").arg(entry));
    }
    // Kept, as every device the control file plugs: plug brings it back.
    bus.keep(device);
    bus.unplug(device);
    return controlDone(message,
                       QStringLiteral("%1 unplugged").arg(SimDeviceCatalog::keyOf(*device)));
}

// The devices the bus knows, plugged in or kept, and those they carry (a
// receiver's mouse, a boot loader's).
DeviceList knownDevices()
{
    SimHidBus& bus = SimHidBus::instance();
    DeviceList known;
    for (const auto& device : bus.keptDevices() + bus.devices()) {
        for (const auto& one : DeviceList{device} + device->carriedDevices()) {
            if (!known.contains(one))
                known << one;
        }
    }
    return known;
}

// Does to the first device the entry names that takes it what a person does
// to a mouse (on its cable, behind a receiver or in its boot loader): the
// device it was done to, null when none takes it.
template<typename Act>
std::shared_ptr<SimHidDevice> actOnMouse(const QString& entry, Act act)
{
    for (const auto& device : knownDevices()) {
        if (SimDeviceCatalog::matches(*device, entry) && act(*device))
            return device;
    }
    return nullptr;
}
} // namespace

bool SimControl::execute(const QString& line, QString* message)
{
    const QStringList words = line.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty() || words.first().startsWith(QLatin1Char('#')))
        return controlDone(message, QString());
    const QString verb = words.first().toLower();
    if (verb == QLatin1String("save") && words.size() == 1) {
        return SimHidBus::instance().saveState()
                   ? controlDone(message, QStringLiteral("state file written"))
                   : controlRefused(message, QStringLiteral("no state file written"));
    }
    if (words.size() != 2)
        return controlRefused(message, QStringLiteral("not a command: %1").arg(line.trimmed()));
    const QString entry = words.at(1).toLower();
    if (verb == QLatin1String("plug"))
        return plugDevice(entry, message);
    if (verb == QLatin1String("unplug"))
        return unplugDevice(entry, message);
    const bool mouseCommand = verb == QLatin1String("on") || verb == QLatin1String("off") ||
                              verb == QLatin1String("pair");
    if (!mouseCommand)
        return controlRefused(message, QStringLiteral("not a command: %1").arg(line.trimmed()));
    const QString noMouse = QStringLiteral("no mouse %1").arg(entry);
    if (verb == QLatin1String("pair")) {
        const auto mouse = actOnMouse(entry, [](SimHidDevice& d) { return d.holdPairingButtons(); });
        return mouse ? controlDone(message, QStringLiteral("%1 looks for its receiver")
                                                .arg(SimDeviceCatalog::keyOf(*mouse)))
                     : controlRefused(message, noMouse);
    }
    const bool on = verb == QLatin1String("on");
    // A mouse in its boot loader has no power switch of its own: off is its
    // power gone, on its power back.
    if (!on) {
        if (const auto standIn = standingInFor(SimHidBus::instance().devices(), entry))
            return pullStandIn(standIn, QStringLiteral("switched off"), message);
    } else if (bringStandInBack(entry, QStringLiteral("switched on"), message)) {
        return true;
    }
    const auto mouse = actOnMouse(entry, [on](SimHidDevice& d) { return d.switchPower(on); });
    return mouse ? controlDone(message, QStringLiteral("%1 switched %2")
                                            .arg(SimDeviceCatalog::keyOf(*mouse), verb))
                 : controlRefused(message, noMouse);
}
