#include "SimDeviceCatalog.h"

#include "SimKx810Mouse.h"
#include "SimKx860BootLoader.h"
#include "SimKx860Mouse.h"
#include "SimKx860Receiver.h"
#include "SimKx860UpdatableMouse.h"

#include <QRegularExpression>

namespace {
using DeviceList = QList<std::shared_ptr<SimHidDevice>>;
// Creates one device from the entry's product id (0: the kind's default) and
// input layout (KX860-family devices only); `present` holds the devices
// created or plugged before it.
using Maker = std::shared_ptr<SimHidDevice> (*)(USHORT productId, SimKx860InputLayout layout,
                                                const DeviceList& present);

std::shared_ptr<SimHidDevice> makeKx860Mouse(USHORT productId, SimKx860InputLayout layout,
                                             const DeviceList&)
{
    const USHORT pid = productId ? productId : SimKx860Mouse::kDefaultProductId;
    if (!SimKx860Mouse::isMouseProductId(pid))
        return nullptr;
    return std::make_shared<SimKx860UpdatableMouse>(pid, layout);
}

// The boot loader alone (a mouse already in update mode); the entry's product
// id names the mouse it belongs to, which arrives after the run command.
std::shared_ptr<SimHidDevice> makeKx860BootLoader(USHORT productId, SimKx860InputLayout layout,
                                                  const DeviceList&)
{
    const USHORT pid = productId ? productId : SimKx860Mouse::kDefaultProductId;
    if (!SimKx860Mouse::isMouseProductId(pid))
        return nullptr;
    return std::make_shared<SimKx860UpdatableMouse>(pid, layout)->bootLoader();
}

std::shared_ptr<SimHidDevice> makeKx860Receiver(USHORT productId, SimKx860InputLayout layout,
                                                const DeviceList& present)
{
    const USHORT pid = productId ? productId : SimKx860Receiver::kDefaultProductId;
    const USHORT mousePid = SimKx860Receiver::mouseProductIdOf(pid);
    if (!mousePid)
        return nullptr;
    std::shared_ptr<SimKx860Mouse> mouse;
    for (const auto& device : present) {
        auto candidate = std::dynamic_pointer_cast<SimKx860Mouse>(device);
        if (candidate && candidate->productId() == mousePid)
            mouse = candidate;
    }
    if (!mouse)
        mouse = std::make_shared<SimKx860Mouse>(mousePid);
    auto receiver = std::make_shared<SimKx860Receiver>(pid, mouse, layout);
    // As a real one: a pairing ends only when the mouse is switched to
    // pairing (SimControl's "pair"), else the host's time-out ends it.
    receiver->setWorkModeQueriesUntilPaired(-1);
    return receiver;
}

std::shared_ptr<SimHidDevice> makeKx810Mouse(USHORT productId, SimKx860InputLayout,
                                             const DeviceList&)
{
    const USHORT pid = productId ? productId : SimKx810Mouse::kDefaultProductId;
    if (!SimKx810Mouse::isMouseProductId(pid))
        return nullptr;
    return std::make_shared<SimKx810Mouse>(pid);
}

std::shared_ptr<SimHidDevice> makeKx530Mouse(USHORT productId, SimKx860InputLayout,
                                             const DeviceList&)
{
    const USHORT pid = productId ? productId : SimKx810Mouse::kKx530ProductId;
    if (pid != SimKx810Mouse::kKx530ProductId)
        return nullptr;
    return std::make_shared<SimKx810Mouse>(pid);
}

struct CatalogEntry
{
    const char* name;
    Maker make;
};

const CatalogEntry kCatalog[] = {
    {"kx860", makeKx860Mouse}, {"kx860-receiver", makeKx860Receiver},     {"kx810", makeKx810Mouse},
    {"kx530", makeKx530Mouse}, {"kx860-bootloader", makeKx860BootLoader},
};

// The field word of a mouse that finishes every write at once, with no busy
// status poll first: its exchanges are one send and one read each.
bool isReadyWord(const QString& field)
{
    return field.compare(QLatin1String("ready"), Qt::CaseInsensitive) == 0;
}

// The field word of a receiver that starts paired with no mouse.
bool isUnpairedWord(const QString& field)
{
    return field.compare(QLatin1String("unpaired"), Qt::CaseInsensitive) == 0;
}

void startUnpaired(const std::shared_ptr<SimHidDevice>& device)
{
    if (const auto receiver = std::dynamic_pointer_cast<SimKx860Receiver>(device))
        receiver->setUnpaired();
}

void answerWritesAtOnce(const std::shared_ptr<SimHidDevice>& device)
{
    std::shared_ptr<SimKx860Mouse> kx860 = std::dynamic_pointer_cast<SimKx860Mouse>(device);
    if (const auto receiver = std::dynamic_pointer_cast<SimKx860Receiver>(device))
        kx860 = receiver->mouse();
    if (kx860)
        kx860->setBusyPollsPerWrite(0);
    if (const auto kx810 = std::dynamic_pointer_cast<SimKx810Mouse>(device))
        kx810->setBusyPollsPerWrite(0);
}

const CatalogEntry* findEntry(const QString& name)
{
    for (const CatalogEntry& entry : kCatalog) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}
} // namespace

QList<std::shared_ptr<SimHidDevice>>
SimDeviceCatalog::createDevices(const QString& list, bool* allKnown, const DeviceList& already)
{
    DeviceList created;
    DeviceList present = already;
    bool known = true;
    const QStringList entries =
        list.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        SimKx860InputLayout layout = SimKx860Layout::defaultLayout();
        if (SimKx860Layout::fromWord(entry, &layout))
            continue; // a default layout alone, read by defaultLayout()
        const QStringList fields = entry.split(QLatin1Char(':'));
        const QString name = fields.first().trimmed().toLower();
        // Each field after the name is a layout word, "ready" or the product id.
        bool fieldsOk = true;
        bool ready = false;
        bool unpaired = false;
        USHORT pid = 0;
        for (int i = 1; i < fields.size(); ++i) {
            const QString field = fields.at(i).trimmed();
            if (field.isEmpty() || SimKx860Layout::fromWord(field, &layout))
                continue;
            if (isReadyWord(field)) {
                ready = true;
                continue;
            }
            if (isUnpairedWord(field)) {
                unpaired = true;
                continue;
            }
            bool ok = false;
            pid = USHORT(field.toUInt(&ok, 16));
            fieldsOk = fieldsOk && ok;
        }
        const CatalogEntry* kind = findEntry(name);
        std::shared_ptr<SimHidDevice> device =
            (kind && fieldsOk) ? kind->make(pid, layout, present) : nullptr;
        if (!device) {
            known = false;
            continue;
        }
        if (ready)
            answerWritesAtOnce(device);
        if (unpaired)
            startUnpaired(device);
        created << device;
        present << device;
    }
    if (allKnown)
        *allKnown = known;
    return created;
}

QString SimDeviceCatalog::nameOf(const SimHidDevice& device)
{
    // Most derived kinds first: a receiver and a boot loader are no mice.
    if (dynamic_cast<const SimKx860BootLoader*>(&device))
        return QStringLiteral("kx860-bootloader");
    if (dynamic_cast<const SimKx860Receiver*>(&device))
        return QStringLiteral("kx860-receiver");
    if (dynamic_cast<const SimKx860Mouse*>(&device))
        return QStringLiteral("kx860");
    if (dynamic_cast<const SimKx810Mouse*>(&device))
        return device.productId() == SimKx810Mouse::kKx530ProductId ? QStringLiteral("kx530")
                                                                    : QStringLiteral("kx810");
    return QString();
}

USHORT SimDeviceCatalog::namedProductIdOf(const SimHidDevice& device)
{
    if (const auto* bootLoader = dynamic_cast<const SimKx860BootLoader*>(&device))
        return bootLoader->mouseProductId();
    return device.productId();
}

QString SimDeviceCatalog::keyOf(const SimHidDevice& device)
{
    const QString name = nameOf(device);
    if (name.isEmpty())
        return QString();
    return name + QLatin1Char(':') +
           QStringLiteral("%1").arg(namedProductIdOf(device), 4, 16, QLatin1Char('0'));
}

bool SimDeviceCatalog::matches(const SimHidDevice& device, const QString& entry)
{
    const QStringList fields = entry.trimmed().toLower().split(QLatin1Char(':'));
    if (fields.first() != nameOf(device))
        return false;
    // The product id is the field that reads as a hex number; the layout and
    // the other words do not choose a device.
    for (int i = 1; i < fields.size(); ++i) {
        bool ok = false;
        const uint pid = fields.at(i).toUInt(&ok, 16);
        if (ok)
            return pid == namedProductIdOf(device);
    }
    return true;
}

QStringList SimDeviceCatalog::names()
{
    QStringList result;
    for (const CatalogEntry& entry : kCatalog)
        result << QString::fromLatin1(entry.name);
    return result;
}

bool SimDeviceCatalog::namesNoDevice(const QString& list)
{
    const QStringList entries =
        list.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    SimKx860InputLayout layout;
    for (const QString& entry : entries) {
        if (!SimKx860Layout::fromWord(entry, &layout))
            return false;
    }
    return !entries.isEmpty();
}
