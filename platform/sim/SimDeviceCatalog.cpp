/*
 * Turns a text list of device names into simulated devices. createDevices splits the list, looks
 * each name up in a fixed table and calls the maker found there, which fills in a default product
 * id and returns null for an id that is not of its kind. Devices are made in list order and each
 * maker is handed the ones before it, so a receiver can link to a mouse named earlier. Nothing is
 * plugged in here; that is left to the caller.
 */
#include "SimDeviceCatalog.h"

#include "SimKx810Mouse.h"
#include "SimKx860Mouse.h"
#include "SimKx860Receiver.h"
#include "SimKx860UpdatableMouse.h"

#include <QRegularExpression>

namespace {
using DeviceList = QList<std::shared_ptr<SimHidDevice>>;
// Creates one device from the entry's product id (0: the kind's default);
// `present` holds the devices created or plugged before it.
using Maker = std::shared_ptr<SimHidDevice> (*)(USHORT productId, const DeviceList& present);

std::shared_ptr<SimHidDevice> makeKx860Mouse(USHORT productId, const DeviceList&)
{
    const USHORT pid = productId ? productId : SimKx860Mouse::kDefaultProductId;
    if (!SimKx860Mouse::isMouseProductId(pid))
        return nullptr;
    return std::make_shared<SimKx860UpdatableMouse>(pid);
}

// The boot loader alone (a mouse already in update mode); the entry's product
// id names the mouse it belongs to, which arrives after the run command.
std::shared_ptr<SimHidDevice> makeKx860BootLoader(USHORT productId, const DeviceList&)
{
    const USHORT pid = productId ? productId : SimKx860Mouse::kDefaultProductId;
    if (!SimKx860Mouse::isMouseProductId(pid))
        return nullptr;
    return std::make_shared<SimKx860UpdatableMouse>(pid)->bootLoader();
}

std::shared_ptr<SimHidDevice> makeKx860Receiver(USHORT productId, const DeviceList& present)
{
    const USHORT pid = productId ? productId : SimKx860Receiver::kDefaultProductId;
    const USHORT mousePid = SimKx860Receiver::mouseProductIdOf(pid);
    if (!mousePid)
        return nullptr;
    std::shared_ptr<SimKx860Mouse> mouse;
    // There is no break, so of several mice with the right id the receiver links to the last one.
    for (const auto& device : present) {
        auto candidate = std::dynamic_pointer_cast<SimKx860Mouse>(device);
        if (candidate && candidate->productId() == mousePid)
            mouse = candidate;
    }
    // A mouse made here is not added to the caller's list: it is reached through the receiver's
    // mouse().
    if (!mouse)
        mouse = std::make_shared<SimKx860Mouse>(mousePid);
    return std::make_shared<SimKx860Receiver>(pid, mouse);
}

std::shared_ptr<SimHidDevice> makeKx810Mouse(USHORT productId, const DeviceList&)
{
    const USHORT pid = productId ? productId : SimKx810Mouse::kDefaultProductId;
    if (!SimKx810Mouse::isMouseProductId(pid))
        return nullptr;
    return std::make_shared<SimKx810Mouse>(pid);
}

std::shared_ptr<SimHidDevice> makeKx530Mouse(USHORT productId, const DeviceList&)
{
    const USHORT pid = productId ? productId : SimKx810Mouse::kKx530ProductId;
    // The KX530 shares the KX810 class and differs by its product id, so no other id is accepted
    // under this name.
    if (pid != SimKx810Mouse::kKx530ProductId)
        return nullptr;
    return std::make_shared<SimKx810Mouse>(pid);
}

struct CatalogEntry
{
    const char* name;
    Maker make;
};

// Both the lookup and names() read this table, and names() keeps its order.
const CatalogEntry kCatalog[] = {
    {"kx860", makeKx860Mouse}, {"kx860-receiver", makeKx860Receiver},     {"kx810", makeKx810Mouse},
    {"kx530", makeKx530Mouse}, {"kx860-bootloader", makeKx860BootLoader},
};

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
    // A space ends an entry, so an id must follow its colon directly: "kx860, kx810" gives two
    // entries, but "kx860 :1804" gives a plain kx860 and an entry without a name, which counts as
    // unknown.
    const QStringList entries =
        list.split(QRegularExpression(QStringLiteral("[,\\s]+")), Qt::SkipEmptyParts);
    for (const QString& entry : entries) {
        const QString name = entry.section(QLatin1Char(':'), 0, 0).trimmed().toLower();
        const QString pidText = entry.section(QLatin1Char(':'), 1, 1).trimmed();
        bool pidOk = true;
        // The id is read as hexadecimal, with or without letters: "1804" is 0x1804. A missing id
        // leaves pidOk true and passes 0, which selects the default.
        const USHORT pid = pidText.isEmpty() ? 0 : USHORT(pidText.toUInt(&pidOk, 16));
        const CatalogEntry* kind = findEntry(name);
        // An unknown name, an unreadable id and an id the maker refuses all end as null; the entry
        // is skipped and the rest of the list is still made.
        std::shared_ptr<SimHidDevice> device = (kind && pidOk) ? kind->make(pid, present) : nullptr;
        if (!device) {
            known = false;
            continue;
        }
        created << device;
        // Order matters because of this: a receiver named before its mouse does not find it and
        // makes one of its own.
        present << device;
    }
    if (allKnown)
        *allKnown = known;
    return created;
}

QStringList SimDeviceCatalog::names()
{
    QStringList result;
    for (const CatalogEntry& entry : kCatalog)
        result << QString::fromLatin1(entry.name);
    return result;
}
